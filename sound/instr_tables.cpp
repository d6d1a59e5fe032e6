/*
 * Supplies the instruments' value tables and computes their wave tables on first use. instr_tables
 * builds the sine, warped and blue waves once into a static object; later calls return that same
 * object, so pointers from warped_wave stay valid while the program runs.
 */
#include "sound/instr_tables.h"

const float ampl_levels[10] = {0, 0.06f, 0.09f, 0.12f, 0.18f, 0.25f, 0.35f, 0.5f, 0.7f, 1.0f};
const int decay_values[6] = {1, 2, 5, 10, 20, 40};
const int attack_values[6] = {0, 1, 2, 5, 10, 20};
const int dur_limit_values[5] = {0, 1, 2, 4, 8};
const int lowpass_widths[5] = {2, 10, 20, 40, 80};
const float detune_values[6] = {0, 1.0f, 2.5f, 5.0f, 10.0f, 20.0f};
const float harm_levels[4] = {0, 0.25f, 0.5f, 1.0f};
const float start_amp_rows[4][3] = {{0, 0.5f, 0.7f}, {0.5f, 0.7f, 0.9f}, {1, 1, 1}, {1.5f, 1.5f, 1.3f}};
const float fm_ratios[9] = {0.5f, 1, 2, 3, 4, 5, 6, 7, 8};
const int base_freq_factors[9] = {2, 1, 1, 1, 1, 1, 1, 1, 1};
const float fm_indexes[8] = {0, 0.5f, 1, 2, 3, 5, 7, 10};
const float mm_depths[6] = {0, 0.2f, 0.3f, 0.4f, 0.6f, 0.8f};
const float mm_freqs[4] = {0.5f, 1, 3, 10};
const float green_ratios[4][4] = {{1.001f, 1.501f, 2.001f, 3.001f},
                                  {1.002f, 1.502f, 2.002f, 3.002f},
                                  {1.003f, 1.503f, 2.003f, 3.003f},
                                  {1.006f, 1.506f, 2.006f, 3.006f}};

float ampl_gain(int level) { return ampl_levels[table_pos(level, 10)]; }

namespace {

void build_sines(InstrTables& t) {
  for (int g = 0; g < 256; ++g) {
    // A parabola stands in for the half wave: g = 128 gives 1024 - 1048576 / 2048 = 512, the peak.
    // The second half is its negative.
    int h = 8 * g - (8 * g) * (8 * g) / 2048;
    t.sine_i[g] = h;
    t.sine_i[256 + g] = -h;
    t.sine[g] = static_cast<float>(h) / 512;
    t.sine[256 + g] = -t.sine[g];
  }
}

// Tables with 2, 3 or 5 periods whose speed falls along the table.
void build_warped(InstrTables& t) {
  // At k = 512 each divisor used reaches 4096, for example 3584 + 512 or 2560 + 3 * 512. The
  // position is then 512 * num[b] / 4096, which is 2, 3 or 5 whole periods, so the table loops
  // smoothly. The zero entries only let a and b index directly.
  static const int num[5] = {0, 0, 8192, 12288, 20480};
  static const int den[6][2] = {{0, 0}, {3584, 1}, {2560, 3}, {1536, 5}, {1024, 6}, {512, 7}};
  for (int a = 1; a <= 5; ++a)
    for (int b = 2; b <= 4; ++b)
      for (int k = 0; k < wave_len; ++k)
        t.warped[a][b][k] = t.sine[(k * num[b] / (den[a][0] + den[a][1] * k)) % wave_len];
}

void build_blue(InstrTables& t) {
  float* b = t.blue;
  // The wave begins and ends at -0.25, so wrapping from index 511 to 0 makes no step.
  b[0] = -0.25f;
  for (int k = 1; k <= 38; ++k) b[k] = b[k - 1] + 0.032f;
  for (int k = 39; k <= 155; ++k) b[k] = 0.75f;
  for (int k = 156; k <= 467; ++k) b[k] = b[k - 1] - 0.004f;
  for (int k = 468; k < wave_len; ++k) b[k] = -0.25f;
}

bool build_tables(InstrTables& t) {
  // The sines come first because build_warped reads t.sine.
  build_sines(t);
  build_warped(t);
  build_blue(t);
  return true;
}

}  // namespace

const InstrTables& instr_tables() {
  static InstrTables tables;
  // The static initializer runs the build exactly once, even when several threads make the first
  // call together.
  static const bool built = build_tables(tables);
  (void)built;
  return tables;
}

const float* warped_wave(int a, int b) {
  // Rows and columns outside these ranges are never filled, so clamping keeps callers on built
  // waves.
  a = a < 1 ? 1 : a > 5 ? 5 : a;
  b = b < 2 ? 2 : b > 4 ? 4 : b;
  return instr_tables().warped[a][b];
}
