/*
 * Reads a start-up and a sustain value from two warped tables and leaves them, with their mean, in
 * members whose addresses the constructor gives to the base class.
 */
#include "sound/red_instr.h"

#include "sound/instr_tables.h"

iRed::iRed() : Instrument(3, 2, 3), start_wave(warped_wave(4, 3)), sustain_wave(warped_wave(3, 3)) {
  sustain = {&sus, 1.0f};
  set_points({&start, &start, &mean, &sus}, 1.0f, &sus, {1.0f, 0.6f, 0.4f, 0.2f});
}

void iRed::next_sample(float x, float* ph) {
  ph[0] += x;
  int n = wrap_phase(ph[0]);
  if (tone == 1) {
    // Slightly more than twice the increment, so the bright tone mixes in an octave that is a
    // little sharp.
    ph[1] += 2.01f * x;
    int m = wrap_phase(ph[1]);
    start = (start_wave[n] + start_wave[m]) / 2;
    sus = (sustain_wave[n] + sustain_wave[m]) / 2;
  } else {
    start = start_wave[n];
    sus = sustain_wave[n];
  }
  mean = (start + sus) / 2;
}

void iRed::set_start_wave(int a, int b) { start_wave = warped_wave(a, b); }
void iRed::set_sustain_wave(int a, int b) { sustain_wave = warped_wave(a, b); }

void iRed::set_start_amp(int row) {
  const float* g = start_amp_rows[table_pos(row, 4)];
  for (int i = 0; i < 3; ++i) attack_tab[i].gain = g[i];
}

void iRed::set_tone(int t) { tone = table_pos(t, 2); }
