// Lyrics: the w: lines of a tune put syllables on the notes of the music
// line before them; the room the syllables need; their drawing under (or
// over) a voice's staff.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engraver/fonts.h"

class Arena;
class Messages;
class PsOutput;
struct LayoutSymbol;
enum class LyricKind : uint8_t;  // engraver/draw_staves.h; 0 a plain syllable

constexpr int max_lyric_lines = 16;
constexpr int max_lyric_fonts = 8;  // (font, size) pairs of one tune

struct LyricFont {
  FontChoice font;
  float space_width = 0;  // points
  float digit_width = 0;
};

struct LyricSyllable {
  LyricKind kind{};
  bool trailing_hyphen = false;
  const char* text = "";  // bytes as drawn, escapes resolved
  float width = 0;        // of text in its font, points
  const LyricFont* font = nullptr;
};

// What LayoutSymbol::lyric_lines points to: a note's syllable per lyric line.
struct LyricLines {
  const LyricSyllable* line[max_lyric_lines] = {};
};

class LyricReader {
 public:
  LyricReader(Arena& arena, Messages& msg) : arena_(arena), msg_(msg) {}

  // Forgets the music lines (voices reset); the fonts stay for the tune.
  void reset();
  // A music line starts; first is its first note (null: none).
  void start_music_line(LayoutSymbol* first) {
    first_ = first;
    has_line_ = true;
    line_count_ = 0;
    continued_ = false;
  }
  bool has_music_line() const { return has_line_; }

  // One w: line (its text after "w:") on the notes of the last music line;
  // font is the vocal font in force, encoding the text encoding.
  void read(std::string_view text, int source_line, const FontChoice& font, int encoding);

 private:
  const LyricFont* lyric_font(const FontChoice& font, int encoding);
  bool place(LayoutSymbol*& note, int lyric_line, const LyricSyllable* syl, int source_line);
  void say(const char* what, int source_line);

  Arena& arena_;
  Messages& msg_;
  LayoutSymbol* first_ = nullptr;
  bool has_line_ = false;
  int line_count_ = 0;  // lyric lines of the music line
  bool continued_ = false;  // the last w: line ended with a backslash
  LayoutSymbol* cursor_ = nullptr;  // where a continued line goes on
  LyricFont fonts_[max_lyric_fonts];
  int font_count_ = 0;
};

// Lyric lines used on s (the highest line with a syllable + 1).
int lyric_line_count(const LayoutSymbol* s);

// Grows the widths of a note for its syllables; after symbol_widths.
void lyric_widths(LayoutSymbol* s);

// The lyric lines of one voice's line (first to last, or to the end of its
// list), the first at baseline y, the next ones lower by 1.1 x the last font
// size. A font this file does not define is drawn as font 0.
void draw_voice_lyrics(std::string& out, const LayoutSymbol* first, float y, float line_width,
                       const PsOutput& ps, const LayoutSymbol* last = nullptr);
