// The near-symbol pass of a line: tuplet numbers on beams or over brackets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engraver/messages.h"
#include "engraver/out_buffer.h"
#include "engraver/render_lines.h"
#include "tests/engraver/layout/symbols_fixture.h"

namespace {

int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + word.size())) ++n;
  return n;
}

// Note i of a triplet.
void in_triplet(LayoutSymbol& n, int i) {
  n.note->tuplet_p = 3;
  if (i < 2) n.layout_flags |= lf_tuplet_more;
  if (i > 0) n.layout_flags |= lf_tuplet_cont;
}

// The pass over one voice, linked here, on a line 200 wide.
std::string extras_of(HandTune& t) {
  t.link();
  Messages msg;
  OutBuffer out;
  LayoutSymbol* first[] = {&t.store.front()};
  draw_system_extras(out, msg, first, 200, 1);
  return out.text();
}

// Three notes of a triplet; beamed when flags > 0 and one word.
void triplet(HandTune& t, int flags, bool one_word) {
  for (int i = 0; i < 3; ++i) {
    LayoutSymbol& n = t.note(0, 20.0f + 25.0f * static_cast<float>(i), 128 * i, {20 + i}, 1, flags);
    n.note->tuplet_p = 3;
    if (i < 2) n.layout_flags |= lf_tuplet_more;
    if (i > 0) n.layout_flags |= lf_tuplet_cont;
    if (i == 0 || !one_word) n.layout_flags |= lf_word_start;
    if (i == 2 || !one_word) n.note->flags |= note_word_end;
  }
  t.link();
}

TEST(SystemExtras, TupletNumbersGoOnTheBeamOrOverABracket) {
  struct Case {
    int flags;
    bool one_word;
    int beams, brackets;
  } cases[] = {{1, true, 1, 0}, {0, false, 0, 2}, {1, false, 0, 2}};
  for (const Case& c : cases) {
    HandTune t;
    triplet(t, c.flags, c.one_word);
    Messages msg;
    OutBuffer out;
    LayoutSymbol* first[] = {&t.store.front()};
    draw_system_extras(out, msg, first, 200, 1);
    EXPECT_EQ(count(out.text(), " bm\n"), c.beams) << c.flags << c.one_word;
    EXPECT_EQ(count(out.text(), " hbr "), c.brackets);
    EXPECT_EQ(count(out.text(), "(3) "), 1);
    // The number clears the notes it stands over.
    for (const LayoutSymbol& s : t.store) EXPECT_GT(s.extent_top, s.high_head_y + 4);
  }
}

TEST(SystemExtras, TupletCutByTheLineEndStillGetsItsNumber) {
  HandTune t;
  triplet(t, 0, false);
  t.store.back().layout_flags &= static_cast<uint8_t>(~lf_tuplet_cont);
  t.store[1].voice_next = nullptr;  // the line ends inside the tuplet
  Messages msg;
  OutBuffer out;
  LayoutSymbol* first[] = {&t.store.front()};
  draw_system_extras(out, msg, first, 60, 1);
  EXPECT_EQ(count(out.text(), "(3) "), 1);
  EXPECT_EQ(out.text().find("nan"), std::string::npos);
}

// Ends of a bracket: "x y" pairs before each "hbr".
std::vector<float> bracket_ys(OutBuffer& out) {
  float zero[2] = {};
  out.fix_staff_offsets(zero);
  std::vector<float> ys;
  const std::string& text = out.text();
  for (size_t p = text.find(" hbr "); p != std::string::npos; p = text.find(" hbr ", p + 1)) {
    size_t start = text.rfind("hbr ", p - 1);
    start = start == std::string::npos ? 0 : start + 4;
    float v[4];
    if (std::sscanf(text.c_str() + start, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]) == 4) {
      ys.push_back(v[1]);
      ys.push_back(v[3]);
    }
  }
  return ys;
}

