/*
 * Supplies the guide line colour of each score line and the pen colour of each note colour index.
 * The line colours are computed at compile time, so the array is usable from any static
 * initialiser.
 */
#include "app/views/view_colors.h"

#include "score/msg.h"

namespace {
struct LineColors {
  uint32_t c[sclin_max];
  constexpr LineColors() : c() {
    for (int l = 0; l < sclin_max; ++l) {
      if (l % 2 == 0) c[l] = rgb::white;
      else if (l >= 17 && l <= 25) c[l] = rgb::black;
      else if (l >= 29 && l <= 37) c[l] = rgb::bright_green;
      else c[l] = rgb::light_grey;
    }
  }
};
constexpr LineColors table;
}  // namespace

const uint32_t line_colors[sclin_max] = {
#define L(i) table.c[i]
    L(0),  L(1),  L(2),  L(3),  L(4),  L(5),  L(6),  L(7),  L(8),  L(9),  L(10), L(11),
    L(12), L(13), L(14), L(15), L(16), L(17), L(18), L(19), L(20), L(21), L(22), L(23),
    L(24), L(25), L(26), L(27), L(28), L(29), L(30), L(31), L(32), L(33), L(34), L(35),
    L(36), L(37), L(38), L(39), L(40), L(41), L(42), L(43), L(44),
#undef L
};

uint32_t note_rgb(int colour) {
  static const uint32_t tab[] = {rgb::black, 0xFF0000, 0x0000FF, 0x00C000,
                                 0xC000C0,   0xA07020, rgb::grey};
  if (colour < 0 || colour > chain_colour) {
    report("col2color: %d?", colour);
    return rgb::black;
  }
  return tab[colour];
}
