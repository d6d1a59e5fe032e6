// The measure counter of a tune: from its first number, over sections whose
// times start again.
#include <gtest/gtest.h>

#include <climits>
#include <string_view>
#include <vector>

#include "engraver/measure_counter.h"

namespace {

MeasureStep bar(int time) {
  MeasureStep s;
  s.kind = MeasureStep::bar;
  s.time = time;
  s.chars = "|";
  return s;
}

TEST(MeasureCounter, GoesOnWhenTheVoicesTimesStartAgain) {
  MeasureCounter c(1536, 17);
  EXPECT_EQ(c.value(), 17);
  c.walk(std::vector<MeasureStep>{bar(1536), bar(3072)}, 0);
  EXPECT_EQ(c.value(), 19);
  // A new section from time 0: an upbeat bar, then a whole measure.
  c.restart_time();
  c.walk(std::vector<MeasureStep>{bar(768), bar(2304)}, 0);
  EXPECT_EQ(c.value(), 20);
}

TEST(MeasureCounter, NumbersStayWithinRange) {
  MeasureStep rest;
  rest.kind = MeasureStep::multi_rest;
  rest.value = INT_MAX;
  for (int first : {INT_MAX, INT_MIN}) {
    MeasureCounter c(1536, first);
    c.walk(std::vector<MeasureStep>{bar(1536), rest, bar(3072)}, 0);
    EXPECT_LE(c.value(), MeasureCounter::max_number);
    EXPECT_GE(c.value(), -MeasureCounter::max_number);
  }
}

}  // namespace
