// Purple instrument: additive synthesis of harmonics 1, 2, 3, 6 and 9 with
// separate start-up and sustain amplitudes, in four sounds.
#pragma once

#include "sound/instrument.h"

class iPurple : public Instrument {
 public:
  iPurple();
  void next_sample(float incr, float* ph) override;

  void set_sound(int s);  // 0 clean, 1 chorus, 2 dist'ed, 3 dist'ed~
  // Five harmonic-level positions 0..3 each.
  void set_startup_harm(const int (&pos)[5]);
  void set_sustain_harm(const int (&pos)[5]);

  static constexpr int harmonics[5] = {1, 2, 3, 6, 9};
  int sound = 0;
  float start_amp[5] = {1, 0, 0, 0.25f, 0.5f};
  float sus_amp[5] = {0.5f, 1, 1, 0.25f, 0.5f};
  float mod_freq = 1.0f;
  float startup = 0, sus_sum = 0, total = 0, mod_value = 0;

 private:
  void add_harmonics(int n);
};
