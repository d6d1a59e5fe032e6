// Wave tables and value tables of the built-in instruments.
#pragma once

#include <cmath>

constexpr int wave_len = 512;  // every oscillator table; phases run in [0, 512)

struct InstrTables {
  int sine_i[wave_len];    // parabolic sine, peak 512
  float sine[wave_len];    // the same, peak 1.0
  float warped[6][5][wave_len];  // [a][b] for a = 1..5, b = 2..4
  float blue[wave_len];    // the blue instrument's custom wave
};

// Built on first use, then read only.
const InstrTables& instr_tables();

// The warped table W[a][b]; a is clamped to 1..5 and b to 2..4.
const float* warped_wave(int a, int b);

// Brings a phase into [0, 512) whatever its value (NaN and infinities give 0)
// and returns its table index.
inline int wrap_phase(float& p) {
  if (!(p >= 0.0f && p < 512.0f)) {
    p -= 512.0f * std::floor(p / 512.0f);
    if (!(p >= 0.0f && p < 512.0f)) p = 0.0f;
  }
  return static_cast<int>(p) & (wave_len - 1);
}

// Amplitude level 0..9 to gain; out-of-range levels are clamped.
float ampl_gain(int level);

// Value tables indexed by widget positions.
extern const float ampl_levels[10];
extern const int decay_values[6];      // thirds
extern const int attack_values[6];
extern const int dur_limit_values[5];  // columns, 0 no limit
extern const int lowpass_widths[5];
extern const float detune_values[6];   // Hz
extern const float harm_levels[4];
extern const float start_amp_rows[4][3];
extern const float fm_ratios[9];       // for x = -1..7
extern const int base_freq_factors[9];
extern const float fm_indexes[8];
extern const float mm_depths[6];
extern const float mm_freqs[4];
extern const float green_ratios[4][4];  // [chorus][freq ratio]

// Clamps a widget position into 0..n-1.
inline int table_pos(int pos, int n) { return pos < 0 ? 0 : pos >= n ? n - 1 : pos; }
