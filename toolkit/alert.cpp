#include "toolkit/alert.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<AlertWindowFn> alert_window{nullptr};
}

void set_alert_window(AlertWindowFn fn) { alert_window.store(fn); }

void alert(const char* fmt, ...) {
  char buf[100];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (AlertWindowFn fn = alert_window.load()) fn(buf);
  else std::puts(buf);
}

void err(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::fputs("Error: ", stdout);
  std::vprintf(fmt, ap);
  std::putchar('\n');
  va_end(ap);
  std::fflush(stdout);
  std::exit(1);
}
