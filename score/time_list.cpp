/*
 * Fills the list of times, keeping time_list_end right behind the last one so that it agrees with
 * count.
 */
#include "score/time_list.h"

void TimeList::set_one(int time) {
  t.buf[0] = time;
  t.buf[1] = time_list_end;
  count = 1;
}

void TimeList::set(const int* times, int n) {
  if (n >= time_list_size) {
    report("Array: index=%d (>=%d)", time_list_size, time_list_size);
    n = 0;
  }
  for (int i = 0; i < n; ++i) t.buf[i] = times[i];
  t.buf[n] = time_list_end;
  count = n;
}
