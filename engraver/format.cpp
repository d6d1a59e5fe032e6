/*
 * Reads format settings, one keyword and value at a time, into the FormatParams of a context.
 * interpret_format_line handles a few special keywords itself and looks the others up in a table
 * whose rows name the value's kind and the member to write; one setter per kind then parses,
 * checks and stores. A rejected value is reported and leaves its setting as it was. default_format
 * must run before any setting is read, since it overwrites the whole format, and
 * apply_fixed_options goes after it.
 */
#include "engraver/format.h"

#include <algorithm>
#include <cmath>

#include "engraver/decorations.h"
#include "engraver/messages.h"
#include "engraver/ps_format.h"
#include "engraver/text_scan.h"

namespace {

using FP = FormatParams;

// number and length share set_float; only a length may carry a unit. logical values are stored as
// int, through the same pointer as integer ones.
enum class Kind { integer, number, length, logical, font, text };
// Checks and side effects beyond reading the value.
enum class Extra { none, encoding, measurefirst, spacing, staffwidth, scale, page };

// A row sets the one value pointer that its kind reads and leaves the others null, so kind and
// pointer must agree: the setters dereference without a check. Font rows may also have box.
struct Row {
  const char* name;
  Kind kind;
  int FP::*i = nullptr;
  float FP::*f = nullptr;
  FontChoice FP::*font = nullptr;
  std::string FP::*text = nullptr;
  int FP::*box = nullptr;  // box flag set by the word "box" in a font value
  Extra extra = Extra::none;
};

// These builders keep kind and pointer in step; a row written by hand would have to do so itself.
constexpr Row I(const char* n, int FP::*m, Extra x = Extra::none) {
  return {n, Kind::integer, m, nullptr, nullptr, nullptr, nullptr, x};
}
constexpr Row B(const char* n, int FP::*m) {
  return {n, Kind::logical, m, nullptr, nullptr, nullptr, nullptr, Extra::none};
}
constexpr Row N(const char* n, float FP::*m, Extra x = Extra::none) {
  return {n, Kind::number, nullptr, m, nullptr, nullptr, nullptr, x};
}
constexpr Row L(const char* n, float FP::*m, Extra x = Extra::none) {
  return {n, Kind::length, nullptr, m, nullptr, nullptr, nullptr, x};
}
constexpr Row F(const char* n, FontChoice FP::*m, int FP::*box = nullptr) {
  return {n, Kind::font, nullptr, nullptr, m, nullptr, box, Extra::none};
}
constexpr Row S(const char* n, std::string FP::*m) {
  return {n, Kind::text, nullptr, nullptr, nullptr, m, nullptr, Extra::none};
}

// The order here has no effect on lookup, which compares the whole keyword, case included, but it
// is the order format_keywords returns.
const Row rows[] = {
    B("autoclef", &FP::autoclef),
    I("barsperstaff", &FP::barsperstaff),
    L("botmargin", &FP::botmargin, Extra::page),
    F("composerfont", &FP::composerfont),
    L("composerspace", &FP::composerspace),
    B("continueall", &FP::continueall),
    I("encoding", &FP::encoding, Extra::encoding),
    B("exprabove", &FP::exprabove),
    B("exprbelow", &FP::exprbelow),
    S("footer", &FP::footer),
    F("footerfont", &FP::footerfont),
    B("freegchord", &FP::freegchord),
    B("flatbeams", &FP::flatbeams),
    B("gchordbox", &FP::gchordbox),
    F("gchordfont", &FP::gchordfont, &FP::gchordbox),
    B("graceslurs", &FP::graceslurs),
    S("header", &FP::header),
    F("headerfont", &FP::headerfont),
    L("indent", &FP::indent),
    F("infofont", &FP::infofont),
    B("infoline", &FP::infoline),
    L("infospace", &FP::infospace),
    B("landscape", &FP::landscape),
    L("leftmargin", &FP::leftmargin, Extra::page),
    N("lineskipfac", &FP::lineskipfac),
    N("maxshrink", &FP::maxshrink),
    B("measurebox", &FP::measurebox),
    I("measurefirst", &FP::measurefirst, Extra::measurefirst),
    F("measurefont", &FP::measurefont, &FP::measurebox),
    I("measurenb", &FP::measurenb),
    B("musiconly", &FP::musiconly),
    L("musicspace", &FP::musicspace),
    N("notespacingfactor", &FP::notespacingfactor, Extra::spacing),
    B("oneperpage", &FP::oneperpage),
    L("pageheight", &FP::pageheight, Extra::page),
    L("pagewidth", &FP::pagewidth, Extra::page),
    N("parskipfac", &FP::parskipfac),
    B("partsbox", &FP::partsbox),
    F("partsfont", &FP::partsfont, &FP::partsbox),
    L("partsspace", &FP::partsspace),
    B("printparts", &FP::printparts),
    B("printtempo", &FP::printtempo),
    F("repeatfont", &FP::repeatfont),
    L("rightmargin", &FP::rightmargin, Extra::page),
    N("scale", &FP::scale, Extra::scale),
    N("slurheight", &FP::slurheight),
    B("splittune", &FP::splittune),
    B("squarebreve", &FP::squarebreve),
    L("staffsep", &FP::staffsep),
    L("staffwidth", &FP::staffwidth, Extra::staffwidth),
    B("straightflags", &FP::straightflags),
    B("stretchlast", &FP::stretchlast),
    B("stretchstaff", &FP::stretchstaff),
    F("subtitlefont", &FP::subtitlefont),
    L("subtitlespace", &FP::subtitlespace),
    L("sysstaffsep", &FP::sysstaffsep),
    F("tempofont", &FP::tempofont),
    F("textfont", &FP::textfont),
    L("textspace", &FP::textspace),
    B("titlecaps", &FP::titlecaps),
    F("titlefont", &FP::titlefont),
    B("titleleft", &FP::titleleft),
    L("titlespace", &FP::titlespace),
    L("topmargin", &FP::topmargin, Extra::page),
    L("topspace", &FP::topspace),
    B("vocalabove", &FP::vocalabove),
    F("vocalfont", &FP::vocalfont),
    L("vocalspace", &FP::vocalspace),
    B("withxrefs", &FP::withxrefs),
    F("wordsfont", &FP::wordsfont),
    L("wordsspace", &FP::wordsspace),
    B("writehistory", &FP::writehistory),
};
// A row added or removed needs the same change in format_setting_count, or the build stops here.
static_assert(std::size(rows) == format_setting_count);

// Numbers beyond this are taken for mistakes: no page is a few kilometres long.
constexpr double max_format_number = 1e5;
constexpr float max_scale = 10;
constexpr float min_page_over_margins = 50;

const Row* find_row(std::string_view keyword) {
  for (const Row& r : rows)
    if (keyword == r.name) return &r;
  return nullptr;
}

void bad_value(FormatContext& ctx, const Row& r) { ctx.msg.say("Bad value for '%s'", r.name); }

// Landscape swaps the two page sizes before the margins are taken off. More than 50 points must
// remain each way: with a width of 612 and a left margin of 28.35, the right margin has to stay
// below 533.65.
bool page_fits(const FP& f) {
  float w = f.landscape ? f.pageheight : f.pagewidth;
  float h = f.landscape ? f.pagewidth : f.pageheight;
  // A margin below 0 would put the music off the paper.
  if (f.leftmargin < 0 || f.rightmargin < 0 || f.topmargin < 0 || f.botmargin < 0) return false;
  return w > f.leftmargin + f.rightmargin + min_page_over_margins &&
         h > f.topmargin + f.botmargin + min_page_over_margins;
}

// Entry 4 is the fixed point; the loops work outwards from it, each entry derived from the
// neighbour just set, so their directions matter. With entry 4 at 40 and factor 2, entries 3 to 0
// become 20, 10, 5 and 2.5, and entries 5 to 8 become 80, 160, 320 and 640.
void set_spacing(FP& f, float factor) {
  auto& t = f.space_table;
  t[space_factor_entry] = std::sqrt(factor);
  for (int i = 3; i >= 0; --i) t[static_cast<size_t>(i)] = t[static_cast<size_t>(i) + 1] / factor;
  for (int i = 5; i <= 8; ++i) t[static_cast<size_t>(i)] = t[static_cast<size_t>(i) - 1] * factor;
}

FormatResult set_integer(FormatContext& ctx, const Row& r, std::string_view value) {
  int v = 0;
  std::string_view word = first_word(value);
  // The number must fill the whole first word: "4x" is refused rather than read as 4.
  if (word.empty() || read_int(word, v) != word.size()) {
    bad_value(ctx, r);
    return format_nothing;
  }
  // Unlike a malformed number, an encoding out of range is replaced by 0, and the line still
  // counts as a change.
  if (r.extra == Extra::encoding && (v < 0 || v > 6)) {
    ctx.msg.say("Bad encoding value %d - reset to 0", v);
    v = 0;
  }
  ctx.fmt.*r.i = v;
  // Numbering restarts at once from the new value, instead of waiting for a later reset of the
  // counter.
  if (r.extra == Extra::measurefirst) ctx.fmt.current_measure = {v, v};
  return format_changed;
}

// The value stays in a local until the checks of its row have passed; the final assignment is the
// only place where the setting itself is written.
FormatResult set_float(FormatContext& ctx, const Row& r, std::string_view value) {
  double v = 0;
  bool ok = true;
  if (r.kind == Kind::length) {
    v = parse_length(value, ctx.msg, &ok);
  } else {
    std::string_view word = first_word(value);
    // Plain numbers take no unit, so "2cm" is refused here while a length accepts it.
    ok = !word.empty() && read_float(word, v) == word.size();
  }
  // Checked as a double, before the narrowing to float below.
  if (!ok || !std::isfinite(v) || std::fabs(v) > max_format_number) {
    bad_value(ctx, r);
    return format_nothing;
  }
  float fv = static_cast<float>(v);
  FP& f = ctx.fmt;
  switch (r.extra) {
    case Extra::spacing:
      if (fv <= 0) {
        ctx.msg.say("Bad value for 'notespacingfactor'");
        return format_nothing;
      }
      set_spacing(f, fv);
      break;
    case Extra::scale:
      if (!(fv > 0 && fv <= max_scale)) {
        bad_value(ctx, r);
        return format_nothing;
      }
      break;
    case Extra::page: {
      // The new value is tried on a copy together with the other page settings now in force. Lines
      // are therefore judged one by one: a large margin is refused if the larger page size it
      // needs comes only on a later line.
      FP trial = f;
      trial.*r.f = fv;
      if (!page_fits(trial)) {
        bad_value(ctx, r);
        return format_nothing;
      }
      break;
    }
    case Extra::staffwidth: {
      // The staff width is kept by adjusting the right margin: with a page width of 612, a left
      // margin of 28.35 and a staffwidth of 500, the margin becomes 83.65. A later change of page
      // size or left margin does not redo this.
      float right = f.page_width() - fv - f.leftmargin;
      if (right < 0) ctx.msg.say("'staffwidth' too big");
      f.rightmargin = right;
      break;
    }
    default: break;
  }
  f.*r.f = fv;
  return format_changed;
}

// Only the first character decides. An empty value means true, so a bare keyword switches its
// setting on. Anything unrecognised is reported and stored as 0, which still counts as a change;
// "on" is such a word, as o is in neither list.
FormatResult set_logical(FormatContext& ctx, const Row& r, std::string_view value) {
  int v = 0;
  char c = value.empty() ? '\0' : value[0];
  if (std::string_view("1TYty").find(c) != std::string_view::npos || c == '\0') {
    v = 1;
  } else if (std::string_view("0FNfn").find(c) == std::string_view::npos) {
    std::string word(first_word(value));
    ctx.msg.say("++++ Unknown logical '%s' - false assumed", word.c_str());
  }
  ctx.fmt.*r.i = v;
  return format_changed;
}

// Expects a name, then optionally a size and the word "box". The name "*" keeps the font and a
// missing size keeps the size, so "* 14" changes the size alone.
FormatResult set_font_setting(FormatContext& ctx, const Row& r, std::string_view value) {
  TextScan s(value);
  std::string name(s.word_or_quoted(80));
  FontChoice& font = ctx.fmt.*r.font;
  float size = font.size;
  s.skip_blanks();
  if (s.at_number()) {
    double v = 0;
    std::string_view word = s.word();
    if (read_float(word, v) != word.size() || !(v > 0 && v <= max_font_size)) {
      bad_value(ctx, r);
      return format_nothing;
    }
    size = static_cast<float>(v);
  }
  if (name == "*") name.clear();
  if (name.empty() && value.empty()) {
    bad_value(ctx, r);
    return format_nothing;
  }
  // Checked before set_font_choice, which could otherwise register a name that PostScript cannot
  // take.
  if (!name.empty() && !is_ps_font_name(name)) {
    bad_value(ctx, r);
    return format_nothing;
  }
  set_font_choice(font, ctx.fonts, name, size, ctx.header_written, ctx.msg);
  // Leaving out "box" clears the flag: "gchordfont Times-Roman 16" also turns off the chord box
  // that default_format switches on.
  if (r.box) ctx.fmt.*r.box = has_word(value, "box") ? 1 : 0;
  return format_changed;
}

// A value in quotes ends at the next quote, or at the end of the line if there is none; what
// follows the closing quote is dropped. Without an opening quote the value is stored whole.
FormatResult set_text(FormatContext& ctx, const Row& r, std::string_view value) {
  if (!value.empty() && value[0] == '"') {
    value.remove_prefix(1);
    value = value.substr(0, value.find('"'));
  }
  ctx.fmt.*r.text = std::string(value);
  return format_changed;
}

}  // namespace

