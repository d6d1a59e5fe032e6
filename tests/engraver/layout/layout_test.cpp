// Line spacing, breaking and justification over generated and hand-built tunes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "engraver/arena.h"
#include "engraver/format.h"
#include "engraver/layout.h"
#include "engraver/line_glue.h"
#include "engraver/messages.h"
#include "engraver/voices.h"
#include "tests/engraver/layout/gen_tune.h"
#include "tests/engraver/layout/symbols_fixture.h"
#include "tests/engraver/msg_capture.h"

namespace {

LayoutParams params(float width, float maxshrink = 0.9f) {
  LayoutParams p;
  p.width = width;
  p.maxshrink = maxshrink;
  p.space_table = {10, 14.15f, 20, 28.3f, 40, 56.6f, 80, 113, 150, 1.2f};
  return p;
}

// Every symbol in exactly one line, in time-list order; x finite, inside the
// width, increasing within each voice of a line.
void check_invariants(const GenTune& g, const std::vector<MusicLine>& lines, float width) {
  ASSERT_FALSE(lines.empty());
  const LayoutSymbol* expect = g.first;
  for (const MusicLine& l : lines) {
    ASSERT_EQ(l.first, expect);
    ASSERT_NE(l.last, nullptr);
    EXPECT_TRUE(std::isfinite(l.real_width));
    std::map<int, float> last_x;
    bool music = false;
    for (const LayoutSymbol* t = l.first;; t = t->time_next) {
      ASSERT_NE(t, nullptr);
      EXPECT_TRUE(std::isfinite(t->x));
      EXPECT_GE(t->x, 0);
      EXPECT_LE(t->x, width + 1e-3);
      auto it = last_x.find(t->voice);
      if (it != last_x.end()) {
        EXPECT_GT(t->x, it->second) << "voice " << int(t->voice);
      }
      last_x[t->voice] = t->x;
      music |= is(t, LayoutType::note) || is(t, LayoutType::rest) || is(t, LayoutType::bar);
      if (t == l.last) break;
    }
    EXPECT_TRUE(music);
    expect = l.last->time_next;
  }
  EXPECT_EQ(expect, nullptr);
}

TEST(LineLayout, GeneratedTunesKeepTheInvariants) {
  struct Case {
    int voices, notes;
    float width;
  } cases[] = {{1, 200, 500}, {2, 300, 500}, {4, 500, 700}, {3, 100, 120}, {1, 40, 2000}};
  Messages msg;
  for (const Case& c : cases) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      LayoutParams p = params(c.width);
      GenTune g(c.voices, c.notes, seed, p);
      LineSetter ls(p, msg);
      ls.set_jitter_seed(seed);
      auto lines = ls.set_lines(g.first, g.voices);
      SCOPED_TRACE(testing::Message() << c.voices << " voices, width " << c.width);
      check_invariants(g, lines, c.width);
      if (c.width < 1000) {
        EXPECT_GT(lines.size(), 1u);
      }
      // All lines but the last are full or nearly so.
      for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_GT(lines[i].real_width, 0.6f * c.width);
    }
  }
}

TEST(LineLayout, LinesBreakAtBars) {
  Messages msg;
  LayoutParams p = params(400);
  GenTune g(2, 300, 7, p);
  auto lines = LineSetter(p, msg).set_lines(g.first, g.voices);
  ASSERT_GT(lines.size(), 2u);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_TRUE(is(lines[i].last, LayoutType::bar) || is(lines[i].last->time_next, LayoutType::bar) ||
                lines[i].last->time_next->time != lines[i].last->time)
        << "line " << i;
    // a bar of every voice ends the line: the next line starts with notes
    EXPECT_FALSE(is(lines[i + 1].first, LayoutType::bar) && is(lines[i].last, LayoutType::note)) << "line " << i;
  }
}

TEST(LineLayout, HostileWidthsAndShrinkStayFinite) {
  struct Case {
    float width, maxshrink;
  } cases[] = {{1, 0.9f}, {0, 5}, {-10, -1}, {NAN, NAN}, {30, 5}, {1e30f, 0.9f}};
  Messages msg;
  for (const Case& c : cases) {
    LayoutParams p = params(c.width, c.maxshrink);
    GenTune g(2, 60, 3, p);
    auto lines = LineSetter(p, msg).set_lines(g.first, g.voices);
    ASSERT_FALSE(lines.empty());
    size_t symbols = 0;
    for (const MusicLine& l : lines) {
      EXPECT_TRUE(std::isfinite(l.shrink) && std::isfinite(l.stretch) && std::isfinite(l.real_width));
      for (const LayoutSymbol* t = l.first;; t = t->time_next) {
        EXPECT_TRUE(std::isfinite(t->x));
        ++symbols;
        if (t == l.last) break;
      }
    }
    EXPECT_EQ(symbols, g.store.size());
  }
}

