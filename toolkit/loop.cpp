#include "toolkit/loop.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "toolkit/alert_window.h"
#include "toolkit/uev.h"
#include "toolkit/wake.h"
#include "toolkit/xwindows.h"

namespace {
bool running = false;
volatile sig_atomic_t sigint_seen = 0;
std::atomic<bool> loop_started{false};

bool repeat_on = false;
XEvent repeat_event;
std::chrono::steady_clock::time_point repeat_due;
constexpr auto repeat_interval = std::chrono::milliseconds(100);

struct Redraw {
  void* widget;
  void (*draw)(void*);
};
struct RedrawList {
  std::mutex mutex;
  std::vector<Redraw> items;
  std::atomic<bool> any{false};
};
RedrawList& redraws() {
  static RedrawList r;
  return r;
}

bool run_redraws() {
  RedrawList& r = redraws();
  if (!r.any.load(std::memory_order_acquire)) return false;
  std::vector<Redraw> todo;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    todo.swap(r.items);
    r.any.store(false, std::memory_order_relaxed);
  }
  for (const Redraw& d : todo) d.draw(d.widget);
  return !todo.empty();
}

void on_sigint(int) {
  sigint_seen = 1;
  if (!loop_started.load()) {
    static const char bye[] = "Bye!\n";
    (void)!write(1, bye, sizeof bye - 1);
    _exit(0);
  }
  wake_loop();
}

void check_sigint() {
  if (!sigint_seen) return;
  std::puts("Bye!");
  std::fflush(stdout);
  std::exit(0);
}

// Waits on the X connection and the wake-up; false on timeout.
bool wait_for_input(int timeout_ms) {
  set_loop_waiting(true);
  if (uev_pending() || redraws().any.load() || sigint_seen) {
    set_loop_waiting(false);
    return true;
  }
  pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {wake_fd(), POLLIN, 0}};
  int n = poll(fds, 2, timeout_ms);
  set_loop_waiting(false);
  if (n > 0 && (fds[1].revents & POLLIN)) drain_wake();
  return n != 0;
}
}  // namespace

bool loop_running() { return running; }

void install_sigint_handler() {
  struct sigaction sa {};
  sa.sa_handler = on_sigint;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
}

void post_redraw(void* widget, void (*draw)(void*)) {
  if (on_gui_thread()) {
    draw(widget);
    return;
  }
  RedrawList& r = redraws();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const Redraw& d : r.items)
      if (d.widget == widget && d.draw == draw) return;
    r.items.push_back(Redraw{widget, draw});
    r.any.store(true, std::memory_order_release);
  }
  wake_if_waiting();
}

void start_repeat(const XEvent& press) {
  repeat_event = press;
  repeat_on = true;
  repeat_due = std::chrono::steady_clock::now() + repeat_interval;
}
void stop_repeat() { repeat_on = false; }
bool repeating() { return repeat_on; }

void start_xwindows() {
  if (!loop_started.exchange(true)) std::atexit(exit_hook);
  running = true;
  map_alert_window();
}

bool xw_step(int timeout_ms) {
  check_sigint();
  bool drew = run_redraws();
  Uev e;
  if (take_uev(&e)) {
    handle_uev(e.tag, e.param1, e.param2);
    return true;
  }
  if (XPending(dpy)) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    handle_event(&ev);
    return true;
  }
  if (drew) return true;
  if (repeat_on) {
    auto now = std::chrono::steady_clock::now();
    if (now < repeat_due) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(repeat_due - now).count() + 1);
      int wait = timeout_ms < 0 ? left : (timeout_ms < left ? timeout_ms : left);
      if (wait_for_input(wait) || std::chrono::steady_clock::now() < repeat_due) return false;
    }
    if (!repeat_on) return false;
    repeat_due = std::chrono::steady_clock::now() + repeat_interval;
    XEvent copy = repeat_event;
    handle_event(&copy);
    return true;
  }
  if (timeout_ms != 0) wait_for_input(timeout_ms);
  return false;
}

void run_xwindows() {
  start_xwindows();
  for (;;) xw_step(-1);
}
