// The random source of the note moves: a fixed seed repeats, values stay in range.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engraver/jitter.h"

namespace {

std::vector<float> draws(unsigned seed, int n) {
  seed_random(seed);
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(random_between(-2.5f, 1.5f));
  return v;
}

TEST(RandomBetween, SeededDrawsRepeatAndStayInRange) {
  auto a = draws(7, 500), b = draws(7, 500);
  EXPECT_EQ(a, b);
  float lo = 1e9f, hi = -1e9f;
  for (float x : a) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  EXPECT_GE(lo, -2.5f);
  EXPECT_LT(hi, 1.5f);
  EXPECT_LT(lo, -2.0f);  // spread over the range, not stuck
  EXPECT_GT(hi, 1.0f);
  EXPECT_NE(draws(8, 500), a);
}

}  // namespace
