/*
 * Checks that the event queue, a ring that doubles when full, returns events in the order they
 * were put. drain empties a queue into a list of tags, which is compared with the numbers from
 * range.
 */
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/uev.h"

namespace {
std::vector<int> drain(UevQueue& q) {
  std::vector<int> tags;
  Uev e;
  while (q.get(&e)) tags.push_back(e.tag);
  return tags;
}
std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}
}  // namespace

TEST(UevQueue, FortyNineFitFiftiethDoubles) {
  UevQueue q(50);
  for (int i = 0; i < 49; ++i) q.put(Uev{i, 0, 0});
  // One slot stays free, so 50 slots hold 49 events.
  EXPECT_EQ(q.length(), 50);
  q.put(Uev{49, 0, 0});
  EXPECT_EQ(q.length(), 100);
  EXPECT_EQ(drain(q), range(0, 50));
}

TEST(UevQueue, DoublingAfterWrapKeepsOrder) {
  UevQueue q(50);
  // Moves both indices to 30. The 49 entries then end at (30 + 49) % 50 = 29, just behind the read
  // index, and doubling must join the two parts.
  for (int i = 0; i < 30; ++i) q.put(Uev{-1, 0, 0});
  Uev e;
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(q.get(&e));
  // Read index is now 30; the next 49 entries wrap past the end.
  for (int i = 0; i < 49; ++i) q.put(Uev{i, i * 2, i * 3});
  ASSERT_EQ(q.length(), 50);
  EXPECT_GT(q.read_index(), q.write_index());
  q.put(Uev{49, 98, 147});
  EXPECT_EQ(q.length(), 100);
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(q.get(&e));
    EXPECT_EQ(e.tag, i);
    EXPECT_EQ(e.param1, i * 2);
    EXPECT_EQ(e.param2, i * 3);
  }
  EXPECT_FALSE(q.get(&e));
}

TEST(UevQueue, RepeatedDoublingWhileDraining) {
  UevQueue q(4);
  std::vector<int> got;
  int next = 0;
  Uev e;
  for (int round = 0; round < 6; ++round) {
    // Each round puts more than the three it takes, so growth meets a moving read index.
    for (int i = 0; i < 7 * (round + 1); ++i) q.put(Uev{next++, 0, 0});
    for (int i = 0; i < 3 && q.get(&e); ++i) got.push_back(e.tag);
  }
  for (int t : drain(q)) got.push_back(t);
  EXPECT_EQ(got, range(0, next));
}
