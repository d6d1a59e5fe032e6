/*
 * Feeds a WAVE file to the frame analysis in windows of N samples that advance by N/2. The
 * streaming path holds one window, passes each pitch to the note segmenter and writes the score as
 * it goes. The window path loads all samples first, then fills one result per frame. Both close
 * wa.wave_in and set it to null, so a WaveAnalysis can go through only one of them per opened
 * file.
 */
#include "tonescan/frames.h"

#include <cstring>
#include <vector>

#include "sound/wave_bytes.h"
#include "tonescan/analysis.h"
#include "tonescan/settings_file.h"
#include "score/msg.h"

namespace {

int selected_channel(const WaveAnalysis& wa) { return stereo_side(wa.ch); }
// The second channel is analysed too only when the file is stereo and no channel was chosen.
bool both_channels(const WaveAnalysis& wa) { return wa.stereo && wa.ch == 0; }

}  // namespace

// The bytes are split only after a full read, so a short read leaves first and second untouched.
bool read_wave_block(const WaveAnalysis& wa, FILE* in, int16_t* first, int16_t* second, int n) {
  const int channels = wa.stereo ? 2 : 1;
  const size_t bytes = static_cast<size_t>(n) * channels * 2;
  std::vector<unsigned char> raw(bytes);
  if (std::fread(raw.data(), 1, bytes, in) != bytes) {
    std::printf("size=%u fft-samples=%d\n", wa.data_size, wa.frames);
    return false;
  }
  const int sel = wa.stereo ? selected_channel(wa) : 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char* p = raw.data() + static_cast<size_t>(i) * channels * 2;
    first[i] = le_sample(p + 2 * sel);
    if (second && both_channels(wa)) second[i] = le_sample(p + 2);
  }
  return true;
}

int analyse_stream(WaveAnalysis& wa, NoteSegmenter& seg) {
  const int n = wa.win, h = n / 2;
  const bool both = both_channels(wa);
  std::vector<int16_t> a(n, 0), b(both ? n : 0, 0);
  int16_t* second = both ? b.data() : nullptr;
  FrameWork work;
  int done = 0;
  // A file shorter than one window is analysed as one zero-padded frame.
  int first_read = wa.samples < n ? static_cast<int>(wa.samples) : n;
  bool ok = read_wave_block(wa, wa.wave_in, a.data(), second, first_read);
  while (ok) {
    FrameOutcome r = analyse_frame(wa, work, a.data(), second, done, nullptr);
    if (wa.debug) std::printf("freq=%.1f midinr=%d\n", r.fundamental, r.midinr);
    // A quiet frame counts as no pitch, whatever number the analysis found.
    segment_frame(seg, done, r.quiet ? 0 : r.midinr);
    ++done;
    // Leaves before the next read, so a complete file does not end in a short read and the message
    // below.
    if (done >= wa.frames) break;
    // Keeps the newer half as the start of the next window: with N 2048, samples 1024 to 2047 move
    // to the front and 1024 new ones follow.
    std::memmove(a.data(), a.data() + h, h * sizeof(int16_t));
    if (second) std::memmove(second, second + h, h * sizeof(int16_t));
    ok = read_wave_block(wa, wa.wave_in, a.data() + h, second ? second + h : nullptr, h);
  }
  if (!ok) report("wave data less then expected");
  // Also runs after a short read, closing the segmenter at the frames analysed so far.
  finish_segmenter(seg, done);
  std::fclose(wa.wave_in);
  wa.wave_in = nullptr;
  return done;
}

bool stream_to_score(WaveAnalysis& wa, FILE* out, int* frames) {
  *frames = 0;
  if (!out) return false;
  NoteSegmenter seg;
  start_segmenter(seg, wa, out);
  *frames = analyse_stream(wa, seg);
  // ferror catches a write that failed earlier, even when the final flush succeeds.
  return std::fflush(out) == 0 && !std::ferror(out);
}

bool analyse_file(WaveAnalysis& wa) {
  auto refuse = [&wa] {
    report("wave file: data size < %u", wa.data_size);
    if (wa.wave_in) std::fclose(wa.wave_in);
    if (wa.settings_in) std::fclose(wa.settings_in);
    wa.wave_in = wa.settings_in = nullptr;
    wa.wave_data.clear();
    return false;
  };
  const int channels = wa.stereo ? 2 : 1;
  // Checked before anything is allocated; a stream of unknown size is read
  // first, so the frame results only grow with the data that came.
  if (wa.data_avail >= 0 && wa.data_avail < static_cast<int64_t>(wa.data_size)) return refuse();
  // Read in pieces so that a header claiming more than arrives never
  // allocates more than the data read.
  const size_t count = static_cast<size_t>(wa.samples) * channels;
  wa.wave_data.clear();
  std::vector<unsigned char> raw(1 << 16);
  bool ok = true;
  while (ok && wa.wave_data.size() < count) {
    size_t want = count - wa.wave_data.size();
    // One piece is at most 32768 samples, the 65536 bytes of raw.
    if (want > raw.size() / 2) want = raw.size() / 2;
    ok = std::fread(raw.data(), 1, want * 2, wa.wave_in) == want * 2;
    if (ok)
      for (size_t i = 0; i < want; ++i) wa.wave_data.push_back(le_sample(&raw[2 * i]));
  }
  if (!ok) return refuse();
  std::fclose(wa.wave_in);
  wa.wave_in = nullptr;
  wa.results.assign(wa.frames, FrameResult{});
  // Runs once results has its full size and before the analysis, which leaves pitches assigned by
  // hand alone.
  read_settings_pass2(wa);

  const int n = wa.win, h = n / 2;
  const bool both = both_channels(wa);
  const int sel = wa.stereo ? selected_channel(wa) : 0;
  std::vector<int16_t> a(n), b(both ? n : 0);
  FrameWork work;
  for (int f = 0; f < wa.frames; ++f) {
    wa.cur_frame = f;
    // Frame f starts at sample f x N/2; samples past the end (a file shorter than N) are 0.
    for (int i = 0; i < n; ++i) {
      // Widened before multiplying, so a long recording does not overflow int.
      int64_t s = static_cast<int64_t>(f) * h + i;
      bool in = s < wa.samples;
      // Channels are interleaved: in stereo, sample 3072 starts at index 6144.
      a[i] = in ? wa.wave_data[s * channels + sel] : 0;
      if (both) b[i] = in ? wa.wave_data[s * channels + 1] : 0;
    }
    analyse_frame(wa, work, a.data(), both ? b.data() : nullptr, f, &wa.results[f]);
  }
  return true;
}
