// Text inside a PostScript string: parentheses and backslashes escaped,
// control bytes as octal escapes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends text escaped, at most max_out characters; stops only between characters.
void append_ps_escaped(std::string& out, std::string_view text, size_t max_out = std::string::npos);
// A copy of text with every control byte (tab included) made a blank, for
// text that goes into the file as lines of its own.
std::string without_control_bytes(std::string_view text);
