// Two bars of a voice with nothing between them, as where a line ends with a
// bar and the next line starts with one, are one bar.
#pragma once

struct AbcSymbol;
struct BarData;
struct LayoutSymbol;

// Characters of a bar code (4 bits each).
int bar_code_length(int code);
// The bar's first character is a repeat's dots, with more after them.
bool bar_dots_first(int code);

// The code of the one bar that first and then second make: the stronger kind
// wins (dots, then more characters; the first of equals). 0: they stay two
// bars (two different ones with dots, or a '[', ']' or ':' alone, or an
// overlay's bar).
int joined_bar_code(int first, int second);

// Makes the parsed bar s (converted chord text chord) part of the bar last of
// its voice when the two are one bar; its repeat text, chord and decorations
// come along when last has none. False: s is a bar of its own.
bool join_bar(LayoutSymbol& last, const AbcSymbol& s, const BarData& b, const char* chord);
