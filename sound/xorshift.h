// Small pseudo-random generator for the audio thread (no locks, no libc state).
#pragma once

#include <cstdint>

struct XorShift32 {
  uint32_t state = 2463534242u;
  uint32_t next() {
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return state = x;
  }
  // Uniform in [0, 1).
  float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
};
