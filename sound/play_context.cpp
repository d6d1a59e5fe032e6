/*
 * Gives the three MIDI groups the same default maps and holds the one play context.
 */
#include "sound/play_context.h"

void MidiMaps::set_defaults() {
  static const int programs[6] = {5, 24, 0, 21, 16, 7};
  static const int keys[6] = {36, 47, 46, 38, 62, 42};
  for (int g = 0; g < 3; ++g)
    for (int c = 0; c < 6; ++c) {
      program[g][c] = programs[c];
      perc[g][c] = keys[c];
    }
}

PlayContext& play_ctx() {
  static PlayContext ctx;
  return ctx;
}
