#include "engraver/staff_place.h"

#include <algorithm>
#include <cmath>

#include "engraver/format.h"
#include "engraver/layout.h"
#include "engraver/layout_symbol.h"

float place_staves(const MusicLine& line, int staves, const FormatParams& fmt,
                   std::array<float, max_staves>& staff_y) {
  std::array<float, max_staves> top{}, bottom{};
  top.fill(24);
  bottom.fill(0);
  for (const LayoutSymbol* s = line.first;; s = s->time_next) {
    size_t k = std::min<size_t>(s->staff, max_staves - 1);
    if (std::isfinite(s->extent_top)) top[k] = std::max(top[k], std::min(s->extent_top, 2000.0f));
    if (std::isfinite(s->extent_bottom))
      bottom[k] = std::min(bottom[k], std::max(s->extent_bottom, -2000.0f));
    if (s == line.last) break;
  }
  float total = 0, room_below = 0;
  for (int k = 0; k < staves; ++k) {
    float minimum = k == 0 ? fmt.staffsep / 2 + 24 : fmt.sysstaffsep + 24;
    total += std::max(top[static_cast<size_t>(k)] + 2 + room_below, minimum);
    staff_y[static_cast<size_t>(k)] = -total;
    room_below = -bottom[static_cast<size_t>(k)];
  }
  return total + std::max(fmt.staffsep / 2, room_below);
}
