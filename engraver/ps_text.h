// User text made PostScript string content, measured on the way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends text converted to out, at most size - 1 characters, and returns the
// summed width of the characters written in units of the font size. Handles
// "\(" escapes, octal escapes and the accent pairs of encoding.
float to_ps_string(std::string& out, std::string_view text, size_t size, int encoding);
// Width of character c in encoding / 1000.
float ps_char_width(int encoding, unsigned char c);
// Upper-cases ASCII letters in place.
void to_upper(std::string& text);
