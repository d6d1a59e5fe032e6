/*
 * Runs the event loop in single passes: queued redraws first, then one user event or one X event,
 * then the replay of a held press, and a wait only when none of these had work. The wait covers
 * both the X connection and the wake-up descriptor, so a post from another thread ends it.
 */
#include "toolkit/loop.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>

#include "toolkit/alert_window.h"
#include "toolkit/loop_state.h"
#include "toolkit/uev.h"
#include "toolkit/wake.h"
#include "toolkit/xwindows.h"

namespace {
using Clock = std::chrono::steady_clock;

// Waits on the X connection and the wake-up; false on timeout.
// Called only after this pass found nothing queued, so every post since then
// has left the wake-up readable.
bool wait_for_input(int timeout_ms) {
  pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {wake_fd(), POLLIN, 0}};
  int n = poll(fds, 2, timeout_ms);
  if (n > 0 && (fds[1].revents & POLLIN)) drain_wake();
  // A poll interrupted by a signal returns -1 and counts as input, so the next pass gets to
  // check_sigint.
  return n != 0;
}
}  // namespace

void start_xwindows() {
  if (!mark_loop_started()) std::atexit(exit_hook);
  set_loop_running();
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
  // Xlib may already hold events in its own queue, which poll on the socket would not show, so
  // this must be asked before any wait.
  if (XPending(dpy)) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    handle_event(&ev);
    return true;
  }
  if (drew) return true;
  Clock::time_point due;
  if (repeat_due_at(&due)) {
    auto now = Clock::now();
    if (now < due) {
      // The cast cuts off fractions of a millisecond; adding 1 keeps the wait from ending just
      // before the replay is due.
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1);
      // The shorter limit wins: with 40 ms left, a timeout of -1 waits 40 and a timeout of 10
      // waits 10.
      int wait = timeout_ms < 0 ? left : (timeout_ms < left ? timeout_ms : left);
      if (wait_for_input(wait) || Clock::now() < due) return false;
    }
    if (!repeating()) return false;
    XEvent copy = next_repeat();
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
