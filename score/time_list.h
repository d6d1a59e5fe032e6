// TimeList: the column times at which a script command applies its options,
// up to 49 of them, followed by the end value.
#pragma once

#include "score/array.h"

constexpr int time_list_size = 50;
constexpr int time_list_end = -98;

struct TimeList {
  Array<int, time_list_size> t;
  int count = 0;

  TimeList() { t.buf[0] = time_list_end; }
  void set_one(int time);
  // Replaces the list; more than 49 times are reported and leave it empty.
  void set(const int* times, int n);
  const int* begin() const { return t.buf; }
  const int* end() const { return t.buf + count; }
};
