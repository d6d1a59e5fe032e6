// Staff systems: system bars in staff groups, bars, clefs, key and time
// signatures, voice names, grace slurs, staff breaks and lyric lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engraver/abc_fields.h"
#include "engraver/draw_staves.h"
#include "engraver/messages.h"
#include "tests/engraver/msg_capture.h"

namespace {

// Staves are listed from the top down, with y growing upwards. Staves beyond the end of flags get
// 0.
StaffSystem system_of(std::vector<float> ys, std::vector<uint8_t> flags = {}, float width = 300) {
  StaffSystem s;
  s.width = width;
  for (size_t i = 0; i < ys.size(); ++i) {
    SystemStaff st;
    st.y = ys[i];
    st.flags = i < flags.size() ? flags[i] : 0;
    s.staves.push_back(st);
  }
  return s;
}

// Only whole words between blanks count, so looking for "bar" does not find "thbar" or "dabar".
int count_word(const std::string& text, const std::string& word) {
  std::istringstream in(text);
  std::string w;
  int n = 0;
  while (in >> w) n += w == word;
  return n;
}

// Every number of the text, in order.
std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  std::string w;
  std::vector<double> v;
  while (in >> w) {
    char* end = nullptr;
    double d = std::strtod(w.c_str(), &end);
    // A word counts only if strtod uses all of it, so operators such as "sh0" and strings such as
    // "(4)" are passed over.
    if (end != w.c_str() && *end == '\0') v.push_back(d);
  }
  return v;
}

TEST(SystemBar, BracesAndBracketsSpanTheirStaves) {
  std::string out;
  // A staff is 24 high. The bar is 150 - 0 + 24 = 174 tall from y 0. The brace covers 150 - 100 +
  // 24 = 74 and is placed by its top, 150 + 24 = 174; the bracket covers 50 - 0 + 24 = 74 with its
  // top at 74.
  draw_system_bar(out, system_of({150, 100, 50, 0}, {sf_brace_start, sf_brace_end, sf_bracket_start,
                                                      sf_bracket_end}), 0);
  EXPECT_EQ(out, "174.0 0.0 0.0 bar\n74.0 0.0 174.0 brace\n74.0 0.0 74.0 bracket\n");
  out.clear();
  draw_system_bar(out, system_of({100, 50, 0}, {sf_bracket_start}), 5);
  EXPECT_EQ(out, "124.0 5.0 0.0 bar\n124.0 5.0 124.0 bracket\n");  // an open bracket runs to the last staff
  out.clear();
  draw_system_bar(out, system_of({50, 0}, {0, sf_brace_start}), 0);
  EXPECT_EQ(out, "74.0 0.0 0.0 bar\n");  // a brace on the last staff has no staff below
}

TEST(Bars, PiecesFollowTheStaffGroups) {
  std::string out;
  // A brace over the first two staves whose bar lines stop below the second.
  StaffSystem grouped = system_of({100, 50, 0}, {sf_brace_start, sf_brace_end | sf_bar_stop});
  // The line is cut after the second staff: one piece of 100 - 50 + 24 = 74 from y 50, then one of
  // 24 for the last staff.
  draw_bar(out, grouped, 10, bar_thin);
  EXPECT_EQ(out, "74.0 10.0 50.0 bar 24.0 10.0 0.0 bar \n");
  out.clear();
  draw_bar(out, system_of({100, 50, 0}), 10, bar_thin);
  EXPECT_EQ(out, "124.0 10.0 0.0 bar \n");
  out.clear();
  // A bar code holds one part in every four bits, the leftmost in the highest. Drawing goes from
  // right to left, starting at x 10: dots at 9, once for each staff, then the thin line at 5 and
  // the thick one at -1, both through the whole group.
  draw_bar(out, system_of({50, 0}), 10, bar_thin << 4 | bar_dots);  // |:
  EXPECT_EQ(out, "9.0 50.0 rdots 9.0 0.0 rdots 74.0 5.0 0.0 bar 74.0 -1.0 0.0 thbar \n");
}

