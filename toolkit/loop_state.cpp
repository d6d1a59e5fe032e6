// Loop state that widgets, alert and start-up use without running the loop.
#include "toolkit/loop_state.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "toolkit/loop.h"
#include "toolkit/wake.h"
#include "toolkit/xwindows.h"

using Clock = std::chrono::steady_clock;

namespace {
bool running = false;
// Written in the signal handler and read by check_sigint, hence the type that C guarantees for
// this use.
volatile sig_atomic_t sigint_seen = 0;
std::atomic<bool> loop_started{false};

bool repeat_on = false;
XEvent repeat_event;
Clock::time_point repeat_due;

struct Redraw {
  void* widget;
  void (*draw)(void*);
};
struct RedrawList {
  std::mutex mutex;
  std::vector<Redraw> items;
  // Lets run_redraws skip the mutex on passes with nothing queued.
  std::atomic<bool> any{false};
};
RedrawList& redraws() {
  static RedrawList r;
  return r;
}

// Only async-signal-safe calls are allowed here. Before the loop has started nobody polls the
// flag, so the handler prints and leaves by itself; afterwards it just wakes the loop, which exits
// in check_sigint.
void on_sigint(int) {
  sigint_seen = 1;
  if (!loop_started.load()) {
    static const char bye[] = "Bye!\n";
    (void)!write(1, bye, sizeof bye - 1);
    _exit(0);
  }
  wake_loop();
}
}  // namespace

bool loop_running() { return running; }
void set_loop_running() { running = true; }
// exchange returns the former value, so just the first caller gets false.
bool mark_loop_started() { return loop_started.exchange(true); }

void install_sigint_handler() {
  struct sigaction sa {};
  sa.sa_handler = on_sigint;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
}

void check_sigint() {
  if (!sigint_seen) return;
  std::puts("Bye!");
  std::fflush(stdout);
  // Unlike _exit in the handler, this runs the atexit functions, exit_hook among them.
  std::exit(0);
}

void post_redraw(void* widget, void (*draw)(void*)) {
  if (on_gui_thread()) {
    draw(widget);
    return;
  }
  RedrawList& r = redraws();
  bool was_empty;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    // An entry is a duplicate only if both widget and draw function match.
    for (const Redraw& d : r.items)
      if (d.widget == widget && d.draw == draw) return;
    was_empty = r.items.empty();
    r.items.push_back(Redraw{widget, draw});
    r.any.store(true, std::memory_order_release);
  }
  // One wake-up is enough for the whole list, because run_redraws takes all entries at once; later
  // posts to a non-empty list rely on the first.
  if (was_empty) wake_loop();
}

bool run_redraws() {
  RedrawList& r = redraws();
  if (!r.any.load(std::memory_order_acquire)) return false;
  std::vector<Redraw> todo;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    // The list is swapped out under the lock and drawn without it, so other threads can post
    // meanwhile. Clearing the flag under the same lock means a later post sets it again and is not
    // lost.
    todo.swap(r.items);
    r.any.store(false, std::memory_order_relaxed);
  }
  for (const Redraw& d : todo) d.draw(d.widget);
  return !todo.empty();
}

void start_repeat(const XEvent& press) {
  repeat_event = press;
  repeat_on = true;
  repeat_due = Clock::now() + repeat_interval;
}
void stop_repeat() { repeat_on = false; }
bool repeating() { return repeat_on; }

bool repeat_due_at(Clock::time_point* due) {
  *due = repeat_due;
  return repeat_on;
}

XEvent next_repeat() {
  // Counted from now and not from the old due time, so a slow pass does not cause a burst of
  // replays.
  repeat_due = Clock::now() + repeat_interval;
  return repeat_event;
}
