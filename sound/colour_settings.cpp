/*
 * Holds the start settings of each colour and hands them out by reference, so edits through
 * col2settings change the shared table.
 */
#include "sound/colour_settings.h"

#include "score/msg.h"

namespace {
constexpr ColourSettings start_settings(int col, int speed, int tension, int decay) {
  ColourSettings s;
  // At the start all three groups of a colour play that colour's own instrument.
  for (int& e : s.eq) e = col;
  s.phm_speed = speed;
  s.phm_tension = tension;
  s.phm_decay = decay;
  return s;
}
}  // namespace

ColourSettings colour_settings[nr_colours] = {
    start_settings(0, 1, 3, 4), start_settings(1, 2, 3, 4), start_settings(2, 3, 3, 4),
    start_settings(3, 4, 3, 3), start_settings(4, 4, 4, 2), start_settings(5, 4, 5, 1)};

ColourSettings& col2settings(int col) {
  if (col < 0 || col >= nr_colours) {
    report("col2settings: col=%d", col);
    return colour_settings[0];
  }
  return colour_settings[col];
}
