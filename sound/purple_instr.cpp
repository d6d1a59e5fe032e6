/*
 * Sums five harmonics of one sine table, once with start-up and once with sustain amplitudes.
 * next_sample advances the caller's phases, then adds a second phase or bends the table index,
 * depending on the sound. Nothing is returned: the results stay in members whose addresses the
 * constructor gives to the base class.
 */
#include "sound/purple_instr.h"

#include "sound/instr_tables.h"
#include "sound/rate.h"

iPurple::iPurple() : Instrument(2, 2, 2) {
  sustain = {&sus_sum, 0.4f};
  set_points({&startup, &startup, &total, &sus_sum}, 0.4f, &sus_sum, {0.4f, 0.3f, 0.2f, 0.1f});
}

void iPurple::add_harmonics(int n) {
  const float* s = instr_tables().sine;
  startup = sus_sum = 0;
  for (int i = 0; i < 5; ++i) {
    float v = s[n * harmonics[i] % wave_len];
    startup += start_amp[i] * v;
    sus_sum += sus_amp[i] * v;
  }
  total = startup + sus_sum;
}

void iPurple::next_sample(float x, float* ph) {
  const float* s = instr_tables().sine;
  ph[0] += x;
  int n = wrap_phase(ph[0]);
  switch (sound) {
    case 0:
      add_harmonics(n);
      break;
    case 1: {
      ph[1] += 1.001f * x + 0.5f * rate_consts.incr_per_hz;
      int m = wrap_phase(ph[1]);
      startup = sus_sum = 0;
      for (int i = 0; i < 5; ++i) {
        float v = s[n * harmonics[i] % wave_len];
        startup += start_amp[i] * v;
        // Only the sustain part gets the second, slightly faster phase, so the two drift against
        // each other.
        sus_sum += (v + s[m * harmonics[i] % wave_len]) * sus_amp[i];
      }
      total = (startup + sus_sum) * 0.5f;
      break;
    }
    case 2: {
      float fn = static_cast<float>(n);
      // Bends the index but keeps the ends: 0 stays 0, 256 becomes 281 and 512 stays 512.
      add_harmonics(static_cast<int>(1.2f * fn - 0.000390625f * fn * fn) & (wave_len - 1));
      break;
    }
    case 3: {
      ph[2] += rate_consts.incr_per_hz * mod_freq;
      mod_value = s[wrap_phase(ph[2])];
      float u = mod_value * 0.5f + 1;
      float fn = static_cast<float>(n);
      // The same kind of bend with a moving strength: at u = 1.5, 256 becomes 320, while at u = 1
      // the index is unchanged.
      add_harmonics(static_cast<int>(fn * u + fn * (fn * (1 - u) / 512)) & (wave_len - 1));
      break;
    }
    default:
      break;
  }
}

void iPurple::set_sound(int s) { sound = table_pos(s, 4); }

void iPurple::set_startup_harm(const int (&pos)[5]) {
  for (int i = 0; i < 5; ++i) start_amp[i] = harm_levels[table_pos(pos[i], 4)];
}
void iPurple::set_sustain_harm(const int (&pos)[5]) {
  for (int i = 0; i < 5; ++i) sus_amp[i] = harm_levels[table_pos(pos[i], 4)];
}
