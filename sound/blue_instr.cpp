/*
 * Plays a smoothed or rich version of the blue wave, optionally minus a second oscillator that
 * runs backwards. set_width builds both versions in the buffer that current does not select and
 * then switches current, from which next_sample picks its waves at each sample.
 */
#include "sound/blue_instr.h"

#include "sound/rate.h"

namespace {
const float blue_attack[4] = {0.25f, 0.5f, 1.0f, 1.0f};
const float blue_decay[4] = {1.0f, 0.7f, 0.3f, 0.1f};
}  // namespace

iBlue::iBlue() : Instrument(0, 4, 2), chorus_box(&no_box), rich_box(&no_box) {
  set_envelope(&output, blue_attack, blue_decay);
  set_width(20);
}

void iBlue::set_lowpass(int pos) { set_width(lowpass_widths[table_pos(pos, 5)]); }

void iBlue::set_width(int w) {
  w = table_pos(w, wave_len);
  width = w;
  const float* b = instr_tables().blue;
  BlueWaves& nw = bufs[1 - current.load(std::memory_order_relaxed)];
  for (int i = 0; i < wave_len; ++i) {
    // w is at most 511, so adding wave_len keeps the index from going negative.
    int lo = (i - w + wave_len) % wave_len;
    int hi = (i + w) % wave_len;
    nw.smooth[i] = (b[lo] + b[i] + b[hi]) / 3;
  }
  for (int i = 0; i < wave_len; ++i)
    nw.rich[i] = 0.7f * (nw.smooth[i] + nw.smooth[2 * i % wave_len] - nw.smooth[3 * i % wave_len]);
  // The release store pairs with the acquire load in waves(), so a reader that sees the new index
  // also sees the finished tables.
  current.store(static_cast<int>(&nw - bufs), std::memory_order_release);
}

void iBlue::next_sample(float x, float* ph) {
  const BlueWaves& w = waves();
  const float* wave = *rich_box ? w.rich : w.smooth;
  ph[0] += x;
  int n = wrap_phase(ph[0]);
  if (*chorus_box) {
    ph[1] -= x + 0.5f * rate_consts.incr_per_hz;
    int m = wrap_phase(ph[1]);
    output = wave[n] - wave[m];
  } else {
    output = wave[n];
  }
}
