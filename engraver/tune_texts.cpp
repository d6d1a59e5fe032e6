/*
 * Carries the text side of a tune to the output, or into lists that are written later. Text fields
 * go into the lists, and the list used last is remembered in e.texts so that a continuation line
 * can join it. Pseudo-comments are matched by keyword and act on e.out at once. Two of them reach
 * past their own symbol: a text block moves the caller's symbol pointer over the lines it took,
 * and a multi-column block keeps its place on the page in e.texts.columns between its start and
 * end.
 */
#include "engraver/tune_texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "engraver/abc_parse.h"
#include "engraver/engraving.h"
#include "engraver/ps_format.h"
#include "engraver/ps_string.h"
#include "engraver/text_scan.h"

namespace {

constexpr float default_skip = 14.175f;
constexpr float default_sep_length = 85.05f;
// 8 << 20 is 8,388,608 bytes; a file of just that size still passes.
constexpr off_t max_eps_size = 8 << 20;

bool list_of(char letter, TextList& list) {
  switch (letter) {
    case 'D': list = list_discography; return true;
    case 'H': list = list_history; return true;
    case 'N': list = list_notes; return true;
    case 'W': list = list_words; return true;
    case 'Z': list = list_transcription; return true;
    default: return false;
  }
}

// Reads up to three numbers of a value; missing ones stay as given.
int read_numbers(std::string_view value, float* out, int max) {
  // Stops at the first thing that is not a finite number, so "20 x 5" gives 1 and leaves out[1]
  // alone. Callers use the count to tell given values from defaults.
  TextScan s(value);
  int n = 0;
  while (n < max) {
    s.skip_blanks();
    double v = 0;
    size_t used = read_float(s.rest(), v);
    if (used == 0 || !std::isfinite(v)) break;
    out[n++] = static_cast<float>(v);
    s.advance(used);
  }
  return n;
}

TextMode begintext_mode(Engraving& e, std::string_view word, int line) {
  if (word.empty() || word == "obeylines") return text_obeylines;
  if (word == "align" || word == "justify") return text_justify;
  if (word == "ragged" || word == "fill") return text_fill;
  if (word == "skip") return text_skip;
  // An unknown word is reported and then treated as obeylines, so the block is still written.
  e.msg.say("Bad argument for begintext: %s (line %d)", std::string(word).c_str(), line);
  return text_obeylines;
}

bool outside_body(const AbcSymbol* s) { return s->state != ParseState::body; }

void text_block(Engraving& e, const AbcSymbol*& s, std::string_view value) {
  // Kept because s moves on, and the message about a missing end must name the line of begintext.
  const int line_no = s->line;
  TextMode mode = begintext_mode(e, first_word(value), line_no);
  bool closed = false;
  while (s->next) {
    s = s->next;
    std::string_view line = s->text;
    // Lines of the block may carry their own "%%": "%%Hello" is added as "Hello". Other
    // pseudo-comments in the block become text too; endtext is what closes it.
    if (line.substr(0, 2) == "%%") {
      if (pseudo_keyword(line) == "endtext") {
        closed = true;
        break;
      }
      line.remove_prefix(2);
    }
    add_paragraph_line(e, line, mode);
  }
  if (!closed) e.msg.say("EOF found while scanning %%%%begintext (line %d)", line_no);
  end_paragraph(e, mode, outside_body(s));
}

void one_line_text(Engraving& e, const AbcSymbol* s, std::string_view value, TextMode mode) {
  add_paragraph_line(e, value, mode);
  end_paragraph(e, mode, outside_body(s));
}

void separator(Engraving& e, std::string_view value) {
  float v[3] = {0, 0, 0};
  int n = read_numbers(value, v, 3);
  // A number below 1 counts as missing, and a missing second skip repeats the first: "20" gives
  // 20, 20 and the default length. The line is centred between the margins: a width of 500 and a
  // length of 100 give the ends 300 and 200, which a scale of 0.5 turns into 600 and 400.
  float h1 = n >= 1 && v[0] >= 1 ? v[0] : default_skip;
  float h2 = n >= 2 && v[1] >= 1 ? v[1] : h1;
  float len = n >= 3 && v[2] >= 1 ? v[2] : default_sep_length;
  const FormatParams& f = e.run.format;
  float width = f.page_width() - f.leftmargin - f.rightmargin;
  e.out.skip(h1);
  e.out.put("%.1f %.1f sep0\n", static_cast<double>((width + len) / 2 / f.scale),
            static_cast<double>((width - len) / 2 / f.scale));
  e.out.skip(h2);
  e.out.mark_line();
}

void vertical_skip(Engraving& e, std::string_view value) {
  float h = 0;
  if (read_numbers(value, &h, 1) < 1 || h < 1) h = default_skip;
  e.out.skip(h);
  e.out.mark_line();
}

void new_page(Engraving& e, std::string_view value) {
  e.out.flush();
  e.out.set_buffering(false);
  int n = 0;
  // Set before new_page() so that a given number is in place when the page changes. Without a
  // positive number page_number is left alone.
  if (read_int(trim_blanks(value), n) > 0 && n > 0) e.run.page_number = n;
  e.out.new_page();
}

// Reads the EPS file named by value: a regular file no larger than
// max_eps_size; never blocks on a pipe or device.
bool read_eps(Engraving& e, const std::string& name, int line, std::string& data) {
  // With O_NONBLOCK the open of a pipe returns instead of waiting for a writer. The checks use
  // fstat on the open descriptor, so they apply to the very file that is read below.
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st{};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > max_eps_size) {
    if (fd >= 0) ::close(fd);
    e.msg.say("No such file: %s (line %d)", name.c_str(), line);
    return false;
  }
  data.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // read() may return less than asked for, hence the loop; a file that shrank meanwhile leaves
  // data cut to the bytes received.
  while (got < data.size()) {
    ssize_t r = ::read(fd, data.data() + got, data.size() - got);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  data.resize(got);
  return true;
}

void include_eps(Engraving& e, const AbcSymbol* s, std::string_view value) {
  std::string name(trim_blanks(value));
  std::string data;
  if (!read_eps(e, name, s->line, data)) return;
  float box[4] = {0, 0, 0, 0};
  bool found = false;
  if (data.rfind("%!", 0) == 0) {
    for (size_t p = data.find("%%BoundingBox:"); p != std::string::npos;
         p = data.find("%%BoundingBox:", p + 1)) {
      if (p != 0 && data[p - 1] != '\n' && data[p - 1] != '\r') continue;
      size_t eol = data.find_first_of("\r\n", p);
      std::string_view rest = std::string_view(data).substr(p + 14, eol == std::string::npos
                                                                        ? std::string::npos
                                                                        : eol - p - 14);
      // A line with fewer than four numbers, such as "(atend)", does not count, and the search
      // goes on to a later one.
      if (read_numbers(rest, box, 4) == 4) {
        found = true;
        break;
      }
    }
  }
  if (!found) {
    e.msg.say("No bounding box in '%s' (line %d)", name.c_str(), s->line);
    return;
  }
  const FormatParams& f = e.run.format;
  // Room for the height of the box: from 0 to 100 at a scale of 0.75 it is 75.
  e.out.skip_unscaled((box[3] - box[1]) * f.scale);
  // Between save and restore showpage does nothing and setpagedevice drops its operand, so the
  // embedded file does not eject the tune's page. Control bytes are taken out of the name because
  // a line end would break the PostScript comment.
  e.out.put("%%start EPS file '%s'\nsave\n/showpage {} def /setpagedevice {pop} def\n%.2f %.2f T\n",
            without_control_bytes(name).c_str(), static_cast<double>(-box[0]),
            static_cast<double>(-box[1]));
  e.out.put_text("%%BeginDocument: eps\n");
  e.out.put_text(data);
  if (!data.empty() && data.back() != '\n') e.out.put_text("\n");
  e.out.put_text("%%EndDocument\nrestore\n%%end EPS\n");
  e.out.mark_line();
}

void multicol(Engraving& e, std::string_view value, int line) {
  MultiColumn& c = e.texts.columns;
  std::string_view word = first_word(value);
  FormatParams& f = e.run.format;
  if (word == "start") {
    c.open = true;
    c.top = c.lowest = e.out.page_space_left();
    c.leftmargin = f.leftmargin;
    c.rightmargin = f.rightmargin;
  } else if (word == "new") {
    if (!c.open) {
      e.msg.say("%%%%multicol new without start (line %d)", line);
      return;
    }
    float left = e.out.page_space_left();
    if (left < c.lowest) c.lowest = left;
    // Space left shrinks down the page, so this skip is negative: with 700 at the start and 500
    // now, -200 goes back up to the top of the columns.
    if (left < c.top) e.out.skip_unscaled(left - c.top);
    f.leftmargin = c.leftmargin;
    f.rightmargin = c.rightmargin;
  } else if (word == "end") {
    if (!c.open) {
      e.msg.say("%%%%multicol end without start (line %d)", line);
      return;
    }
    float left = e.out.page_space_left();
    if (left < c.lowest) c.lowest = left;
    // Goes down below the longest column: with 600 left here and 500 at the lowest point, 100 more
    // is skipped.
    if (left > c.lowest) e.out.skip_unscaled(left - c.lowest);
    f.leftmargin = c.leftmargin;
    f.rightmargin = c.rightmargin;
    c.open = false;
    e.out.mark_line();
  } else {
    e.msg.say("Unknown keyword '%s' in %%%%multicol (line %d)", std::string(word).c_str(), line);
  }
}

}  // namespace