// A bracket follows the rise of its end heads, never steeper than the end
// heights, and stays flat when the two disagree.
TEST(SystemExtras, TupletBracketsFollowTheHeads) {
  struct Case {
    int step;        // pitch step from note to note
    float top_last;  // extent top of the last note
    int sign;        // of the expected slope
  } cases[] = {{3, 60, 1}, {-3, 30, -1}, {0, 40, 0}, {3, 24, 0}};
  for (const Case& c : cases) {
    HandTune t;
    for (int i = 0; i < 3; ++i) {
      LayoutSymbol& n = t.note(0, 20.0f + 40.0f * static_cast<float>(i), 384 * i, {20 + c.step * i}, -1, 0);
      n.note->tuplet_p = 3;
      n.layout_flags |= lf_word_start;
      n.note->flags |= note_word_end;
      if (i < 2) n.layout_flags |= lf_tuplet_more;
      if (i > 0) n.layout_flags |= lf_tuplet_cont;
      n.extent_top = 40;
    }
    t.store.back().extent_top = c.top_last;
    t.link();
    Messages msg;
    OutBuffer out;
    LayoutSymbol* first[] = {&t.store.front()};
    draw_system_extras(out, msg, first, 200, 1);
    std::vector<float> ys = bracket_ys(out);
    ASSERT_EQ(ys.size(), 4u) << c.step;
    float rise = ys[2] - ys[0];  // left end to right end
    if (c.sign == 0) EXPECT_FLOAT_EQ(rise, 0) << c.step;
    else EXPECT_GT(rise * static_cast<float>(c.sign), 1) << c.step;
    EXPECT_LE(std::abs(rise), std::abs(c.top_last - 40) + 0.1f) << c.step;
    // Over every note of the tuplet.
    for (const LayoutSymbol& s : t.store) EXPECT_GE(s.extent_top, std::min(ys[0], ys[2]) + 4);
  }
}

// A bar inside the beam word of a tuplet sends its number over a bracket.
TEST(SystemExtras, ABarInsideTheTupletGivesABracket) {
  HandTune t;
  for (int i = 0; i < 3; ++i) {
    if (i == 2) t.add(LayoutType::bar, 0, 65, 256).bar_code = 0x1;
    LayoutSymbol& n = t.note(0, 20.0f + 25.0f * static_cast<float>(i), 128 * i, {20 + i}, 1, 1);
    n.note->tuplet_p = 3;
    if (i < 2) n.layout_flags |= lf_tuplet_more;
    if (i > 0) n.layout_flags |= lf_tuplet_cont;
    if (i == 0) n.layout_flags |= lf_word_start;
    if (i == 2) n.note->flags |= note_word_end;
  }
  t.link();
  Messages msg;
  OutBuffer out;
  LayoutSymbol* first[] = {&t.store.front()};
  draw_system_extras(out, msg, first, 200, 1);
  EXPECT_EQ(count(out.text(), " hbr "), 2);
  EXPECT_EQ(count(out.text(), "(3) "), 1);
}

// A tuplet inside a beam word gets its number on the beam when the note
// before it breaks the sub-groups or has as many flags at least.
TEST(SystemExtras, ATupletInsideABeamWordNeedsABreakOrEnoughFlagsBefore) {
  struct Case {
    int before_flags;
    bool subgroup_break;
    int tuplet_flags;
    int brackets;
  } cases[] = {{2, false, 1, 0}, {1, false, 1, 0}, {1, false, 2, 2}, {1, true, 2, 0}};
  for (const Case& c : cases) {
    HandTune t;
    LayoutSymbol& b = t.note(0, 10, 0, {18}, 1, c.before_flags);
    b.layout_flags |= lf_word_start;
    if (c.subgroup_break) b.layout_flags |= lf_subgroup_break;
    for (int i = 0; i < 3; ++i)
      in_triplet(t.note(0, 35.0f + 25.0f * static_cast<float>(i), 96 + 64 * i, {20 + i}, 1, c.tuplet_flags), i);
    t.store.back().note->flags |= note_word_end;
    std::string ps = extras_of(t);
    EXPECT_EQ(count(ps, " hbr "), c.brackets) << c.before_flags << c.subgroup_break << c.tuplet_flags;
    EXPECT_EQ(count(ps, "(3) "), 1);
  }
}

// On a staff shared with another voice, the number on the beam clears that
// voice's symbols under it.
TEST(SystemExtras, ANumberOnTheBeamClearsTheOtherVoice) {
  for (float other_top : {10.0f, 70.0f}) {
    HandTune t;
    triplet(t, 1, true);
    for (LayoutSymbol& n : t.store) n.stem_x = n.x + 3;
    LayoutSymbol& o = t.note(1, 45, 128, {30}, 1, 0);
    o.extent_top = other_top;
    t.link();
    Messages msg;
    OutBuffer out;
    LayoutSymbol* first[] = {&t.store.front(), &o};
    draw_system_extras(out, msg, first, 200, 1);
    float zero[1] = {};
    out.fix_staff_offsets(zero);
    size_t at = out.text().find("(3) ");
    ASSERT_NE(at, std::string::npos);
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(out.text().c_str() + at + 4, "%f %f", &x, &y), 2);
    float beam = (t.store[0].stem_end_y + t.store[2].stem_end_y) / 2;  // at the middle
    if (other_top < beam) EXPECT_NEAR(y, beam + 4, 0.5f);
    else EXPECT_GE(y, other_top + 4);
  }
}

}  // namespace