// mark_used_fonts walks this list, so a new font setting belongs here as well as in rows and in
// the defaults of default_format.
std::array<FontChoice FormatParams::*, 14> const& font_settings() {
  static const std::array<FontChoice FP::*, 14> order = {
      &FP::titlefont, &FP::subtitlefont, &FP::composerfont, &FP::partsfont, &FP::tempofont,
      &FP::vocalfont, &FP::textfont,     &FP::wordsfont,    &FP::gchordfont, &FP::infofont,
      &FP::footerfont, &FP::headerfont,  &FP::repeatfont,   &FP::measurefont};
  return order;
}

void default_format(FormatParams& fmt, FontRegistry& fonts, Messages& msg) {
  // Clears the fields not named below to their initial values, so nothing of an earlier format
  // survives.
  fmt = FormatParams{};
  FP& f = fmt;
  f.autoclef = 1;
  f.botmargin = 14.175f;
  f.composerspace = 2.835f;
  f.continueall = 1;
  f.gchordbox = 1;
  f.graceslurs = 1;
  f.leftmargin = 28.35f;
  f.lineskipfac = 1.1f;
  f.maxshrink = 0.9f;
  f.measurefirst = 1;
  f.current_measure = {1, 1};
  f.measurenb = -1;
  f.musicspace = 5.67f;
  f.notespacingfactor = 1.414f;
  f.pageheight = 792;
  f.pagewidth = 612;
  f.parskipfac = 0.3f;
  f.partsspace = 2.835f;
  f.printparts = 1;
  f.printtempo = 1;
  f.rightmargin = 36.855f;
  f.scale = 0.65f;
  f.slurheight = 1;
  f.staffsep = 43;
  f.stretchstaff = 1;
  f.subtitlespace = 2.835f;
  f.sysstaffsep = 34;
  f.textspace = 5.67f;
  f.titlespace = 5.67f;
  f.topmargin = 14.175f;
  f.topspace = 14.175f;
  f.vocalspace = 18;
  // Written out to match the notespacingfactor above: about 1.414 from entry to entry (40, 56.6,
  // 80), then about its square root, 1.2. set_spacing is not called here, so a new default factor
  // needs new numbers too.
  f.space_table = {10, 14.15f, 20, 28.3f, 40, 56.6f, 80, 113, 150, 1.2f};

  struct Default {
    FontChoice FP::*font;
    const char* name;
    float size;
  };
  const Default fonts_by_setting[] = {
      {&FP::titlefont, "Helvetica-Bold", 20}, {&FP::subtitlefont, "Helvetica-Bold", 10},
      {&FP::composerfont, "Times-Italic", 12}, {&FP::partsfont, "Times-Bold", 10},
      {&FP::tempofont, "Times-Bold", 15},     {&FP::vocalfont, "Times-Bold", 13},
      {&FP::textfont, "Times-Roman", 10},     {&FP::wordsfont, "Times-Roman", 10},
      {&FP::gchordfont, "Times-Roman", 16},   {&FP::infofont, "Times-Italic", 12},
      {&FP::footerfont, "Times-Roman", 12},   {&FP::headerfont, "Times-Roman", 12},
      {&FP::repeatfont, "Times-Roman", 13},   {&FP::measurefont, "Times-Italic", 14},
  };
  // The header is given as not yet written, so these fonts can still be defined and are marked
  // used. Settings with the same font name share one registry index.
  for (const Default& d : fonts_by_setting)
    set_font_choice(f.*d.font, fonts, d.name, d.size, false, msg);
}

