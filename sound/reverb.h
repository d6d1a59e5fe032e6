// The shared reverb: ten taps on one delay line (two lines with modulation),
// a low-pass that removes the build-up of low frequencies, attached to one
// instrument at a time.
#pragma once

#include "sound/xorshift.h"

class Instrument;

struct Reverb {
  static constexpr int len = 17752;
  float line1[len];
  float line2[len];
  int write_index = 0;
  int type = 4;  // 0 none, 1 "0.5 short", 2 "0.5 long", 3 "1.0 short", 4 "1.0 long"
  const int* taps;
  bool modulate = false;
  double lp1 = 0, lp2 = 0;
  float phase = 0;
  Instrument* attached = nullptr;
  float mod_freq = 2.0f;
  float mod_value = 0;
  XorShift32 rng;

  Reverb();
  // Runs over n samples in place (type 0 leaves them).
  void process(float* buf, int n);
  // Empties the lines and the filter states; the modulation starts over.
  void clear();
  // Moves the reverb to an instrument (null: to none) with type 0..4 and
  // modulation 0 (off), 1 (1.0 Hz) or 2 (2.0 Hz).
  void attach(Instrument* instr, int type, int modulation);

  static const int short_taps[10];
  static const int long_taps[10];
};
