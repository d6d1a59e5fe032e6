// The six built-in instruments (one per note colour) and the shared reverb.
#pragma once

#include "sound/blue_instr.h"
#include "sound/fm_instr.h"
#include "sound/green_instr.h"
#include "sound/purple_instr.h"
#include "sound/red_instr.h"
#include "sound/reverb.h"

struct InstrumentSet {
  FMinstr black{2};
  iRed red;
  iBlue blue;
  iGreen green;
  iPurple purple;
  FMinstr brown{3};
  Reverb reverb;
  InstrumentSet();
};

// Built on first use with the defaults; lives for the whole run.
InstrumentSet& instruments();

// Colour 0..5 to its instrument; another value logs "col2instr: instr %d?"
// and gives black's.
Instrument* col2instr(int col);

// Re-derives every rate-dependent instrument value after sample_rate changed.
void instruments_rate_changed();
