#include "score/msg.h"

#include <cstdarg>
#include <cstdio>

namespace {
void print_line(const char* text) { std::puts(text); }
MsgSink current_sink = print_line;
}  // namespace

void set_msg_sink(MsgSink sink) { current_sink = sink ? sink : print_line; }

void report(const char* fmt, ...) {
  char buf[100];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  current_sink(buf);
}