TEST(LineLayout, ASymbolWiderThanTheLineTakesALineOfItsOwn) {
  HandTune t;
  LayoutParams p = params(100);
  t.note(0, 0, 0, {20}, 1, 0);
  LayoutSymbol& wide = t.add(LayoutType::format, 0, 0, 384);
  wide.head_shift_max = 500;  // a staff break wider than the line
  t.note(0, 0, 384, {20}, 1, 0).time_order = 1;
  t.note(0, 0, 768, {20}, 1, 0);
  t.link();
  for (LayoutSymbol& s : t.store) symbol_widths(&s, p);
  Messages msg;
  auto lines = LineSetter(p, msg).set_lines(&t.store.front(), 1);
  ASSERT_GE(lines.size(), 2u);
  for (const MusicLine& l : lines) {
    EXPECT_NE(l.first, nullptr);
    EXPECT_LE(l.real_width, 100);  // squeezed into the width when shrinking is not enough
  }
  for (const LayoutSymbol& s : t.store) EXPECT_LE(s.x, 100) << static_cast<int>(s.type);
  EXPECT_EQ(lines.back().last, &t.store.back());
}

TEST(LineLayout, ShortOnlyLineWithoutStretchlastReusesTheFirstRatios) {
  Messages msg;
  LayoutParams p = params(2000);
  GenTune g(2, 8, 5, p);
  auto lines = LineSetter(p, msg).set_lines(g.first, g.voices);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FLOAT_EQ(lines[0].shrink, 0.1f);
  EXPECT_FLOAT_EQ(lines[0].stretch, 0);
  for (const LayoutSymbol* t = g.first; t; t = t->time_next)
    EXPECT_LE(t->x, t->x_stretched + 1e-3);
  // With stretchlast the line fills the width.
  p.stretchlast = true;
  GenTune h(2, 8, 5, p);
  auto full = LineSetter(p, msg).set_lines(h.first, h.voices);
  EXPECT_GT(full[0].stretch, 0.1f);
  EXPECT_NEAR(full[0].real_width, 2000, 0.5);
}

TEST(LineLayout, OneVoiceJittersRepeatablyAndTwoVoicesDoNot) {
  Messages msg;
  LayoutParams p = params(600);
  auto run = [&](int voices, uint32_t seed) {
    GenTune g(voices, 50, 11, p);
    LineSetter ls(p, msg);
    ls.set_jitter_seed(seed);
    return layout_dump(ls.set_lines(g.first, g.voices));
  };
  EXPECT_EQ(run(1, 4), run(1, 4));
  EXPECT_NE(run(1, 4), run(1, 5));
  EXPECT_EQ(run(2, 4), run(2, 5));
}

TEST(LineLayout, DumpShowsTheLines) {
  Messages msg;
  LayoutParams p = params(300);
  GenTune g(2, 30, 2, p);
  std::string dump = layout_dump(LineSetter(p, msg).set_lines(g.first, g.voices));
  EXPECT_EQ(dump.rfind("line 1 shrink ", 0), 0u);
  EXPECT_NE(dump.find("\nline 2 "), std::string::npos);
  EXPECT_NE(dump.find(" 1:1@"), std::string::npos);  // voice 1, a note
  EXPECT_EQ(dump.find("nan"), std::string::npos);
}

