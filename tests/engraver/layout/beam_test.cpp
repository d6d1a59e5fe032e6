// Beams computed and written for hand-built beam words.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engraver/beam.h"
#include "engraver/messages.h"
#include "engraver/out_buffer.h"
#include "tests/engraver/layout/symbols_fixture.h"
#include "tests/engraver/msg_capture.h"

namespace {

// The empty first member of env means that no staff positions are known yet, so beams are computed
// relative to their staff. A beam across two staves needs an environment with positions.
struct BeamTest : ::testing::Test {
  HandTune t;
  Messages msg;
  MsgCapture cap;
  BeamEnv env{{}, msg, false};

  // Up-stem eighths at x 0, 30, 60, ... with the given pitches; the last ends the word.
  LayoutSymbol* word(std::vector<int> pitches, int stem = 1, int flags = 1) {
    // The pointer is kept while more notes are added, so t.store must not move its elements as it
    // grows.
    LayoutSymbol* first = nullptr;
    for (size_t i = 0; i < pitches.size(); ++i) {
      LayoutSymbol& n = t.note(0, 30.0f * static_cast<float>(i), 192 * static_cast<int>(i),
                               {pitches[i]}, stem, flags);
      if (!first) first = &n;
    }
    // The end flag and the links are set once all notes are in: compute_beam walks the linked
    // symbols until it meets the flag.
    t.store.back().note->flags |= note_word_end;
    t.link();
    return first;
  }
  float beam_at(const Beam& b, float x) { return b.intercept + b.slope * x; }
};

TEST_F(BeamTest, TwoNotesAThirdApartGetADampedSlope) {
  LayoutSymbol* p = word({18, 20});
  Beam b;
  ASSERT_TRUE(compute_beam(b, p, env));
  // raw slope 6/30 = 0.2, damped 0.2 * 0.5 / 0.7
  EXPECT_NEAR(b.slope, 0.2 * 0.5 / 0.7, 1e-5);
  EXPECT_FLOAT_EQ(p->stem_x, 3.5f);
  EXPECT_EQ(b.last, &t.store.back());
  EXPECT_FLOAT_EQ(b.step, 3.2f);
  // The second stem keeps its 19.2 points above its head.
  EXPECT_NEAR(b.last->stem_end_y - b.last->high_head_y, 19.2f, 1e-4);
  EXPECT_GT(p->stem_end_y - p->high_head_y, 19.2f);
  for (const LayoutSymbol& s : t.store) EXPECT_NEAR(s.stem_end_y, beam_at(b, s.stem_x), 1e-4);
}

// A higher pitch number is a higher note, so {22, 18} falls. Zigzag and level words must come out
// exactly flat, and damping keeps any slope below 0.5.
TEST_F(BeamTest, SlopeSignAndFlatnessByShape) {
  struct Case {
    std::vector<int> pitches;
    int stem;
    int sign;  // of the slope; 0 flat
  } cases[] = {
      {{18, 20}, 1, 1},        {{22, 18}, -1, -1},      {{18, 19, 18, 19}, 1, 0},
      {{20, 20, 20}, -1, 0},   {{14, 16, 18, 20}, 1, 1}, {{25, 24, 25, 24}, -1, 0},
  };
  for (const Case& c : cases) {
    HandTune fresh;
    // word() appends to t, so each case needs an empty tune.
    t = std::move(fresh);
    Beam b;
    ASSERT_TRUE(compute_beam(b, word(c.pitches, c.stem), env));
    if (c.sign == 0) EXPECT_EQ(b.slope, 0.0f);
    else EXPECT_EQ(b.slope > 0 ? 1 : -1, c.sign);
    EXPECT_LT(std::abs(b.slope), 0.5f);
    EXPECT_EQ(b.stem_dir, c.stem);
  }
}

TEST_F(BeamTest, FlatBeamInsideTheStaffHasAnEdgeOnALine) {
  for (int stem : {1, -1}) {
    HandTune fresh;
    t = std::move(fresh);
    Beam b;
    ASSERT_TRUE(compute_beam(b, word(stem > 0 ? std::vector<int>{18, 19, 18, 19}
                                               : std::vector<int>{26, 25, 26, 25},
                                     stem),
                             env));
    ASSERT_EQ(b.slope, 0.0f);
    float edge = b.intercept - 3.2f * static_cast<float>(stem);
    // Staff lines are 6 points apart. Adding 600 keeps fmod's argument positive without changing
    // the remainder; a remainder just under 6 is as close to a line as one just above 0, hence the
    // four comparisons.
    float lo = std::fmod(edge - 0.25f + 600, 6.0f), hi = std::fmod(edge + 0.25f + 600, 6.0f);
    EXPECT_TRUE(std::abs(lo) < 1e-3 || std::abs(hi) < 1e-3 || std::abs(lo - 6) < 1e-3 ||
                std::abs(hi - 6) < 1e-3)
        << "stem " << stem << " edge " << edge;
  }
}

// The result is the distance to add to reach a multiple of 6: 3.5 + 2.5 = 6 and 20 - 2 = 18.
// Halfway, as at 9, it goes down to 6.
TEST_F(BeamTest, SnapToLine) {
  EXPECT_FLOAT_EQ(snap_to_line(9), -3);
  EXPECT_FLOAT_EQ(snap_to_line(12), 0);
  EXPECT_FLOAT_EQ(snap_to_line(3.5f), 2.5f);
  EXPECT_FLOAT_EQ(snap_to_line(20), -2);
}

// The bar comes before any note flagged as the word's end.
TEST_F(BeamTest, WordWithoutEndIsReportedAndNotDrawn) {
  t.note(0, 0, 0, {18});
  t.note(0, 30, 192, {20});
  t.add(LayoutType::bar, 0, 50, 384);
  t.link();
  Beam b;
  EXPECT_FALSE(compute_beam(b, &t.store.front(), env));
  EXPECT_TRUE(cap.has("No beam end! (line 7)"));
}

// Without staff positions the first call only marks the notes as belonging to a cross-staff beam.
// The second, given the staves' heights, computes it. As the beam then has no staff of its own
// (-1), the output must hold no blank field for a staff offset.
TEST_F(BeamTest, WordOverTwoStavesWaitsForTheSecondPass) {
  t.note(0, 0, 0, {18});
  t.note(0, 30, 192, {10}, 1, 1, 1).note->flags |= note_word_end;
  t.link();
  Beam b;
  EXPECT_FALSE(compute_beam(b, &t.store.front(), env));
  for (const LayoutSymbol& s : t.store) EXPECT_TRUE(s.layout_flags & lf_cross_staff_beam);
  float staff_y[] = {-40, -100};
  BeamEnv abs_env{staff_y, msg, false};
  Beam c;
  c.staff = -1;
  ASSERT_TRUE(compute_beam(c, &t.store.front(), abs_env));
  EXPECT_TRUE(std::isfinite(c.slope) && std::isfinite(c.intercept));
  OutBuffer out;
  draw_beam(out, c);
  EXPECT_EQ(out.text().find(std::string(OutBuffer::staff_field_width, ' ')), std::string::npos);
  EXPECT_NE(out.text().find(" bm\n"), std::string::npos);
}

// The run between the stems is zero, so a plain rise over run would divide by zero.
TEST_F(BeamTest, StemsAtOneXGiveAFiniteFlatBeam) {
  t.note(0, 10, 0, {18});
  t.note(0, 10, 192, {22}).note->flags |= note_word_end;
  t.link();
  Beam b;
  ASSERT_TRUE(compute_beam(b, &t.store.front(), env));
  EXPECT_TRUE(std::isfinite(b.slope));
  EXPECT_TRUE(std::isfinite(b.intercept));
}

// Voice order decides: the beam gives way to voices after its own, with 8 points of clearance, and
// not to those before it. In the second half the word is in voice 1, so it starts at store[1] and
// stays below 30.
TEST_F(BeamTest, BeamClearsTheStemsOfALaterVoiceOnTheStaff) {
  LayoutSymbol* p = word({18, 18});  // beam near 20
  // A later voice with an up stem ending at 32 meanwhile; an earlier one is ignored.
  t.note(1, 30, 192, {22}, 1, 0);
  t.link();
  Beam b;
  ASSERT_TRUE(compute_beam(b, p, env));
  EXPECT_GE(beam_at(b, 30), 32 + 8 - 1e-4);

  HandTune fresh;
  t = std::move(fresh);
  t.note(0, 30, 192, {22}, 1, 0);
  for (int i = 0; i < 2; ++i) t.note(1, 30.0f * i, 192 * i, {18}).note->flags |= i ? note_word_end : 0;
  t.link();
  Beam c;
  ASSERT_TRUE(compute_beam(c, &t.store[1], env));
  EXPECT_LT(beam_at(c, 30), 30);
}

// The beam lies below the heads, so the rest has to move up from -20.
TEST_F(BeamTest, RestInsideADownBeamMovesAwayFromIt) {
  t.note(0, 0, 0, {24}, -1);
  LayoutSymbol& r = t.rest(0, 30, 192);
  r.y_ref = -20;
  t.note(0, 60, 384, {24}, -1).note->flags |= note_word_end;
  t.link();
  Beam b;
  ASSERT_TRUE(compute_beam(b, &t.store.front(), env));
  EXPECT_GE(r.y_ref, beam_at(b, 30) + 3.2f + 11 - 1);
  EXPECT_GE(r.y_ref, 12);
}

// Stems stand at 3.5 + 30 * i, and a beamlet is 6 wide: to the left of the second stem it runs
// from 27.5 to 33.5. A break flag sits on the last note of its subgroup, so the flag on the second
// of four notes splits the level into two segments.
TEST_F(BeamTest, SecondaryBeamsAndBeamlets) {
  struct Case {
    std::vector<int> flags;
    std::vector<bool> breaks;
    std::vector<std::string> level2;  // "x1 x2" of each segment of the second level
  } cases[] = {
      {{1, 2}, {false, false}, {"27.5 33.5"}},              // leftward beamlet at the end
      {{2, 1}, {false, false}, {"3.5 9.5"}},                // rightward at the start
      {{2, 2, 2, 2}, {false, true, false, false}, {"3.5 33.5", "63.5 93.5"}},
      {{1, 2, 1}, {false, false, false}, {"27.5 33.5"}},    // middle: as many flags, left
      {{2, 2, 2}, {false, false, false}, {"3.5 63.5"}},
  };
  for (const Case& c : cases) {
    HandTune fresh;
    t = std::move(fresh);
    LayoutSymbol* first = nullptr;
    for (size_t i = 0; i < c.flags.size(); ++i) {
      LayoutSymbol& n = t.note(0, 30.0f * static_cast<float>(i), 96 * static_cast<int>(i), {18},
                               1, c.flags[i]);
      if (c.breaks[i]) n.layout_flags |= lf_subgroup_break;
      if (!first) first = &n;
    }
    t.store.back().note->flags |= note_word_end;
    t.link();
    Beam b;
    ASSERT_TRUE(compute_beam(b, first, env));
    OutBuffer out;
    draw_beam(out, b);
    // Lines: "step width rise x1 <field> bm"
    std::vector<std::string> segs;
    size_t pos = 0;
    int line = 0;
    while (pos < out.text().size()) {
      size_t end = out.text().find('\n', pos);
      std::string l = out.text().substr(pos, end - pos);
      pos = end + 1;
      // The first line is the primary beam through the whole word; those after it belong to the
      // second level.
      if (line++ == 0) continue;
      float step, w, rise, x1;
      ASSERT_EQ(std::sscanf(l.c_str(), "%f %f %f %f", &step, &w, &rise, &x1), 4) << l;
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.1f %.1f", x1, x1 + w);
      segs.emplace_back(buf);
    }
    EXPECT_EQ(segs, c.level2);
  }
}

}  // namespace
