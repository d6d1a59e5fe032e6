/*
 * Adds reverberation to a buffer in place by summing ten taps of a delay line and feeding part of
 * the sum back with the input. With modulation, two lines are read at offsets that swing with a
 * sine and a random term. Lines, filters and phase persist between calls, so successive buffers
 * join up until clear.
 */
#include "sound/reverb.h"

#include <cstring>

#include "sound/instr_tables.h"
#include "sound/instrument.h"
#include "sound/rate.h"

const int Reverb::short_taps[10] = {89, 144, 233, 377, 610, 987, 1597, 2584, 4181, 6765};
const int Reverb::long_taps[10] = {233, 377, 610, 987, 1597, 2584, 4181, 6765, 10946, 17711};

namespace {
// Every index below is at most one line length out of range.
inline int wrap(int j) { return j >= Reverb::len ? j - Reverb::len : j < 0 ? j + Reverb::len : j; }
}  // namespace

Reverb::Reverb() : taps(long_taps) { clear(); }

void Reverb::clear() {
  std::memset(line1, 0, sizeof line1);
  std::memset(line2, 0, sizeof line2);
  write_index = 0;
  lp1 = lp2 = 0;
  // The modulation starts over too, so that a play sounds the same each time.
  phase = 0;
  mod_value = 0;
  rng = XorShift32();
}

void Reverb::attach(Instrument* instr, int t, int modulation) {
  // The old instrument lets go first, so that the reverb is never linked to two; attaching the
  // same one again restores its link.
  if (attached) attached->reverb = nullptr;
  attached = instr;
  if (instr) instr->reverb = this;
  type = table_pos(t, 5);
  if (type == 1 || type == 3) taps = short_taps;
  else if (type == 2 || type == 4) taps = long_taps;
  modulate = modulation > 0;
  if (modulate) mod_freq = modulation == 1 ? 1.0f : 2.0f;
}

void Reverb::process(float* buf, int n) {
  if (type == 0) return;
  const float* sine = instr_tables().sine;
  for (int i = 0; i < n; ++i) {
    float x = buf[i];
    float y;
    if (!modulate) {
      float sum = 0;
      for (int k = 0; k < 10; ++k) sum += line1[wrap(write_index + taps[k])];
      // A slow average of the sum. Subtracting it removes what stays constant, which the feedback
      // would otherwise build up.
      lp1 = 0.01 * sum + 0.99 * lp1;
      y = sum - static_cast<float>(lp1);
      // The index runs downwards, so a larger tap offset reaches an older value.
      if (--write_index < 0) write_index = len - 1;
      line1[write_index] = 0.05f * y + x;
    } else {
      phase += mod_freq * rate_consts.incr_per_hz;
      mod_value = sine[wrap_phase(phase)];
      int o = static_cast<int>(40 * mod_value - rng.unit());
      float sum1 = 0, sum2 = 0;
      for (int k = 0; k < 10; ++k) {
        int j = wrap(write_index + taps[k]);
        sum1 += line1[wrap(j + o)];
        // Opposite offset and alternating signs make the second sum differ, although both lines
        // receive the same input.
        if (k % 2 == 0) sum2 -= line2[wrap(j - o)];
        else sum2 += line2[wrap(j - o)];
      }
      lp1 = 0.01 * sum1 + 0.99 * lp1;
      lp2 = 0.01 * sum2 + 0.99 * lp2;
      float d1 = sum1 - static_cast<float>(lp1);
      float d2 = sum2 - static_cast<float>(lp2);
      if (--write_index < 0) write_index = len - 1;
      line1[write_index] = 0.1f * d1 + x;
      line2[write_index] = 0.1f * d2 + x;
      y = (d2 + d1) * 0.5f;
    }
    // Types 1 and 2 keep the dry signal; 3 and 4 replace it with the reverb alone.
    buf[i] = type <= 2 ? 0.2f * y + x : 0.3f * y;
  }
}
