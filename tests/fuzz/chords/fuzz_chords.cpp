// Chords-file reader on arbitrary bytes: no crash, at most 100 entries, every
// entry inside its bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/window/chords_data.h"
#include "score/msg.h"

namespace {
// Reads the input as a scale-entry file through an in-memory stream, checks the name length and
// type of each entry, then renders its rows both ways and measures its text. A broken limit
// aborts, which the fuzzer records as a crash.
void drop(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_msg_sink(drop);
  if (size == 0) return 0;
  // The stream is opened read-only, so nothing writes to the const input through the cast pointer.
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!f) return 0;
  std::vector<ScaleEntry> out;
  read_scale_entries(f, out);
  std::fclose(f);
  if (out.size() > max_scale_entries) std::abort();
  for (const ScaleEntry& e : out) {
    if (e.name.empty() || e.name.size() > scale_name_max) std::abort();
    if (e.type < scale_type_no || e.type > scale_type_scale) std::abort();
    uint32_t rows[scale_notes];
    scale_row_colours(e, true, rows);
    scale_row_colours(e, false, rows);
    if (chord_or_scale_text(e, 12).size() > 49) std::abort();
  }
  return 0;
}