TEST(Bars, CodesAndTheirDrawing) {
  struct Case {
    int code;
    const char* out;
  };
  // With x at 100, two thin lines land at 100 and 97. Dots followed by a thin line get a thick
  // line at 97 that the code does not spell out, then the thin one at 94 and the dots at 90. The
  // open and close parts alone draw nothing.
  const Case cases[] = {
      {bar_thin, "24.0 100.0 0.0 bar \n"},
      {bar_dots, "24.0 100.0 0.0 dabar \n"},
      {bar_open, ""},
      {bar_close, ""},
      {bar_close << 4 | bar_open, ""},
      {bar_close << 4 | bar_thin, "24.0 100.0 0.0 bar \n"},
      {bar_thin << 4 | bar_thin, "24.0 100.0 0.0 bar 24.0 97.0 0.0 bar \n"},
      {bar_thin << 4 | bar_close, "24.0 97.0 0.0 thbar 24.0 94.0 0.0 bar \n"},
      {bar_dots << 4 | bar_thin, "24.0 97.0 0.0 thbar 24.0 94.0 0.0 bar 90.0 0.0 rdots \n"},
      {bar_dots << 4 | bar_dots,
       "99.0 0.0 rdots 24.0 92.0 0.0 thbar 24.0 86.0 0.0 thbar 82.0 0.0 rdots \n"},
  };
  StaffSystem one = system_of({0});
  for (const Case& c : cases) {
    std::string out;
    draw_bar(out, one, 100, c.code);
    // In hex, each digit of the code is one part of the bar, so a failing case can be read off
    // directly.
    EXPECT_EQ(out, c.out) << std::hex << c.code;
  }
  // Repeat ends of two and three dots get the thick bar too; a start of several dots gets it on the left.
  std::string out;
  draw_bar(out, one, 100, bar_dots << 8 | bar_dots << 4 | bar_thin);
  EXPECT_EQ(count_word(out, "thbar"), 1);
  EXPECT_EQ(count_word(out, "rdots"), 2);
  out.clear();
  draw_bar(out, one, 100, bar_thin << 12 | bar_dots << 8 | bar_dots << 4 | bar_dots);
  EXPECT_EQ(count_word(out, "thbar"), 1);
  EXPECT_EQ(count_word(out, "rdots"), 3);
  // Since parts are written from right to left, dots that come first in the text lie to the right
  // of the thick bar.
  EXPECT_LT(out.find("rdots"), out.find("thbar"));
}

TEST(Clefs, PositionsByTypeAndLine) {
  MsgCapture cap;
  Messages msg;
  struct Case {
    ClefType type;
    int line;
    int octave;
    bool small;
    bool invisible;
    const char* out;
  };
  const Case cases[] = {
      {ClefType::treble, 2, 0, false, false, "5.0 10.0  tclef\n"},
      {ClefType::treble, 1, 0, false, false, "5.0 4.0  tclef\n"},
      {ClefType::bass, 4, 0, false, false, "5.0 10.0  bclef\n"},
      {ClefType::c_clef, 3, 0, true, false, "5.0 10.0 scclef\n"},
      {ClefType::c_clef, 4, 0, false, false, "5.0 16.0  cclef\n"},
      {ClefType::perc, 3, 0, false, false, "5.0 10.0  pclef\n"},
      {ClefType::treble, 2, -1, false, false, "5.0 10.0  tclef\n5.0 10.0 octl\n"},
      {ClefType::bass, 4, 1, false, false, "5.0 10.0  bclef\n5.0 10.0 octu\n"},
      {ClefType::bass, 4, 0, false, true, ""},
  };
  for (const Case& c : cases) {
    ClefData clef;
    clef.type = c.type;
    clef.line = static_cast<int8_t>(c.line);
    clef.octave = static_cast<int8_t>(c.octave);
    clef.invisible = c.invisible;
    std::string out;
    draw_clef(out, 5, 10, clef, c.small, msg);
    EXPECT_EQ(out, c.out);
  }
  // This must be checked before the bad type below, which does leave a message.
  EXPECT_TRUE(cap.all().empty());
  ClefData odd;
  // A value outside the known types is reported but still drawn as a treble clef, so the output
  // stays usable.
  odd.type = static_cast<ClefType>(9);
  std::string out;
  draw_clef(out, 5, 10, odd, false, msg);
  EXPECT_EQ(out, "5.0 10.0  tclef\n");
  EXPECT_TRUE(cap.has("This cannot happen! Internal error: unknown clef type"));
}

