// Feeds arbitrary bytes through the WAVE header reader and, when it accepts
// them, through both analysis drivers with a small window.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tonescan/analysis.h"
#include "tonescan/frames.h"
#include "tonescan/score_out.h"
#include "tonescan/wave_header.h"
#include "score/msg.h"

namespace {
void quiet(const char*) {}

// A regular file holding the input, so that the reader sees a real file size.
FILE* as_file(const uint8_t* data, size_t size) {
  FILE* f = std::tmpfile();
  if (!f) return nullptr;
  if (size && std::fwrite(data, 1, size, f) != size) {
    std::fclose(f);
    return nullptr;
  }
  std::rewind(f);
  return f;
}

bool open_header(WaveAnalysis& wa, const uint8_t* data, size_t size, int ch) {
  wa.win = 512;
  wa.ch = ch;
  init_window_and_bins(wa);
  wa.wave_in = as_file(data, size);
  if (!wa.wave_in) return false;
  if (!read_wave_header(wa, wa.wave_in) || !set_frame_count(wa)) {
    std::fclose(wa.wave_in);
    wa.wave_in = nullptr;
    return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_msg_sink(quiet);
  const int ch = size ? "\0LR"[data[size - 1] % 3] : 0;
  WaveAnalysis wa;
  if (!open_header(wa, data, size, ch)) return 0;
  // Headers claiming far more data than the input are cut short by the reads.
  if (wa.frames > 4096) wa.frames = 4096;
  char* text = nullptr;
  size_t len = 0;
  int frames = 0;
  FILE* out = open_memstream(&text, &len);
  stream_to_score(wa, out, &frames);
  std::fclose(out);
  std::free(text);

  WaveAnalysis whole;
  if (!open_header(whole, data, size, ch)) return 0;
  if (analyse_file(whole)) write_score_file(whole, "/dev/null");
  return 0;
}
