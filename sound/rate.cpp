/*
 * Keeps the global sample rate and period size and derives the phase constants from the rate.
 * After sample_rate changes, set_rate_consts must run before those constants fit it again.
 */
#include "sound/rate.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

int sample_rate = 44100;
int period_size = 1024;
RateConsts rate_consts;

void set_rate_consts() {
  int rate = sample_rate > 0 ? sample_rate : 44100;
  rate_consts.differs = rate != 44100;
  rate_consts.half = rate / 2;
  rate_consts.incr_per_hz = 256.0f / static_cast<float>(rate);
  rate_consts.ref_incr = 261.65f * 512.0f / static_cast<float>(rate);
}

void flush_denormals() {
#if defined(__SSE__) || defined(__x86_64__)
  // Flush-to-zero (bit 15) and denormals-are-zero (bit 6).
  _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
}
