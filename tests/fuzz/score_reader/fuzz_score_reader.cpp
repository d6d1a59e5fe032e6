// Score-file reader on arbitrary bytes: no crash, and what it read is written
// back stably (writing, reading and writing again gives the same text).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "score/msg.h"
#include "score/notepool.h"
#include "score/scofile.h"
#include "score/scores.h"

namespace {
void drop(const char*) {}

void reset_all() {
  scores.clear();
  tn.reset();
  note_pool.reset(kind_tune);
}

bool read_text(const void* data, size_t size, int* meter) {
  if (size == 0) return true;
  FILE* f = fmemopen(const_cast<void*>(data), size, "r");
  if (!f) return false;
  ScoReader reader(f, true, meter);
  bool ok = reader.read_all();
  std::fclose(f);
  return ok;
}

std::string write_text(int meter) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  bool dupl;
  write_sco(f, meter, &dupl);
  std::fclose(f);
  std::string out(buf, size);
  std::free(buf);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_msg_sink(drop);
  reset_all();
  int meter = 8;
  read_text(data, size, &meter);
  std::string first = write_text(meter);
  reset_all();
  int meter2 = 8;
  if (!read_text(first.data(), first.size(), &meter2)) std::abort();
  if (write_text(meter2) != first) std::abort();
  reset_all();
  return 0;
}
