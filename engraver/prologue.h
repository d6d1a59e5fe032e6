// The definitions a PostScript file carries in its setup section.
#pragma once

#include <string>
#include <string_view>

class FontRegistry;

// The short names every other definition uses (!, T, M, RM, RL, RC, dlw).
void write_short_definitions(std::string& out);
// The glyph name of character c (0 to 255) in encoding (0 as 1).
std::string_view glyph_name(int encoding, int c);
void write_encoding_vector(std::string& out, int encoding);
// The mkfontext procedure that re-encodes a font with encoding's vector.
void write_mkfontext(std::string& out, int encoding);
void write_font_definition(std::string& out, std::string_view name, int index);
void write_procedures(std::string& out);