TEST(LineLayout, DistanceToPrevious) {
  HandTune t;
  LayoutSymbol& bar = t.add(LayoutType::bar, 0, 0, 0);
  bar.width_right = 5;
  bar.space_right = 5.5f;
  LayoutSymbol& n = t.note(0, 0, 0, {20}, 1, 0);
  n.space_left = 4;
  struct Case {
    uint8_t flags;
    float natural;
  } cases[] = {{lf_word_start, 9.5f * 1.5f},
               {0, 9.5f * 1.5f * 0.9f},
               {lf_word_start | lf_tuplet_cont, 9.5f * 1.5f * 0.8f}};
  for (const Case& c : cases) {
    n.layout_flags = c.flags;
    Distance d = distance_to_previous(&n, &bar);
    EXPECT_FLOAT_EQ(d.natural, c.natural);
    EXPECT_FLOAT_EQ(d.shrunk, 5 + 4.5f);
  }
  LayoutSymbol& clef = t.add(LayoutType::clef, 0, 0, 0);
  symbol_widths(&clef, params(100));
  Distance d = distance_to_previous(&clef, &n);
  EXPECT_FLOAT_EQ(d.shrunk, 12 + 5);
  EXPECT_FLOAT_EQ(d.natural, 12 + 5);
}

TEST(LineLayout, WidthsByType) {
  HandTune t;
  LayoutParams p = params(100);
  struct Case {
    LayoutType type;
    int bar_code;
    float wl, wr, sl, sr;
  } cases[] = {
      {LayoutType::bar, 0x1, 5, 5, 5.5f, 5.5f},       {LayoutType::bar, 0x14, 16, 5, 17.6f, 5.5f},
      {LayoutType::bar, 0x44, 24, 5, 26.4f, 5.5f},    {LayoutType::bar, 0x2, 0, 0, 0, 0},
      {LayoutType::bar, 0x11, 8, 5, 8.8f, 5.5f},      {LayoutType::multi_rest, 0, 36, 36, 52, 52},
      {LayoutType::measure_repeat, 0, 16, 16, 24, 24}, {LayoutType::clef, 0, 12, 16, 12, 16},
      {LayoutType::tempo, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    LayoutSymbol& s = t.add(c.type, 0, 0, 0);
    s.bar_code = c.bar_code;
    symbol_widths(&s, p);
    EXPECT_FLOAT_EQ(s.width_left, c.wl) << int(c.type) << " " << c.bar_code;
    EXPECT_FLOAT_EQ(s.width_right, c.wr);
    EXPECT_FLOAT_EQ(s.space_left, c.sl);
    EXPECT_FLOAT_EQ(s.space_right, c.sr);
  }
  // A dotted quarter: space from the table x 1.2, dots on the right.
  LayoutSymbol& q = t.note(0, 0, 0, {19}, 1, 0);
  q.duration = 576;
  q.dot_count = 1;
  symbol_widths(&q, p);
  EXPECT_FLOAT_EQ(q.space_left, 0.1f * 40 * 1.2f);
  EXPECT_FLOAT_EQ(q.width_right, 12);
}

// A sign before the head takes room on the left; the double flat, two flats
// side by side, takes 3 more than the others.
TEST(LineLayout, AccidentalsTakeRoomBeforeTheHead) {
  HandTune t;
  LayoutParams p = params(100);
  const Accidental signs[] = {acc_sharp, acc_natural, acc_flat, acc_dsharp, acc_dflat};
  for (Accidental a : signs) {
    LayoutSymbol& n = t.note(0, 0, 0, {19}, 1, 0);
    n.note->acc[0] = a;
    n.accidental_offsets[0] = 9;
    symbol_widths(&n, p);
    EXPECT_FLOAT_EQ(n.width_left, a == acc_dflat ? 16.5f : 13.5f) << int(a);
  }
}

// Key signatures make room for the naturals of the old key and the new signs,
// time signatures for their longest string.
TEST(LineLayout, SignatureWidths) {
  HandTune t;
  LayoutParams p = params(100);
  struct KeyCase {
    int old_sharps, new_sharps;
    float right;
  } keys[] = {{0, 0, 0}, {0, 2, 14}, {2, 0, 14}, {3, 1, 19}, {3, -2, 32}, {-1, -4, 24}};
  for (const KeyCase& c : keys) {
    LayoutSymbol& k = t.add(LayoutType::key, 0, 0, 0);
    k.source = nullptr;
    k.subtype = static_cast<int16_t>(c.old_sharps);
    k.key_sharps = static_cast<int8_t>(c.new_sharps);
    symbol_widths(&k, p);
    EXPECT_FLOAT_EQ(k.width_left, 2) << c.old_sharps << " to " << c.new_sharps;
    EXPECT_FLOAT_EQ(k.width_right, c.right) << c.old_sharps << " to " << c.new_sharps;
  }
  // Explicit signs: 3 more at each change of kind.
  AbcSymbol explicit_key;
  KeyData kd;
  kd.n_acc = 3;
  kd.acc[0] = acc_sharp;
  kd.acc[1] = acc_flat;
  kd.acc[2] = acc_flat;
  explicit_key.data = kd;
  LayoutSymbol& k = t.add(LayoutType::key, 0, 0, 0);
  k.source = &explicit_key;
  symbol_widths(&k, p);
  EXPECT_FLOAT_EQ(k.width_right, 4 + 3 + 15);
  struct MeterCase {
    const char* top;
    const char* bot;
    float left;
  } meters[] = {{"3", "4", 3.5f}, {"12", "8", 7}, {"C", "", 3.5f}, {"2+3+2", "8", 17.5f}};
  for (const MeterCase& c : meters) {
    AbcSymbol src;
    MeterData md;
    md.n_entries = 1;
    std::snprintf(md.entries[0].top, sizeof md.entries[0].top, "%s", c.top);
    std::snprintf(md.entries[0].bot, sizeof md.entries[0].bot, "%s", c.bot);
    src.data = md;
    LayoutSymbol& m = t.add(LayoutType::meter, 0, 0, 0);
    m.source = &src;
    symbol_widths(&m, p);
    EXPECT_FLOAT_EQ(m.width_left, c.left) << c.top;
    // The right room keeps the drawn signature clear of the next symbol.
    EXPECT_GE(m.width_right, c.left + 8.5f) << c.top;
  }
}

// A bar at a line's end keeps its closing half and gives its opening half
// to the next line.
TEST(LineCut, BarCodesSplitAtALineEnd) {
  struct Case {
    int code, here, next;
  } cases[] = {
      {0x1, 0x1, 0},       // |
      {0x41, 0x41, 0},     // :|
      {0x14, 0, 0x14},     // |: moves
      {0x114, 0, 0x114},   // ||: moves
      {0x44, 0x41, 0x14},  // :: gives :| and |:
      {0x414, 0x41, 0x14}, // :|: gives :| and |:
      {0x4114, 0x41, 0x14},
      {0x444, 0x44, 0x44},  // the middle character goes to both
      {0x4, 0x4, 0},        // : alone stays
      {0x13, 0x13, 0},      // |]
  };
  for (const Case& c : cases) {
    BarCut b = cut_bar_code(c.code);
    EXPECT_EQ(b.here, c.here) << std::hex << c.code;
    EXPECT_EQ(b.next, c.next) << std::hex << c.code;
  }
}

// Without continueall the first voice's source line ends end the lines.
TEST(LineLayout, SourceLineEndsEndTheLinesWithoutContinueall) {
  Messages msg;
  LayoutParams p = params(3000);
  p.continueall = false;
  GenTune g(2, 120, 5, p);
  std::set<const LayoutSymbol*> ends;
  int bars = 0;
  for (LayoutSymbol* s = g.first; s; s = s->time_next)
    if (s->voice == 0 && is(s, LayoutType::bar) && ++bars % 3 == 0 && s->time_next) {
      s->layout_flags |= lf_line_end;
      ends.insert(s);
    }
  ASSERT_GE(ends.size(), 3u);
  auto lines = LineSetter(p, msg).set_lines(g.first, g.voices);
  ASSERT_EQ(lines.size(), ends.size() + 1);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // The line takes the end bar's time step (the other voice's bar too).
    const LayoutSymbol* l = lines[i].last;
    bool found = false;
    for (const LayoutSymbol* t = l; t && t->time == l->time && t->time_order == l->time_order; t = t->time_prev)
      found |= ends.count(t) > 0;
    EXPECT_TRUE(found) << "line " << i;
  }
}

