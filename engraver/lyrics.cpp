/*
 * Matches the words of w: lines to the notes of a music line, widens the notes for them and draws
 * the result. LyricReader walks the voice's list in step with the text and hangs each syllable on
 * its note, under the index of the lyric line. start_music_line has to come before the w: lines
 * that belong to it, since it sets the first note and restarts the line count. lyric_widths and
 * draw_voice_lyrics later work from the stored syllables, not from the w: text.
 */
#include "engraver/lyrics.h"

#include <algorithm>
#include <vector>

#include "engraver/arena.h"
#include "engraver/draw_staves.h"
#include "engraver/layout_symbol.h"
#include "engraver/messages.h"
#include "engraver/ps_output.h"
#include "engraver/ps_text.h"
#include "engraver/symbol_facts.h"
#include "engraver/text_scan.h"

namespace {

constexpr size_t max_syllable_chars = 256;
constexpr float line_spacing = 1.1f;  // next lyric line, by font size

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// The bytes a PostScript string's content stands for.
std::string ps_unescape(std::string_view ps) {
  std::string out;
  for (size_t i = 0; i < ps.size(); ++i) {
    if (ps[i] != '\\' || i + 1 >= ps.size()) {
      out += ps[i];
      continue;
    }
    // An octal escape counts only with all three digits: \050 gives 0 * 64 + 5 * 8 + 0 = 40, an
    // opening parenthesis. After any other backslash the next byte is kept as it is.
    if (i + 3 < ps.size() && is_octal(ps[i + 1]) && is_octal(ps[i + 2]) && is_octal(ps[i + 3])) {
      out += static_cast<char>((ps[i + 1] - '0') * 64 + (ps[i + 2] - '0') * 8 + (ps[i + 3] - '0'));
      i += 3;
    } else {
      out += ps[++i];
    }
  }
  return out;
}

LayoutSymbol* next_of(LayoutSymbol* p, LayoutType t) {
  while (p && p->type != t) p = p->voice_next;
  return p;
}

bool has_syllable(const LayoutSymbol* s, int line) {
  return s && s->lyric_lines && s->lyric_lines->line[line];
}

// Ends a word: blanks and the unescaped marks.
bool word_end(char c) { return is_blank(c) || c == '-' || c == '_' || c == '*' || c == '|'; }

}  // namespace

void LyricReader::reset() {
  has_line_ = false;
  first_ = nullptr;
  line_count_ = 0;
  continued_ = false;
  cursor_ = nullptr;
}

void LyricReader::say(const char* what, int source_line) { msg_.say("%s (line %d)", what, source_line); }

// Syllables keep the returned pointer, so an entry must stay in place while they live; the fixed
// table and a reset that leaves it alone see to that.
const LyricFont* LyricReader::lyric_font(const FontChoice& font, int encoding) {
  for (int i = 0; i < font_count_; ++i)
    if (fonts_[i].font.index == font.index && fonts_[i].font.size == font.size) return &fonts_[i];
  if (font_count_ >= max_lyric_fonts) return nullptr;
  LyricFont& f = fonts_[font_count_++];
  f.font = font;
  float scale = font.size * font.width_factor;
  f.space_width = ps_char_width(encoding, ' ') * scale;
  f.digit_width = ps_char_width(encoding, '0') * scale;
  return &f;
}

void LyricReader::read(std::string_view text, int source_line, const FontChoice& font, int encoding) {
  if (!continued_ && line_count_ >= max_lyric_lines) {
    say("Too many lyric lines", source_line);
    return;
  }
  const LyricFont* lf = lyric_font(font, encoding);
  if (!lf) {
    say("Too many lyric fonts", source_line);
    return;
  }
  // A line after a backslash keeps the index of the one before and resumes at cursor_; any other
  // starts a new index at the first note.
  int line = continued_ ? line_count_ - 1 : line_count_++;
  LayoutSymbol* pos = continued_ ? cursor_ : first_;
  // Cleared before the scan, so that an early return on a message cannot leave the next w: line
  // continuing this one.
  continued_ = false;
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  bool continues = !text.empty() && text.back() == '\\';
  if (continues) text.remove_suffix(1);

  float scale = lf->font.size * lf->font.width_factor;
  std::string word, ps;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (is_blank(c)) {
      ++i;
      continue;
    }
    // Moves on to the symbol after the next bar; notes passed on the way stay without a syllable
    // in this line. A lone '[' does not count as a bar here.
    if (c == '|') {
      ++i;
      LayoutSymbol* bar = pos;
      while ((bar = next_of(bar, LayoutType::bar)) && bar->bar_code == bar_open) bar = bar->voice_next;
      if (!bar) {
        say("Not enough bar lines for lyric line", source_line);
        return;
      }
      pos = bar->voice_next;
      continue;
    }
    LayoutSymbol* note = next_of(pos, LayoutType::note);
    if (!note) {
      say("Not enough notes for lyric line", source_line);
      return;
    }
    // The note is used up before the mark is looked at, so '*' skips it without a syllable.
    pos = note->voice_next;
    if (c == '*') {
      ++i;
      continue;
    }
    LyricSyllable* syl = arena_.make<LyricSyllable>();
    syl->font = lf;
    if (c == '-' || c == '_') {
      syl->kind = c == '-' ? LyricKind::hyphen_only : LyricKind::extender;
      ++i;
    } else {
      word.clear();
      for (; i < text.size() && !word_end(text[i]); ++i) {
        char w = text[i];
        if (w == '~') {
          // A real blank would end the word, so '~' is the way to get one into a syllable.
          word += ' ';
        } else if (w == '\\' && i + 1 < text.size()) {
          char n = text[++i];
          // Before '~' the backslash stays: "\~n" is an accent pair.
          if (std::string_view("-_*|").find(n) == std::string_view::npos) word += '\\';
          word += n;
        } else {
          word += w;
        }
      }
      // The hyphen after a word belongs to it: "a--b" gives a with a trailing hyphen, then a
      // hyphen_only on the second note and b on the third.
      if (i < text.size() && text[i] == '-') {
        syl->trailing_hyphen = true;
        ++i;
      }
      ps.clear();
      syl->width = to_ps_string(ps, word, max_syllable_chars, encoding) * scale;
      syl->text = arena_.copy(ps_unescape(ps));
    }
    if (!note->lyric_lines) note->lyric_lines = arena_.make<LyricLines>();
    note->lyric_lines->line[line] = syl;
  }
  if (continues) {
    continued_ = true;
    cursor_ = pos;
  } else if (next_of(pos, LayoutType::note)) {
    say("Not enough words for lyric line", source_line);
  }
}

