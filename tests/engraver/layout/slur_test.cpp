// Slur and tie curves for hand-built voices: how many, and where they end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engraver/layout_symbol.h"
#include "engraver/messages.h"
#include "engraver/out_buffer.h"
#include "engraver/slurs.h"
#include "tests/engraver/layout/symbols_fixture.h"
#include "tests/engraver/msg_capture.h"

namespace {

struct Curve {
  std::vector<float> v;  // the 16 numbers before SL
  float x1() const { return v[14]; }
  float y1() const { return v[15]; }
  float x2() const { return v[12]; }
  float y2() const { return v[13]; }
  float thickness() const { return v[7]; }
};

// Fills the staff fields (all staves at 0) and reads every curve.
std::vector<Curve> curves(OutBuffer& out) {
  float zero[4] = {};
  out.fix_staff_offsets(zero);
  std::vector<Curve> r;
  std::istringstream in(out.text());
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2 || line.substr(line.size() - 2) != "SL") continue;
    std::istringstream ls(line);
    Curve c;
    float f;
    while (ls >> f) c.v.push_back(f);
    EXPECT_EQ(c.v.size(), 16u) << line;
    for (float x : c.v) EXPECT_TRUE(std::isfinite(x)) << line;
    if (c.v.size() == 16) r.push_back(c);
  }
  return r;
}

struct SlurTest : ::testing::Test {
  HandTune t;
  Messages msg;
  MsgCapture cap;
  SlurEnv env{msg, 300, 1};
  OutBuffer out;

  // A voice from a compact text: n note (pitch 20), b bar '|', r ':|', 1 '[1', 2 '[2',
  // '(' and ')' mark slur starts and ends on the symbol before them.
  LayoutSymbol* voice(const std::string& text) {
    float x = 10;
    int time = 0;
    for (char c : text) {
      LayoutSymbol* last = t.store.empty() ? nullptr : &t.store.back();
      switch (c) {
        case 'n': t.note(0, x, time, {20}, -1, 0); break;
        case 'b': t.add(LayoutType::bar, 0, x, time).bar_code = 0x1; break;
        case 'r': t.add(LayoutType::bar, 0, x, time).bar_code = 0x41; break;
        case '1': t.add(LayoutType::bar, 0, x, time).bar_text = "1"; break;
        case '2': t.add(LayoutType::bar, 0, x, time).bar_text = "2"; break;
        case '(': ++last->note->slurs_start; continue;
        case ')': ++last->note->slurs_end; continue;
        default: continue;
      }
      x += 25;
      time += 384;
    }
    t.link();
    return &t.store.front();
  }
  float x_of(size_t i) { return t.store[i].x; }
};

TEST_F(SlurTest, CurvesByVoice) {
  struct Case {
    const char* text;
    std::vector<std::pair<size_t, size_t>> spans;  // symbol indices of each curve's ends
  } cases[] = {
      {"n(nn)", {{0, 2}}},
      {"n(n)n(n)", {{0, 1}, {2, 3}}},
      {"n((nn)n)", {{0, 2}, {0, 3}}},
      {"n(n1nr2n)", {{0, 4}, {5, 6}}},  // over a first ending: two arcs
      {"n((n", {{0, 1}, {0, 1}}},         // left open: to the voice's end
      {"nbn)n)", {{0, 2}, {0, 3}}},        // closed twice: from the line start
      {"n(n(n)n)", {{1, 2}, {0, 3}}},      // nested: the inner slur closes first
      {"n(n(n)", {{1, 2}, {0, 2}}},          // the outer one is left open
  };
  for (const Case& c : cases) {
    HandTune fresh;
    t = std::move(fresh);
    OutBuffer o;
    draw_voice_slurs(o, env, voice(c.text));
    std::vector<Curve> cs = curves(o);
    ASSERT_EQ(cs.size(), c.spans.size()) << c.text;
    for (size_t i = 0; i < cs.size(); ++i) {
      auto [a, b] = c.spans[i];
      EXPECT_LT(cs[i].x1(), cs[i].x2()) << c.text;
      EXPECT_NEAR(cs[i].x1(), x_of(a), 8) << c.text << " curve " << i;
      EXPECT_NEAR(cs[i].x2(), x_of(b), 8) << c.text << " curve " << i;
    }
  }
}

