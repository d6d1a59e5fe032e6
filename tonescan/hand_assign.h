// A pitch assigned by hand with a middle click on a spectrum peak.
#pragma once

#include "tonescan/wave_analysis.h"

struct HandAssignment {
  int midi;        // 0: the frame has no pitch
  float position;  // peak position in bins, 0 without pitch
};

// The clicked bin k and its neighbours in the frame's spectrum bytes decide:
// a flat spot (a byte below 3), a spot that is not a peak, a position at or
// below 0 or a pitch off the MIDI range gives no pitch. A neighbour outside
// the bytes is reported and read as 0.
HandAssignment assign_from_click(const WaveAnalysis& wa, const FrameResult& r, int k);

// Stores the assignment in the frame and marks it as assigned by hand.
void apply_assignment(FrameResult& r, const HandAssignment& a);

// x of the harmonics 2, 3, 4 ... of a position at x0, while within width.
int harmonic_marks(int x0, int width, int* xs, int max_marks);
