// Format lines: every keyword of the table, value types, limits and fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engraver/format.h"
#include "engraver/messages.h"
#include "tests/engraver/msg_capture.h"

namespace {

using FP = FormatParams;

// Feeds single format lines to interpret_format_line and checks the fields, fonts, messages and
// result codes they leave. Each TEST_F starts from a new fixture whose constructor loads the
// defaults, then line() runs keywords on that state and cap gives back the messages. State builds
// up within a test, so later checks may rest on earlier lines. Tables pair keywords with pointers
// to members, so one loop covers a whole value type, and FormatTable compares the tables with
// format_keywords().
struct Fixture : ::testing::Test {
  MsgCapture cap;
  Messages msg;
  FontRegistry fonts;
  FormatParams fmt;
  std::vector<std::string> user_ps;
  bool header_written = false;

  Fixture() { default_format(fmt, fonts, msg); }
  // The context is rebuilt on each call, so a test that sets header_written sees the change from
  // its next line on. An omitted value is passed as empty text, which a logical keyword reads as
  // true.
  FormatResult line(std::string_view keyword, std::string_view value = "") {
    FormatContext ctx{fmt, fonts, header_written, user_ps, msg};
    return interpret_format_line(ctx, keyword, value);
  }
};

using FormatLines = Fixture;

// The member pointer lets the loop reach a different field for each row through fmt.*r.member.
struct LogicalRow {
  const char* keyword;
  int FP::*member;
};
const LogicalRow logical_rows[] = {
    {"autoclef", &FP::autoclef},         {"continueall", &FP::continueall},
    {"exprabove", &FP::exprabove},       {"exprbelow", &FP::exprbelow},
    {"freegchord", &FP::freegchord},     {"flatbeams", &FP::flatbeams},
    {"gchordbox", &FP::gchordbox},       {"graceslurs", &FP::graceslurs},
    {"infoline", &FP::infoline},         {"landscape", &FP::landscape},
    {"measurebox", &FP::measurebox},     {"musiconly", &FP::musiconly},
    {"oneperpage", &FP::oneperpage},     {"partsbox", &FP::partsbox},
    {"printparts", &FP::printparts},     {"printtempo", &FP::printtempo},
    {"splittune", &FP::splittune},       {"squarebreve", &FP::squarebreve},
    {"straightflags", &FP::straightflags}, {"stretchlast", &FP::stretchlast},
    {"stretchstaff", &FP::stretchstaff}, {"titlecaps", &FP::titlecaps},
    {"titleleft", &FP::titleleft},       {"vocalabove", &FP::vocalabove},
    {"withxrefs", &FP::withxrefs},       {"writehistory", &FP::writehistory},
};

TEST_F(FormatLines, LogicalKeywordsReadTheFirstCharacter) {
  struct Value {
    const char* text;
    int expect;
  };
  // Empty text counts as true, and case does not matter: "F" and "f" both give 0. The rows mix
  // full words and single letters because the first character decides.
  const Value values[] = {{"", 1}, {"1", 1}, {"true", 1}, {"Yes", 1}, {"y", 1},
                          {"0", 0}, {"F", 0}, {"no", 0},  {"f", 0}};
  for (const LogicalRow& r : logical_rows) {
    for (const Value& v : values) {
      // Starts from the opposite value, so a keyword that leaves its field untouched fails the
      // check below.
      fmt.*r.member = 1 - v.expect;
      EXPECT_EQ(line(r.keyword, v.text), format_changed) << r.keyword;
      EXPECT_EQ(fmt.*r.member, v.expect) << r.keyword << " '" << v.text << "'";
    }
  }
  EXPECT_TRUE(cap.all().empty());
  // Set to 1 first so that the 0 below proves that the unknown word was stored as false, not just
  // ignored.
  fmt.landscape = 1;
  line("landscape", "maybe");
  EXPECT_EQ(fmt.landscape, 0);
  EXPECT_TRUE(cap.has("++++ Unknown logical 'maybe' - false assumed"));
}

// Lengths are expected in points: 1cm is 28.35, 1in is 72, so "0.5in" gives 36 and "21cm" gives
// 595.35. Plain numbers are expected as written.
struct NumberRow {
  const char* keyword;
  float FP::*member;
  const char* value;
  float expect;
};
// Values kept inside the page so that margin checks pass.
const NumberRow number_rows[] = {
    {"botmargin", &FP::botmargin, "1cm", 28.35f},
    {"composerspace", &FP::composerspace, "0.5in", 36},
    {"indent", &FP::indent, "12pt", 12},
    {"infospace", &FP::infospace, "3", 3},
    {"leftmargin", &FP::leftmargin, "2cm", 56.7f},
    {"lineskipfac", &FP::lineskipfac, "1.5", 1.5f},
    {"maxshrink", &FP::maxshrink, "0.5", 0.5f},
    {"musicspace", &FP::musicspace, "7", 7},
    {"notespacingfactor", &FP::notespacingfactor, "1.5", 1.5f},
    {"pageheight", &FP::pageheight, "11in", 792},
    {"pagewidth", &FP::pagewidth, "21cm", 595.35f},
    {"parskipfac", &FP::parskipfac, "0.4", 0.4f},
    {"partsspace", &FP::partsspace, "4", 4},
    {"rightmargin", &FP::rightmargin, "1in", 72},
    {"scale", &FP::scale, "0.8", 0.8f},
    {"slurheight", &FP::slurheight, "1.2", 1.2f},
    {"staffsep", &FP::staffsep, "50", 50},
    {"staffwidth", &FP::staffwidth, "400", 400},
    {"subtitlespace", &FP::subtitlespace, "6", 6},
    {"sysstaffsep", &FP::sysstaffsep, "30", 30},
    {"textspace", &FP::textspace, "8", 8},
    {"titlespace", &FP::titlespace, "9", 9},
    {"topmargin", &FP::topmargin, "1CM", 28.35f},
    {"topspace", &FP::topspace, "20", 20},
    {"vocalspace", &FP::vocalspace, "15", 15},
    {"wordsspace", &FP::wordsspace, "5", 5},
};

TEST_F(FormatLines, NumberAndLengthKeywordsTakeTheirValue) {
  // The rows share one fmt, so each field is checked right after its own line. This matters for
  // rightmargin, which the later staffwidth row recomputes.
  for (const NumberRow& r : number_rows) {
    EXPECT_EQ(line(r.keyword, r.value), format_changed) << r.keyword;
    EXPECT_NEAR(fmt.*r.member, r.expect, 1e-3) << r.keyword;
  }
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
}

struct IntRow {
  const char* keyword;
  int FP::*member;
};
const IntRow int_rows[] = {{"barsperstaff", &FP::barsperstaff}, {"encoding", &FP::encoding},
                           {"measurefirst", &FP::measurefirst}, {"measurenb", &FP::measurenb}};
// No loop feeds these two keywords. The list only lets EveryKeywordHasATestRow count them, and
// TextKeywords tests their values.
const char* const text_keywords[] = {"header", "footer"};

TEST_F(FormatLines, IntegerKeywords) {
  for (const IntRow& r : int_rows) {
    EXPECT_EQ(line(r.keyword, "4"), format_changed);
    EXPECT_EQ(fmt.*r.member, 4) << r.keyword;
  }
  // The loop's lines also carry the 4 into both entries of current_measure.
  EXPECT_EQ(fmt.current_measure[0], 4);
  EXPECT_EQ(fmt.current_measure[1], 4);
  // A number that parses but is out of range resets the field to 0, unlike the unreadable values
  // below, which leave the old one.
  line("encoding", "9");
  EXPECT_EQ(fmt.encoding, 0);
  EXPECT_TRUE(cap.has("Bad encoding value 9 - reset to 0"));
  // Not a number, too big for a 32-bit int, empty, and digits with a trailing letter. With "4x"
  // the field would be 4 even after a partial read, so the result code and the message are what
  // show the refusal.
  for (const char* bad : {"x", "99999999999", "", "4x"}) {
    cap.clear();
    EXPECT_EQ(line("barsperstaff", bad), format_nothing) << bad;
    EXPECT_EQ(fmt.barsperstaff, 4);
    EXPECT_TRUE(cap.has("Bad value for 'barsperstaff'")) << bad;
  }
}

struct FontRow {
  const char* keyword;
  FontChoice FP::*member;
};
const FontRow font_rows[] = {
    {"composerfont", &FP::composerfont}, {"footerfont", &FP::footerfont},
    {"gchordfont", &FP::gchordfont},     {"headerfont", &FP::headerfont},
    {"infofont", &FP::infofont},         {"measurefont", &FP::measurefont},
    {"partsfont", &FP::partsfont},       {"repeatfont", &FP::repeatfont},
    {"subtitlefont", &FP::subtitlefont}, {"tempofont", &FP::tempofont},
    {"textfont", &FP::textfont},         {"titlefont", &FP::titlefont},
    {"vocalfont", &FP::vocalfont},       {"wordsfont", &FP::wordsfont},
};

TEST_F(FormatLines, FontKeywordsSetNameAndSize) {
  for (const FontRow& r : font_rows) {
    EXPECT_EQ(line(r.keyword, "Courier 11"), format_changed);
    const FontChoice& f = fmt.*r.member;
    EXPECT_EQ(fonts.name(f.index), "Courier") << r.keyword;
    EXPECT_FLOAT_EQ(f.size, 11) << r.keyword;
    EXPECT_TRUE(fonts.used(f.index));
  }
  // The quotes are stripped from the name. With no size given, the 11 set by the loop stays.
  line("textfont", "\"Palatino-Roman\"");
  EXPECT_EQ(fonts.name(fmt.textfont.index), "Palatino-Roman");
  EXPECT_FLOAT_EQ(fmt.textfont.size, 11);  // no size: the size stays
  EXPECT_FLOAT_EQ(fmt.textfont.width_factor, 1.1f);
}

TEST_F(FormatLines, TextKeywords) {
  line("header", "$P0\t\t$P1");
  EXPECT_EQ(fmt.header, "$P0\t\t$P1");
  // A quoted text ends at its closing quote, so " rest" is dropped. Unquoted text, as in the
  // header line above, keeps its tabs.
  line("footer", "\"quoted $T\" rest");
  EXPECT_EQ(fmt.footer, "quoted $T");
}

// The tables hold 26 logical, 26 number, 4 integer, 14 font and 2 text keywords, 72 in all. The
// set drops duplicates, so a keyword listed twice would lower the second count. A new keyword
// needs a row in a table and both counts raised.
TEST(FormatTable, EveryKeywordHasATestRow) {
  std::set<std::string> covered;
  for (const auto& r : logical_rows) covered.insert(r.keyword);
  for (const auto& r : number_rows) covered.insert(r.keyword);
  for (const auto& r : int_rows) covered.insert(r.keyword);
  for (const auto& r : font_rows) covered.insert(r.keyword);
  for (const char* k : text_keywords) covered.insert(k);
  auto all = format_keywords();
  EXPECT_EQ(all.size(), 72u);
  EXPECT_EQ(covered.size(), 72u);
  for (std::string_view k : all) EXPECT_TRUE(covered.count(std::string(k))) << k;
}

TEST_F(FormatLines, DefaultsAndFontRegistryOrder) {
  EXPECT_EQ(fonts.name(0), "Helvetica-Bold");
  EXPECT_EQ(fonts.name(1), "Times-Italic");
  EXPECT_EQ(fonts.name(2), "Times-Bold");
  EXPECT_EQ(fonts.name(3), "Times-Roman");
  EXPECT_EQ(fonts.size(), 4);
  EXPECT_FLOAT_EQ(fmt.titlefont.size, 20);
  EXPECT_FLOAT_EQ(fmt.titlefont.width_factor, 1.15f);
  EXPECT_FLOAT_EQ(fmt.partsfont.width_factor, 1.05f);
  EXPECT_FLOAT_EQ(fmt.scale, 0.65f);
  EXPECT_EQ(fmt.measurenb, -1);
  // Turns the unset measurenb of -1 into 0, so the default has to be checked before this call.
  apply_fixed_options(fmt);
  EXPECT_EQ(fmt.measurenb, 0);
  EXPECT_EQ(fmt.continueall, 1);
  EXPECT_EQ(fmt.measurebox, 0);
}

TEST_F(FormatLines, ResultCodes) {
  EXPECT_EQ(line("end"), format_end);
  EXPECT_EQ(line(""), format_nothing);
  EXPECT_EQ(line("%comment"), format_nothing);
  EXPECT_EQ(line("deco", "x 3 y 0 0 0"), format_nothing);
  // Checked before the unknown keyword, so it shows that empty lines, comments and deco pass
  // without a message.
  EXPECT_TRUE(cap.all().empty());
  EXPECT_EQ(line("nosuchthing", "1"), format_nothing);
  EXPECT_TRUE(cap.has("format 'nosuchthing'?"));
  EXPECT_EQ(line("Scale", "1"), format_nothing);  // keywords are case-sensitive
}

// The second /foo line is dropped as a duplicate, and /late is dropped because the header is
// already written. The order of first appearance is kept.
TEST_F(FormatLines, PostscriptLinesCollectedOnceUntilTheHeader) {
  line("postscript", "/foo {} def");
  line("postscript", "/foo {} def");
  line("postscript", "/bar {} def");
  header_written = true;
  line("postscript", "/late {} def");
  EXPECT_EQ(user_ps, (std::vector<std::string>{"/foo {} def", "/bar {} def"}));
}

TEST_F(FormatLines, LengthUnits) {
  struct Row {
    const char* text;
    float points;
    bool message;
  };
  // A bare number is in points and words after a space are ignored. Units match in either case. An
  // unknown unit such as mm, or text with no number, gives a message and the fallback of 20
  // points.
  const Row rows[] = {{"10", 10, false},   {"10 more", 10, false}, {"2cm", 56.7f, false},
                      {"2Cm", 56.7f, false}, {"1in", 72, false},   {"7pt", 7, false},
                      {"2mm", 20, true},   {"abc", 20, true},     {"", 20, true}};
  for (const Row& r : rows) {
    cap.clear();
    EXPECT_NEAR(parse_length(r.text, msg), r.points, 1e-3) << r.text;
    EXPECT_EQ(cap.has_prefix("++++ Unknown unit value"), r.message) << r.text;
  }
  // The fallback reaches the field: the margin becomes 20 instead of keeping its old value.
  line("leftmargin", "2mm");
  EXPECT_TRUE(cap.has("++++ Unknown unit value '2mm'"));
  EXPECT_FLOAT_EQ(fmt.leftmargin, 20);
}

TEST_F(FormatLines, OddValuesAreRefusedAndTheOldValueKept) {
  struct Row {
    const char* keyword;
    const char* value;
  };
  // The rows cover zero, negative, non-finite and too large numbers, margins that do not fit the
  // page, and font names with a space, a parenthesis or a slash. 1e39 is beyond the range of a
  // float, while 1e30 fits one and is still refused.
  const Row rows[] = {
      {"scale", "0"},         {"scale", "-1"},          {"scale", "nan"},
      {"scale", "1e30"},      {"scale", "11"},          {"lineskipfac", "inf"},
      {"leftmargin", "1e30"}, {"leftmargin", "600"},    {"pagewidth", "10"},
      {"pageheight", "-5"},   {"topmargin", "1e39"},    {"titlefont", "Courier 0"},
      {"titlefont", "Courier -3"}, {"titlefont", "Courier 501"}, {"titlefont", "\"A B\" 12"},
      {"titlefont", "Bad(name 12"}, {"font", "A/B"},
      {"leftmargin", "-1000"}, {"rightmargin", "-1cm"}, {"topmargin", "-1"}, {"botmargin", "-0.5in"},
  };
  for (const Row& r : rows) {
    FormatParams before = fmt;
    // A refused font line must not add its name to the registry either, so the size is compared as
    // well.
    int nfonts = fonts.size();
    cap.clear();
    EXPECT_EQ(line(r.keyword, r.value), format_nothing) << r.keyword << " " << r.value;
    EXPECT_TRUE(cap.has(std::string("Bad value for '") + r.keyword + "'")) << r.keyword << " " << r.value;
    EXPECT_EQ(fmt.scale, before.scale);
    EXPECT_EQ(fmt.leftmargin, before.leftmargin);
    EXPECT_EQ(fmt.pagewidth, before.pagewidth);
    EXPECT_EQ(fmt.pageheight, before.pageheight);
    EXPECT_EQ(fmt.topmargin, before.topmargin);
    EXPECT_EQ(fmt.rightmargin, before.rightmargin);
    EXPECT_EQ(fmt.botmargin, before.botmargin);
    EXPECT_EQ(fmt.titlefont.index, before.titlefont.index);
    EXPECT_EQ(fmt.titlefont.size, before.titlefont.size);
    EXPECT_EQ(fonts.size(), nfonts);
  }
  // The upper limit itself is allowed: 10 passes where 11 was refused above.
  EXPECT_EQ(line("scale", "10"), format_changed);
}

TEST_F(FormatLines, NoteSpacingFactor) {
  line("notespacingfactor", "2");
  // With a factor of 2 each entry is twice the one before, from 2.5 up to 2.5 * 256 = 640.
  const float expect[] = {2.5, 5, 10, 20, 40, 80, 160, 320, 640};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(fmt.space_table[i], expect[i], 1e-3) << i;
  // The tenth entry is not part of that series: it holds the square root of the factor.
  EXPECT_NEAR(fmt.space_table[9], std::sqrt(2.0), 1e-4);
  // A copy, to show that a refused factor leaves the whole table as it was.
  auto table = fmt.space_table;
  line("notespacingfactor", "0");
  EXPECT_TRUE(cap.has("Bad value for 'notespacingfactor'"));
  EXPECT_EQ(fmt.space_table, table);
}

TEST_F(FormatLines, StaffwidthSetsTheRightMargin) {
  // The right margin is what the page leaves over: 612 - 500 - 28.35 = 83.65.
  line("staffwidth", "500");
  EXPECT_NEAR(fmt.rightmargin, 83.65f, 1e-3);
  // Landscape makes the long side of 792 the width for the staffwidth lines that follow.
  line("landscape");
  line("staffwidth", "700");
  EXPECT_NEAR(fmt.rightmargin, 792 - 700 - 28.35f, 1e-3);
  // 792 - 800 - 28.35 is -36.35: the message is given, but the negative margin is stored all the
  // same.
  line("staffwidth", "800");
  EXPECT_TRUE(cap.has("'staffwidth' too big"));
  EXPECT_LT(fmt.rightmargin, 0);
}

TEST_F(FormatLines, ChordFontBoxFlag) {
  line("gchordfont", "Helvetica 12");
  EXPECT_EQ(fonts.name(fmt.gchordfont.index), "Helvetica");
  EXPECT_FLOAT_EQ(fmt.gchordfont.width_factor, 1.1f);
  EXPECT_EQ(fmt.gchordbox, 0);
  // The star keeps the current font name while the size changes, and the word box sets gchordbox.
  line("gchordfont", "* 14 box");
  EXPECT_EQ(fonts.name(fmt.gchordfont.index), "Helvetica");
  EXPECT_FLOAT_EQ(fmt.gchordfont.size, 14);
  EXPECT_EQ(fmt.gchordbox, 1);
  line("partsfont", "Times-Roman boxed");  // "box" must be a word of its own
  EXPECT_EQ(fmt.partsbox, 0);
}

TEST_F(FormatLines, TwentyFontsAtMost) {
  // Starts after the default fonts and gives each new font its own name, so the registry fills up
  // exactly to max_fonts without a message.
  for (int i = fonts.size(); i < max_fonts; ++i) line("font", "Font" + std::to_string(i));
  EXPECT_EQ(fonts.size(), max_fonts);
  EXPECT_TRUE(cap.all().empty());
  line("titlefont", "OneTooMany 10");
  EXPECT_TRUE(cap.has("Too many fonts"));
  // With the registry full, the choice falls back to the font at index 0.
  EXPECT_EQ(fmt.titlefont.index, 0);
  EXPECT_EQ(fonts.size(), max_fonts);
}

// The new font still gets an index and can be looked up by name, but used() stays false for it.
TEST_F(FormatLines, FontAfterTheHeaderIsRegisteredButNotMarked) {
  header_written = true;
  line("vocalfont", "Courier 9");
  EXPECT_TRUE(cap.has("Cannot have a new font when the output file is opened"));
  EXPECT_EQ(fonts.name(fmt.vocalfont.index), "Courier");
  EXPECT_FALSE(fonts.used(fmt.vocalfont.index));
}

}  // namespace
