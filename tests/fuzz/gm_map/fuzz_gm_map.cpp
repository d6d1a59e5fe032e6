// Channel-map reader on arbitrary text: no crash, and every entry it keeps is
// within the ranges the import indexes with.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "midifiles/gm_map.h"
#include "score/msg.h"

namespace {
void drop(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_msg_sink(drop);
  GmMapSettings st;
  GmMap map;
  parse_gm_map(std::string(reinterpret_cast<const char*>(data), size), "fuzz", st, map);
  if (st.acc < 1 || st.acc > 2 || st.key < 0 || st.key > 25) std::abort();
  if (st.use_tinc && !(st.tinc * 8 >= 0.5 && st.tinc * 8 < 64.5)) std::abort();
  for (int c = 0; c < midi_channels; ++c)
    for (const GmMapEntry& e : map.chan[c])
      if (e.group < 0 || e.group > 2 || e.colour < 0 || e.colour > 5 || e.shift < -map_max_shift ||
          e.shift > map_max_shift || e.time < 0)
        std::abort();
  return 0;
}
