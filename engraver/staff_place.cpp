/*
 * Stacks the staves of one system downwards from 0 and works out the height they fill. One pass
 * over the line finds the lyric lines of each voice and the x extent, a second files the top and
 * bottom of the symbols into windows per staff. The staves are then placed from the top, with
 * room_below carrying what one staff needs under it to the next. Lyric baselines come last, since
 * they start from the placed staves.
 */
#include "engraver/staff_place.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engraver/format.h"
#include "engraver/layout.h"
#include "engraver/layout_symbol.h"
#include "engraver/lyrics.h"
#include "engraver/voices.h"

namespace {

constexpr float window_width = 8;
constexpr size_t max_windows = 1 << 16;
constexpr float max_extent = 2000;
constexpr float staff_top = 24;

// One NaN or infinity would otherwise spread through the running total into the y of the staves
// after it.
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Highest tops and lowest bottoms of one staff in windows of x.
struct StaffWindows {
  // Both vectors must hold at least one window, since highest() and lowest() dereference the found
  // element.
  std::vector<float> top, bottom;
  float highest() const { return *std::max_element(top.begin(), top.end()); }
  float lowest() const { return *std::min_element(bottom.begin(), bottom.end()); }
};

// The voices in staff order, then any other voice with symbols.
std::vector<int> voice_order(const VoiceLayout& layout) {
  // Each voice index ends up in the list once. The seen flags stop a next chain that loops, and
  // voices outside the chain follow in index order.
  std::vector<int> order;
  std::array<bool, max_voices> seen{};
  for (int v = layout.first_voice, guard = 0; v >= 0 && v < max_voices && guard < max_voices;
       v = layout.voices[static_cast<size_t>(v)].next, ++guard) {
    if (seen[static_cast<size_t>(v)]) break;
    seen[static_cast<size_t>(v)] = true;
    order.push_back(v);
  }
  for (int v = 0; v < max_voices; ++v)
    if (!seen[static_cast<size_t>(v)]) order.push_back(v);
  return order;
}

}  // namespace

