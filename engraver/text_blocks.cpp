/*
 * Writes the text around the music as PostScript: headings, free lines, paragraphs, words and
 * history. Source text passes through convert before it goes between parentheses, and skip moves
 * down before a line is shown at height 0. A filled paragraph spans several calls: its string
 * stays open in the output while e.texts counts its width and characters, until end_paragraph
 * closes it. Words and history come from the lists that add_text_line fills and clear_tune_texts
 * empties.
 */
#include "engraver/text_blocks.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engraver/engraving.h"
#include "engraver/ps_format.h"
#include "engraver/ps_text.h"

namespace {

constexpr size_t line_room = 801;           // converted characters of one text
constexpr size_t paragraph_limit = 60000;   // PostScript strings end at 65535
constexpr float history_skip = 14.175f;

const FormatParams& fmt(const Engraving& e) { return e.run.format; }
int encoding(const Engraving& e) { return e.run.format.encoding; }

// The width comes in units of the font size; end_paragraph multiplies it by the size.
std::string convert(const Engraving& e, std::string_view text, float* width = nullptr) {
  std::string s;
  float w = to_ps_string(s, text, line_room, encoding(e));
  if (width) *width = w;
  return s;
}

// Shows text right-aligned at the right edge of the text width.
void write_right_aligned(Engraving& e, const std::string& converted) {
  e.out.put_text(ps_format("%.1f 0 M (", static_cast<double>(text_width(e))) + converted +
                 ") lshow\n");
}

// A verse number: up to and including the first ':' or '.', or up to the first blank.
size_t verse_number_length(std::string_view line) {
  // "1. Oh" gives 2, "12 Oh" gives 2 and "12: Oh" gives 3, while "Oh" gives 0. A numbered line
  // with neither mark nor blank, such as "12", is all number.
  if (line.empty()) return 0;
  bool numbered = std::isdigit(static_cast<unsigned char>(line[0])) ||
                  (line.size() > 1 && line[1] == '.');
  if (!numbered) return 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ':' || line[i] == '.') return i + 1;
    if (line[i] == ' ' || line[i] == '\t') return i;
  }
  return line.size();
}

void write_words_line(Engraving& e, std::string_view line, float x, bool left) {
  size_t n = verse_number_length(line);
  if (n == 0) {
    e.out.put_text(ps_format("%.2f 0 M(", static_cast<double>(x)) + convert(e, line) + ")show\n");
    return;
  }
  // Only the left column marks a line at a verse number; the right one's lines share its heights.
  if (left) e.out.mark_line();
  std::string_view rest = line.substr(n);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  // The number ends at x and the text starts 5 to the right of it, so verses line up however long
  // their numbers are.
  e.out.put_text(ps_format("%.2f 0 M(", static_cast<double>(x)) + convert(e, line.substr(0, n)) +
                 ")lshow\n");
  if (!rest.empty())
    e.out.put_text(ps_format("%.2f 0 M(", static_cast<double>(x + 5)) + convert(e, rest) +
                   ")show\n");
}

// The title shares the first line with the first entry, and later entries are indented by 20. The
// title is not converted, so it must hold no backslash or unbalanced parenthesis.
void write_titled_list(Engraving& e, const char* title, const std::vector<TextLine>& lines) {
  if (lines.empty()) return;
  const FontChoice& f = fmt(e).textfont;
  bool first = true;
  for (const TextLine& l : lines) {
    e.out.skip(f.size * fmt(e).lineskipfac);
    if (first)
      e.out.put_text(std::string("0 0 M (") + title + " " + convert(e, l.text) + ") show\n");
    else
      e.out.put_text("20 0 M (" + convert(e, l.text) + ") show\n");
    first = false;
  }
  e.out.skip(f.size * fmt(e).parskipfac);
}

void write_history_field(Engraving& e, const char* title, const std::string& value, float before) {
  // An empty field takes no space either.
  if (value.empty()) return;
  e.out.skip(before);
  write_text_parts(e, std::string("0 0 M (") + title, value, ") show\n");
  e.out.skip(fmt(e).textfont.size * fmt(e).parskipfac);
}

}  // namespace

