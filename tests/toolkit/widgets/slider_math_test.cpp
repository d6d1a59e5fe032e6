/*
 * Checks the conversions between pointer pixels and slider values. slider_axis builds the axis and
 * widens empty ranges and lengths; axis_value_h and axis_value_v read a pointer position on it,
 * and axis_offset goes the other way. take_new_value compares a value with the last one so that a
 * drag reports changes, not every pixel.
 */
#include "toolkit/slider_math.h"

#include <gtest/gtest.h>

namespace {

struct PointerCase {
  int min, max, len, pointer, value;
};

TEST(SliderAxis, HorizontalPointerToValue) {
  // The track starts 4 pixels in and values round to the nearest: pointer 9 is 5 pixels along, 5 *
  // 10 / 100 = 0.5, which gives 1, while pointer 8 gives 0.4 and so 0.
  const PointerCase cases[] = {
      {0, 10, 100, 8, 0},    {0, 10, 100, 9, 1},     {0, 10, 100, 104, 10}, {0, 10, 100, 200, 10},
      {0, 10, 100, -50, 0},  {0, 10, 100, 4, 0},     {-5, 5, 50, 31, 0},    {-5, 5, 50, 32, 1},
      {5, 5, 100, 54, 6},    {5, 5, 100, 53, 5},     {0, 100, 0, 4, 0},     {0, 100, 0, 5, 100},
      {0, 100, -20, 0, 0},
  };
  for (const auto& c : cases) {
    SliderAxis a = slider_axis(c.min, c.max, c.len);
    EXPECT_EQ(axis_value_h(a, c.pointer), c.value)
        << c.min << ".." << c.max << " len " << c.len << " at " << c.pointer;
  }
}

TEST(SliderAxis, VerticalPointerToValueHasMaximumOnTop) {
  const PointerCase cases[] = {
      {0, 10, 100, 4, 10}, {0, 10, 100, 104, 0}, {0, 10, 100, 99, 1}, {0, 10, 100, 100, 0},
      {0, 10, 100, -9, 10}, {0, 10, 100, 500, 0}, {5, 5, 100, 4, 6},  {5, 5, 100, 104, 5},
  };
  for (const auto& c : cases) {
    SliderAxis a = slider_axis(c.min, c.max, c.len);
    EXPECT_EQ(axis_value_v(a, c.pointer), c.value)
        << c.min << ".." << c.max << " len " << c.len << " at " << c.pointer;
  }
}

TEST(SliderAxis, DegenerateRangeAndLengthAreWidened) {
  SliderAxis a = slider_axis(5, 5, 0);
  EXPECT_EQ(a.max, 6);
  EXPECT_EQ(a.len, 1);
  // A maximum below the minimum is replaced by minimum + 1.
  SliderAxis b = slider_axis(3, -7, 40);
  EXPECT_EQ(b.max, 4);
}

TEST(SliderAxis, OffsetsPinValuesToTheTrack) {
  SliderAxis a = slider_axis(-10, 10, 100);
  // Value 1 is 11 steps above -10, and 11 * 100 / 20 = 55.
  const int values[][2] = {{-10, 0}, {0, 50}, {10, 100}, {-30, 0}, {99, 100}, {1, 55}};
  for (auto [v, off] : values) EXPECT_EQ(axis_offset(a, v), off) << v;
  EXPECT_EQ(axis_tick(a, 0), 0);
  // axis_tick takes a distance from the minimum, not a value: 3 * 100 / 20 = 15.
  EXPECT_EQ(axis_tick(a, 3), 15);
  EXPECT_EQ(axis_tick(a, 20), 100);
}

TEST(SliderAxis, DragWithinOneStepReportsOncePerChangedValue) {
  SliderAxis a = slider_axis(0, 10, 100);
  int last = 0;
  int reports = 0;
  // Going up, the value changes at x = 9, 19 and 29; coming back, at 28, 18 and 8.
  for (int x = 4; x <= 30; ++x)
    if (take_new_value(axis_value_h(a, x), last)) ++reports;
  EXPECT_EQ(reports, 3);  // 1, 2 and 3
  EXPECT_EQ(last, 3);
  for (int x = 30; x >= 4; --x)
    if (take_new_value(axis_value_h(a, x), last)) ++reports;
  EXPECT_EQ(reports, 6);
  EXPECT_EQ(last, 0);
}

}  // namespace
