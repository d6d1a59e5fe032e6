// Integer and rectangle helpers of the toolkit.
#pragma once

#include "score/intfuncs.h"
#include "toolkit/types.h"

// n / d rounded to the nearest integer, halves up (for n >= 0); 0 when d is 0.
inline int rounded_div(int n, int d) { return d == 0 ? 0 : ((2 * n + d) / d) / 2; }

// Closed intervals: rectangles that only touch intersect.
inline bool rect_overlap(const Rect& a, const Rect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
         b.y <= a.y + a.height;
}

// The one growth rule: a new array of 2 x cap elements, the old ones copied,
// the rest set to fill; the old array is freed and cap doubled.
template <class T>
T* re_alloc(T* arr, int& cap, T fill) {
  int ncap = cap < 1 ? 1 : 2 * cap;
  T* n = new T[ncap];
  for (int i = 0; i < ncap; ++i) n[i] = i < cap && arr ? arr[i] : fill;
  delete[] arr;
  cap = ncap;
  return n;
}