// The room at a line's end is that of its widest last symbol, whatever
// voice it comes from: a key change beside another voice's bar fits in.
TEST(LineLayout, TheLastStepsWidestSymbolEndsTheLine) {
  HandTune t;
  LayoutParams p = params(2000);
  t.note(0, 0, 0, {20}, 1, 0);
  t.note(1, 0, 0, {12}, 1, 0);
  LayoutSymbol& key = t.add(LayoutType::key, 0, 0, 384);
  key.source = nullptr;
  key.key_sharps = -3;
  LayoutSymbol& bar = t.add(LayoutType::bar, 1, 0, 384);
  bar.bar_code = 0x1;
  key.time_order = bar.time_order = 65;
  t.link();
  for (LayoutSymbol& s : t.store) symbol_widths(&s, p);
  Messages msg;
  auto lines = LineSetter(p, msg).set_lines(&t.store.front(), 2);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].last, &bar);
  EXPECT_GE(lines[0].real_width, key.x + key.width_right);
}

// One voice of hand-built symbols in a VoiceLayout, for the line glue.
struct GlueTune {
  Arena arena;
  Messages msg;
  VoiceLayout layout{arena, msg};
  HandTune t;
  LayoutParams p = params(500);

  void finish() {
    t.link();
    for (LayoutSymbol& s : t.store) symbol_widths(&s, p);
    layout.voices[0].first = &t.store.front();
    layout.voices[0].last = &t.store.back();
    layout.first_voice = 0;
    layout.staves[0].key.sharps = 2;
  }
};

