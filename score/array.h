// Fixed-size array whose index operator tests the index; a bad index is
// reported and element 0 is used instead.
#pragma once

#include "score/msg.h"

template <typename T, int N>
struct Array {
  T buf[N];

  T& operator[](int i) { return buf[check(i)]; }
  const T& operator[](int i) const { return buf[check(i)]; }
  static constexpr int size() { return N; }

 private:
  static int check(int i) {
    if (i < 0 || i >= N) {
      report("Array: index=%d (>=%d)", i, N);
      return 0;
    }
    return i;
  }
};
