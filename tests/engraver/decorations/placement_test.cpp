// Placement near the notes: skyline, marks beside the head and off the
// staff, long trills and hairpins, chord texts, repeat brackets and
// measure numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engraver/decorations_place.h"
#include "engraver/messages.h"
#include "engraver/out_buffer.h"
#include "tests/engraver/msg_capture.h"

namespace {

// The buffer's text with its staff fields filled and blank runs made one.
std::string filled(OutBuffer& out, std::vector<float> staff_y) {
  // The staff fields have to be filled before text() is read. What comes out is a position on the
  // staff plus that staff's y: a number 38 above a staff at 60 reads 98.0.
  out.fix_staff_offsets(staff_y);
  std::string s;
  // Only spaces are merged and line ends stay. A blank run at the very start also leaves one
  // space, which the measure number texts below begin with.
  for (char c : out.text())
    if (!(c == ' ' && !s.empty() && s.back() == ' ')) s += c;
  return s;
}

// The two numbers after the flag are the x ends of the span, both included: 5 to 20 takes in the
// cells at 10 and 20 but not the taller ones at 0 and 30. The cell at 20 on staff 1 is left out
// although its x fits.
TEST(Skyline, ReachAndRaiseStayOnTheSymbolsStaffAndSpan) {
  std::vector<SkyCell> cells = {{0, 0, 40, -9}, {10, 0, 20, 0}, {20, 0, 30, -5}, {20, 1, 60, -20},
                                {30, 0, 50, -12}};
  // The skyline works on the caller's own cells, so the checks below read the changes from this
  // vector, which must outlive it.
  Skyline sky(cells);
  EXPECT_EQ(sky.reach(1, true, 5, 20, 0), 30);    // cells at 10 and 20 of staff 0
  EXPECT_EQ(sky.reach(1, false, 5, 20, 4), -9);   // lowest -5, less h
  EXPECT_EQ(sky.reach(1, true, 0, 30, 0), 50);    // all of staff 0
  EXPECT_EQ(sky.reach(3, true, 20, 0, 0), 60);
  // Every cell in the span gets the same top, so a mark placed later over either of them clears
  // this one. Cells outside the span or on the other staff keep theirs.
  sky.raise(1, true, 5, 20, 35);
  EXPECT_EQ(cells[1].top, 35);
  EXPECT_EQ(cells[2].top, 35);
  EXPECT_EQ(cells[0].top, 40);
  EXPECT_EQ(cells[3].top, 60);
  EXPECT_EQ(cells[4].top, 50);
  // Covering the staves pushes out an edge that falls short of the staff and leaves alone one
  // already beyond it: the bottom at 0 moves, the raised top of 35 does not.
  sky.cover_staves();
  EXPECT_EQ(cells[1].bottom, sky_bottom_max);
  EXPECT_EQ(cells[2].top, 35);
  std::vector<SkyCell> low = {{0, 0, 3, 1}};
  Skyline(low).cover_staves();
  EXPECT_EQ(low[0].top, sky_top_min);
}

TEST(NearHead, ADotInsideTheStaffLiesInASpace) {
  for (int stem : {-1, 0, 1}) {
    for (int side : {-1, 0, 1}) {
      // The heads run from below the staff to above it in half units, so both staff edges are
      // crossed for each pairing of stem and side.
      for (float e = -12; e <= 40; e += 0.5f) {
        SkyCell c{100, 0, e, e - 6};
        DecoPlacement p;
        place_near_head(p, c, {100, 2, stem, side, false});
        int y = static_cast<int>(p.y);
        // The second number of the position is a shift to the right, added to the x of 100.
        EXPECT_EQ(p.x, 102);
        if (y >= -3 && y <= 27) {
          // Staff lines lie at 0, 6 and so on to 24, so the middle of a space is 3 more than a
          // multiple of 6. For y 21, 21 + 3 = 24 leaves no remainder.
          EXPECT_EQ(((y + 3) % 6 + 6) % 6, 0) << "stem " << stem << " extent " << e << " y " << y;
        }
        // The cell has to take in the dot with 2 to spare on either side, whichever side it went
        // to, or the next mark would be set on top of it.
        EXPECT_GE(c.top, p.y + 2);
        EXPECT_LE(c.bottom, p.y - 2);
      }
    }
  }
  // Above a head on the middle line of a stem-down note; below it with the stem up.
  SkyCell c{0, 0, 15, 9};
  DecoPlacement p;
  // The top of 15 plus 3 gives 18, which is a line, so the dot moves on to 21. Below, 9 - 3 = 6 is
  // a line too and the dot goes to 3.
  place_near_head(p, c, {0, 0, -1, 0, false});
  EXPECT_TRUE(p.above);
  EXPECT_EQ(p.y, 21);
  SkyCell d{0, 0, 15, 9};
  place_near_head(p, d, {0, 0, 1, 0, false});
  EXPECT_FALSE(p.above);
  EXPECT_EQ(p.y, 3);
  SkyCell far{0, 0, 40, 34};
  place_near_head(p, far, {0, 0, -1, 0, false});
  EXPECT_EQ(p.y, 43);  // outside the staff it stays where it is
}

// An upright mark is drawn upwards from its y and a mirrored one downwards. A fermata above thus
// starts at 30 and ends at 42, and mirrored below it starts at -5 and ends at -17. The trill
// forced below stays upright, so its y is the far edge, -16, and the mirrored turn above likewise
// has y 40.
TEST(StaffMarks, AboveBelowAndInverted) {
  DecoTable t;
  struct Case {
    int deco;
    int stem, side;
    bool forced_below;
    float y;
    bool above, inverted;
    float top, bottom;
  };
  const Case cases[] = {
      {deco_fermata, -1, 0, false, 30, true, false, 42, -5},
      {deco_fermata, 1, -1, false, -5, false, true, 30, -17},  // lower voice: below, mirrored
      {deco_inverted_fermata, 1, 0, false, -5, false, true, 30, -17},
      {deco_roll, 1, 0, false, -5, false, true, 30, -15},
      {deco_roll, -1, 0, false, 31, true, false, 41, -5},
      {9, -1, 0, true, -16, false, false, 30, -16},  // trill forced below
      {deco_inverted_turn, -1, 0, false, 40, true, true, 40, -5},
  };
  for (const Case& c : cases) {
    // Each case needs a new cell, because placing a mark moves the cell's top or bottom by the
    // room it takes.
    SkyCell cell{100, 0, 30, -5};
    DecoPlacement p;
    // The mark and the forced side are inputs already in the placement; the call fills in the
    // position, the side and the mirroring.
    p.deco = static_cast<uint8_t>(c.deco);
    p.forced_below = c.forced_below;
    place_staff_mark(p, cell, t.entry(c.deco), {100, 0, c.stem, c.side, false}, 120);
    SCOPED_TRACE(t.entry(c.deco).name);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.above, c.above);
    EXPECT_EQ(p.inverted, c.inverted);
    EXPECT_EQ(cell.top, c.top);
    EXPECT_EQ(cell.bottom, c.bottom);
  }
  // Breath marks go between the note and the next one, or past the voice's end.
  for (float next : {120.0f, -1.0f}) {
    SkyCell cell{100, 0, 30, -5};
    DecoPlacement p;
    p.deco = deco_breath;
    // A negative x for the next note means there is none, and the mark then goes 10 past this one.
    place_staff_mark(p, cell, t.entry(deco_breath), {100, 0, 1, 0, false}, next);
    EXPECT_EQ(p.y, 27);
    EXPECT_EQ(p.x, next > 0 ? 108 : 110);
    // A breath mark takes no room over the note: the top stays at 30 for marks placed later.
    EXPECT_EQ(cell.top, 30);
  }
}