TEST_F(SlurTest, AnOuterSlurArchesOverTheInnerOne) {
  draw_voice_slurs(out, env, voice("n(n(nn)n)"));
  std::vector<Curve> cs = curves(out);
  ASSERT_EQ(cs.size(), 2u);
  float inner_top = std::max(cs[0].v[8], cs[0].v[10]);
  float outer_top = std::max(cs[1].v[8], cs[1].v[10]);
  EXPECT_NEAR(cs[1].x1(), x_of(0), 8);
  EXPECT_GT(outer_top, inner_top + 2);
}

TEST_F(SlurTest, SlurToTheLineEnd) {
  LayoutSymbol* p = voice("nn");
  draw_slur(out, env, &t.store.back(), &t.store.back());
  std::vector<Curve> cs = curves(out);
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_NEAR(cs[0].x2(), env.line_width, 12);
  EXPECT_GT(cs[0].x2(), p->x);
}

TEST_F(SlurTest, DirectionFollowsTheStems) {
  t.note(0, 0, 0, {20}, 1, 0);
  t.note(0, 20, 384, {20}, -1, 0);
  t.note(0, 40, 768, {20}, 1, 0);
  t.link();
  EXPECT_EQ(slur_direction(&t.store[0], &t.store[2]), 1);
  EXPECT_EQ(slur_direction(&t.store[0], &t.store[0]), -1);
  HandTune high;
  high.note(0, 0, 0, {20}, 0, -2).note->flags |= note_no_stem;
  high.note(0, 20, 384, {22}, 0, -2).note->flags |= note_no_stem;
  high.link();
  EXPECT_EQ(slur_direction(&high.store[0], &high.store[1]), 1);
}

TEST_F(SlurTest, LongCurvesAreThickerAndLongSlursArched) {
  struct Case {
    float x2;
    float thickness;
  } cases[] = {{50, 0.2f}, {100, 0.2f}, {200, 0.4f}, {600, 0.6f}};
  for (const Case& c : cases) {
    OutBuffer o;
    draw_curve(o, 1, -1, 0, 10, c.x2, 10, 12);
    std::vector<Curve> cs = curves(o);
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_NEAR(cs[0].thickness(), c.thickness, 0.051) << c.x2;
    EXPECT_FLOAT_EQ(cs[0].x1(), 0);
    EXPECT_FLOAT_EQ(cs[0].x2(), c.x2);
  }
  // Over many notes the arc rises above the highest of them.
  HandTune fresh;
  t = std::move(fresh);
  t.note(0, 0, 0, {18}, 1, 0).note->slurs_start = 1;
  t.note(0, 30, 384, {30}, 1, 0);
  t.note(0, 60, 768, {18}, 1, 0);
  t.note(0, 90, 1152, {18}, 1, 0).note->slurs_end = 1;
  t.link();
  draw_voice_slurs(out, env, &t.store.front());
  ASSERT_EQ(curves(out).size(), 1u);
  EXPECT_GT(t.store[1].extent_top, 3 * 30 - 54 + 20);
}

TEST_F(SlurTest, TiesIntoAChordWithFewerHeadsDrawOnlyTheHeadsThatExist) {
  LayoutSymbol& a = t.note(0, 10, 0, {16, 18, 20}, 1, 0);
  a.note->tie_start[0] = 1;
  a.note->tie_start[1] = 2;  // no second head on the right
  a.note->tie_start[2] = 7;
  t.note(0, 60, 384, {16}, 1, 0).note->tie_end[0] = 1;
  t.link();
  float staff_y[] = {-50};
  draw_voice_ties(out, env, &t.store.front(), staff_y);
  std::vector<Curve> cs = curves(out);
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_GT(cs[0].x2(), cs[0].x1());
  EXPECT_LT(cs[0].y1(), -50 + 3 * 16 - 54 + 1);  // the lowest head's tie goes below
}