SystemPlacement place_staves(const MusicLine& line, int staves, const VoiceLayout& layout,
                             const FormatParams& fmt, float tempo_height) {
  SystemPlacement p;
  staves = std::clamp(staves, 1, max_staves);
  // A staff number outside the staves being placed counts as the nearest one, so it can index the
  // arrays below.
  auto staff_of = [&](int v) {
    return static_cast<size_t>(std::clamp(layout.voices[static_cast<size_t>(v)].staff, 0, staves - 1));
  };
  std::array<int, max_voices> lyric_lines{};
  float min_x = 0, max_x = 0;
  bool any_x = false;
  for (const LayoutSymbol* s = line.first; s; s = s->time_next) {
    size_t v = static_cast<size_t>(std::clamp<int>(s->voice, 0, max_voices - 1));
    lyric_lines[v] = std::max(lyric_lines[v], lyric_line_count(s));
    if (std::isfinite(s->x)) {
      min_x = any_x ? std::min(min_x, s->x) : s->x;
      max_x = any_x ? std::max(max_x, s->x) : s->x;
      any_x = true;
    }
    // The last symbol still belongs to the line, so the test comes after its work; time_next may
    // lead on beyond it.
    if (s == line.last) break;
  }

  // Lyrics go above a staff with vocalabove, or for a voice that another
  // voice with lyrics follows on the same staff.
  std::vector<int> order = voice_order(layout);
  std::array<bool, max_voices> above{};
  std::array<int, max_staves> lines_above{}, lines_below{};
  for (size_t i = 0; i < order.size(); ++i) {
    int v = order[i];
    if (!lyric_lines[static_cast<size_t>(v)]) continue;
    // With two lyric voices on one staff, the first has its lines above and the second below.
    bool followed = std::any_of(order.begin() + static_cast<long>(i) + 1, order.end(), [&](int w) {
      return lyric_lines[static_cast<size_t>(w)] && staff_of(w) == staff_of(v);
    });
    above[static_cast<size_t>(v)] = fmt.vocalabove || followed;
    (above[static_cast<size_t>(v)] ? lines_above : lines_below)[staff_of(v)] += lyric_lines[static_cast<size_t>(v)];
  }

  // The windows span the line's real x extent.
  size_t windows = 1;
  // An x extent from 10 to 50 gives 40 / 8 + 1 = 6 windows, and x = 50 falls in the last, index 5.
  if (any_x) windows = std::min(static_cast<size_t>((max_x - min_x) / window_width) + 1, max_windows);
  std::vector<StaffWindows> w(static_cast<size_t>(staves));
  for (StaffWindows& sw : w) {
    // A window without symbols keeps the range of the bare staff, 0 to 24.
    sw.top.assign(windows, staff_top);
    sw.bottom.assign(windows, 0);
  }
  for (const LayoutSymbol* s = line.first; s; s = s->time_next) {
    size_t k = std::min<size_t>(s->staff, static_cast<size_t>(staves - 1));
    // A symbol without a finite x goes into the first window.
    size_t i = 0;
    if (any_x && std::isfinite(s->x))
      i = std::min(static_cast<size_t>((s->x - min_x) / window_width), windows - 1);
    float t = std::clamp(finite_or(s->extent_top, staff_top), -max_extent, max_extent);
    float b = std::clamp(finite_or(s->extent_bottom, 0), -max_extent, max_extent);
    w[k].top[i] = std::max(w[k].top[i], t);
    w[k].bottom[i] = std::min(w[k].bottom[i], b);
    if (s == line.last) break;
  }

  float vsize = std::clamp(finite_or(fmt.vocalfont.size, 0), 0.0f, max_font_size);
  float h = 1.1f * vsize;
  float total = 0, room_below = 0;
  std::array<float, max_staves> top{}, bottom{};
  for (size_t k = 0; k < static_cast<size_t>(staves); ++k) {
    top[k] = w[k].highest();
    bottom[k] = w[k].lowest();
    float need;
    if (k == 0 || lines_below[k - 1] || lines_above[k]) {
      // Lyric lines may run along the whole staff, so its highest top counts here, wherever it
      // stands.
      need = h * static_cast<float>(lines_above[k]) + top[k] + 2 + room_below;
      if (k == 0) need += std::max(finite_or(tempo_height, 0), 0.0f);
    } else {
      // Only as far apart as the symbols of the two staves that share an x need.
      float gap = 0;
      // A top of 30 under a bottom of -10 needs 40, and a top of 50 under a bottom of 0 needs 50.
      // The gap is then 50, not the 60 that the two extremes at different x would add up to.
      for (size_t i = 0; i < windows; ++i) gap = std::max(gap, w[k].top[i] - w[k - 1].bottom[i]);
      need = gap + 2;
    }
    // Distances end at a staff's bottom line, so the staff's own height is added to the
    // separation.
    float minimum = k == 0 ? fmt.staffsep / 2 + staff_top : fmt.sysstaffsep + staff_top;
    total += std::max(need, finite_or(minimum, staff_top));
    p.staff_y[k] = -total;
    // With size 10, bottom -6, vocalspace 12 and two lines this gives 16 + 11 + 4 = 31.
    if (lines_below[k])
      room_below = std::max(vsize - bottom[k], fmt.vocalspace) + h * static_cast<float>(lines_below[k] - 1) +
                   0.4f * vsize;
    else
      room_below = -bottom[k];
  }
  size_t last = static_cast<size_t>(staves - 1);
  if (lines_below[last])
    p.height = total + fmt.staffsep / 4 + room_below;
  else
    p.height = total + std::max(fmt.staffsep / 2, room_below);

  // Each voice moves top or bottom outwards by its lines, so the next voice on that staff starts
  // clear of them.
  for (int v : order) {
    int n = lyric_lines[static_cast<size_t>(v)];
    if (!n) continue;
    size_t k = staff_of(v);
    float lines = h * static_cast<float>(n);
    if (above[static_cast<size_t>(v)]) {
      // With size 10, top 24 and two lines the first baseline lies 24 + 22 - 10 = 36 above the
      // staff's bottom line, and top becomes 46.
      p.lyric_y[static_cast<size_t>(v)] = p.staff_y[k] + top[k] + lines - vsize;
      top[k] += lines;
    } else {
      p.lyric_y[static_cast<size_t>(v)] = p.staff_y[k] + bottom[k] - vsize + 2;
      bottom[k] -= lines;
    }
  }
  return p;
}
