/*
 * Draws on the process-wide std::rand; seed_random sets seeded, which keeps the clock from
 * replacing a chosen seed.
 */
#include "engraver/jitter.h"

#include <cstdlib>
#include <ctime>

namespace {
bool seeded = false;
}

void seed_random(unsigned seed) {
  std::srand(seed);
  seeded = true;
}

float random_between(float a, float b) {
  if (!seeded) seed_random(static_cast<unsigned>(std::time(nullptr)));
  int r = std::rand() & 0x7fff;
  return a + (b - a) * static_cast<float>(r) / 32768.0f;
}