TEST(Pairs, TrillsAndHairpinsRunToTheirEnd) {
  // The first field is x and the two flags decide the gap left at that end. A trill stops 12
  // before a note, at 138, but 6 before a bar, at 144. A hairpin keeps 4 from a plain end and 10
  // from one with the last flag set.
  PairEnd start{50, true, false};
  PairEnd later{150, true, false};
  PairEnd bar{150, false, false};
  PairEnd busy{150, true, true};
  PairEnd busy_start{50, true, true};
  struct Case {
    DecoKind kind;
    const PairEnd* s;
    const PairEnd* e;
    float x0, length;
  };
  const Case cases[] = {
      {DecoKind::long_trill, &start, &later, 50, 88},
      {DecoKind::long_trill, &start, &bar, 50, 94},
      {DecoKind::long_trill, &start, nullptr, 50, 244},  // no end on the line
      {DecoKind::hairpin, &start, &later, 54, 92},
      {DecoKind::hairpin, &start, &busy, 54, 86},
      {DecoKind::hairpin, &busy_start, &later, 60, 86},
      {DecoKind::long_trill, nullptr, &later, 26, 112},  // begun on an earlier line
      {DecoKind::long_trill, &later, &later, 150, 20},   // ends at once: at least 20
  };
  for (const Case& c : cases) {
    // The last two numbers are the line's left and right ends, used when an end is missing: a
    // trill without a start begins at 30 - 4 = 26, and one without an end stops at 300 - 6 = 294.
    PairSpan s = pair_span(c.kind, c.s, c.e, 30, 300);
    EXPECT_EQ(s.x0, c.x0);
    EXPECT_EQ(s.length, c.length);
  }
  // From 290 to 294 there is less than the least length of 20, and no room to grow to the right,
  // so the start moves back to 294 - 20 = 274.
  PairEnd near_end{290, true, false};
  PairSpan s = pair_span(DecoKind::long_trill, &near_end, nullptr, 30, 300);
  EXPECT_EQ(s.x0, 274);
  EXPECT_EQ(s.length, 20);
}

