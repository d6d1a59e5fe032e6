/*
 * Reads a WAVE header field by field, accepting one fixed layout, and derives the frame count from
 * it. The path overload opens the file and hands the stream to wa only when the stream overload
 * accepts the header. set_frame_count comes later, as it needs data_size, stereo and a nonzero
 * win.
 */
#include "tonescan/wave_header.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "score/input_file.h"
#include "score/msg.h"
#include "sound/wave_bytes.h"

namespace {

// Returns false so that a failing check can report and leave in one statement; nr tells which
// check failed.
bool format_error(int nr) {
  report("format error (nr %d) in wave file", nr);
  return false;
}

// The four bytes of a tag as text, non-printing bytes shown as '?'.
void tag_text(const unsigned char* tag, char (&out)[5]) {
  for (int i = 0; i < 4; ++i) out[i] = tag[i] >= 32 && tag[i] < 127 ? static_cast<char>(tag[i]) : '?';
  out[4] = 0;
}

}  // namespace

bool read_wave_header(WaveAnalysis& wa, FILE* in) {
  unsigned char tag[8];
  uint32_t v = 0;
  if (!read_wave_bytes(in, tag, 4)) return format_error(1);
  if (std::memcmp(tag, "RIFF", 4) != 0) return format_error(2);
  if (!read_le32(in, v)) return format_error(3);
  if (!read_wave_bytes(in, tag, 8)) return format_error(4);
  if (std::memcmp(tag, "WAVEfmt ", 8) != 0) return format_error(5);
  if (!read_le32(in, v)) return format_error(6);
  // The fields below are read without seeking, so a longer format block would shift them all and
  // is refused.
  if (v != 16) return format_error(7);
  if (!read_le16(in, v)) return format_error(8);
  if (v != 1) {
    report("format = %u, should be 1", v);
    return false;
  }
  uint32_t channels = 0;
  if (!read_le16(in, channels)) return format_error(11);
  if (channels != 1 && channels != 2) {
    report("nr channels = %u, should be 1 or 2", channels);
    return false;
  }
  wa.stereo = channels == 2;
  if (!read_le32(in, v)) return format_error(13);
  if (v != wave_rate) {
    report("rate = %u, must be %d", v, wave_rate);
    return false;
  }
  if (!read_le32(in, v)) return format_error(14);
  // 88200 for mono, 176400 for stereo.
  if (v != 2 * channels * wave_rate) {
    report("byte/sec = %u, must be 2*%d", v, wave_rate);
    return false;
  }
  if (!read_le16(in, v)) return format_error(16);
  if (!read_le16(in, v)) return format_error(17);
  if (v != 16) {
    report("bits per sample is %u, must be 16", v);
    return false;
  }
  if (!read_wave_bytes(in, tag, 4)) return format_error(19);
  // The samples must follow the format block directly; a file with another chunk in between is
  // refused here.
  if (std::memcmp(tag, "data", 4) != 0) {
    char text[5];
    tag_text(tag, text);
    report("word: '%s' (expected: 'data')", text);
    return false;
  }
  if (!read_le32(in, wa.data_size)) return format_error(21);

  wa.data_avail = -1;
  struct stat st;
  long pos = std::ftell(in);
  // The stream stands just behind the header: at position 44 in a file of 1044 bytes, 1000 remain.
  // For a pipe the value stays -1.
  if (fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) && pos >= 0)
    wa.data_avail = st.st_size > pos ? st.st_size - pos : 0;
  return true;
}

HeaderResult read_wave_header(WaveAnalysis& wa, const char* path) {
  InputOpen how;
  FILE* in = open_input_quiet(path, &how);
  if (!in) return how == InputOpen::not_regular ? HeaderResult::not_regular : HeaderResult::not_opened;
  if (!read_wave_header(wa, in)) {
    std::fclose(in);
    return HeaderResult::bad;
  }
  wa.wave_in = in;
  return HeaderResult::ok;
}

bool set_frame_count(WaveAnalysis& wa) {
  // A sample takes 2 bytes per channel; an incomplete one at the end is not counted.
  wa.samples = wa.data_size / (wa.stereo ? 4 : 2);
  if (wa.samples == 0) {
    report("no samples");
    return false;
  }
  // Counts windows of N samples that advance by N/2: 44100 samples at N 2048 give 43 - 1 = 42. A
  // recording shorter than one window still gets one frame.
  int64_t f = 2 * wa.samples / wa.win - 1;
  wa.frames = static_cast<int>(f < 1 ? 1 : f);
  return true;
}
