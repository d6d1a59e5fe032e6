/*
 * Turns a clicked spectrum bin into a pitch from the three bytes around it, stores such a result
 * in a frame and places the harmonic marks of a position.
 */
#include "tonescan/hand_assign.h"

#include <cstdint>

#include "tonescan/analysis.h"
#include "score/msg.h"

namespace {
int byte_at(const FrameResult& r, int i) {
  if (i < 0 || i >= r.spectrum_size) {
    report("array index=%d (expected 0 - %d)", i, r.spectrum_size - 1);
    return 0;
  }
  return r.spectrum[i];
}
}  // namespace

HandAssignment assign_from_click(const WaveAnalysis& wa, const FrameResult& r, int k) {
  const int a = byte_at(r, k - 1), b = byte_at(r, k), c = byte_at(r, k + 1);
  if (a < 3 || b < 3 || c < 3) return {0, 0};
  float offset;
  if (!peak_offset(float(a), float(b), float(c), offset)) return {0, 0};
  // The offset counts from bin k - 1, so k = 40 with offset 1.25 gives 40.25.
  const float position = float(k - 1) + offset;
  if (!(position > 0)) return {0, 0};
  const int midi = midi_number(wa, position);
  if (!midi) return {0, 0};
  return {midi, position};
}

void apply_assignment(FrameResult& r, const HandAssignment& a) {
  r.midinr = uint8_t(a.midi);
  r.assigned_pos = a.position;
  r.assigned = true;
}

int harmonic_marks(int x0, int width, int* xs, int max_marks) {
  int count = 0;
  if (x0 <= 0) return 0;
  // The 64-bit i keeps i * x0 from overflowing before the test against width.
  for (int64_t i = 2; i * x0 < width && count < max_marks; ++i) xs[count++] = int(i * x0);
  return count;
}
