/*
 * Averages two shared warped tables read in opposite directions. The setters only swap table
 * pointers or the ratio, so phases carry on undisturbed.
 */
#include "sound/green_instr.h"

#include "sound/instr_tables.h"

namespace {
const float green_attack[4] = {0.2f, 0.5f, 0.7f, 1.0f};
const float green_decay[4] = {1.0f, 0.7f, 0.4f, 0.2f};
}  // namespace

iGreen::iGreen() : Instrument(1, 3, 3), wave1(warped_wave(2, 3)), wave2(warped_wave(3, 2)) {
  set_envelope(&output, green_attack, green_decay);
}

void iGreen::next_sample(float x, float* ph) {
  ph[0] += x;
  int n = wrap_phase(ph[0]);
  ph[1] -= x * ratio;
  int m = wrap_phase(ph[1]);
  output = (wave1[n] + wave2[m]) * 0.5f;
}

void iGreen::set_wave1(int a, int b) { wave1 = warped_wave(a, b); }
void iGreen::set_wave2(int a, int b) { wave2 = warped_wave(a, b); }

void iGreen::set_ratio(int chorus, int freq_ratio) {
  // Chorus 1 with frequency ratio 2 gives 2.002; the small excess over 2 makes the waves drift
  // against each other.
  ratio = green_ratios[table_pos(chorus, 4)][table_pos(freq_ratio, 4)];
}
