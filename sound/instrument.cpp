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

float Instrument::attack_value(int64_t elapsed, int64_t len) const {
  if (len <= 0) return sustain.value();
  if (elapsed < 0) elapsed = 0;
  int64_t k = 4 * elapsed / len;
  if (k >= 3) return attack_tab[3].value();
  float f = static_cast<float>(4 * elapsed % len) / static_cast<float>(len);
  return (1 - f) * attack_tab[k].value() + f * attack_tab[k + 1].value();
}

float Instrument::decay_value(int64_t since_end, int64_t len) const {
  if (len <= 0) return 0;
  if (since_end < 0) since_end = 0;
  int64_t k = 4 * since_end / len;
  if (k > 3) return 0;
  float f = static_cast<float>(4 * since_end % len) / static_cast<float>(len);
  if (k == 3) return decay_tab[3].value() * (1 - f);
  return (1 - f) * decay_tab[k].value() + f * decay_tab[k + 1].value();
}

void Instrument::set_attack(int pos) { attack = attack_values[table_pos(pos, 6)]; }
void Instrument::set_decay(int pos) { decay = decay_values[table_pos(pos, 6)]; }
void Instrument::set_dur_limit(int pos) { note_limit = dur_limit_values[table_pos(pos, 5)]; }
void Instrument::set_location(int loc) { location = table_pos(loc, 5); }

void Instrument::clear_delay() {
  std::memset(delay, 0, sizeof delay);
  delay_index = 0;
}
