// The mono synthesizer of each note colour.
#pragma once

#include "sound/msynth.h"

// Colour 0..5 (others are clamped); made on first use, kept to the end.
MSynth& colour_msynth(int colour);