void add_text_line(Engraving& e, std::string_view text, TextList list) {
  // An estimate that takes each character to be as wide as "a": at 0.5 for "a", 20 characters give
  // 10. write_words compares it with the room in a column.
  float a = ps_char_width(encoding(e), 'a');
  e.texts.lists[list].push_back({a * static_cast<float>(text.size()), std::string(text)});
}

void clear_tune_texts(TuneTexts& t) {
  // Without this a continuation line could still go to the list of the tune before.
  t.continued_list = -1;
  for (int i = 0; i < text_list_count; ++i)
    if (i != list_postscript) t.lists[static_cast<size_t>(i)].clear();
}

void set_text_font(Engraving& e, const FontChoice& font) {
  e.out.set_font(font);
  // This must follow set_font, which may define the font; a number still undefined is remembered
  // as 0.
  int index = e.out.font_defined(font.index) ? font.index : 0;
  e.out.set_text_font_selection(ps_format("%.1f F%d ", static_cast<double>(font.size), index));
}

void write_ps_text(Engraving& e, std::string_view text) { e.out.put_text(convert(e, text)); }

void write_text_parts(Engraving& e, std::string_view prefix, std::string_view text,
                      std::string_view suffix) {
  // Prefix and suffix go out as they are, so they can carry the operators and parentheses around
  // the converted text.
  std::string s(prefix);
  s += convert(e, text);
  s += suffix;
  e.out.put_text(s);
}

float text_width(const Engraving& e) {
  const FormatParams& f = fmt(e);
  // The margins are in page units, so the scale is divided out: a page of 600 with margins of 50
  // at scale 0.5 gives 1000.
  return (f.page_width() - f.leftmargin - f.rightmargin) / f.scale;
}

void write_title(Engraving& e, int n) {
  if (n < 0 || n >= static_cast<int>(e.info.titles.size())) return;
  write_title_line(e, e.info.titles[static_cast<size_t>(n)], n == 0);
}

void write_title_line(Engraving& e, std::string_view text, bool first) {
  const FormatParams& f = fmt(e);
  const FontChoice& font = first ? f.titlefont : f.subtitlefont;
  // The font size is part of the skip because the text stands on the new height as its baseline.
  e.out.skip((first ? f.titlespace : f.subtitlespace) + font.size);
  e.out.set_font(font);
  // Only the first 199 characters are kept, and capitals are made before convert adds its escapes.
  std::string title(text.substr(0, 199));
  if (f.titlecaps) to_upper(title);
  // The string goes first and its position after it: M uses up the two numbers and leaves the
  // string for the show operator.
  std::string s = "(";
  if (first && f.withxrefs && !e.info.reference.empty()) s += convert(e, e.info.reference) + ".  ";
  s += convert(e, title);
  if (first && !f.titleleft)
    s += ps_format(") %.1f 0 M cshow\n", static_cast<double>(text_width(e) / 2));
  else
    s += ") 0 0 M show\n";
  e.out.put_text(s);
  e.out.mark_line();
}