// At a cut the voice's list ends, the beam words close on both sides, and a
// bar's repeat text and opening half go to the next line's start.
TEST(LineGlue, ACutHandsTheBarOverToTheNextLine) {
  struct Case {
    int code;
    const char* text;
    int here, start;  // the bar's code at the end, the start bar's (0 none)
  } cases[] = {
      {0x44, nullptr, 0x41, 0x14},
      {0x14, nullptr, 0x1, 0x14},
      {0x1, "1", 0x1, 0x2},
      {0x41, nullptr, 0x41, 0},
  };
  for (const Case& c : cases) {
    GlueTune g;
    LayoutSymbol& n1 = g.t.note(0, 0, 0, {20}, 1, 1);
    LayoutSymbol& n2 = g.t.note(0, 0, 192, {20}, 1, 1);
    LayoutSymbol& bar = g.t.add(LayoutType::bar, 0, 0, 384);
    bar.bar_code = c.code;
    bar.bar_text = c.text;
    LayoutSymbol& n3 = g.t.note(0, 0, 384, {20}, 1, 1);
    g.t.note(0, 0, 576, {20}, 1, 1);
    n1.layout_flags |= lf_word_start;
    g.finish();
    LineGlue glue(g.layout, g.arena, g.p, nullptr);
    std::string ps;
    LayoutSymbol* start = glue.begin_line(&n1, ps);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->type, LayoutType::clef);
    LayoutSymbol* last = &bar;
    glue.cut_line(start, last);
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    EXPECT_EQ(last, &bar);
    EXPECT_EQ(bar.bar_code, c.here);
    EXPECT_EQ(bar.bar_text, nullptr);
    EXPECT_EQ(bar.voice_next, nullptr);
    EXPECT_TRUE(word_end(&n2));
    EXPECT_TRUE(n3.layout_flags & lf_word_start);
    EXPECT_EQ(glue.carry[0].rest, &n3);
    // The next line: clef, key, the start bar, then the music.
    LayoutSymbol* next = glue.begin_line(&n3, ps);
    std::vector<LayoutType> types;
    for (LayoutSymbol* s = next; s != &n3; s = s->time_next) {
      ASSERT_NE(s, nullptr);
      types.push_back(s->type);
      EXPECT_EQ(s->time, n3.time);
    }
    std::vector<LayoutType> want = {LayoutType::clef, LayoutType::key};
    if (c.start) want.push_back(LayoutType::bar);
    EXPECT_EQ(types, want);
    EXPECT_EQ(n3.voice_prev, n3.time_prev);
    if (c.start) {
      EXPECT_EQ(n3.voice_prev->bar_code, c.start);
      EXPECT_EQ(n3.voice_prev->bar_text, c.text);
    }
    EXPECT_EQ(next->time_prev, &bar);  // linked behind the line just set
    EXPECT_EQ(next->voice_next->key_sharps, 2);
  }
}

// A line's key signature shows no naturals, but the bagpipe key of two
// sharps is drawn as a drop from three (its natural G).
TEST(LineGlue, TheLineStartKeyOfTheMixedBagpipeKeyDropsFromThree) {
  struct Case {
    int sharps;
    bool bagpipe;
    int subtype;
  } cases[] = {{2, true, 3}, {0, true, 0}, {2, false, 2}, {-3, false, -3}};
  for (const Case& c : cases) {
    GlueTune g;
    LayoutSymbol& n1 = g.t.note(0, 0, 0, {20}, 1, 0);
    g.t.note(0, 0, 384, {20}, 1, 0);
    g.finish();
    g.layout.staves[0].key.sharps = static_cast<int8_t>(c.sharps);
    g.layout.staves[0].key.bagpipe = c.bagpipe;
    LineGlue glue(g.layout, g.arena, g.p, nullptr);
    std::string ps;
    LayoutSymbol* first = glue.begin_line(&n1, ps);
    ASSERT_NE(first, nullptr);
    LayoutSymbol* key = first->voice_next;
    ASSERT_EQ(key->type, LayoutType::key);
    EXPECT_EQ(key->key_sharps, c.sharps);
    EXPECT_EQ(key->subtype, c.subtype) << c.sharps << c.bagpipe;
  }
}