TEST(WritePlacements, ValueTextAndMirroring) {
  DecoTable t;
  DecoPlacement p;
  p.deco = deco_trill_end;
  // The value is written first, ahead of x and y, since the PostScript procedure takes its
  // operands from the stack. The y is the mark's 30 plus the staff's 100.
  p.has_value = true;
  p.value = 88;
  p.x = 50;
  p.y = 30;
  std::string out;
  write_placement(out, t, p, 100);
  EXPECT_EQ(out, "88.0 50.0 130.00 ltr\n");
  out.clear();
  // Clearing the whole placement matters: a value left from the trill would put 88.0 in front of
  // the fermata's operands.
  p = {};
  p.deco = deco_fermata;
  // The scale turns the y axis over, so neg has to change the sign of y as well: -5 becomes 5,
  // which in the mirrored axes is the same spot on the page.
  p.inverted = true;
  p.x = 10;
  p.y = -5;
  write_placement(out, t, p, 0);
  EXPECT_EQ(out, "10.0 -5.00 gsave 1 -1 scale neg hld grestore\n");
  out.clear();
  Messages msg;
  // Brackets and backslashes would end or alter a PostScript string, so they are written with a
  // backslash, and the control byte 1 becomes the octal \001.
  t.parse_definition("cue 3 dacs 16 0 0 a)(\\\x01", msg);
  p = {};
  p.deco = static_cast<uint8_t>(t.find("cue"));
  p.text = t.text(p.deco);
  write_placement(out, t, p, 0);
  EXPECT_EQ(out, "(a\\)\\(\\\\\\001) 0.0 0.00 dacs\n");
  out.clear();
  p = {};
  p.deco = deco_trill_start;  // no procedure: nothing
  write_placement(out, t, p, 0);
  EXPECT_EQ(out, "");
}

struct Chords : ::testing::Test {
  MsgCapture cap;
  Messages msg;
  OutBuffer out;
  // Every character is 6 wide, which lets the expected positions be worked out by hand.
  ChordFont font{12, 1, [](std::string_view s) { return 6.0f * static_cast<float>(s.size()); }};
  std::string write(std::string_view text, SkyCell& c, bool box = false) {
    write_chord_texts(out, c, {100, 10, 30, 0, 7}, text, font, box, msg);
    return filled(out, {200});
  }
};

