/*
 * Gives the settings their start values and lends out frame results by index, bounds checked.
 */
#include "tonescan/wave_analysis.h"

#include "score/msg.h"

void init_defaults(WaveAnalysis& wa) {
  wa.win = 0;  // 2048 when still unset after the settings file
  wa.min = 0;
  wa.max = 0;
  wa.ch = 0;
  wa.c = 48.0f;
  wa.th = 0.2f;
  wa.dur = 1.0f;
  wa.es = false;
  wa.signs = 0;
}

// With results empty, index 0 already yields spare; what one bad write leaves there, the next bad
// access sees.
FrameResult& WaveAnalysis::result(int i) {
  if (i < 0 || i >= static_cast<int>(results.size())) {
    report("array index=%d (expected 0 - %d)", i, static_cast<int>(results.size()) - 1);
    return spare;
  }
  return results[i];
}