void write_tune_heading(Engraving& e, bool bagpipe) {
  const FormatParams& f = fmt(e);
  const TuneInfo& info = e.info;
  for (int i = 0; i < static_cast<int>(info.titles.size()); ++i) write_title(e, i);
  // The room of one composer line is due below the titles even when none is printed. With space 6
  // and size 11 that is 17; two composers take 6 + 22 = 28 and leave nothing owed, none leave all
  // 17 for the skip before the music.
  float owed = f.composerspace + f.composerfont.size;
  if (bagpipe && !f.infoline && !info.rhythm.empty()) {
    e.out.set_font(f.composerfont);
    // Drawn below the current height without a skip, so it lands on the baseline of the first
    // composer line, at the left.
    e.out.put_text(ps_format("0 -%.1f M (", static_cast<double>(f.composerspace +
                                                                 f.composerfont.size)) +
                   convert(e, info.rhythm) + ") show\n");
  }
  float taken = 0;
  if (!info.composers.empty() || !info.origin.empty()) {
    e.out.set_font(f.composerfont);
    e.out.skip(f.composerspace);
    taken += f.composerspace;
    // An origin without a composer still needs one line.
    size_t lines = std::max<size_t>(1, info.composers.size());
    for (size_t i = 0; i < lines; ++i) {
      e.out.skip(f.composerfont.size);
      taken += f.composerfont.size;
      std::string s = i < info.composers.size() ? convert(e, info.composers[i]) : "";
      if (i + 1 == lines && !info.origin.empty()) {
        if (!s.empty()) s += " ";
        // The parentheses are escaped because they stand inside a PostScript string.
        s += "\\(" + convert(e, info.origin) + "\\)";
      }
      write_right_aligned(e, s);
    }
    e.out.mark_line();
  }
  if (f.infoline && (!info.rhythm.empty() || !info.area.empty())) {
    e.out.set_font(f.infofont);
    e.out.skip(f.infofont.size + f.infospace);
    std::string s;
    if (!info.rhythm.empty()) {
      s = convert(e, info.rhythm);
      if (!info.area.empty()) s += " \\(" + convert(e, info.area) + "\\)";
    } else {
      s = convert(e, info.area);
    }
    write_right_aligned(e, s);
    e.out.mark_line();
  }
  owed = std::max(0.0f, owed - taken);
  if (f.printparts && !info.parts.empty()) {
    // The parts stand at the left and may share the height of the composer lines. With space 8 and
    // size 15 they need 23: nothing more is skipped after composers took 28, all 23 when there
    // were none.
    float need = f.partsspace + f.partsfont.size - taken;
    if (need > 0.01f) e.out.skip(need);
    // The parts line stands in for the room still owed.
    owed = 0;
    e.out.set_font(f.partsfont);
    write_text_parts(e, "0 0 M (", info.parts, ") show\n");
    e.out.mark_line();
  }
  e.out.skip(f.musicspace + owed);
}

void add_paragraph_line(Engraving& e, std::string_view text, TextMode mode) {
  const FormatParams& f = fmt(e);
  TuneTexts& t = e.texts;
  if (mode == text_skip) return;
  float width = 0;
  std::string s = convert(e, text, &width);
  float line_h = f.textfont.size * f.lineskipfac;
  if (mode == text_obeylines || mode == text_center) {
    // The font is selected once, at the first line of a block.
    if (!t.in_paragraph) set_text_font(e, f.textfont);
    t.in_paragraph = true;
    e.out.skip(line_h);
    // An empty line only moves down.
    if (!s.empty()) {
      if (mode == text_obeylines)
        e.out.put_text("0 0 M (" + s + ") show\n");
      else
        e.out.put_text(ps_format("%.1f 0 M (", static_cast<double>(text_width(e) / 2)) + s +
                       ") cshow\n");
    }
    e.out.mark_line();
  } else {
    // A string near PostScript's limit is set and a new one started.
    if (t.in_paragraph && t.paragraph_chars + s.size() > paragraph_limit) {
      // The words so far are closed off as a block of their own, so 59990 characters with 20 more
      // to come start a new string.
      end_paragraph(e, mode, false);
      t.in_paragraph = false;
    }
    if (!t.in_paragraph) {
      set_text_font(e, f.textfont);
      // LF steps down one line height and has to be defined before the paragraph operator runs.
      e.out.put("/LF {0 %.1f RM}!\n", static_cast<double>(-line_h));
      e.out.skip(line_h);
      // The string stays open: later calls append to it and end_paragraph writes its closing
      // parenthesis. Other output in between would become part of the text.
      e.out.put_text("0 0 M (");
      t.paragraph_chars = 0;
    }
    t.in_paragraph = true;
    e.out.put_text(s + " ");
    t.paragraph_chars += s.size() + 1;
  }
  t.paragraph_width += width;
}

