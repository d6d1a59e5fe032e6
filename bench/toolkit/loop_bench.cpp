// Idle CPU of the event loop and the delay from send_uev to handle_uev, on a private Xvfb.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/xserver.h"
#include "toolkit/loop.h"
#include "toolkit/topwin.h"
#include "toolkit/uev.h"
#include "toolkit/xwindows.h"

namespace {
using Clock = std::chrono::steady_clock;

bool stop = false;
std::vector<Clock::time_point> sent;
std::vector<double> delays_us;
int expected = 0;

double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Median, 99th percentile and worst delay.
void report_delays(benchmark::State& state, std::vector<double>& d) {
  std::sort(d.begin(), d.end());
  state.counters["p50_us"] = d[d.size() / 2];
  state.counters["p99_us"] = d[d.size() * 99 / 100];
  state.counters["max_us"] = d.back();
}

// Posts n stamps at 1 kHz, calling post(i) after each stamp.
std::thread post_at_1khz(int n, void (*post)(int)) {
  return std::thread([n, post] {
    auto next = Clock::now();
    for (int i = 0; i < n; ++i) {
      next += std::chrono::milliseconds(1);
      std::this_thread::sleep_until(next);
      sent[i] = Clock::now();
      post(i);
    }
  });
}

void setup_once() {
  static bool done = false;
  if (done) return;
  done = true;
  test_xserver();
  init_xwindows();
  create_top_win("Bench", Rect(0, 0, 300, 200), true, nullptr, col_bg);
  map_top_win();
  start_xwindows();
  XSync(dpy, False);
  while (xw_step(0)) {
  }
}
}  // namespace

void handle_uev(int tag, int p1, int) {
  if (tag == 'stop') stop = true;
  if (tag == 'lat') {
    delays_us.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - sent[p1]).count());
    if (p1 == expected - 1) stop = true;
  }
}
void exit_hook() {}

// The loop waits for a second with nothing to do; a thread then ends the wait.
static void BM_IdleLoopCpu(benchmark::State& state) {
  setup_once();
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    stop = false;
    double c0 = cpu_seconds();
    auto t0 = Clock::now();
    std::thread waker([] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      send_uev('stop', 0, 0);
    });
    while (!stop) xw_step(-1);
    waker.join();
    cpu += cpu_seconds() - c0;
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_IdleLoopCpu)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Another thread posts 1000 events a second; delays are measured in handle_uev.
static void BM_UevLatency(benchmark::State& state) {
  setup_once();
  const int n = 2000;
  for (auto _ : state) {
    stop = false;
    expected = n;
    sent.assign(n, Clock::time_point());
    delays_us.clear();
    std::thread poster = post_at_1khz(n, [](int i) { send_uev('lat', i, 0); });
    while (!stop) xw_step(-1);
    poster.join();
  }
  report_delays(state, delays_us);
}
BENCHMARK(BM_UevLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same posting through a bare eventfd and poll: what the machine's
// scheduler alone costs, to set the figures above against.
namespace {
int bare_fd = -1;
std::atomic<int> bare_posted{0};
}  // namespace
static void BM_BareWakeLatency(benchmark::State& state) {
  const int n = 2000;
  bare_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  for (auto _ : state) {
    sent.assign(n, Clock::time_point());
    delays_us.clear();
    bare_posted.store(0);
    std::thread poster = post_at_1khz(n, [](int i) {
      bare_posted.store(i + 1);
      uint64_t one = 1;
      (void)!write(bare_fd, &one, sizeof one);
    });
    int got = 0;
    while (got < n) {
      pollfd p{bare_fd, POLLIN, 0};
      poll(&p, 1, -1);
      uint64_t count;
      (void)!read(bare_fd, &count, sizeof count);
      auto now = Clock::now();
      for (int upto = bare_posted.load(); got < upto; ++got)
        delays_us.push_back(std::chrono::duration<double, std::micro>(now - sent[got]).count());
    }
    poster.join();
  }
  close(bare_fd);
  report_delays(state, delays_us);
}
BENCHMARK(BM_BareWakeLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