// Positive counts are sharps and negative counts are flats.
KeyData key(int sharps) {
  KeyData k;
  k.sharps = static_cast<int8_t>(sharps);
  return k;
}
ClefData clef_of(ClefType t, int line) {
  ClefData c;
  c.type = t;
  c.line = static_cast<int8_t>(line);
  return c;
}

TEST(KeySignatures, ChangesWriteNaturalsThenTheNewSigns) {
  struct Case {
    int from, to;
    ClefData clef;
    const char* out;
  };
  const ClefData treble = clef_of(ClefType::treble, 2);
  // Signs are 5 apart, with 3 more between the naturals and the new signs. From three sharps to
  // one, only the two dropped sharps get naturals, at x 10 and 15; the kept sharp follows at 20 +
  // 3 = 23. When the new key has at least as many signs of the same kind, or the same ones, the
  // whole signature is written without naturals.
  const Case cases[] = {
      {0, 2, treble, "10.0 24.0 sh0 15.0 15.0 sh0 \n"},
      {3, -2, treble, "10.0 24.0 nt0 15.0 15.0 nt0 20.0 27.0 nt0 28.0 12.0 ft0 33.0 21.0 ft0 \n"},
      {3, 0, treble, "10.0 24.0 nt0 15.0 15.0 nt0 20.0 27.0 nt0 \n"},
      {3, 1, treble, "10.0 15.0 nt0 15.0 27.0 nt0 23.0 24.0 sh0 \n"},
      {-1, -2, treble, "10.0 12.0 ft0 15.0 21.0 ft0 \n"},
      {2, 2, treble, "10.0 24.0 sh0 15.0 15.0 sh0 \n"},
      {0, 0, treble, ""},
      {0, 2, clef_of(ClefType::bass, 4), "10.0 18.0 sh0 15.0 9.0 sh0 \n"},
      {0, -2, clef_of(ClefType::c_clef, 3), "10.0 9.0 ft0 15.0 18.0 ft0 \n"},
      {0, 1, clef_of(ClefType::treble, 1), "10.0 18.0 sh0 \n"},  // treble1: k wraps to 6
  };
  for (const Case& c : cases) {
    std::string out;
    draw_key_signature(out, 10, 0, c.clef, key(c.from), key(c.to));
    EXPECT_EQ(out, c.out) << c.from << " -> " << c.to;
  }
}

TEST(KeySignatures, AnyClefLineKeepsSignsNearTheStaff) {
  // Lines far off the staff are included on purpose: the shift of the signs has to wrap for
  // negative values as well as large ones.
  for (int line = -9; line <= 9; ++line) {
    for (ClefType t : {ClefType::treble, ClefType::c_clef, ClefType::bass, ClefType::perc}) {
      std::string out;
      draw_key_signature(out, 0, 0, clef_of(t, line), key(-7), key(7));
      std::vector<double> v = numbers(out);
      // Seven naturals and seven sharps make 14 signs with an x and a y each. The odd indexes are
      // the y values.
      ASSERT_EQ(v.size(), 28u);
      for (size_t i = 1; i < v.size(); i += 2) {
        // The staff runs from 0 to 24 and one step is 3, so signs may stand at most one step
        // outside it.
        EXPECT_GE(v[i], -3) << line;
        EXPECT_LE(v[i], 27) << line;
      }
    }
  }
}

