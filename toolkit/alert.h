// The system's channel for messages: alert for recoverable errors and notices,
// err for fatal set-up errors.
#pragma once

#include <cstdarg>

// Formats a message (cut to 99 characters). Before the display is open it is
// printed on standard output; afterwards it goes to the Alert window.
void alert(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Prints prefix, the formatted message and a newline on standard output, and flushes.
void print_line(const char* prefix, const char* fmt, va_list ap);

// Prints "Error: " and the message on standard output, then exits with status 1.
[[noreturn]] void err(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Where alert sends its text once a display is open; null means standard output.
using AlertWindowFn = void (*)(const char* text);
void set_alert_window(AlertWindowFn fn);
// Every message is also printed on standard output (lirn -db).
void set_alert_echo(bool on);