TEST_F(Chords, LinesStackAboveAndAside) {
  SkyCell c{100, 0, 30, -2};
  // A text starts left of the note by 0.4 of its width, at most 8: "Am" is 12 wide, so 100 - 4.8 =
  // 95.2. Its base is 4 over the 30 given for the symbol, and the cell's top then rises by the
  // font's 12 to 46.
  EXPECT_EQ(write("Am", c), "95.2 234.0 M (Am) gcshow \n");
  EXPECT_EQ(c.top, 46);
  // The buffer must be emptied between writes, since filled returns all it holds.
  out.reset();
  SkyCell d{100, 0, 30, -2};
  // The first line ends up highest, so "G7" stands 12 over "pizz.". Both aside texts share one
  // height and keep 6 from the note: the left one, 6 wide, starts at 88 and the right one at 106.
  EXPECT_EQ(write("G7\n^pizz.\n<(\n>)\n_dolce", d),
            "95.2 246.0 M (G7) gcshow 92.0 234.0 M (pizz.) gcshow 88.0 207.0 M (\\() gcshow "
            "106.0 207.0 M (\\)) gcshow 92.0 186.0 M (dolce) gcshow \n");
  EXPECT_EQ(d.top, 58);
  EXPECT_EQ(d.bottom, -16);
  out.reset();
  SkyCell e{100, 0, 30, -2};
  // The two numbers after @ are offsets from the symbol's own point, here 100 and 10: -5 and 12
  // give 95 and 22. Without them the text is still written, at the point itself, along with the
  // message.
  EXPECT_EQ(write("@-5,12 solo\n@oops", e), "95.0 222.0 M (solo) gcshow 100.0 210.0 M (oops) gcshow \n");
  EXPECT_TRUE(cap.has("Error in guitar chord \"@\" format (line 7)"));
}

TEST_F(Chords, TextsStayLeftOfTheLinesEnd) {
  SkyCell c{100, 0, 30, -2};
  // 6 units a character: moved left to end at 130 (the aside line fits); too
  // wide for the line, cut to 5 characters.
  write_chord_texts(out, c, {100, 10, 30, 0, 7, 130}, "abcdefgh\n>xyz", font, false, msg);
  write_chord_texts(out, c, {100, 10, 30, 0, 7, 30}, "abcdefgh", font, false, msg);
  EXPECT_EQ(filled(out, {200}), "82.0 234.0 M (abcdefgh) gcshow 106.0 207.0 M (xyz) gcshow \n"
                                "0.0 234.0 M (abcde) gcshow \n");
}

TEST_F(Chords, BoxFramesTheLinesAbove) {
  SkyCell c{100, 0, 30, -2};
  // The widest line sets the frame's left side: "Dm7" starts at 92.8 and the box 2 before it.
  EXPECT_EQ(write("C\nDm7\n^x", c, true),
            "97.6 258.0 M (C) gcshow 92.8 246.0 M (Dm7) gcshow 97.6 234.0 M (x) gcshow "
            "90.8 231.0 24.0 26.0 box\n");
}

TEST(Brackets, EndSearch) {
  // The third field marks a bar that opens another bracket, which ends the current one even where
  // its characters would not.
  auto bar = [](std::string_view c, bool opens = false) { return BracketStep{true, c, opens, 0}; };
  BracketStep note{false, {}, false, 0};
  struct Case {
    std::vector<BracketStep> steps;
    int end;
  };
  const Case cases[] = {
      {{note, bar("|"), note, bar(":|")}, 3},
      {{note, bar("|"), note, bar("]")}, 3},
      {{note, bar("]["), note, bar("|]")}, 3},
      {{note, bar("|"), note, bar("[", true)}, 3},
      {{bar("|"), bar("|"), bar("|"), bar("|"), bar("|"), bar(":|")}, 0},  // five plain bars first
      {{note, bar("|"), note}, 1},   // the voice ends: its first plain bar
      {{note, note}, 1},             // no bar: the last symbol
      {{}, -1},
  };
  // The result is an index into the steps, or -1 when there are none. A plain bar is passed over
  // while a closing one may still follow, and is used when the search gives up.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(bracket_end(cases[i].steps), cases[i].end) << i;
}