TEST(KeySignatures, ExplicitAccidentalsAtTheirPitches) {
  KeyData k;
  k.n_acc = 3;
  // In treble a pitch p stands at (p - 18) * 3 above the staff's y, so 19, 23 and 22 give 3, 15
  // and 12. Going from sharps to a flat adds the extra 3 in x: 15 + 5 + 3 = 23.
  k.acc_pitch[0] = 19;  // F
  k.acc[0] = acc_sharp;
  k.acc_pitch[1] = 23;  // c
  k.acc[1] = acc_sharp;
  k.acc_pitch[2] = 22;  // B
  k.acc[2] = acc_flat;
  std::string out;
  draw_key_signature(out, 10, 100, clef_of(ClefType::treble, 2), key(0), k);
  EXPECT_EQ(out, "10.0 103.0 sh0 15.0 115.0 sh0 23.0 112.0 ft0 \n");
  out.clear();
  k.acc_pitch[0] = 40;  // far above: wrapped back by octaves onto the staff
  k.acc_pitch[1] = -10;
  draw_key_signature(out, 10, 0, clef_of(ClefType::treble, 2), key(0), k);
  // An octave is 7 steps or 21 units. Pitch 40 would stand at 66 and comes down two octaves to 24;
  // pitch -10 would stand at -84 and goes up four to 0.
  EXPECT_EQ(numbers(out)[1], 24.0);
  EXPECT_EQ(numbers(out)[3], 0.0);
}

TEST(TimeSignatures, EachItemOnEveryStaff) {
  struct Case {
    const char* meter;
    const char* out;
  };
  const Case cases[] = {
      {"6/8", "(6) (8) 47.0 0.0 tsig\n"},
      {"C", "47.0 0.0 csig\n"},
      {"C|", "50.5 0.0 ctsig\n"},
      {"2+3/8", "(2+3) (8) 54.0 0.0 tsig\n"},
      {"3/4 2/4", "(3) (4) 47.0 0.0 tsig\n(2) (4) 60.0 0.0 tsig\n"},
  };
  for (const Case& c : cases) {
    MeterData m;
    // read_meter returns null when it accepts the text.
    ASSERT_EQ(read_meter(c.meter, m), nullptr) << c.meter;
    std::string out;
    draw_time_signature(out, system_of({0}), 50, 10, m);
    EXPECT_EQ(out, c.out) << c.meter;
  }
  // Entries without a lower number use stsig and take a single string. The middle entry has eight
  // characters, so top needs room for nine with the closing zero.
  MeterData paren;
  paren.n_entries = 3;
  std::strcpy(paren.entries[0].top, "(");
  std::strcpy(paren.entries[1].top, "12345678");
  std::strcpy(paren.entries[1].bot, "16");
  std::strcpy(paren.entries[2].top, ")");
  std::string p;
  draw_time_signature(p, system_of({0}), 50, 10, paren);
  EXPECT_EQ(p, "(\\() 47.0 0.0 stsig\n(12345678) (16) 78.5 0.0 tsig\n(\\)) 110.0 0.0 stsig\n");
  MeterData m;
  ASSERT_EQ(read_meter("3/4", m), nullptr);
  std::string out;
  draw_time_signature(out, system_of({60, 0}), 50, 10, m);
  // Staves are written from the bottom up, although the system lists them from the top.
  EXPECT_EQ(out, "(3) (4) 47.0 0.0 tsig\n(3) (4) 47.0 60.0 tsig\n");
}

