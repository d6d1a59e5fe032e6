/*
 * Builds a PostScript document lazily: nothing reaches the file before the first page, when the
 * header is written with the format then in force. Music and text gather in buf_, where marks
 * record the height, scale and margin at each line end, and flush() copies them out line by line,
 * breaking pages where room runs out. Headers, footers and page operators bypass the buffer and go
 * straight through emit(). page_left_, out_x_ and out_scale_ mirror the interpreter's state on the
 * current page, so whatever writes a gsave, grestore or scale must keep them in step.
 */
#include "engraver/ps_output.h"

#include <cstdarg>
#include <ctime>

#include "engraver/messages.h"
#include "engraver/prologue.h"
#include "engraver/ps_format.h"
#include "engraver/ps_string.h"
#include "engraver/ps_text.h"
#include "engraver/run_state.h"

namespace {

// Month and day, year, and hh:mm of now, from the C library's ctime text.
struct DateFields {
  std::string day, year, time;
};

// Cuts fixed columns from ctime's layout: "Thu Jan  1 00:00:00 1970" gives "Jan  1", "1970" and
// "00:00". Question marks stand in when the conversion fails.
DateFields now_fields() {
  std::time_t t = std::time(nullptr);
  char buf[64] = {};
  if (!ctime_r(&t, buf)) return {"?", "?", "?"};
  std::string s(buf);
  if (s.size() < 24) return {"?", "?", "?"};
  return {s.substr(4, 6), s.substr(20, 4), s.substr(11, 5)};
}

// Length of a header or footer line after conversion.
constexpr size_t page_text_max = 256;

}  // namespace

PsOutput::~PsOutput() {
  if (file_) std::fclose(file_);
}

bool PsOutput::open(const char* path, const char* name) {
  input_name_ = name ? name : path ? path : "";
  buf_.reset();
  file_ = path ? std::fopen(path, "w") : nullptr;
  if (!file_) {
    msg_.say("Cannot create output file %s", path ? path : "");
    return false;
  }
  write_failed_ = false;
  return true;
}

// Does nothing without an open file. A short write is only remembered here; close() reports it.
void PsOutput::emit(std::string_view text) {
  if (!file_ || text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) write_failed_ = true;
}

void PsOutput::emitf(const char* fmt, ...) {
  std::string s;
  va_list ap;
  va_start(ap, fmt);
  ps_vappend(s, fmt, ap);
  va_end(ap);
  emit(s);
}

bool PsOutput::close() {
  if (!file_) return true;
  if (tunes_written_ == 0) msg_.say("No tunes written to output file");
  // The last page must end before the trailer, whose count answers the "(atend)" in the header.
  // Text still in buf_ is not written but dropped below, so it has to be flushed beforehand.
  close_page();
  emitf("%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n", page_count_);
  bool ok = !write_failed_;
  if (std::ferror(file_)) ok = false;
  // Buffered bytes may reach the disk only now, so a full disk can first show up in fclose.
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  header_written_ = false;
  tunes_written_ = 0;
  page_count_ = 0;
  defined_.clear();
  buf_.reset();
  if (!ok) msg_.say("Write error on output file %s", input_name_.c_str());
  return ok;
}

void PsOutput::put_text(std::string_view text) {
  if (!in_page_) start_page();
  buf_.commit(text);
}

void PsOutput::put(const char* fmt, ...) {
  if (!in_page_) start_page();
  va_list ap;
  va_start(ap, fmt);
  ps_vappend(buf_.text(), fmt, ap);
  va_end(ap);
}

// The T runs in scaled coordinates while the buffer counts page units: with scale 0.75, a skip of
// 40 writes "0 -40.00 T" and lowers the buffer by 30.
void PsOutput::skip(float h) {
  put("0 %.2f T\n", static_cast<double>(-h));
  buf_.lower(h * run_.format.scale);
}

void PsOutput::skip_unscaled(float h) {
  put("0 %.2f T\n", static_cast<double>(-h / run_.format.scale));
  buf_.lower(h);
}

void PsOutput::mark_line() {
  const FormatParams& f = run_.format;
  if (!buf_.mark(f.leftmargin, f.scale)) {
    msg_.say("max number of buffer lines exceeded -- check BUFFLN");
    return;
  }
  if (!buffering_) {
    flush();
    return;
  }
  // buf_.y() falls below zero as text is added: with 100 left and y at -130 the block does not
  // fit. It then moves to a new page, except during the first tune, which starts where it is.
  // Buffering ends here, so later lines are flushed one at a time.
  if (page_left_ + buf_.y() < 0 || f.oneperpage) {
    if (tunes_written_ != 1) new_page();
    flush();
    buffering_ = false;
  }
}

