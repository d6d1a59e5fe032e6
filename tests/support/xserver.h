// GUI test harness: a private Xvfb server, pixel probes and synthetic input.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// Starts Xvfb on a free display (1280x1024x24, 96 dpi unless said), sets
// DISPLAY and FONTCONFIG_FILE (the project's fonts.conf); stops the server at
// the end.
class XServer {
 public:
  explicit XServer(int dpi = 96);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  bool ok() const { return display_nr_ >= 0; }
  std::string display_name() const {
    std::string name = ":";  // built in two steps: GCC 12 warns wrongly at -O3 otherwise
    name += std::to_string(display_nr_);
    return name;
  }

 private:
  int pid_ = -1;
  int display_nr_ = -1;
};

// The process-wide server, started on first use (gtest environments call it).
XServer& test_xserver();

// 0xRRGGBB of a window's pixel (24-bit TrueColor).
unsigned long pixel_at(Display* d, Window win, int x, int y);

// XTest input at window coordinates; each call flushes.
void move_pointer(Display* d, Window win, int x, int y);
void click(Display* d, Window win, int x, int y, unsigned button = 1);
void press_button(Display* d, Window win, int x, int y, unsigned button = 1);
void release_button(Display* d, unsigned button = 1);
void tap_key(Display* d, unsigned long keysym);
void key_down(Display* d, unsigned long keysym);
void key_up(Display* d, unsigned long keysym);

// Polls ok every 20 ms for at most ms milliseconds.
bool wait_until(const std::function<bool()>& ok, int ms = 10000);
// A mapped top-level window by name, 0 when none.
Window find_top_window(Display* dpy, const char* name);
// Place of win in the stacking order of the root window's children (higher
// is above), -1 when it is not one of them.
int stacking_place(Display* dpy, Window win);

// A window manager's close request for win, sent from a second connection.
void send_wm_close(Window win);

// Runs the toolkit loop (xw_step) until nothing is left after a round trip.
void pump();
// Pumps for at least ms milliseconds.
void pump_for(int ms);

// While alive, wakes the loop every 10 ms once `after_s` seconds have passed,
// so that a test whose loop waits for ever on a lost wake-up ends (and fails
// on rescued) instead of hanging.
class LoopWatchdog {
 public:
  explicit LoopWatchdog(int after_s = 30);
  ~LoopWatchdog();
  LoopWatchdog(const LoopWatchdog&) = delete;
  LoopWatchdog& operator=(const LoopWatchdog&) = delete;
  // Ends the watch; true when the loop had to be woken.
  bool finish();

 private:
  std::atomic<bool> done_{false}, rescued_{false};
  std::thread thread_;
};
