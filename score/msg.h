// Message sink shared by the score code: lirn and tonescan route it to the
// Alert window, notemod to its own line printer. Messages are cut to 99 characters.
#pragma once

using MsgSink = void (*)(const char* text);

void set_msg_sink(MsgSink sink);  // null restores the default (stdout)
#include <cstdarg>

constexpr int msg_len = 100;  // buffer of a message line: 99 characters and the NUL
// Formats a message line into buf, cut to 99 characters.
void format_msg(char (&buf)[msg_len], const char* fmt, va_list ap);

void report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void vreport(const char* fmt, va_list ap);
