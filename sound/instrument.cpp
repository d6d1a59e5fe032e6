/*
 * Shapes notes by interpolating between four attack points and between four release points. Each
 * point is a gain on a float read through a pointer at the moment of the call, so the envelope
 * follows the running waveform, and the sources must stay valid as long as the points are used.
 * The setters turn widget positions into table values.
 */
#include "sound/instrument.h"

#include <cstring>

#include "sound/instr_tables.h"

Instrument::Instrument(int attack_setting, int decay_setting, int loc)
    : attack(attack_setting), decay(decay_setting), location(loc) {}

void Instrument::set_envelope(const float* src, const float (&att)[4], const float (&dec)[4]) {
  sustain = {src, 1.0f};
  for (int i = 0; i < 4; ++i) {
    attack_tab[i] = {src, att[i]};
    decay_tab[i] = {src, dec[i]};
  }
}

void Instrument::set_points(const float* const (&att_src)[4], float att_gain,
                            const float* dec_src, const float (&dec)[4]) {
  for (int i = 0; i < 4; ++i) {
    attack_tab[i] = {att_src[i], att_gain};
    decay_tab[i] = {dec_src, dec[i]};
  }
}

namespace {
// 4 x t / len and its remainder: 32-bit division where the values allow (the
// mixer calls this for every sample).
struct Step {
  int64_t k;
  float frac;
};
Step quarter_step(int64_t t, int64_t len) {
  // Below 2^28 the product 4 * t stays under 2^30 and fits uint32_t; larger values take the 64-bit
  // path. With t = 300 and len = 1000, 1200 / 1000 gives k = 1 and frac = 0.2.
  if (len < (1 << 28) && t < (1 << 28)) {
    auto t4 = static_cast<uint32_t>(4 * t), l = static_cast<uint32_t>(len);
    return {t4 / l, static_cast<float>(t4 % l) / static_cast<float>(l)};
  }
  return {4 * t / len, static_cast<float>(4 * t % len) / static_cast<float>(len)};
}
}  // namespace

float Instrument::attack_value(int64_t elapsed, int64_t len) const {
  if (len <= 0) return sustain.value();
  if (elapsed < 0) elapsed = 0;
  if (elapsed >= len) return attack_tab[3].value();  // k >= 4
  Step st = quarter_step(elapsed, len);
  // The rise takes three quarters of len, and the last quarter holds point 3.
  if (st.k >= 3) return attack_tab[3].value();
  return (1 - st.frac) * attack_tab[st.k].value() + st.frac * attack_tab[st.k + 1].value();
}

float Instrument::decay_value(int64_t since_end, int64_t len) const {
  if (len <= 0) return 0;
  if (since_end < 0) since_end = 0;
  if (since_end >= len) return 0;  // k > 3
  Step st = quarter_step(since_end, len);
  // The last quarter has no next point and fades to 0: at 900 of 1000, frac is 0.6 and 0.4 of
  // point 3 remains.
  if (st.k == 3) return decay_tab[3].value() * (1 - st.frac);
  return (1 - st.frac) * decay_tab[st.k].value() + st.frac * decay_tab[st.k + 1].value();
}

void Instrument::set_attack(int pos) { attack = attack_values[table_pos(pos, 6)]; }
void Instrument::set_decay(int pos) { decay = decay_values[table_pos(pos, 6)]; }
void Instrument::set_dur_limit(int pos) { note_limit = dur_limit_values[table_pos(pos, 5)]; }
void Instrument::set_location(int loc) { location = table_pos(loc, 5); }

void Instrument::clear_delay() {
  std::memset(delay, 0, sizeof delay);
  delay_index = 0;
}