TEST_F(SlurTest, TiesAtTheLineEdgesAndAcrossStaves) {
  t.add(LayoutType::clef, 0, 5, 0);
  t.note(0, 30, 0, {20}, 1, 0).note->tie_end[0] = 1;  // tied from the previous line
  t.note(0, 80, 384, {20}, 1, 0).note->tie_start[0] = 1;
  t.note(0, 120, 768, {20}, 1, 0, 1).note->tie_start[0] = 1;  // on the staff below, tied over the end
  t.store[2].note->tie_end[0] = 0;
  t.link();
  float staff_y[] = {-50, -120};
  draw_voice_ties(out, env, &t.store.front(), staff_y);
  std::vector<Curve> cs = curves(out);
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_LT(cs[0].x1(), 30);
  EXPECT_NEAR(cs[1].x2(), env.line_width - 2 - 2, 0.01);
  EXPECT_NE(out.text().find("lineto stroke\n"), std::string::npos);
}

// A tie into the top head of a chord goes above, from that head's offset,
// when that head is tied on; otherwise it follows the two notes' stems.
TEST_F(SlurTest, ATieIntoTheTopHeadOfATiedOnChordGoesAbove) {
  for (bool tied_on : {false, true}) {
    HandTune h;
    LayoutSymbol& a = h.note(0, 10, 0, {22}, 1, 0);
    a.note->tie_start[0] = 2;
    LayoutSymbol& b = h.note(0, 60, 384, {16, 22}, 1, 0);
    b.note->tie_end[1] = 1;
    b.head_offsets[1] = 7;
    if (tied_on) b.note->tie_start[1] = 2;
    h.link();
    OutBuffer o;
    float staff_y[] = {0};
    draw_voice_ties(o, env, &h.store.front(), staff_y);
    std::vector<Curve> cs = curves(o);
    ASSERT_EQ(cs.size(), tied_on ? 2u : 1u);
    float head = 3 * 22 - 54;
    if (tied_on) {
      EXPECT_GT(cs[0].y1(), head) << "above";
      EXPECT_GE(cs[0].x1(), 10 + 7);
    } else {
      EXPECT_LT(cs[0].y1(), head) << "below, as the up stems give";
      EXPECT_LT(cs[0].x1(), 10 + 7);
    }
  }
}

// A slur on one head of a chord, ended on a head of the next chord, is drawn
// as a tie between those heads; open ones run from or to the line's edges.
TEST_F(SlurTest, SlursOnHeadsOfChordsAreDrawnAsTies) {
  LayoutSymbol& a = t.note(0, 10, 0, {16, 20}, 1, 0);
  a.note->slur_start[1] = 1;  // [c(e]
  LayoutSymbol& b = t.note(0, 60, 384, {18, 22}, 1, 0);
  b.note->slur_end[0] = 1;    // [d)f]
  b.note->slur_start[0] = 1;  // still open at the line's end
  t.link();
  float staff_y[] = {0};
  draw_voice_ties(out, env, &t.store.front(), staff_y);
  std::vector<Curve> cs = curves(out);
  ASSERT_EQ(cs.size(), 2u);
  // From the upper head of the first chord to the lower head of the second.
  EXPECT_NEAR(cs[0].y1(), 3 * 20 - 54, 4);
  EXPECT_NEAR(cs[0].y2(), 3 * 18 - 54, 4);
  EXPECT_LT(cs[0].x1(), cs[0].x2());
  EXPECT_GT(cs[1].x2(), 60);
  EXPECT_NEAR(cs[1].x2(), env.line_width - 2 - 2, 0.01);
}

}  // namespace
