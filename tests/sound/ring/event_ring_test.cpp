/*
 * Tests the event ring, first from a single thread and then with a producer and a consumer running
 * together. The single-threaded tests push a known series, empty the ring through drain and
 * compare what came out, while the last test pops as the producer is still pushing.
 */
#include "sound/event_ring.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

std::vector<RingEvent> drain(EventRing& r) {
  std::vector<RingEvent> out;
  RingEvent e;
  while (r.pop(&e)) out.push_back(e);
  return out;
}

TEST(EventRing, FullRingDropsAndCountsButKeepsDone) {
  auto r = std::make_unique<EventRing>();
  // Nothing is popped meanwhile, so the first capacity pushes fill the ring and the last five are
  // dropped and counted. The 'done' that follows still gets in, hence capacity + 1 events below.
  for (unsigned i = 0; i < EventRing::capacity + 5; ++i) r->push('repm', int(i), 0);
  EXPECT_EQ(r->dropped(), 5u);
  EXPECT_TRUE(r->push('done', 0, 0));
  std::vector<RingEvent> got = drain(*r);
  ASSERT_EQ(got.size(), EventRing::capacity + 1);
  for (unsigned i = 0; i < EventRing::capacity; ++i) ASSERT_EQ(got[i].a, int(i));
  EXPECT_EQ(got.back().tag, 'done');
  EXPECT_TRUE(r->empty());
}

TEST(EventRing, ScopeWaitsOnceInTheRing) {
  auto r = std::make_unique<EventRing>();
  r->push('scop', 0, 0);
  r->push('clip', 0, 0);
  r->push('scop', 0, 0);
  std::vector<RingEvent> got = drain(*r);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].tag, 'scop');
  EXPECT_EQ(got[1].tag, 'clip');
  r->push('scop', 0, 0);  // taken out: the next one goes in again
  EXPECT_EQ(drain(*r).size(), 1u);
}

// One producer, one consumer at the same time: every event once, in order.
TEST(EventRing, ProducerAndConsumerTogether) {
  auto r = std::make_unique<EventRing>();
  const int n = 200000;
  std::thread producer([&] {
    // i advances only after a push that succeeded, so a full ring makes the producer retry the
    // same number and leaves no gap.
    for (int i = 0; i < n;)
      if (r->push('post', i, -i)) ++i;
  });
  std::vector<RingEvent> got;
  RingEvent e;
  while (int(got.size()) < n)
    if (r->pop(&e)) got.push_back(e);
  producer.join();
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(got[i].a, i);
    ASSERT_EQ(got[i].b, -i);
  }
}

}  // namespace
