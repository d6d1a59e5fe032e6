/*
 * Maps pointer pixels to slider values and values back to pixel offsets. slider_axis keeps range
 * and length at least 1, so the divisions never meet zero.
 */
#include "toolkit/slider_math.h"

#include "score/intfuncs.h"

namespace {
// n / d rounded to the nearest integer, halves up, for n >= 0.
int round_div(long n, long d) { return int(((2 * n + d) / d) / 2); }
}  // namespace

SliderAxis slider_axis(int min, int max, int len) {
  SliderAxis a;
  a.min = min;
  a.max = imax(max, min + 1);
  a.len = imax(len, 1);
  return a;
}

int axis_value_h(const SliderAxis& a, int x) {
  // With range 0 to 10 and length 100, x = 59 gives 550 / 100, rounded to 6. Left of the track the
  // product is negative and the clamp yields min.
  return minmax(a.min, a.min + round_div(long(x - 4) * a.range(), a.len), a.max);
}

int axis_value_v(const SliderAxis& a, int y) {
  return minmax(a.min, a.min + round_div(long(a.len - y + 4) * a.range(), a.len), a.max);
}

int axis_offset(const SliderAxis& a, int v) {
  return int(long(minmax(a.min, v, a.max) - a.min) * a.len / a.range());
}

int axis_tick(const SliderAxis& a, int i) { return int(long(i) * a.len / a.range()); }

bool take_new_value(int v, int& last) {
  if (v == last) return false;
  last = v;
  return true;
}