TEST(Brackets, ShapeKindAndOutput) {
  struct Case {
    const char* start;
    const char* end;  // null: the line's end
    bool text, first_voice;
    float x0, length;
    int kind;
    bool drawn;
  };
  const Case cases[] = {
      {"|", ":|", true, true, 100, 192, 2, true},
      {"|", "|]", true, true, 100, 200, 2, true},
      {"::", "|", true, true, 96, 204, 0, true},
      {"|", "::", true, true, 100, 188, 2, true},
      {"|", ":|", true, false, 100, 188, 2, true},
      {"|", nullptr, true, true, 100, 296, 0, true},
      {"|", ":|", false, true, 100, 192, 1, true},
      {"|", "|", false, true, 100, 200, -1, false},
  };
  for (const Case& c : cases) {
    // The end bar is at 300. A bracket reaches it exactly at a plain bar, but stops 8 before ":|"
    // in the first voice and 12 before it in others. Without an end bar it runs to 4 before the
    // line's end at 400.
    BracketStep end{true, c.end ? c.end : "", false, 300};
    Bracket b = bracket_shape(100, c.start, c.end ? &end : nullptr, c.text, c.first_voice, 400);
    EXPECT_EQ(b.x0, c.x0) << c.start << " " << (c.end ? c.end : "-");
    EXPECT_EQ(b.length, c.length) << c.start << " " << (c.end ? c.end : "-");
    // Kind 2 has a text and is closed at the right, 0 has a text and stays open, 1 is closed
    // without a text. With neither there is nothing to draw and the kind is -1.
    EXPECT_EQ(b.kind, c.kind);
    EXPECT_EQ(b.drawn, c.drawn);
  }
  OutBuffer out;
  write_bracket(out, {96, 204, 2, true}, "1.(a)", 1, 50);
  // The two staves have different y so that a mix-up would show: staff 1 at 100 plus 50 gives 150.
  // The operands go out as text, kind, length, x and y.
  EXPECT_EQ(filled(out, {0, 100}), "(1.\\(a\\)) 2 204.0 96.0 150.0 repbra\n");
  OutBuffer none;
  write_bracket(none, {96, 204, -1, false}, "", 0, 50);
  EXPECT_EQ(none.text(), "");
}

TEST(MeasureNumbers, AtTheLineStartFromTwoOn) {
  OutBuffer out;
  write_line_measure_number(out, 1, false);
  EXPECT_EQ(out.text(), "");
  write_line_measure_number(out, 17, false);
  EXPECT_EQ(filled(out, {60}), " 0 98.0 M (17) show");
  OutBuffer boxed;
  write_line_measure_number(boxed, 2, true);
  EXPECT_EQ(filled(boxed, {0}), " 0 38.0 M (2) showb");
}

TEST(ChordMarks, SlideAndArpeggioClearTheHeads) {
  // Each head has its y, its sideways shift, and whether an accidental stands before it with the
  // room that needs.
  const HeadRoom heads[] = {{0, 0, true, 7}, {6, 0, false, 0}, {30, -8, false, 0}};
  DecoPlacement p;
  place_slide(p, {100, heads, false, 0, 30, 15});
  EXPECT_EQ(p.x, 89);  // the accidental of the low head: 4 + 7
  EXPECT_EQ(p.y, 0);
  place_slide(p, {100, std::span(heads + 1, 2), true, 6, 30, 18});
  // This chord starts at the second head, so the accidental no longer counts. The head shifted by
  // -8 is too far above the slide's to push it left.
  EXPECT_EQ(p.x, 92.5f);  // a whole head, the high one out of reach
  place_arpeggio(p, {100, heads, false, 0, 30, 15});
  EXPECT_EQ(p.x, 82);  // the high head moved left: 10 + 8
  EXPECT_EQ(p.value, 30);
  EXPECT_EQ(p.y, -8);
  EXPECT_TRUE(p.has_value);
  const HeadRoom one[] = {{9, 0, false, 0}};
  // A single head has no height of its own, so the 18 is spread evenly about it, from 0 to 18, and
  // y comes out the same as for the chord starting at 0.
  place_arpeggio(p, {100, one, false, 9, 9, 9});
  EXPECT_EQ(p.value, 18);  // at least 18 high
  EXPECT_EQ(p.y, -8);
  EXPECT_EQ(p.x, 90);
  // A NaN in the position must not spread to the height: it would fail this comparison and
  // otherwise end up in the page's text.
  place_arpeggio(p, {100, one, false, NAN, 9, 9});
  EXPECT_EQ(p.value, 18);
  DecoTable t;
  const uint8_t decos[] = {deco_slide, 24, deco_dot, 0};
  EXPECT_EQ(decoration_left_room(t, decos), 17);
}

