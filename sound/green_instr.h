// Green instrument: two warped waves, the second running backwards at a
// frequency ratio, averaged.
#pragma once

#include "sound/instrument.h"

class iGreen : public Instrument {
 public:
  iGreen();
  void next_sample(float incr, float* ph) override;

  void set_wave1(int a, int b);
  void set_wave2(int a, int b);
  void set_ratio(int chorus, int freq_ratio);  // both 0..3

  const float* wave1;
  const float* wave2;
  float ratio = 2.01f;
  float output = 0;
};