// Of these, measurenb differs from what default_format sets (-1). The three remain ordinary
// settings, which a later format line can change.
void apply_fixed_options(FormatParams& fmt) {
  fmt.continueall = 1;
  fmt.measurenb = 0;
  fmt.measurebox = 0;
}

// Marks what the settings select at this moment; a font chosen later is marked by set_font_choice.
void mark_used_fonts(const FormatParams& fmt, FontRegistry& fonts) {
  for (FontChoice FP::*s : font_settings()) fonts.mark_used((fmt.*s).index);
}

// Gives points: "2cm" is 56.7, "1in" is 72 and a bare number is taken as it is. An unknown unit or
// a missing number is reported and gives 20 with ok still true, so set_float goes on with 20; ok
// turns false only for a number too large for a float.
float parse_length(std::string_view text, Messages& msg, bool* ok) {
  if (ok) *ok = true;
  std::string_view word = first_word(text);
  double v = 0;
  size_t n = read_float(word, v);
  std::string_view unit = word.substr(n);
  auto unit_is = [&](const char* u) {
    // Setting bit 0x20 lowers ASCII letters, so "CM" and "cm" are the same unit.
    return unit.size() == 2 && (unit[0] | 0x20) == u[0] && (unit[1] | 0x20) == u[1];
  };
  if (n > 0 && unit.empty()) {
  } else if (n > 0 && unit_is("cm")) {
    v *= 28.35;
  } else if (n > 0 && unit_is("in")) {
    v *= 72;
  } else if (n > 0 && unit_is("pt")) {
  } else {
    std::string w(word);
    msg.say("++++ Unknown unit value '%s'", w.c_str());
    return 20;
  }
  if (!std::isfinite(v) || std::fabs(v) > 3.4e38) {
    if (ok) *ok = false;
    return 0;
  }
  return static_cast<float>(v);
}

