// Widths (Times-Roman metrics, thousandths of the font size) and the two-letter
// accent mnemonics of the characters of each encoding.
#pragma once

#include <string_view>

// Width of byte c in encoding (0 as 1); 500 for a character without metrics.
int char_width(int encoding, unsigned char c);
// The two-letter mnemonic of character c (160 to 255) in encoding, empty
// when it has none.
std::string_view accent_mnemonic(int encoding, unsigned char c);
// The character of encoding whose mnemonic is the pair (either order); 0 when none.
unsigned char char_of_mnemonic(int encoding, char a, char b);
