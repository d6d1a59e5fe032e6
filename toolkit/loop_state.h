// Internal state of the event loop, kept apart so that code which never runs
// the loop (alert, widgets, start-up) does not need the program's loop hooks.
#pragma once

#include <X11/Xlib.h>

#include <chrono>

constexpr auto repeat_interval = std::chrono::milliseconds(100);

void set_loop_running();
// True when the loop had been started before.
bool mark_loop_started();
void check_sigint();  // prints "Bye!" and exits 0 after a SIGINT
bool run_redraws();  // true when something was drawn
bool repeat_due_at(std::chrono::steady_clock::time_point* due);  // false when not repeating
XEvent next_repeat();  // the saved press; the next replay is due 100 ms later