TEST(StaffLines, NamesStavesAndOpeningBar) {
  std::string out;
  // The name holds a backslash and an n as two characters, and draw_staff_lines splits it there.
  std::vector<std::string> names = {"Violin\\nI", ""};
  draw_staff_lines(out, system_of({60, 0}), names, 40, 10, "10.0 F3\n");
  // Names are centred in the indent, at -40 / 2 = -20. Their lines are 18 apart around a point 3
  // below the middle of the staff, 60 + 12 - 3 = 69, which gives 78 and 60. The empty name writes
  // nothing.
  EXPECT_EQ(out,
            "10.0 F3\n-20.0 78.0 M (Violin) cshow\n-20.0 60.0 M (I) cshow\n"
            "300.0 0 0.0 staff\n300.0 0 60.0 staff\n84.0 0.0 0.0 bar\n");
  out.clear();
  // The lower staff of a brace names the pair, halfway between the staves.
  names = {"", "Piano (left)"};
  draw_staff_lines(out, system_of({60, 0}, {sf_brace_start, sf_brace_end}), names, 40, 10, "F\n");
  // The pair spans 0 to 84, so its middle is 42, and 3 below that is 39.
  EXPECT_EQ(out.substr(0, out.find("staff")), "F\n-20.0 39.0 M (Piano \\(left\\)) cshow\n300.0 0 0.0 ");
  out.clear();
  draw_staff_lines(out, system_of({0}), names, 0, 10, "F\n");  // no indent: no names
  // Without names the font string is left out too, and a single staff gets no opening bar.
  EXPECT_EQ(out, "300.0 0 0.0 staff\n");
  out.clear();
  names = {"a\\nb\\nc\\nd\\ne\\nf\\ng\\nh\\ni\\nj"};
  draw_staff_lines(out, system_of({0}), names, 40, 10, "");
  // Ten lines are given and eight are drawn, so long names are cut off.
  EXPECT_EQ(count_word(out, "cshow"), 8);
}

