// Text blocks of the pages: the tune heading, free lines and paragraphs, the
// words after the tune and the history block.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct Engraving;
struct FontChoice;

enum TextList { list_history, list_words, list_transcription, list_notes, list_discography,
                list_postscript, text_list_count };

// Modes of free text lines.
enum TextMode { text_obeylines, text_justify, text_fill, text_center, text_skip };

struct TextLine {
  float width;  // width of "a" times the characters, in units of the font size
  std::string text;
};

// A multi-column block: the height left at its top, the lowest point its
// columns reached and the margins to restore.
struct MultiColumn {
  bool open = false;
  float top = 0, lowest = 0;
  float leftmargin = 0, rightmargin = 0;
};

struct TuneTexts {
  std::array<std::vector<TextLine>, text_list_count> lists;
  int continued_list = -1;  // the list a continuation line goes to
  MultiColumn columns;
  bool in_paragraph = false;
  float paragraph_width = 0;
  size_t paragraph_chars = 0;  // of the PostScript string being built
};

void add_text_line(Engraving& e, std::string_view text, TextList list);
// Empties the lists of one tune (all but the user PostScript).
void clear_tune_texts(TuneTexts& t);

// Selects the font and remembers it as the text font a new page repeats.
void set_text_font(Engraving& e, const FontChoice& font);
// Converts (at most 800 characters) and commits.
void write_ps_text(Engraving& e, std::string_view text);
void write_text_parts(Engraving& e, std::string_view prefix, std::string_view text,
                      std::string_view suffix);

// Width of the text between the margins in music units.
float text_width(const Engraving& e);

void write_title(Engraving& e, int n);
// One title line: the first title centred (unless titleleft), others as subtitles.
void write_title_line(Engraving& e, std::string_view title, bool first);
// bagpipe: the first voice has a bagpipe key.
void write_tune_heading(Engraving& e, bool bagpipe = false);
void add_paragraph_line(Engraving& e, std::string_view text, TextMode mode);
// flush: the block stands outside a tune body and no multi-column block is open.
void end_paragraph(Engraving& e, TextMode mode, bool flush);
void write_words(Engraving& e);
void write_history(Engraving& e);