TEST(MeasureNumbers, CounterFollowsBarsMetersRestsAndEndings) {
  using S = MeasureStep;
  auto bar = [](int time, std::string_view chars = "|", std::string_view bracket = {}, int number = 0) {
    S s;
    s.kind = S::bar;
    s.time = time;
    s.x = static_cast<float>(time) / 10;
    s.chars = chars;
    s.bracket = bracket;
    s.number = number;
    return s;
  };
  S meter;
  meter.kind = S::time_signature;
  meter.value = 1152;
  S rest;
  rest.kind = S::multi_rest;
  rest.value = 4;
  MeasureCounter c(1536);
  // An upbeat bar, two measures, a first and a second ending.
  std::vector<S> line = {bar(384), bar(1920), bar(3456, "|", "1"), bar(4992, ":|", "2"), bar(6528, "|]")};
  auto marks = c.walk(line, 2);
  EXPECT_EQ(c.value(), 4);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].number, 2);
  EXPECT_EQ(marks[0].x, 192);
  EXPECT_EQ(marks[1].number, 4);
  // A change to 3/4, a rest of four measures, a bar of the wrong length and a set number.
  std::vector<S> next = {meter, bar(7680), rest, bar(13824), bar(13900), bar(15000, "[", "", 0), bar(16000, "|", "", 40)};
  c.walk(next, 0);
  // A number set on a bar replaces whatever the count had reached.
  EXPECT_EQ(c.value(), 40);
  // An ending opened by a bar of its own right after a counted bar.
  MeasureCounter e(1536);
  // The bars that open the endings add no measure, as no time has passed. The count goes 2, then 3
  // at the repeat, back to 2 for the second ending and to 3 at its end.
  e.walk(std::vector<S>{bar(1536), bar(1536, "|", "1"), bar(3072, ":|"), bar(3072, "|", "2"), bar(4608)}, 0);
  EXPECT_EQ(e.value(), 3);
  MeasureCounter d(1536);
  d.walk(std::vector<S>{bar(1536), bar(3072)}, 0);
  // Walking left the count at 3; the number on the bar that starts the line takes its place.
  d.line_start(bar(3072, "|", "", 9));
  EXPECT_EQ(d.value(), 9);
}

}  // namespace

namespace {

TEST(Dynamics, SideByVoiceFormatAndLyrics) {
  struct Case {
    int side;
    bool above_fmt, below_fmt, lyrics, above;
  };
  const Case cases[] = {{1, false, true, false, true},  {-1, true, false, true, false},
                        {0, true, false, false, true},  {0, false, true, true, false},
                        {0, false, false, true, true},  {0, false, false, false, false}};
  // The voice's side decides first, then the format, and lyrics only when neither does: lyrics
  // under the staff send the marks above.
  for (const Case& c : cases)
    EXPECT_EQ(dynamic_above(c.side, c.above_fmt, c.below_fmt, c.lyrics), c.above)
        << c.side << c.above_fmt << c.below_fmt << c.lyrics;
}

TEST(Dynamics, OneLevelPerStaffAndSide) {
  DecoTable t;
  // Staff 0: a high note in the middle; staff 1 on its own.
  std::vector<SkyCell> cells = {{10, 0, 26, -2}, {50, 0, 44, -2}, {90, 0, 26, -9}, {50, 1, 30, -2}};
  Skyline sky(cells);
  int f = t.find("f"), pp = t.find("pp");
  std::vector<DecoPlacement> list(5);
  // The fields are filled by position, so a change to their order in DecoPlacement has to be
  // followed here.
  list[0] = {0, static_cast<uint8_t>(f), 0, false, false, true, false, false, 10, 0, 0, {}};
  list[1] = {2, static_cast<uint8_t>(pp), 0, false, false, true, false, false, 90, 0, 0, {}};
  list[2] = {0, static_cast<uint8_t>(pp), 0, false, false, false, false, false, 10, 0, 0, {}};
  list[3] = {2, static_cast<uint8_t>(f), 0, false, false, false, false, false, 90, 0, 0, {}};
  // A crescendo under staff 1 drawn leftwards from x 70 over 40.
  list[4] = {3, deco_crescendo_end, 1, false, true, false, false, false, 70, 0, -40, {}};
  // Marks on the same staff and side share one level, taken from the tightest spot among them.
  // Below staff 0 the first mark alone could sit at -2 - 20 = -22, but goes down to -29 with the
  // other.
  align_dynamics(list, t, sky, 2);
  EXPECT_EQ(list[0].y, 26);  // the note at 50 is outside both marks' widths
  EXPECT_EQ(list[1].y, 26);
  EXPECT_EQ(list[2].y, -29);  // under the lowest, -9 - 20, for both
  EXPECT_EQ(list[3].y, -29);
  // A negative length is measured to the left of x, so this hairpin covers 30 to 70 and clears the
  // note at 50.
  EXPECT_EQ(list[4].y, -22);
  EXPECT_EQ(cells[0].top, 46);
  EXPECT_EQ(cells[2].bottom, -29);
  EXPECT_EQ(cells[1].top, 44);
  EXPECT_EQ(cells[3].bottom, -22);
  // With a mark over the high note, all marks above move up to it.
  std::vector<SkyCell> again = {{10, 0, 26, -2}, {50, 0, 44, -2}, {90, 0, 26, -9}};
  Skyline sky2(again);
  std::vector<DecoPlacement> two = {list[0], list[1]};
  two[1].symbol = 1;
  two[1].x = 50;
  align_dynamics(two, t, sky2, 1);
  EXPECT_EQ(two[0].y, 44);
  EXPECT_EQ(two[1].y, 44);
}

}  // namespace