// The result tells the caller whether a setting changed. deco and postscript lines return
// format_nothing even when they were taken in, because they alter no field of the format.
FormatResult interpret_format_line(FormatContext& ctx, std::string_view keyword,
                                   std::string_view value) {
  if (keyword.empty() || keyword[0] == '%') return format_nothing;
  if (keyword == "end") return format_end;
  if (keyword == "deco") {
    if (ctx.decos != nullptr) ctx.decos->parse_definition(value, ctx.msg);
    return format_nothing;
  }
  if (keyword == "postscript") {
    // Text arriving after the header is out is ignored, since it could no longer go into it. An
    // exact repeat is dropped, so a document read again in the same run does not add its lines
    // twice.
    if (!ctx.header_written) {
      auto& list = ctx.user_postscript;
      if (std::find(list.begin(), list.end(), value) == list.end()) list.emplace_back(value);
    }
    return format_nothing;
  }
  if (const Row* r = find_row(keyword)) {
    // Each kind returns from its setter, so only a keyword without a row gets past this block.
    switch (r->kind) {
      case Kind::integer: return set_integer(ctx, *r, value);
      case Kind::number:
      case Kind::length: return set_float(ctx, *r, value);
      case Kind::logical: return set_logical(ctx, *r, value);
      case Kind::font: return set_font_setting(ctx, *r, value);
      case Kind::text: return set_text(ctx, *r, value);
    }
  }
  // Registers a font and marks it used without assigning it to a setting.
  if (keyword == "font") {
    std::string name(TextScan(value).word_or_quoted(80));
    if (!is_ps_font_name(name)) {
      ctx.msg.say("Bad value for '%s'", "font");
      return format_nothing;
    }
    ctx.fonts.mark_used(ctx.fonts.register_font(name, ctx.header_written, ctx.msg));
    return format_changed;
  }
  // Copied because %s needs a terminated string, which a string_view does not promise.
  std::string k(keyword);
  ctx.msg.say("format '%s'?", k.c_str());
  return format_nothing;
}

// Lists the table's keywords only; end, deco, postscript and font are handled outside it. The
// views point at string literals, so they stay valid for the whole program.
std::vector<std::string_view> format_keywords() {
  std::vector<std::string_view> v;
  for (const Row& r : rows) v.emplace_back(r.name);
  return v;
}
