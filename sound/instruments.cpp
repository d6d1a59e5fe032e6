/*
 * Holds the one set of built-in instruments, which the first call of instruments() constructs, and
 * maps note colours to its members. col2instr() falls back to black for an unknown colour, so its
 * result is not null.
 */
#include "sound/instruments.h"

#include "sound/colour_settings.h"
#include "score/msg.h"

InstrumentSet::InstrumentSet() {
  blue.chorus_box = &colour_settings[2].blue_chorus;
  blue.rich_box = &colour_settings[2].blue_rich;
}

InstrumentSet& instruments() {
  static InstrumentSet set;
  return set;
}

Instrument* col2instr(int col) {
  InstrumentSet& s = instruments();
  switch (col) {
    case 0: return &s.black;
    case 1: return &s.red;
    case 2: return &s.blue;
    case 3: return &s.green;
    case 4: return &s.purple;
    case 5: return &s.brown;
    default:
      report("col2instr: instr %d?", col);
      return &s.black;
  }
}

void instruments_rate_changed() {
  instruments().black.rate_changed();
  instruments().brown.rate_changed();
}
