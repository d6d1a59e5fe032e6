/*
 * Computes FM samples from up to three phases: ph[2] modulates the depth, ph[1] the carrier's
 * increment, and ph[0] is the carrier itself. The setters turn panel positions into the factors
 * that next_sample reads.
 */
#include "sound/fm_instr.h"

#include "sound/instr_tables.h"
#include "sound/rate.h"

namespace {
const float fm_attack[4] = {0.2f, 0.5f, 0.7f, 1.0f};
const float fm_decay[4] = {1.0f, 0.7f, 0.4f, 0.2f};
}  // namespace

FMinstr::FMinstr(int loc) : Instrument(0, 1, loc) { set_envelope(&output, fm_attack, fm_decay); }

void FMinstr::next_sample(float x, float* ph) {
  const InstrTables& t = instr_tables();
  float a = static_cast<float>(factor) * x;
  ph[1] += (a + detune) * ratio;
  float m = static_cast<float>(t.sine_i[wrap_phase(ph[1])]);
  if (modmod) {
    ph[2] += mm_freq * rate_consts.incr_per_hz;
    mod_value = t.sine[wrap_phase(ph[2])];
    a *= (mod_value * mm_depth + 1) * index * m + 1;
  } else {
    // m swings between -512 and 512 and index is already divided by 512. A chosen index of 1 thus
    // moves the increment between 0 and 2 * a.
    a *= m * index + 1;
  }
  ph[0] += a;
  output = t.sine[wrap_phase(ph[0])];
}

void FMinstr::set_ratio(int x, bool base_freq) {
  // x = -1 selects entry 0: ratio 0.5 and, with base_freq, factor 2, so the modulator then runs at
  // the note's own frequency.
  int i = table_pos(x + 1, 9);
  ratio = fm_ratios[i];
  factor = base_freq ? base_freq_factors[i] : 1;
}

void FMinstr::set_index(int y) { index = fm_indexes[table_pos(y, 8)] / 512; }

void FMinstr::set_detune(int pos) {
  detune_pos = table_pos(pos, 6);
  detune = detune_values[detune_pos] * rate_consts.incr_per_hz;
}

void FMinstr::set_modmod(int x, int y) {
  int d = table_pos(x, 6);
  mm_depth = mm_depths[d];
  modmod = d != 0;
  mm_freq = mm_freqs[table_pos(y, 4)];
}

// detune is stored as a phase increment, so it is derived again from the kept position.
void FMinstr::rate_changed() { set_detune(detune_pos); }