TEST(GraceSlurs, EndpointsByTheNotesHeights) {
  struct Case {
    GraceSlurEnds e;
    const char* out;
  };
  const Case cases[] = {
      {{10, 12, true, 30, 6, false}, " 13.8 2.8 25.2 -0.8 29.0 1.0 10.0 7.0 gsl\n"},
      {{10, 24, true, 30, 0, false}, " 9.0 5.1 21.4 1.5 24.5 1.5 9.0 19.5 gsl\n"},
      {{10, 12, false, 30, 6, true}, " 10.0 3.6 22.0 -0.6 26.0 1.0 6.0 8.0 gsl\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    draw_grace_slur(out, c.e, 0);
    EXPECT_EQ(out, c.out);
  }
  std::string out;
  draw_grace_slur(out, {10, 0, true, 30, 24, false}, 100);  // a note far above the grace
  std::vector<double> v = numbers(out);
  ASSERT_EQ(v.size(), 8u);
  // Index 7 is the y of the start and 5 that of the end. The end stays only 3 above the start,
  // although the note is 24 above the grace.
  EXPECT_DOUBLE_EQ(v[7], 96.0);
  EXPECT_DOUBLE_EQ(v[5], 99.0);
}

TEST(StaffBreaks, BlankTheLinesAndBarAWideBreak) {
  std::string out;
  draw_staff_break(out, system_of({50, 0}), 20, 60, 20);
  // The blank runs from 1 below the lowest staff to 2 above the top one: 50 + 24 + 3 = 77. The
  // gray value pushed by currentgray is taken by the last setgray, so the old gray returns and the
  // stack is left as it was.
  EXPECT_EQ(out,
            "currentgray 1.0 setgray 40.0 77.0 20.0 -1.0 M 2 copy 0 exch RL 0 RL 0 exch neg RL neg 0 RL "
            "fill setgray\n74.0 60.0 0.0 bar\n");
  out.clear();
  // This gap is 10 wide, against 40 above, and gets no bar.
  draw_staff_break(out, system_of({50, 0}), 20, 30, 10);
  EXPECT_EQ(count_word(out, "bar"), 0);
  out.clear();
  // The gap is wide again, but a single staff has nothing to join.
  draw_staff_break(out, system_of({0}), 20, 60, 20);
  EXPECT_EQ(count_word(out, "bar"), 0);
}

TEST(Hyphens, CountFollowsTheGap) {
  struct Case {
    float end, start;
    int hyphens;
  };
  // The count is one plus the whole number of 40s in the gap: 100 gives 2 + 1 = 3, and 39.9 still
  // gives 1. Empty, negative and NaN gaps give none, and a huge gap stops at 1001 so that the
  // output stays bounded.
  const Case cases[] = {{0, 100, 3}, {0, 30, 1}, {0, 40, 2}, {0, 39.9f, 1}, {10, 10, 0}, {20, 5, 0},
                        {0, NAN, 0}, {0, 1e30f, 1001}};
  for (const Case& c : cases) {
    std::string out;
    draw_hyphens(out, c.end, c.start, 5);
    EXPECT_EQ(count_word(out, "whf"), c.hyphens) << c.start - c.end;
  }
  std::string out;
  draw_hyphens(out, 0, 30, 5);
  // Each hyphen sits in the middle of an equal share of the gap, less 1.5: 30 / 2 - 1.5 = 13.5.
  EXPECT_EQ(out, "13.5 5.0 whf ");
}

TEST(Lyrics, HyphensExtendersAndHangs) {
  LyricMetrics m{3, 5};
  // One line covers a verse number, hyphens between syllables, an extender ended by a rest, and
  // hyphens that resume in another font.
  std::vector<LyricItem> items = {
      {LyricKind::syllable, 50, "1.", false, 8, 1, 12},
      {LyricKind::syllable, 100, "Hal", true, 20, 1, 12},
      {LyricKind::syllable, 204, "lo", false, 10, 1, 12},
      {LyricKind::extender, 230, "", false, 0, 1, 12},
      {LyricKind::extender, 260, "", false, 0, 1, 12},
      {LyricKind::silence, 290, "", false, 0, 1, 12},
      {LyricKind::hyphen_only, 300, "", false, 0, 1, 12},
      {LyricKind::syllable, 320, "(x)", false, 14, 2, 10},
  };
  std::string out;
  draw_lyric_line(out, items, -20, 400, m);
  // A syllable starts left of its note by 0.4 * (width + 6): "Hal" at 100 - 10.4 = 89.6. "1."
  // hangs further left, at 35. The extender starts 3 after "lo" ends, at 210.6, and runs to 263, 3
  // past the last extender note. The later hyphens fill the gap from the end of "lo", 207.6, to
  // 312, and come after the font change of the syllable they lead to.
  EXPECT_EQ(out,
            "12.0 F1 35.0 -20.0 M (1.) show 89.6 -20.0 M (Hal) show "
            "122.8 -20.0 whf 152.1 -20.0 whf 181.4 -20.0 whf 197.6 -20.0 M (lo) show "
            "52.4 210.6 -20.0 wln 10.0 F2 "
            "223.5 -20.0 whf 258.3 -20.0 whf 293.1 -20.0 whf 312.0 -20.0 M (\\(x\\)) show \n");
}

TEST(Lyrics, PendingMarksRunToTheLineEnd) {
  LyricMetrics m{3, 5};
  std::vector<LyricItem> hyphen = {{LyricKind::syllable, 100, "end", true, 20, 1, 12}};
  std::string out;
  draw_lyric_line(out, hyphen, 0, 200, m);
  EXPECT_EQ(count_word(out, "whf"), 3);  // from 109.6 to 190
  std::vector<LyricItem> ext = {{LyricKind::syllable, 100, "long", false, 20, 1, 12},
                                {LyricKind::extender, 150, "", false, 0, 1, 12}};
  out.clear();
  draw_lyric_line(out, ext, 0, 200, m);
  // An extender still open does not fill the width of 200: it starts at 89.6 + 20 + 3 = 112.6 and
  // ends at 153, 3 past its last note.
  EXPECT_EQ(out, "12.0 F1 89.6 0.0 M (long) show 40.4 112.6 0.0 wln\n");
}

}  // namespace