namespace {

TEST(TempoLine, TextsNoteValuesAndNumber) {
  MsgCapture cap;
  Messages msg;
  TempoData t;
  t.before = "Allegro (con brio)";
  t.beats[0] = 576;  // dotted quarter
  t.beats[1] = 192;
  t.bpm = 60;
  std::string out;
  write_tempo(out, 20, 15, t, 384, 15, msg);
  // Each note is drawn at 0.70 inside gsave and grestore, so the step to the next item is made
  // after the scaling is undone: 26 * 0.70 = 18.20 for the dotted note, 24 * 0.70 = 16.80 for the
  // other.
  EXPECT_EQ(out,
            "15.0 -13.0 M (Allegro \\(con brio\\)) show\n"
            "gsave 0.70 dup scale 15 3 RM currentpoint\nhd 8.0 0 dt 20 su grestore 18.20 0 RM\n"
            "gsave 0.70 dup scale 15 3 RM currentpoint\nhd 1 20 sfu grestore 16.80 0 RM\n"
            "( = 60) show\n");
  // No value: the beat; a whole note has no stem.
  TempoData beat;
  beat.bpm = 100;
  out.clear();
  write_tempo(out, 20, 15, beat, 1536, 15, msg);
  EXPECT_EQ(out, "15.0 -13.0 M gsave 0.70 dup scale 15 3 RM currentpoint\nHD grestore 15.40 0 RM\n( = 100) show\n");
  out.clear();
  // The "P:" in front is dropped, and the last argument picks the boxed showb.
  write_part(out, 30, 15, 14, "P:A(B)", true);
  EXPECT_EQ(out, "20.0 -27.0 M (A\\(B\\)) showb\n");
  EXPECT_TRUE(cap.all().empty());
}

}  // namespace

namespace {

TEST(LineList, HeadMarksOnlyOnNotesAndShiftsBySymbol) {
  MsgCapture cap;
  Messages msg;
  DecoTable t;
  EXPECT_TRUE(decoration_fits(t.entry(deco_dot), true, 3, msg));
  EXPECT_TRUE(decoration_fits(t.entry(deco_fermata), false, 3, msg));
  EXPECT_TRUE(cap.all().empty());
  // Marks tied to a head are refused with a message naming the mark and the line, while the
  // fermata above passes on a rest or a bar.
  for (int d : {int{deco_dot}, int{deco_slide}, 24}) EXPECT_FALSE(decoration_fits(t.entry(d), false, 3, msg));
  EXPECT_TRUE(cap.has("Cannot have a dot on a rest or a bar (line 3)"));
  EXPECT_TRUE(cap.has("Cannot have a arpeggio on a rest or a bar (line 3)"));
  std::vector<DecoPlacement> list(3);
  list[0].symbol = 2;
  list[1].symbol = 1;
  list[2].symbol = 2;
  list[2].x = 5;
  // The shift is added to what is there, so 5 becomes 15, and marks of other symbols stay.
  shift_decorations(list, 2, 10);
  EXPECT_EQ(list[0].x, 10);
  EXPECT_EQ(list[1].x, 0);
  EXPECT_EQ(list[2].x, 15);
}

}  // namespace
