/*
 * Formats each message into a stack buffer and hands it to the current sink, at first a printer to
 * standard output.
 */
#include "score/msg.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
void print_line(const char* text) { std::puts(text); }
std::atomic<MsgSink> current_sink{print_line};  // set and read from any thread
}  // namespace

void set_msg_sink(MsgSink sink) { current_sink.store(sink ? sink : print_line); }

void format_msg(char (&buf)[msg_len], const char* fmt, va_list ap) {
  std::vsnprintf(buf, msg_len, fmt, ap);
}

void vreport(const char* fmt, va_list ap) {
  char buf[msg_len];
  format_msg(buf, fmt, ap);
  // The text lives only until this call returns, so a sink that keeps it must copy it.
  current_sink.load()(buf);
}

void report(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vreport(fmt, ap);
  va_end(ap);
}
