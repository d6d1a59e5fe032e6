// Locale-independent printf-style formatting for PostScript text.
// Understands %d, %u, %c, %s, %% and %[-][width][.prec]f; a non-finite
// number is written as 0 so that no "nan" or "inf" reaches the file.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

void ps_vappend(std::string& out, const char* fmt, va_list ap);
void ps_append(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
std::string ps_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Reads a decimal float at the start of text (no locale); returns the count of
// characters used, 0 when there is no number. Leading blanks are not skipped.
size_t read_float(std::string_view text, double& value);
// Reads a decimal int at the start of text with an optional sign; 0 when none
// or when it does not fit an int.
size_t read_int(std::string_view text, int& value);