// An ending carried into a line goes on to a close among the voice's next
// five bars, not to one standing at the line's first time.
TEST(LineGlue, AnEndingGoesOnToACloseWithinFiveBars) {
  struct Case {
    std::vector<int> bars;  // codes; 0x100 a plain bar with a bracket text
    int close_time;         // time of the last bar (the others follow notes)
    bool goes_on;
  } cases[] = {
      {{0x1, 0x41}, 768, true},
      {{0x1, 0x1, 0x1, 0x1, 0x3}, 1920, true},
      {{0x1, 0x1, 0x1, 0x1, 0x1, 0x13}, 2304, false},
      {{0x1, 0x100}, 768, true},
      {{0x41}, 0, false},
      {{0x1, 0x1}, 768, false},
  };
  for (const Case& c : cases) {
    HandTune t;
    for (size_t i = 0; i < c.bars.size(); ++i) {
      bool last = i + 1 == c.bars.size();
      int time = last ? c.close_time : 384 * static_cast<int>(i + 1);
      if (time > 0) t.note(0, 0, time - 384, {20}, 1, 0);
      LayoutSymbol& b = t.add(LayoutType::bar, 0, 0, time);
      b.bar_code = c.bars[i] == 0x100 ? 0x1 : c.bars[i];
      if (c.bars[i] == 0x100) b.bar_text = "2";
    }
    t.link();
    EXPECT_EQ(ending_closes_soon(&t.store.front(), 0), c.goes_on) << c.bars.size() << " " << c.close_time;
  }
}

// '|:' right after another bar at a line's end leaves the line: the bar
// before it ends the line and '|:' opens the next one.
TEST(LineGlue, AStartRepeatAfterABarMovesWhole) {
  GlueTune g;
  LayoutSymbol& n1 = g.t.note(0, 0, 0, {20}, 1, 0);
  LayoutSymbol& end = g.t.add(LayoutType::bar, 0, 0, 384);
  end.bar_code = 0x13;
  LayoutSymbol& start = g.t.add(LayoutType::bar, 0, 0, 384);
  start.bar_code = 0x14;
  start.time_order = 65;
  LayoutSymbol& n2 = g.t.note(0, 0, 384, {20}, 1, 0);
  g.finish();
  LineGlue glue(g.layout, g.arena, g.p, nullptr);
  std::string ps;
  LayoutSymbol* first = glue.begin_line(&n1, ps);
  LayoutSymbol* last = &start;
  glue.cut_line(first, last);
  EXPECT_EQ(last, &end);
  EXPECT_EQ(end.voice_next, nullptr);
  EXPECT_EQ(end.time_next, &n2);
  EXPECT_EQ(end.bar_code, 0x13);
  LayoutSymbol* next = glue.begin_line(&n2, ps);
  ASSERT_NE(next, nullptr);
  ASSERT_NE(n2.voice_prev, nullptr);
  EXPECT_EQ(n2.voice_prev->bar_code, 0x14);
}

}  // namespace

// A staff break takes its width; a PostScript line carried in the music none.
TEST(LineLayout, StaffBreakTakesItsWidthInlinePostScriptNone) {
  HandTune t;
  LayoutParams p = params(300);
  LayoutSymbol& brk = t.add(LayoutType::format, 0, 0, 0);
  brk.head_shift_max = 20;
  LayoutSymbol& ps = t.add(LayoutType::format, 0, 0, 0);
  ps.subtype = format_inline_postscript;
  ps.head_shift_max = 20;
  t.link();
  for (LayoutSymbol& s : t.store) symbol_widths(&s, p);
  EXPECT_EQ(brk.width_left, 20);
  EXPECT_EQ(brk.width_right, 8);
  EXPECT_EQ(ps.width_left + ps.width_right + ps.space_left + ps.space_right, 0);
}