void PsOutput::flush() {
  if (buf_.used() == 0) return;
  if (!in_page_) start_page();
  const std::string& text = buf_.text();
  size_t prev_pos = 0;
  float prev_y = 0;
  for (const LineMark& m : buf_.marks()) {
    float dy = m.y - prev_y;
    // The page break comes before the scale and margin checks because new_page() resets out_scale_
    // and out_x_, which makes both be written again on the fresh page.
    if (page_left_ + dy < 0) new_page();
    if (m.scale != out_scale_) {
      // Scales multiply in PostScript, so only the ratio is written: going from 0.7 to 0.75 emits
      // 1.07143.
      emitf("%.5f dup scale\n", static_cast<double>(m.scale / out_scale_));
      out_scale_ = m.scale;
    }
    if (m.leftmargin != out_x_) {
      emitf("%.1f 0 T\n", static_cast<double>((m.leftmargin - out_x_) / out_scale_));
      out_x_ = m.leftmargin;
    }
    emit(std::string_view(text).substr(prev_pos, m.pos - prev_pos));
    page_left_ += dy;
    prev_y = m.y;
    prev_pos = m.pos;
  }
  // Text after the last mark goes out without a page check and without reducing page_left_.
  emit(std::string_view(text).substr(prev_pos));
  buf_.reset();
}

void PsOutput::check_room() {
  if (buf_.used() + 5000 > BUFFSZ) {
    msg_.say("Possibly bad page breaks, BUFFSZ exceeded");
    flush();
    buffering_ = false;
  }
}

bool PsOutput::font_defined(int index) const {
  return index >= 0 && static_cast<size_t>(index) < defined_.size() &&
         defined_[static_cast<size_t>(index)];
}

void PsOutput::set_font(const FontChoice& font) {
  // The page comes first because its header fills defined_; before that, every font would look
  // undefined.
  if (!in_page_) start_page();
  int index = font.index;
  if (!font_defined(index)) {
    const std::string name = index >= 0 && index < run_.fonts.size() ? run_.fonts.name(index) : "";
    msg_.say("Font \"%s\" not predefined; using first in list", name.c_str());
    index = 0;
  }
  put("%.1f F%d ", static_cast<double>(font.size), index);
}

void PsOutput::new_page() {
  close_page();
  start_page();
  // The grestore that ended the old page also undid its font selection.
  if (!text_font_sel_.empty()) emit(text_font_sel_ + "\n");
}

void PsOutput::close_page() {
  if (!in_page_) return;
  in_page_ = false;
  // The grestore pairs with the gsave of start_page() and brings back the unscaled, unshifted
  // coordinates that the two resets below record.
  emit("%%PageTrailer\ngrestore\nshowpage\n");
  out_x_ = 0;
  out_scale_ = 1.0f;
}

void PsOutput::start_page() {
  if (in_page_) return;
  if (!header_written_) write_header(input_name_);
  const FormatParams& f = run_.format;
  in_page_ = true;
  ++page_count_;
  emitf("%%%%Page: %d %d\n", page_count_, page_count_);
  float width = f.pagewidth;
  float height = f.pageheight;
  if (f.landscape) {
    emitf("%%%%PageOrientation: Landscape\ngsave 90 rotate 0 %.1f T\n",
          static_cast<double>(-f.topmargin));
    // After the quarter turn the page's width is its vertical extent: 612 by 792 becomes 792 wide
    // and 612 high.
    std::swap(width, height);
  } else {
    emitf("gsave 0 %.1f T\n", static_cast<double>(f.pageheight - f.topmargin));
  }
  page_left_ = height - f.topmargin - f.botmargin;
  if (!f.header.empty()) {
    float r = write_page_text(true, width, height);
    if (r != 0) {
      emitf("0 %.1f T\n", static_cast<double>(-r));
      page_left_ -= r;
    }
  }
  if (!f.footer.empty()) page_left_ -= write_page_text(false, width, height);
  // Counted up only after header and footer are written, so $P shows this page's number. Unlike
  // page_count_, it is not reset by close().
  ++run_.page_number;
}

