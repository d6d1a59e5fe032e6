// User events and alerts from several threads at once, delivered by the loop.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/xserver.h"
#include "toolkit/alert.h"
#include "toolkit/alert_window.h"
#include "toolkit/loop.h"
#include "toolkit/textwin.h"
#include "toolkit/uev.h"
#include "toolkit/wake.h"
#include "toolkit/xwindows.h"

namespace {
std::vector<Uev> got;
}
void handle_uev(int tag, int p1, int p2) { got.push_back(Uev{tag, p1, p2}); }
void exit_hook() {}

namespace {
struct XEnv : ::testing::Environment {
  void SetUp() override {
    ASSERT_TRUE(test_xserver().ok());
    init_xwindows();
    start_xwindows();
  }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new XEnv);

// Each thread posts its own sequence numbers; the loop receives them meanwhile.
void post_and_collect(int threads, int per_thread) {
  got.clear();
  std::atomic<int> ready{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < threads; ++t)
    posters.emplace_back([&, t] {
      ++ready;
      while (ready.load() < threads) std::this_thread::yield();
      for (int i = 0; i < per_thread; ++i) send_uev('post', t, i);
    });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (static_cast<int>(got.size()) < threads * per_thread &&
         std::chrono::steady_clock::now() < deadline)
    xw_step(50);
  for (auto& p : posters) p.join();
  while (xw_step(0)) {
  }
}
}  // namespace

TEST(UevThreads, EveryEventArrivesInEachThreadsOrder) {
  const int threads = 4, per_thread = 5000;
  post_and_collect(threads, per_thread);
  ASSERT_EQ(got.size(), static_cast<size_t>(threads * per_thread));
  std::vector<int> next(threads, 0);
  for (const Uev& e : got) {
    ASSERT_EQ(e.tag, 'post');
    ASSERT_GE(e.param1, 0);
    ASSERT_LT(e.param1, threads);
    ASSERT_EQ(e.param2, next[e.param1]) << "thread " << e.param1;
    ++next[e.param1];
  }
}

TEST(UevThreads, TwoThreadsFillingPastTheFirstLength) {
  // Nothing is taken while they post, so the ring doubles under both.
  got.clear();
  std::thread a([] {
    for (int i = 0; i < 40; ++i) send_uev('a', 0, i);
  });
  std::thread b([] {
    for (int i = 0; i < 40; ++i) send_uev('b', 1, i);
  });
  a.join();
  b.join();
  while (xw_step(0)) {
  }
  ASSERT_EQ(got.size(), 80u);
  int na = 0, nb = 0;
  for (const Uev& e : got) EXPECT_EQ(e.param2, e.tag == 'a' ? na++ : nb++);
}

TEST(AlertThreads, TwoThreadsMakeOneWindowAndLoseNoLine) {
  ASSERT_EQ(alert_record(), nullptr);
  std::thread a([] {
    for (int i = 0; i < 3; ++i) alert("from a %d", i);
  });
  std::thread b([] {
    for (int i = 0; i < 3; ++i) alert("from b %d", i);
  });
  a.join();
  b.join();
  while (xw_step(0)) {
  }
  ASSERT_NE(alert_record(), nullptr);
  TextWin* tw = alert_record()->text;
  EXPECT_EQ(tw->lst_line, 5);
  int from_a = 0;
  for (int i = 0; i <= tw->lst_line; ++i) from_a += tw->text[i][5] == 'a';
  EXPECT_EQ(from_a, 3);
}

namespace {
int redrawn = 0;
void count_redraw(void*) { ++redrawn; }
int redraw_target;

// Runs the loop until a pass finds nothing to do.
void pump_idle() {
  while (xw_step(0)) {
  }
}

bool wake_readable() {
  pollfd p{wake_fd(), POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}
}  // namespace

// The loop has just found nothing to do and is about to wait: whatever another
// thread posts now must make that wait end, or it would sit there until the
// next X event.
TEST(Wake, PostAfterTheLoopFoundNothingEndsItsWait) {
  struct Case {
    const char* what;
    void (*post)();
    size_t uevs;
    int redraws;
  };
  const Case cases[] = {
      {"send_uev", [] { send_uev('wake', 1, 2); }, 1, 0},
      {"post_redraw", [] { post_redraw(&redraw_target, count_redraw); }, 0, 1},
      {"alert", [] { alert("late line"); }, 0, 0},
      {"two send_uev",
       [] {
         send_uev('wake', 1, 2);
         send_uev('wake', 3, 4);
       },
       2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pump_idle();
    got.clear();
    redrawn = 0;
    // Earlier passes never waited, so old wake-ups may still be counted.
    drain_wake();
    ASSERT_FALSE(wake_readable());
    std::thread t(c.post);
    t.join();
    // A wait starting now returns at once only if the descriptor is readable.
    EXPECT_TRUE(wake_readable());
    pump_idle();
    EXPECT_EQ(got.size(), c.uevs);
    EXPECT_EQ(redrawn, c.redraws);
  }
}

// Only waits without a timeout: a lost wake-up would stop the loop for good,
// so a watchdog ends the wait and the test fails.
TEST(Wake, LoopWaitingForeverGetsEveryPost) {
  const int n = 3000;
  pump_idle();
  got.clear();
  LoopWatchdog watchdog;
  std::thread poster([] {
    for (int i = 0; i < n; ++i) {
      if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(i % 50));
      if (i % 5 == 0) post_redraw(&redraw_target, count_redraw);
      send_uev('post', 0, i);
    }
  });
  while (static_cast<int>(got.size()) < n) xw_step(-1);
  EXPECT_FALSE(watchdog.finish());
  poster.join();
  ASSERT_EQ(got.size(), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) ASSERT_EQ(got[i].param2, i);
  pump_idle();
}