bool take_text_field(Engraving& e, const AbcSymbol* s) {
  TuneTexts& t = e.texts;
  // Taken even when no list is open; the line is then dropped.
  if (s->kind == SymKind::history) {
    // A continuation line of the text field before it.
    if (t.continued_list >= 0) add_text_line(e, s->text, static_cast<TextList>(t.continued_list));
    return true;
  }
  if (s->kind != SymKind::info) return false;
  TextList list;
  std::string_view text = s->text;
  // Another info field closes the open list, so that its continuation lines do not land in the
  // text before it.
  if (text.size() < 2 || !list_of(text[0], list)) {
    t.continued_list = -1;
    return false;
  }
  add_text_line(e, trim_blanks(text.substr(2)), list);
  t.continued_list = list;
  return true;
}

bool take_text_pseudo(Engraving& e, const AbcSymbol*& s, std::string_view keyword,
                      std::string_view value) {
  if (keyword == "begintext") text_block(e, s, value);
  else if (keyword == "text") one_line_text(e, s, value, text_obeylines);
  else if (keyword == "center") one_line_text(e, s, value, text_center);
  else if (keyword == "sep") separator(e, value);
  else if (keyword == "vskip") vertical_skip(e, value);
  else if (keyword == "newpage") new_page(e, value);
  else if (keyword == "EPS") include_eps(e, s, value);
  else if (keyword == "multicol") multicol(e, value, s->line);
  else return false;
  return true;
}

void write_body_title(Engraving& e, std::string_view title) {
  write_title_line(e, title, false);
  e.out.skip(e.run.format.musicspace + 5.67f);
}

void write_tune_end_texts(Engraving& e) {
  write_words(e);
  write_history(e);
}