// The mode must fit the lines added before: only justify and fill have an open string to close.
void end_paragraph(Engraving& e, TextMode mode, bool flush) {
  const FormatParams& f = fmt(e);
  TuneTexts& t = e.texts;
  if (!t.in_paragraph) return;
  if (mode == text_justify || mode == text_fill) {
    float w = text_width(e);
    e.out.put(") %.1f P%d\n", static_cast<double>(w), mode == text_justify ? 2 : 1);
    const FontChoice& font = f.textfont;
    float tw = font.width_factor * t.paragraph_width * font.size;
    float a = ps_char_width(encoding(e), 'a');
    // Estimates the lines the paragraph will fill, allowing five "a" widths of waste for each full
    // line. For a text 1000 wide, a line of 400 and an "a" of 6 this is (2 * 30 + 1000) / 400 + 1,
    // cut to 3.
    int n = w > 0 ? static_cast<int>((font.width_factor * a * 5 *
                                      static_cast<float>(static_cast<int>(tw / w)) * font.size +
                                      tw) / w + 1)
                  : 1;
    // The first line was skipped when the string was opened, so only the others are added.
    if (n > 1) e.out.skip(font.size * f.lineskipfac * static_cast<float>(n - 1));
  }
  e.out.skip(f.textfont.size * f.parskipfac);
  e.out.mark_line();
  if (flush) e.out.flush();
  e.out.set_text_font_selection({});
  t.in_paragraph = false;
  t.paragraph_width = 0;
  t.paragraph_chars = 0;
}

void write_words(Engraving& e) {
  const FormatParams& f = fmt(e);
  const std::vector<TextLine>& lines = e.texts.lists[list_words];
  if (lines.empty()) return;
  const FontChoice& font = f.wordsfont;
  e.out.set_font(font);
  float g = text_width(e) / 2;
  // The left column runs from 45 to the middle. Dividing by the font's scale gives the unit of
  // TextLine::width, so the two can be compared.
  float limit = (g - 45) / (font.width_factor * font.size);
  bool all_short = std::all_of(lines.begin(), lines.end(),
                               [&](const TextLine& l) { return l.width < limit; });
  // Verse separators: empty lines after a non-empty one.
  int separators = 0;
  // A run of empty lines counts once, at its first.
  for (size_t i = 1; i < lines.size(); ++i)
    if (lines[i].text.empty() && !lines[i - 1].text.empty()) ++separators;
  size_t split = lines.size();  // first line of the right column
  if (all_short && separators >= 1) {
    // Four verses have three separators, so the left column ends after the second and each side
    // holds two. Without a split the right column stays empty and the words run in one column.
    int left_verses = (separators + 1) / 2, seen = 0;
    for (size_t i = 1; i < lines.size(); ++i)
      if (lines[i].text.empty() && !lines[i - 1].text.empty() && ++seen == left_verses) {
        split = i + 1;
        break;
      }
  }
  // It stays equal to split when the right column holds a single verse, which then keeps its
  // place.
  size_t last_sep = split;  // the right column's last separator
  for (size_t i = split + 1; i < lines.size(); ++i)
    if (lines[i].text.empty() && !lines[i - 1].text.empty()) last_sep = i;
  e.out.skip(f.wordsspace);
  size_t left = 0, right = split;
  bool narrowed = false;
  while (left < split || right < lines.size()) {
    e.out.skip(font.size * f.lineskipfac);
    if (left < split) write_words_line(e, lines[left++].text, 45, true);
    if (right < lines.size()) {
      // When the left column has run out, the last verse moves towards the middle of the page:
      // with g at 250 its x goes from 270 to 170. The flag keeps g from shrinking again on each
      // line.
      if (left >= split && right > last_sep && !narrowed && last_sep != split) {
        g *= 0.6f;
        narrowed = true;
      }
      write_words_line(e, lines[right++].text, g + 20, false);
    }
  }
  e.out.mark_line();
}

void write_history(Engraving& e) {
  const FormatParams& f = fmt(e);
  if (!f.writehistory) return;
  const TuneInfo& info = e.info;
  set_text_font(e, f.textfont);
  e.out.skip(f.textspace);
  // With infoline set the heading has already shown the rhythm.
  if (!f.infoline) write_history_field(e, "Rhythm: ", info.rhythm, f.textfont.size * f.lineskipfac);
  write_history_field(e, "Book: ", info.book, history_skip);
  write_history_field(e, "Source: ", info.source, history_skip);
  write_titled_list(e, "Discography: ", e.texts.lists[list_discography]);
  write_titled_list(e, "Notes: ", e.texts.lists[list_notes]);
  write_titled_list(e, "Transcription: ", e.texts.lists[list_transcription]);
  for (const TextLine& l : e.texts.lists[list_history]) {
    e.out.skip(history_skip);
    write_text_parts(e, "0 0 M (", l.text, ") show\n");
  }
  e.out.mark_line();
  e.out.set_text_font_selection({});
}
