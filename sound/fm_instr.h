// FM instrument of the black and brown notes: a sine carrier whose increment
// a sine modulator varies, the modulation depth optionally modulated too.
#pragma once

#include "sound/instrument.h"

class FMinstr : public Instrument {
 public:
  explicit FMinstr(int loc);
  void next_sample(float incr, float* ph) override;

  // x = -1..7 picks the modulator ratio; base_freq doubles the played
  // frequency for x = -1.
  void set_ratio(int x, bool base_freq);
  void set_index(int y);           // 0..7
  void set_detune(int pos);        // 0..5
  void set_modmod(int x, int y);   // depth 0..5 (0 off), frequency 0..3
  void rate_changed();             // re-derives what depends on sample_rate

  float ratio = 3.0f;
  float index = 1.0f / 256;  // chosen index / 512
  float detune = 0;          // increment offset
  bool modmod = false;
  float mm_depth = 0;
  float mm_freq = 2.0f;
  int factor = 1;
  float output = 0;
  float mod_value = 0;

 private:
  int detune_pos = 0;
};
