// The text side of tune processing: text fields into the lists, text blocks,
// EPS files, separators, skips, page breaks and multi-column blocks.
#pragma once

#include <string_view>

struct AbcSymbol;
struct Engraving;

// D:, H:, N:, W:, Z: and their continuation lines; false for other symbols.
bool take_text_field(Engraving& e, const AbcSymbol* s);
// A pseudo-comment of the text side; s moves to the last symbol it used.
// False when keyword is not one of them.
bool take_text_pseudo(Engraving& e, const AbcSymbol*& s, std::string_view keyword,
                      std::string_view value);
// A T: in the tune body: a subtitle and the room after it.
void write_body_title(Engraving& e, std::string_view title);
// Words and history after the music of a tune.
void write_tune_end_texts(Engraving& e);
