/*
 * Makes one synthesizer per note colour on the first call and hands out references to them.
 */
#include "sound/msynths.h"

#include <algorithm>

#include "score/section.h"

MSynth& colour_msynth(int colour) {
  static MSynth synths[nr_colours] = {MSynth(0), MSynth(1), MSynth(2),
                                      MSynth(3), MSynth(4), MSynth(5)};
  return synths[std::clamp(colour, 0, nr_colours - 1)];
}
