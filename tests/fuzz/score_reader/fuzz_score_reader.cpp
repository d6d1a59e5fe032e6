// Score-file reader on arbitrary bytes: no crash, and what it read is written
// back stably (writing, reading and writing again gives the same text).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "score/msg.h"
#include "tests/support/tune_gen.h"

namespace {
void drop(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_msg_sink(drop);
  reset_model();
  int meter = 8;
  read_sco_string(std::string(reinterpret_cast<const char*>(data), size), true, &meter);
  std::string first = write_sco_string(meter);
  reset_model();
  int meter2 = 8;
  if (!read_sco_string(first, true, &meter2)) std::abort();
  if (write_sco_string(meter2) != first) std::abort();
  reset_model();
  return 0;
}