// Heights are measured from the top margin, where the origin now lies. Returns the extra room
// taken: 0 for one line, the font size for two. With height 792, margins of 28 and size 12, a
// one-line footer sits at -746; a two-line one starts at -734 and ends at -746.
float PsOutput::write_page_text(bool is_header, float width, float height) {
  const FormatParams& f = run_.format;
  const FontChoice& font = is_header ? f.headerfont : f.footerfont;
  float y = is_header ? 2.0f : -(height - f.topmargin - f.botmargin) - font.size + 2.0f;
  int index = font_defined(font.index) ? font.index : 0;
  emitf("%.1f F%d ", static_cast<double>(font.size), index);

  std::string_view text = is_header ? f.header : f.footer;
  std::string_view lines[2] = {text, {}};
  int nlines = 1;
  float result = 0;
  // The separator is a backslash followed by the letter n, not a newline, and only the first one
  // splits.
  if (size_t nl = text.find("\\n"); nl != std::string_view::npos) {
    if (!is_header) y += font.size;
    result = font.size;
    lines[0] = text.substr(0, nl);
    lines[1] = text.substr(nl + 2);
    nlines = 2;
  }
  for (int i = 0; i < nlines; ++i) {
    std::string_view line = lines[i].substr(0, page_text_max);
    size_t tab1 = line.find('\t');
    auto show = [&](float x, std::string_view part, const char* op) {
      std::string s = ps_format("%.1f %.1f M (", static_cast<double>(x), static_cast<double>(y));
      expand_page_fields(s, part);
      s += ") ";
      s += op;
      s += "\n";
      emit(s);
    };
    // Without tabs the line is centred. "a\tb" puts a left and b in the centre; "a\t\tb" puts a
    // left and b right.
    if (tab1 == std::string_view::npos) {
      show(width * 0.5f, line, "cshow");
    } else {
      std::string_view left = line.substr(0, tab1);
      std::string_view after = line.substr(tab1 + 1);
      size_t tab2 = after.find('\t');
      std::string_view centre = after.substr(0, tab2);
      std::string_view right =
          tab2 == std::string_view::npos ? std::string_view() : after.substr(tab2 + 1);
      if (!left.empty()) show(f.leftmargin, left, "show");
      if (!(centre.empty() && tab2 != std::string_view::npos)) show(width * 0.5f, centre, "cshow");
      if (!right.empty()) show(width - f.rightmargin, right, "lshow");
    }
    y -= font.size;
  }
  return result;
}

// The text is converted as titles are; the fields are put in after.
void PsOutput::expand_page_fields(std::string& out, std::string_view raw) {
  std::string converted;
  to_ps_string(converted, raw, page_text_max, run_.format.encoding);
  std::string_view text = converted;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '$') {
      out += text[i];
      continue;
    }
    // A lone $ at the end is dropped.
    if (++i >= text.size()) break;
    int page = run_.page_number;
    switch (text[i]) {
      case 'D': {
        DateFields d = now_fields();
        out += d.day + ", " + d.year + " " + d.time;
        break;
      }
      case 'F': append_ps_escaped(out, input_name_, page_text_max); break;
      case 'P': {
        // $P0 prints on even pages only and $P1 on odd ones; the digit is consumed either way. On
        // page 3, "$P0" gives nothing and "$P1" gives 3.
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == '0' || next == '1') {
          ++i;
          if ((page % 2 == 0) == (next == '0')) ps_append(out, "%d", page);
        } else {
          ps_append(out, "%d", page);
        }
        break;
      }
      case 'T':
        if (info_) to_ps_string(out, info_->first_title(), page_text_max, run_.format.encoding);
        break;
      case 'V': out += "staffset"; break;
      // An unknown letter stands for itself, so "$$" prints one dollar sign.
      default: out += text[i]; break;
    }
  }
}

void PsOutput::write_header(const std::string& title) {
  const FormatParams& f = run_.format;
  DateFields d = now_fields();
  std::string h;
  ps_append(h,
            "%%!PS-Adobe-3.0\n%%%%Title: %s\n%%%%Creator: staffset\n"
            "%%%%CreationDate: %s, %s %s\n%%%%Pages: (atend)\n%%%%LanguageLevel: %d\n"
            "%%%%EndComments\n%%CommandLine:\n\n",
            without_control_bytes(title).c_str(), d.day.c_str(), d.year.c_str(), d.time.c_str(), 2);
  h += "%%BeginSetup\n";
  write_short_definitions(h);
  write_encoding_vector(h, f.encoding);
  write_mkfontext(h, f.encoding);
  FontRegistry& fonts = run_.fonts;
  // Fonts have to be marked before the loop below, as only marked ones get a definition. defined_
  // then stays fixed until close(), and a font first chosen later falls back to font 0.
  mark_used_fonts(f, fonts);
  fonts.mark_used(0);  // the fallback of every undefined font
  defined_.assign(static_cast<size_t>(fonts.size()), false);
  for (int i = 0; i < fonts.size(); ++i) {
    if (!fonts.used(i) || !is_ps_font_name(fonts.name(i))) continue;
    write_font_definition(h, fonts.name(i), i);
    defined_[static_cast<size_t>(i)] = true;
  }
  write_procedures(h);
  h += "0 setlinecap 0 setlinejoin\n";
  // User lines follow the built-in procedures, so a definition here can replace one of them.
  for (const std::string& line : run_.user_postscript) {
    h += without_control_bytes(line);
    h += '\n';
  }
  h += "%%EndSetup\n";
  emit(h);
  header_written_ = true;
}
