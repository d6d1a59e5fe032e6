// Vertical placement of a system's staves from hand-made symbols: the
// windows of x, the minimum distances, lyric lines above and below.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "engraver/arena.h"
#include "engraver/format.h"
#include "engraver/layout.h"
#include "engraver/lyrics.h"
#include "engraver/messages.h"
#include "engraver/staff_place.h"
#include "engraver/voices.h"
#include "tests/engraver/msg_capture.h"

namespace {

struct Placement : ::testing::Test {
  MsgCapture cap;
  Arena arena;
  Messages msg;
  FontRegistry fonts;
  FormatParams fmt;
  VoiceLayout layout{arena, msg};
  std::deque<LayoutSymbol> syms;
  LyricLines lyrics;  // one syllable on each of its lines
  LyricSyllable syl;

  Placement() {
    default_format(fmt, fonts, msg);
    for (const LyricSyllable*& l : lyrics.line) l = &syl;
  }
  // Voice v on staff, after the voices set before it.
  void voice(int v, int staff) {
    layout.voices[static_cast<size_t>(v)].staff = staff;
    if (v == 0) return;
    layout.voices[static_cast<size_t>(v - 1)].next = v;
  }
  LayoutSymbol& add(int v, float x, float top = 24, float bottom = 0, int lyric_lines = 0) {
    LayoutSymbol& s = syms.emplace_back();
    s.type = LayoutType::note;
    s.voice = static_cast<int8_t>(v);
    s.staff = static_cast<uint8_t>(layout.voices[static_cast<size_t>(v)].staff);
    s.x = x;
    s.extent_top = top;
    s.extent_bottom = bottom;
    if (lyric_lines) {
      LyricLines* l = arena.make<LyricLines>();
      for (int i = 0; i < lyric_lines; ++i) l->line[i] = &syl;
      s.lyric_lines = l;
    }
    if (syms.size() > 1) syms[syms.size() - 2].time_next = &s;
    return s;
  }
  SystemPlacement place(int staves, float tempo = 0) {
    MusicLine line;
    line.first = &syms.front();
    line.last = &syms.back();
    return place_staves(line, staves, layout, fmt, tempo);
  }
  float vsize() const { return fmt.vocalfont.size; }
  float h() const { return 1.1f * vsize(); }
  // Room below a staff with n lyric lines and nothing under its lines.
  float lyric_room(int n) const {
    return std::max(vsize(), fmt.vocalspace) + h() * static_cast<float>(n - 1) + 0.4f * vsize();
  }
};

TEST_F(Placement, PlainStavesKeepTheMinimumDistances) {
  voice(0, 0);
  voice(1, 1);
  add(0, 10);
  add(1, 10);
  SystemPlacement p = place(2);
  EXPECT_FLOAT_EQ(p.staff_y[0], -(fmt.staffsep / 2 + 24));
  EXPECT_FLOAT_EQ(p.staff_y[1], p.staff_y[0] - (fmt.sysstaffsep + 24));
  EXPECT_FLOAT_EQ(p.height, -p.staff_y[1] + fmt.staffsep / 2);
}

// Only symbols that share a window of x push two staves apart, wherever the
// window lies on a long line.
TEST_F(Placement, StavesMoveApartWhereSymbolsShareAWindow) {
  struct Case {
    float x0, x1;
    float distance;  // from staff 0 to staff 1
  };
  const Case cases[] = {
      {100, 103, 50 + 40 + 2},
      {3000, 3005, 50 + 40 + 2},
      {-60, -58, 50 + 40 + 2},
      {100, 300, 24 + 40 + 2},  // apart: each symbol against the other staff's lines
  };
  for (const Case& c : cases) {
    syms.clear();
    voice(0, 0);
    voice(1, 1);
    add(0, 0);
    add(0, c.x0, 24, -40);
    add(1, c.x1, 50, 0);
    add(1, 4000);
    SystemPlacement p = place(2);
    float d = std::max(c.distance, fmt.sysstaffsep + 24);
    EXPECT_FLOAT_EQ(p.staff_y[0] - p.staff_y[1], d) << c.x0;
    // The low note sets the room below when nothing follows.
    EXPECT_GE(p.height + p.staff_y[1], 0);
  }
}

TEST_F(Placement, LyricsBelowAStaffPushTheNextOneDown) {
  voice(0, 0);
  voice(1, 1);
  add(0, 10, 24, 0, 2);
  add(1, 10);
  SystemPlacement p = place(2);
  EXPECT_FLOAT_EQ(p.staff_y[0] - p.staff_y[1], 24 + 2 + lyric_room(2));
  EXPECT_FLOAT_EQ(p.lyric_y[0], p.staff_y[0] - vsize() + 2);
  // The second line (1.1 x the size lower) stays above the next staff's top.
  EXPECT_GT(p.lyric_y[0] - h() - 0.3f * vsize(), p.staff_y[1] + 24);
}

TEST_F(Placement, LyricsUnderLowNotesGoBelowThem) {
  voice(0, 0);
  add(0, 10, 24, -20, 1);
  SystemPlacement p = place(1);
  EXPECT_FLOAT_EQ(p.lyric_y[0], p.staff_y[0] - 20 - vsize() + 2);
  EXPECT_FLOAT_EQ(p.height, -p.staff_y[0] + fmt.staffsep / 4 + std::max(vsize() + 20, fmt.vocalspace) +
                                0.4f * vsize());
}

TEST_F(Placement, TwoVoicesOfAStaffSingAboveAndBelow) {
  voice(0, 0);
  voice(1, 0);
  add(0, 10, 30, 0, 1);
  add(1, 12, 24, -10, 2);
  SystemPlacement p = place(1);
  // The first voice above the highest top, the second below the lowest bottom.
  EXPECT_FLOAT_EQ(p.lyric_y[0], p.staff_y[0] + 30 + h() - vsize());
  EXPECT_FLOAT_EQ(p.lyric_y[1], p.staff_y[0] - 10 - vsize() + 2);
  EXPECT_FLOAT_EQ(p.staff_y[0], -std::max(h() + 30 + 2, fmt.staffsep / 2 + 24));
}

TEST_F(Placement, VocalaboveSetsEveryLyricAboveItsStaff) {
  fmt.vocalabove = 1;
  voice(0, 0);
  voice(1, 1);
  add(0, 10, 24, 0, 1);
  add(1, 10, 24, 0, 3);
  SystemPlacement p = place(2);
  EXPECT_FLOAT_EQ(p.lyric_y[0], p.staff_y[0] + 24 + h() - vsize());
  EXPECT_FLOAT_EQ(p.lyric_y[1], p.staff_y[1] + 24 + 3 * h() - vsize());
  EXPECT_FLOAT_EQ(p.staff_y[0] - p.staff_y[1], std::max(3 * h() + 24 + 2, fmt.sysstaffsep + 24));
  EXPECT_FLOAT_EQ(p.height, -p.staff_y[1] + fmt.staffsep / 2);
}

TEST_F(Placement, TheTempoLineCountsAboveTheFirstStaff) {
  voice(0, 0);
  add(0, 10, 40, 0);
  EXPECT_FLOAT_EQ(place(1).staff_y[0], -std::max(40 + 2.0f, fmt.staffsep / 2 + 24));
  EXPECT_FLOAT_EQ(place(1, 30).staff_y[0], -(30 + 40 + 2));
}

TEST_F(Placement, NonFiniteExtentsAndPositionsStayFinite) {
  voice(0, 0);
  voice(1, 1);
  add(0, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f);
  add(1, 1e30f, 1e30f, std::numeric_limits<float>::quiet_NaN());
  add(1, -1e30f);
  SystemPlacement p = place(2, std::numeric_limits<float>::quiet_NaN());
  for (float y : {p.staff_y[0], p.staff_y[1], p.height}) {
    EXPECT_TRUE(std::isfinite(y));
    EXPECT_LT(std::fabs(y), 10000);
  }
}

}  // namespace
