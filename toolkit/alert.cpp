#include "toolkit/alert.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "toolkit/alert_window.h"
#include "toolkit/loop.h"
#include "toolkit/subwin.h"
#include "toolkit/textwin.h"
#include "toolkit/xwindows.h"

namespace {
std::atomic<AlertWindowFn> alert_window{nullptr};
std::atomic<bool> alert_echo{false};

// Lines waiting for the GUI thread; only the last eight can be seen anyway.
constexpr int pending_max = 8;
struct Pending {
  std::mutex mutex;
  char lines[pending_max][textwin_line_len];
  int first = 0, count = 0;
};
// A local static is built on first use, and C++ makes that safe when two threads arrive together.
Pending& pending() {
  static Pending p;
  return p;
}

AlertRecord* record = nullptr;

void close_alert(int, int) {
  if (!record) return;
  AlertRecord* r = record;
  // Cleared before the deletions, so alert_record() no longer hands out the dying window and the
  // next message builds a new one.
  record = nullptr;
  XUnmapWindow(dpy, r->sub->win);
  // The text window lives inside the sub-window's X window, so it goes first.
  delete r->text;
  delete r->sub;
  delete r;
}

void make_alert_window() {
  record = new AlertRecord;
  record->sub = new SubWin("Alert", Rect(0, 0, 404, 126), loop_running(), col_pink, nullptr,
                           close_alert, Id(0, 0));
  record->text = new TextWin(record->sub->win, Rect(4, 4, 394, 116), 0, 8, Id(0, -1));
}

// GUI thread: moves the waiting lines into the window and draws it.
void flush_alerts(void*) {
  char lines[pending_max][textwin_line_len];
  int n = 0;
  {
    Pending& p = pending();
    std::lock_guard<std::mutex> lock(p.mutex);
    for (; n < p.count; ++n)
      std::memcpy(lines[n], p.lines[(p.first + n) % pending_max], textwin_line_len);
    p.first = p.count = 0;
  }
  if (n == 0) return;
  if (!record) make_alert_window();
  for (int i = 0; i < n; ++i) record->text->add_line(lines[i], xft_black);
  record->text->draw();
  // A new message shows above the program's other windows.
  if (loop_running()) XRaiseWindow(dpy, record->sub->win);
}

void queue_line(const char* text) {
  Pending& p = pending();
  std::lock_guard<std::mutex> lock(p.mutex);
  // A full ring gives up its oldest line: with first 0 and count 8, first becomes 1, count 7, and
  // the new text goes into slot (1 + 7) % 8 = 0.
  if (p.count == pending_max) {
    p.first = (p.first + 1) % pending_max;
    --p.count;
  }
  char* slot = p.lines[(p.first + p.count) % pending_max];
  std::snprintf(slot, textwin_line_len, "%s", text);
  ++p.count;
}
}  // namespace

void set_alert_window(AlertWindowFn fn) { alert_window.store(fn); }
void set_alert_echo(bool on) { alert_echo.store(on); }

AlertRecord* alert_record() { return record; }

void map_alert_window() {
  if (record) XMapWindow(dpy, record->sub->win);
}

void alert(const char* fmt, ...) {
  char buf[100];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // An installed function is asked before the display is checked and takes the message over
  // completely: the text is neither altered, echoed nor queued.
  if (AlertWindowFn fn = alert_window.load()) {
    fn(buf);
    return;
  }
  // Bytes of a bad file quoted in a message reach neither window nor terminal raw.
  for (char* c = buf; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) *c = '?';
  if (!display_open()) {
    std::puts(buf);
    std::fflush(stdout);
    return;
  }
  if (alert_echo.load()) {
    std::printf("alert: %s\n", buf);
    std::fflush(stdout);
  }
  queue_line(buf);
  // Xft is not thread-safe: the window is made and drawn on the GUI thread.
  post_redraw(&pending(), flush_alerts);
}

// vprintf uses up ap, so the caller may only end it afterwards.
void print_line(const char* prefix, const char* fmt, va_list ap) {
  std::fputs(prefix, stdout);
  std::vprintf(fmt, ap);
  std::putchar('\n');
  std::fflush(stdout);
}

void err(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  print_line("Error: ", fmt, ap);
  va_end(ap);
  std::exit(1);
}
