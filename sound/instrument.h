// Base of the built-in instruments: one per note colour. The mixer reads an
// instrument's values through {source, gain} pairs that point at the fields
// next_sample() updates, and applies the note's envelope with them.
#pragma once

#include <cstdint>

struct Reverb;

struct EnvPoint {
  const float* src;
  float gain;
  float value() const { return *src * gain; }
};

class Instrument {
 public:
  // Advances the three phases of a voice by the increment (table entries per
  // sample: a note's is frequency x 512 / sample_rate, one 512-entry cycle per
  // period) and stores the instrument's current values.
  virtual void next_sample(float incr, float* ph) = 0;

  // Envelope values for a note: during the attack (elapsed units since the
  // start, attack length in units) and after the note (units since its end,
  // release length in units). A length of 0 gives the sustain value, or 0.
  float attack_value(int64_t elapsed, int64_t len) const;
  float decay_value(int64_t since_end, int64_t len) const;
  float sustain_value() const { return sustain.value(); }

  // Setters take widget positions; out-of-range positions are clamped.
  void set_attack(int pos);     // attack (or start-up) from 0, 1, 2, 5, 10, 20
  void set_decay(int pos);      // release in thirds from 1, 2, 5, 10, 20, 40
  void set_dur_limit(int pos);  // note-length limit from 0 (none), 1, 2, 4, 8 columns
  void set_location(int loc);   // 0..4
  void clear_delay();

  int attack = 0;
  int decay = 1;
  int location = 0;
  int delay_index = 0;
  int note_limit = 0;
  static constexpr int delay_len = 88;
  float delay[delay_len] = {};
  float* out_buf = nullptr;  // period buffer, filled by the mixer
  EnvPoint sustain;
  EnvPoint decay_tab[4];
  EnvPoint attack_tab[4];
  Reverb* reverb = nullptr;

 protected:
  Instrument(int attack_setting, int decay_setting, int loc);
  ~Instrument() = default;
  // One source for every point, with the given gains.
  void set_envelope(const float* src, const float (&att)[4], const float (&dec)[4]);
  // Attack points on their own sources with one gain; release points on one source.
  void set_points(const float* const (&att_src)[4], float att_gain, const float* dec_src,
                  const float (&dec)[4]);
};
