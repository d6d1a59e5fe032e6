// The format record that steers the layout, its defaults and the
// interpreter of format lines (keyword and value).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engraver/fonts.h"

class DecoTable;
class Messages;

// Base spaces of the note length classes and, last, the factor applied to them.
constexpr int space_table_size = 10;
constexpr int space_factor_entry = 9;

struct FormatParams {
  int autoclef = 0;
  int barsperstaff = 0;
  float botmargin = 0;
  FontChoice composerfont;
  float composerspace = 0;
  int continueall = 0;
  int encoding = 0;
  int exprabove = 0;
  int exprbelow = 0;
  std::string footer;
  FontChoice footerfont;
  int freegchord = 0;
  int flatbeams = 0;
  int gchordbox = 0;
  FontChoice gchordfont;
  int graceslurs = 0;
  std::string header;
  FontChoice headerfont;
  float indent = 0;
  FontChoice infofont;
  int infoline = 0;
  float infospace = 0;
  int landscape = 0;
  float leftmargin = 0;
  float lineskipfac = 0;
  float maxshrink = 0;
  int measurebox = 0;
  int measurefirst = 0;
  FontChoice measurefont;
  int measurenb = 0;
  int musiconly = 0;
  float musicspace = 0;
  float notespacingfactor = 0;
  int oneperpage = 0;
  float pageheight = 0;
  float pagewidth = 0;
  float parskipfac = 0;
  int partsbox = 0;
  FontChoice partsfont;
  float partsspace = 0;
  int printparts = 0;
  int printtempo = 0;
  FontChoice repeatfont;
  float rightmargin = 0;
  float scale = 0;
  float slurheight = 0;
  int splittune = 0;
  int squarebreve = 0;
  float staffsep = 0;
  float staffwidth = 0;
  int straightflags = 0;
  int stretchlast = 0;
  int stretchstaff = 0;
  FontChoice subtitlefont;
  float subtitlespace = 0;
  float sysstaffsep = 0;
  FontChoice tempofont;
  FontChoice textfont;
  float textspace = 0;
  int titlecaps = 0;
  FontChoice titlefont;
  int titleleft = 0;
  float titlespace = 0;
  float topmargin = 0;
  float topspace = 0;
  int vocalabove = 0;
  FontChoice vocalfont;
  float vocalspace = 0;
  int withxrefs = 0;
  FontChoice wordsfont;
  float wordsspace = 0;
  int writehistory = 0;

  std::array<float, space_table_size> space_table{};
  std::array<int, 2> current_measure{};  // set with measurefirst

  // Width of the page as laid out (landscape exchanges width and height).
  float page_width() const { return landscape ? pageheight : pagewidth; }
};

constexpr int format_setting_count = 72;

// What the format interpreter needs besides the record.
struct FormatContext {
  FormatParams& fmt;
  FontRegistry& fonts;
  bool header_written;
  std::vector<std::string>& user_postscript;  // collected until the header is written
  Messages& msg;
  DecoTable* decos = nullptr;  // receives the "deco" lines
};

enum FormatResult { format_changed = 0, format_end = 1, format_nothing = 2 };

// The 14 font settings in registration order.
std::array<FontChoice FormatParams::*, 14> const& font_settings();

void default_format(FormatParams& fmt, FontRegistry& fonts, Messages& msg);
// The settings that always win over the format.
void apply_fixed_options(FormatParams& fmt);
void mark_used_fonts(const FormatParams& fmt, FontRegistry& fonts);

FormatResult interpret_format_line(FormatContext& ctx, std::string_view keyword,
                                   std::string_view value);

// A length with its unit in points; ok is false for a value that is not finite.
float parse_length(std::string_view text, Messages& msg, bool* ok = nullptr);

// Names of every keyword of the table, in table order (for tests and tools).
std::vector<std::string_view> format_keywords();
