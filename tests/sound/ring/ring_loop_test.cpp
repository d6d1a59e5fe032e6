// The mixing thread's events reach the GUI loop through the ring: in order,
// and a loop waiting for ever is woken.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "sound/uev_post.h"
#include "tests/support/xserver.h"
#include "toolkit/loop.h"
#include "toolkit/uev.h"
#include "toolkit/wake.h"
#include "toolkit/xwindows.h"

namespace {
std::vector<Uev> got;
}
// Stands outside the unnamed namespace to have external linkage. It stores the events in got,
// whose last tag ends the test's loop.
void handle_uev(int tag, int p1, int p2) { got.push_back(Uev{tag, p1, p2}); }
void exit_hook() {}

namespace {

TEST(RingLoop, MixingThreadPostsArriveInOrder) {
  ASSERT_TRUE(test_xserver().ok());
  init_xwindows();
  start_xwindows();
  set_uev_post(send_uev);
  set_ring_wake(wake_loop);
  set_uev_feeder(drain_mixer_ring);
  const int n = 2000;
  LoopWatchdog watchdog;
  std::thread mixer([] {
    mark_mixing_thread();
    for (int i = 0; i < n; ++i) {
      // The pauses let the loop run out of events and wait in xw_step(-1), so the wake is
      // exercised as well as the order.
      if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      post_uev('repm', i, 0);
    }
    post_uev('done', 0, 0);
  });
  while (got.empty() || got.back().tag != 'done') xw_step(-1);
  EXPECT_FALSE(watchdog.finish());
  mixer.join();
  // The hooks are taken away only after the join, because the mixer thread posts through them
  // until it ends.
  set_uev_feeder(nullptr);
  set_ring_wake(nullptr);
  set_uev_post(nullptr);
  ASSERT_EQ(got.size(), size_t(n + 1));
  for (int i = 0; i < n; ++i) ASSERT_EQ(got[i].param1, i);
}

}  // namespace