int lyric_line_count(const LayoutSymbol* s) {
  if (!s->lyric_lines) return 0;
  for (int l = max_lyric_lines; l > 0; --l)
    if (s->lyric_lines->line[l - 1]) return l;
  return 0;
}

void lyric_widths(LayoutSymbol* s) {
  if (!s->lyric_lines) return;
  const LayoutSymbol* next = s->voice_next;
  while (next && !is(next, LayoutType::note)) next = next->voice_next;
  for (int l = 0; l < max_lyric_lines; ++l) {
    const LyricSyllable* syl = s->lyric_lines->line[l];
    if (!syl || syl->kind != LyricKind::syllable || !syl->font) continue;
    float w = syl->width + 2 * syl->font->space_width;
    // Of a width of 30 with blanks of 2.5, w is 35: 14 go left of the note and 21 right, or 11 if
    // the next note has no syllable in this line.
    float left = is_digit(syl->text[0]) ? 3 * syl->font->digit_width : std::min(0.4f * w, 20.0f);
    float right = w - left;
    if (!has_syllable(next, l)) right -= 10;
    s->width_left = std::max(s->width_left, left);
    s->width_right = std::max(s->width_right, right);
  }
}

void draw_voice_lyrics(std::string& out, const LayoutSymbol* first, float y, float line_width,
                       const PsOutput& ps, const LayoutSymbol* last) {
  const LayoutSymbol* end = last ? last->voice_next : nullptr;
  int lines = 0;
  for (const LayoutSymbol* s = first; s && s != end; s = s->voice_next) lines = std::max(lines, lyric_line_count(s));
  float size = 0;  // of the last syllable drawn
  // A lyric line with nothing drawn still moves y down, so a size is needed before the first one
  // is drawn.
  for (const LayoutSymbol* s = first; s && s != end && size == 0; s = s->voice_next)
    for (int l = 0; l < lines && size == 0; ++l)
      if (has_syllable(s, l) && s->lyric_lines->line[l]->font) size = s->lyric_lines->line[l]->font->font.size;
  std::vector<LyricItem> items;
  for (int l = 0; l < lines; ++l) {
    items.clear();
    const LyricFont* metrics = nullptr;
    for (const LayoutSymbol* s = first; s && s != end; s = s->voice_next) {
      const LyricSyllable* syl = has_syllable(s, l) ? s->lyric_lines->line[l] : nullptr;
      if (!syl) {
        if (is(s, LayoutType::rest) || is(s, LayoutType::multi_rest) || is(s, LayoutType::measure_repeat))
          items.push_back({LyricKind::silence, s->x, {}, false, 0, 0, 0});
        continue;
      }
      const LyricFont* f = syl->font;
      // A line holding only hyphens and extenders gets no metrics and is not drawn.
      if (!metrics && f && syl->kind == LyricKind::syllable) metrics = f;
      int index = f && ps.font_defined(f->font.index) ? f->font.index : 0;
      items.push_back({syl->kind, s->x, syl->text, syl->trailing_hyphen, syl->width, index,
                       f ? f->font.size : 0});
    }
    if (metrics) {
      draw_lyric_line(out, items, y, line_width, {metrics->space_width, metrics->digit_width});
      for (const LyricItem& it : items)
        if (it.kind == LyricKind::syllable) size = it.font_size;
    }
    y -= line_spacing * size;
  }
}
