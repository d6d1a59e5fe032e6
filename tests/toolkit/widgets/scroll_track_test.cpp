/*
 * Exercises the scrollbar arithmetic of ScrollTrack with no window involved. set_size fixes the
 * track, range and thumb length; set_value, drag and step then change value and pos, which stay
 * tied by the ratio of range to track. Drags start from the reference point that press records.
 */
#include "toolkit/scroll_track.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ScrollTrack, ThumbLengthFromTrackAndRange) {
  // The thumb is track * track / range, so 100 * 100 / 400 = 25. A track below 1 counts as 1 and a
  // range below the track is raised to it, which gives range 50 a full thumb of 100.
  const int cases[][3] = {
      // track, range, thumb
      {100, 400, 25}, {100, 100, 100}, {100, 50, 100}, {100, 0, 100}, {0, 0, 1}, {-5, 10, 0}, {3, 1000, 0},
  };
  for (auto [track, range, thumb] : cases) {
    ScrollTrack s;
    s.set_size(track, range);
    EXPECT_EQ(s.thumb, thumb) << track << " " << range;
    EXPECT_GE(s.range, s.track);
    EXPECT_GE(s.track, 1);
  }
}

TEST(ScrollTrack, SetValueMovesThumbAndStoresItsValue) {
  ScrollTrack s;
  s.set_size(100, 400);
  EXPECT_TRUE(s.set_value(100));
  EXPECT_EQ(s.pos, 25);
  EXPECT_EQ(s.value, 100);
  EXPECT_FALSE(s.set_value(101));  // same pixel
  // The thumb stops at 100 - 25 = 75, and the stored value is recomputed from there: 75 * 400 /
  // 100 = 300.
  EXPECT_TRUE(s.set_value(10000));
  EXPECT_EQ(s.pos, 75);
  EXPECT_EQ(s.value, 300);
  EXPECT_TRUE(s.set_value(-40));
  EXPECT_EQ(s.pos, 0);
  EXPECT_EQ(s.value, 0);
}

TEST(ScrollTrack, DragFollowsPointerWithinTrack) {
  ScrollTrack s;
  s.set_size(100, 200);  // thumb 50
  s.press(10);
  // The reference follows the pointer even outside the track: after -30, a move to -20 shifts the
  // thumb by 10 at once.
  const int steps[][3] = {
      // pointer, moved, pos
      {20, 1, 10}, {20, 0, 10}, {200, 1, 50}, {220, 0, 50}, {100, 1, 0}, {-30, 0, 0}, {-20, 1, 10},
  };
  for (auto [p, moved, pos] : steps) {
    EXPECT_EQ(s.drag(p), bool(moved)) << p;
    EXPECT_EQ(s.pos, pos) << p;
    EXPECT_EQ(s.value, pos * 2) << p;
  }
}

TEST(ScrollTrack, SetRangeKeepsValueAndShiftsDragReference) {
  ScrollTrack s;
  s.set_size(100, 200);
  s.set_value(100);  // pos 50
  s.press(60);
  s.set_range(100, 400);  // thumb 25, value 100 now at pos 25
  EXPECT_EQ(s.thumb, 25);
  EXPECT_EQ(s.pos, 25);
  // The thumb jumped from 50 to 25, so the reference moves by the same -25, from 60 to 35.
  EXPECT_EQ(s.ref, 35);
  EXPECT_TRUE(s.drag(36));
  EXPECT_EQ(s.pos, 26);
}

TEST(ScrollTrack, RightArrowStepsUntilThumbReachesEnd) {
  ScrollTrack s;
  s.set_size(100, 216 - 16);  // arrows of 8 pixels taken off the range
  std::vector<int> reported;
  bool moved;
  for (int i = 0; i < 20; ++i)
    if (s.step(10, moved)) reported.push_back(s.value);
  std::vector<int> want = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  EXPECT_EQ(reported, want);
  EXPECT_EQ(s.pos, 50);
}

TEST(ScrollTrack, LeftArrowStopsBeforeNegativeValues) {
  ScrollTrack s;
  s.set_size(100, 1000);
  bool moved;
  // Set directly, this leaves pos at 0, so the first step to 15 moves the thumb to pixel 1.
  s.value = 25;
  EXPECT_TRUE(s.step(-10, moved));
  EXPECT_EQ(s.value, 15);
  EXPECT_TRUE(moved);  // pos 1
  EXPECT_TRUE(s.step(-10, moved));
  EXPECT_EQ(s.value, 5);
  EXPECT_TRUE(moved);
  // A step that would go below zero is refused, not shortened to reach 0.
  EXPECT_FALSE(s.step(-10, moved));
  EXPECT_EQ(s.value, 5);
}

TEST(ScrollTrack, StepWithinOnePixelChangesValueNotThumb) {
  ScrollTrack s;
  s.set_size(100, 1000);
  bool moved = true;
  EXPECT_TRUE(s.step(3, moved));
  EXPECT_FALSE(moved);
  EXPECT_EQ(s.value, 3);
  EXPECT_EQ(s.pos, 0);
}

}  // namespace
