// Red instrument: a start-up wave and a sustain wave read from the warped
// tables; the attack crosses from the first to the second.
#pragma once

#include "sound/instrument.h"

class iRed : public Instrument {
 public:
  iRed();
  void next_sample(float incr, float* ph) override;

  void set_start_wave(int a, int b);    // W[a][b], a 1..5, b 2..4
  void set_sustain_wave(int a, int b);
  void set_start_amp(int row);          // gains of the first three attack points, 0..3
  void set_tone(int tone);              // 0 clean, 1 bright

  const float* start_wave;
  const float* sustain_wave;
  float start = 0, sus = 0, mean = 0;
  int tone = 0;
};
