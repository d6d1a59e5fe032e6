// Feeds arbitrary score text through notemod's transformation in every mode.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "notemod/transform.h"
#include "score/msg.h"

namespace {
// Runs one score text through transform_score between two memory streams, with all options taken
// from the first input byte.
void quiet(const char*) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  set_msg_sink(quiet);
  static const char modes[] = {'h', 'd', 'q', 's'};
  NotemodOptions opt;
  opt.mode = modes[data[0] % 4];
  // The signed byte gives shifts from -32 to 31. Byte 0x81 means mode 'd', shift -127 / 4 = -31
  // and signs_mode 1.
  opt.shift = static_cast<int8_t>(data[0]) / 4;
  opt.signs_mode = data[0] & 0x80 ? 1 : 2;
  FILE* in = fmemopen(const_cast<uint8_t*>(data + 1), size - 1 ? size - 1 : 1, "r");
  char* out_buf = nullptr;
  size_t out_len = 0;
  FILE* out = open_memstream(&out_buf, &out_len);
  if (in && out) transform_score(in, out, opt);
  if (in) std::fclose(in);
  // Closing the memory stream settles out_buf, so it has to come before the free.
  if (out) std::fclose(out);
  std::free(out_buf);
  return 0;
}
