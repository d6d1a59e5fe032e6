#include <gtest/gtest.h>

#include <cmath>

#include "engraver/layout.h"
#include "engraver/prepare.h"
#include "tests/engraver/music/music_fixture.h"

namespace {

struct Prepared {
  explicit Prepared(std::string text, bool auto_clef = false)
      : m(std::move(text)), layout(m.arena, m.msg) {
    layout.auto_clef = auto_clef;
    layout.build(m.first);
    first = prepare_symbols(layout, m.msg);
  }
  // Notes of voice v: stem direction (u/d/-), word start '[' and word end ']',
  // sub-group break '/', voice side when set.
  std::string stems(int v) const {
    std::string out;
    for (const LayoutSymbol* s = layout.voices[static_cast<size_t>(v)].first; s; s = s->voice_next) {
      if (s->type == LayoutType::bar) out += '|';
      if (s->type != LayoutType::note) continue;
      if (s->layout_flags & lf_word_start) out += '[';
      out += s->stem_dir > 0 ? 'u' : s->stem_dir < 0 ? 'd' : '-';
      if (s->voice_side) out += s->voice_side > 0 ? '+' : '_';
      if (s->layout_flags & lf_subgroup_break) out += '/';
      if (s->note->flags & note_word_end) out += ']';
    }
    return out;
  }
  // Clefs in the time list: t treble, b bass, '.' for the notes between.
  std::string clefs() const {
    std::string out;
    for (const LayoutSymbol* s = first; s; s = s->time_next) {
      if (s->type == LayoutType::clef) out += s->clef.type == ClefType::bass ? 'b' : 't';
      if (s->type == LayoutType::note) out += '.';
      if (s->type == LayoutType::bar) out += '|';
    }
    return out;
  }
  // The time list as voice:time.
  std::string times() const {
    std::string out;
    for (const LayoutSymbol* s = first; s; s = s->time_next)
      out += (out.empty() ? "" : " ") + std::to_string(s->voice) + ":" + std::to_string(s->time);
    return out;
  }
  Music m;
  VoiceLayout layout;
  LayoutSymbol* first = nullptr;
};

}  // namespace

struct StemCase {
  const char* body;
  const char* stems;
};

// Stems and beam words of one voice (L:1/8, treble).
const StemCase stem_cases[] = {
    {"cdef gabc' | c'2 C2", "[dddd][dddd]|[d][u]"},
    {"CEGc egc'e'", "[uuuu][dddd]"},
    {"C/E/G/c/e/g/", "[uuuuuu]"},
    {"a2 z a3/2b/", "[d][dd]"},
    {"ab\nCD", "[dd][uu]"},
    {"B B c A", "[d][d][d][u]"},
    {"FB B", "[uu][u]"},
};

class Stems : public testing::TestWithParam<StemCase> {};

TEST_P(Stems, DirectionsAndWords) {
  Prepared p(tune_with(GetParam().body));
  EXPECT_EQ(p.stems(0), GetParam().stems) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(Table, Stems, testing::ValuesIn(stem_cases));

TEST(Prepare, BagpipeStemsPointDown) {
  Prepared p("X:1\nL:1/8\nK:HP\nCD ab\n");
  EXPECT_EQ(p.stems(0), "[dd][dd]");
}

TEST(Prepare, SubGroupsBreakEveryEighthInFastVoices) {
  Prepared p("X:1\nL:1/32\nK:C\nabcdefga|\n");
  EXPECT_EQ(p.stems(0), "[dddd/dddd/]|");
  Prepared slow(tune_with("a/b/c/d/"));
  EXPECT_EQ(slow.stems(0), "[dddd]");
}

TEST(Prepare, TwoVoicesOnOneStaffTakeSides) {
  Prepared q("X:1\nL:1/4\nM:2/4\n%%staves (1 2)\nK:C\nV:1\nab|cd|\nV:2\nCD|x2|\n");
  // An invisible rest leaves the first voice alone in the second measure.
  EXPECT_EQ(q.stems(0), "[u+][u+]|[d][d]|");
  EXPECT_EQ(q.stems(1), "[d_][d_]||");
}

TEST(Prepare, TimeListMergesVoicesAtEqualTimes) {
  Prepared p("X:1\nL:1/4\nM:2/4\nK:C\nV:1\nab|cd|\nV:2\nc2|z2|\n");
  EXPECT_EQ(p.times(), "0:0 1:0 0:384 0:768 1:768 0:768 1:768 0:1152 0:1536 1:1536");
  EXPECT_TRUE(p.m.cap.all().empty());
}

TEST(Prepare, BarSynchronisationReportsAndRealigns) {
  Prepared p("X:1\nL:1/4\nM:2/4\nK:C\nV:1\nab|cd|\nV:2\na3 b|cd|\n");
  EXPECT_TRUE(p.m.cap.has("Too many notes in measure 1 for voice 2 (line 6)"));
  // The first voice is moved after the long note; both end on one bar.
  const LayoutSymbol* end0 = p.layout.voices[0].last;
  const LayoutSymbol* end1 = p.layout.voices[1].last;
  EXPECT_EQ(end0->time, end1->time);
  EXPECT_EQ(end1->time, 2304);
}

TEST(Prepare, EmptyVoiceIsReported) {
  Prepared p("X:1\nL:1/4\nK:C\nV:1\nV:2\nab|\n");
  EXPECT_TRUE(p.m.cap.has("Voice 1 is empty"));
  EXPECT_EQ(p.times(), "1:0 1:384 1:768");
}

TEST(Prepare, VerticalAnchors) {
  Prepared p(tune_with("c [CEG] z"));
  const LayoutSymbol* c = p.layout.voices[0].first;
  EXPECT_EQ(c->low_head_y, 15);
  EXPECT_EQ(c->stem_dir, -1);
  EXPECT_FLOAT_EQ(c->stem_end_y, -5);  // 20 below its head
  const LayoutSymbol* chord = c->voice_next;
  EXPECT_EQ(chord->low_head_y, -6);
  EXPECT_EQ(chord->high_head_y, 6);
  EXPECT_EQ(chord->mean_head_y, 0);
  EXPECT_EQ(chord->stem_dir, 1);
  EXPECT_FLOAT_EQ(chord->stem_end_y, 26);
  const LayoutSymbol* rest = chord->voice_next;
  EXPECT_EQ(rest->y_ref, 12);
  Prepared bass("X:1\nL:1/4\nK:C clef=bass\nC,\n");
  EXPECT_EQ(bass.layout.voices[0].first->low_head_y, 9);
}

TEST(Prepare, StemsReachTheMiddleLine) {
  struct Case {
    const char* note;
    float stem_end;
  } cases[] = {{"C", 14}, {"a", 10}, {"a'", 12}, {"C,", 12}, {"c'", 12}, {"e", 1}};
  for (const Case& c : cases) {
    Prepared p(tune_with(c.note, "L:1/4\n"));
    EXPECT_FLOAT_EQ(p.layout.voices[0].first->stem_end_y, c.stem_end) << c.note;
  }
}

TEST(Prepare, HeadsOfSecondsGoToTheOtherSide) {
  Prepared up(tune_with("[CD]"));
  const LayoutSymbol* u = up.layout.voices[0].first;
  EXPECT_EQ(u->stem_dir, 1);
  EXPECT_FLOAT_EQ(u->head_offsets[0], 0);
  EXPECT_FLOAT_EQ(u->head_offsets[1], 7);
  EXPECT_FLOAT_EQ(u->head_shift_max, 7);
  Prepared down(tune_with("[cd]"));
  const LayoutSymbol* d = down.layout.voices[0].first;
  EXPECT_EQ(d->stem_dir, -1);
  EXPECT_FLOAT_EQ(d->head_offsets[0], -7);
  EXPECT_FLOAT_EQ(d->head_offsets[1], 0);
  Prepared cluster(tune_with("[CDE]"));
  const LayoutSymbol* k = cluster.layout.voices[0].first;
  EXPECT_FLOAT_EQ(k->head_offsets[1], 7);
  EXPECT_FLOAT_EQ(k->head_offsets[2], 0);  // its neighbour below moved already
}

TEST(Prepare, AccidentalOffsets) {
  Prepared single(tune_with("^c"));
  EXPECT_FLOAT_EQ(single.layout.voices[0].first->accidental_offsets[0], 9);
  Prepared whole(tune_with("^c8"));
  EXPECT_FLOAT_EQ(whole.layout.voices[0].first->accidental_offsets[0], 12);
  // Accidentals of a third and a sixth stagger; of a seventh they do not.
  Prepared third(tune_with("[^C^E]"));
  const LayoutSymbol* t = third.layout.voices[0].first;
  EXPECT_FLOAT_EQ(t->accidental_offsets[1], 9);
  EXPECT_FLOAT_EQ(t->accidental_offsets[0], 9 + 7);
  Prepared sixth(tune_with("[^C^A]"));
  EXPECT_FLOAT_EQ(sixth.layout.voices[0].first->accidental_offsets[0], 9 + 4.5);
  Prepared seventh(tune_with("[^C^B]"));
  EXPECT_FLOAT_EQ(seventh.layout.voices[0].first->accidental_offsets[0], 9);
}

TEST(Prepare, TiesPointAtTheMatchingHead) {
  Prepared p(tune_with("[CEG]-[EGc]"));
  const NoteData& n = *p.layout.voices[0].first->note;
  EXPECT_EQ(n.tie_start[0], 0);  // no C in the next chord
  EXPECT_EQ(n.tie_start[1], 1);
  EXPECT_EQ(n.tie_start[2], 2);
}

TEST(Prepare, AutomaticClefs) {
  struct Case {
    const char* body;
    ClefType start;
    const char* clefs;
  } cases[] = {
      {"C,D,E,F,|", ClefType::bass, "....|"},
      {"cdef|", ClefType::treble, "....|"},
      {"C,D,E,F,|cdef|C,D,E,F,|", ClefType::bass, "....t|....b|....|"},
      {"C,c C,c|", ClefType::bass, ".t.b.t.|"},
  };
  for (const Case& c : cases) {
    Prepared p(tune_with(c.body, "L:1/4\n"), true);
    EXPECT_EQ(p.layout.staves[0].clef.type, c.start) << c.body;
    EXPECT_EQ(p.clefs(), c.clefs) << c.body;
  }
  // A clef the voice gives holds.
  Prepared given("X:1\nL:1/4\nK:C\nV:1 clef=treble\nC,D,E,F,|\n", true);
  EXPECT_EQ(given.layout.staves[0].clef.type, ClefType::treble);
  Prepared header("X:1\nL:1/4\nK:C clef=bass\nC,D,cd|\n", true);
  EXPECT_EQ(header.clefs(), "....|");
}

TEST(Prepare, BassClefShiftsTheAnchors) {
  Prepared p(tune_with("C,", "L:1/4\n"), true);
  EXPECT_EQ(p.layout.voices[0].first->low_head_y, 9);
}

TEST(Prepare, RestsOfSharedStavesMakeRoom) {
  // Upper voice rests above the lower voice's notes, the lower one below the upper's.
  Prepared p("X:1\nL:1/4\nM:2/4\n%%staves (1 2)\nK:C\nV:1\nz c|ab|\nV:2\nCD|z E|\n");
  const LayoutSymbol* upper_rest = p.layout.voices[0].first;
  ASSERT_EQ(upper_rest->type, LayoutType::rest);
  // D has its head at y -3 and its top at -1: the rest stays on the middle line.
  EXPECT_EQ(upper_rest->y_ref, 12);
  const LayoutSymbol* lower_rest = p.layout.voices[1].last->voice_prev->voice_prev;
  ASSERT_EQ(lower_rest->type, LayoutType::rest);
  // b has its lowest point at y 31: (31 + 48 - 10) floored to 66, - 48.
  EXPECT_EQ(lower_rest->y_ref, 12);
  Prepared high("X:1\nL:1/4\nM:2/4\n%%staves (1 2)\nK:C\nV:1\nz c|\nV:2\nc'a'|\n");
  // The lower voice reaches y 53 (a' at 51, + 2): the upper rest goes over it,
  // 53 + 13 floored to a multiple of 6.
  EXPECT_EQ(high.layout.voices[0].first->y_ref, 66);
  Prepared low("X:1\nL:1/4\nM:2/4\n%%staves (1 2)\nK:C\nV:1\nC,D,|\nV:2\nz E|\n");
  // The upper voice goes down to y -29 (C, at -27, - 2): (-29 + 48 - 10) floored
  // to 6, - 48.
  EXPECT_EQ(low.layout.voices[1].first->y_ref, -42);
  EXPECT_FLOAT_EQ(low.layout.voices[1].first->extent_top, -32);
}

namespace {

// Rests and sides of voices sharing a staff: one symbol of one voice, its y
// (rests) or side (notes), in 2/4 of quarter notes.
struct SharedStaffCase {
  const char* staves;
  const char* voices;  // the V: lines and their music
  int voice, index;    // the symbol, counted in its voice from 0
  int y_ref, side;
};

const SharedStaffCase shared_staff_cases[] = {
    // The upper rest goes over a high lower voice (c' top 38, + 13 floored)...
    {"(1 2)", "V:1\nz c|\nV:2\nz c'|\n", 0, 0, 48, 1},
    {"(1 2)", "V:1\nz c|\nV:2\nc' z|\n", 0, 0, 48, 1},
    // ...but not beside an invisible rest.
    {"(1 2)", "V:1\nz c|\nV:2\nx c'|\n", 0, 0, 12, 1},
    // A placed rest gives its voice a range: the lower rest goes under the
    // upper voice's rests (bottom -1 + 48 - 10 floored, - 48).
    {"(1 2)", "V:1\nz z|\nV:2\nC, z|\n", 1, 1, -12, -1},
    // Of three voices, the middle one goes below too when the last lies more
    // than 20 under it.
    {"(1 2 3)", "V:1\nc'' c''|\nV:2\nc' c'|\nV:3\nC, C,|\n", 1, 0, 0, -1},
    {"(1 2 3)", "V:1\nc'' c''|\nV:2\nc' c'|\nV:3\nc c|\n", 1, 0, 0, 1},
    {"(1 2 3)", "V:1\nc'' c''|\nV:2\nc' c'|\nV:3\nc c|\n", 2, 0, 0, -1},
    {"(1 2 3)", "V:1\nc'' c''|\nV:2\nc' c'|\nV:3\nc c|\n", 0, 0, 0, 1},
    // ...and for a lone note on the head of the note before it, alone at its time.
    {"(1 2 3)", "V:1\nc' c'|\nV:2\ne c'|\nV:3\nc2|\n", 1, 1, 0, -1},
    {"(1 2 3)", "V:1\nc' c'|\nV:2\ne c'|\nV:3\nc2|\n", 1, 0, 0, 1},
};

class SharedStaff : public testing::TestWithParam<SharedStaffCase> {};

TEST_P(SharedStaff, RestsAndSides) {
  const SharedStaffCase& c = GetParam();
  Prepared p(std::string("X:1\nL:1/4\nM:2/4\n%%staves ") + c.staves + "\nK:C\n" + c.voices);
  const LayoutSymbol* s = p.layout.voices[static_cast<size_t>(c.voice)].first;
  for (int i = 0; i < c.index && s; ++i) s = s->voice_next;
  ASSERT_TRUE(s) << c.voices;
  if (s->type == LayoutType::rest) {
    EXPECT_EQ(s->y_ref, c.y_ref) << c.voices;
  }
  EXPECT_EQ(s->voice_side, c.side) << c.voices;
  EXPECT_TRUE(p.m.cap.all().empty()) << p.m.cap.all().front();
}

INSTANTIATE_TEST_SUITE_P(Table, SharedStaff, testing::ValuesIn(shared_staff_cases));

}  // namespace

TEST(Prepare, UnisonsOfTwoVoices) {
  struct Case {
    const char* upper;
    const char* lower;
    bool shared;      // one of them shares the other's head
    float offset;     // else the offset one of them moves by
  } cases[] = {
      {"B", "B", true, 0},       {"B/", "B2", true, 0},   {"B", "B2", false, 7.8f},
      {"B", "B4", false, 10},    {"B/", "B/", true, 0},
  };
  for (const Case& c : cases) {
    Prepared p(std::string("X:1\nL:1/4\n%%staves (1 2)\nK:C\nV:1\n") + c.upper + "|\nV:2\n" + c.lower + "|\n");
    const LayoutSymbol* u = p.layout.voices[0].first;
    const LayoutSymbol* l = p.layout.voices[1].first;
    ASSERT_TRUE(u && l);
    ASSERT_EQ(u->stem_dir, 1);
    ASSERT_EQ(l->stem_dir, -1);
    bool shared = (u->layout_flags | l->layout_flags) & lf_shared_head;
    EXPECT_EQ(shared, c.shared) << c.upper << " " << c.lower;
    if (!c.shared) {
      EXPECT_FLOAT_EQ(std::max(u->head_offsets[0], l->head_offsets[0]), c.offset) << c.upper << " " << c.lower;
    }
  }
}

TEST(Prepare, SecondsOfTwoVoicesGoSideBySide) {
  Prepared p("X:1\nL:1/4\n%%staves (1 2)\nK:C\nV:1\nc|\nV:2\nB|\n");
  const LayoutSymbol* u = p.layout.voices[0].first;
  const LayoutSymbol* l = p.layout.voices[1].first;
  // d = 1: the lower voice's note moves right, its dots stay clear.
  EXPECT_FLOAT_EQ(l->head_offsets[0], 7.8f);
  EXPECT_FLOAT_EQ(u->head_offsets[0], 0);
  EXPECT_EQ(l->dot_shift, -3);
  Prepared apart("X:1\nL:1/4\n%%staves (1 2)\nK:C\nV:1\nc'|\nV:2\nC|\n");
  EXPECT_FLOAT_EQ(apart.layout.voices[1].first->head_offsets[0], 0);
}

TEST(Prepare, BraceOfThreeSpreadsTheMiddleVoice) {
  Prepared p("X:1\nL:1/4\n%%staves {1 2 3}\nK:C\nV:1\nc'c'c'c'|\nV:2\ncC,C,c|\nV:3\nC,,C,,C,,C,,|\n");
  const VoiceState& mid = p.layout.voices[1];
  EXPECT_TRUE(mid.voice_flags & vf_two_staves);
  EXPECT_EQ(mid.staff, 0);
  EXPECT_EQ(p.layout.voices[2].staff, 1);
  std::string staves;
  for (const LayoutSymbol* s = mid.first; s; s = s->voice_next)
    if (s->type == LayoutType::note) staves += std::to_string(s->staff);
  EXPECT_EQ(staves, "0110");
  Prepared alone("X:1\nL:1/4\n%%staves {1 2 3}\nK:C\nV:1\nx2|\nV:2\ncC,|\nV:3\nx2|\n");
  EXPECT_EQ(alone.stems(1), "[d_][u+]|");
}

TEST(Prepare, StavesListFaults) {
  std::string list = "%%staves";
  for (int v = 1; v <= 17; ++v) list += " " + std::to_string(v);
  Prepared many("X:1\nL:1/4\n" + list + "\nK:C\nV:17\nab|\n");
  EXPECT_TRUE(many.m.cap.has("Too many staves (line 3)"));
  EXPECT_EQ(many.layout.staff_count, 16);
  Prepared five("X:1\nL:1/4\n%%staves {1 2 3 4 5}\nK:C\nV:1\nab|\n");
  EXPECT_TRUE(five.m.cap.has("%%staves error (line 3)"));
}

// A grace group's room: 8 per grace note after the first, 2 more after a
// break in their beam; 11 on the right when its last note is not below the
// next note's top head, 14 when that one is unbeamed and 7 below its lowest
// head, else 12. The symbol before gives up what the group reaches beyond 10.
struct GraceRoom {
  float left, right, before_space;
};
GraceRoom grace_room(const std::string& body) {
  Prepared p("X:1\nL:1/8\nK:C\n" + body + "\n");
  LayoutParams lp;
  lp.space_table = {10, 14.15f, 20, 28.3f, 40, 56.6f, 80, 113, 150, 1.2f};
  for (LayoutSymbol* s = p.first; s; s = s->time_next) symbol_widths(s, lp);
  for (const LayoutSymbol* s = p.layout.voices[0].first; s; s = s->voice_next)
    if (s->type == LayoutType::grace) return {s->width_left, s->width_right, s->voice_prev->space_right};
  ADD_FAILURE() << "no grace group in " << body;
  return {};
}

TEST(Prepare, GraceGroupWidths) {
  struct Case {
    const char* body;
    float left, right;
  } cases[] = {
      {"c2 {g}c2", 6.4f, 11},        // above the note
      {"c2 {C}c2", 6.4f, 14},        // alone and far below
      {"c2 {DC}c2", 14.4f, 12},      // beamed, far below
      {"c2 {B}c2", 6.4f, 12},        // just below
      {"c2 {g}z2", 6.4f, 12},        // before a rest
      {"c2 {cdef}e2", 30.4f, 11},
      {"c2 {cd ef}e2", 32.4f, 11},   // the beam breaks after d
      {"c2 {c d e f}e2", 36.4f, 11},
      {"c2 {c'gdA}G2", 30.4f - 3 * 1.6f, 11},  // drops of 9 points
  };
  for (const Case& c : cases) {
    GraceRoom r = grace_room(c.body);
    EXPECT_FLOAT_EQ(r.left, c.left) << c.body;
    EXPECT_FLOAT_EQ(r.right, c.right) << c.body;
  }
  // The quarter note before (0.9 of 40, 0.8 of that before a symbol without
  // duration) takes 3.6 more for one grace note, gives up 4.4 to two.
  EXPECT_FLOAT_EQ(grace_room("c2 {g}c2").before_space, 28.8f + 3.6f);
  EXPECT_FLOAT_EQ(grace_room("c2 {ag}c2").before_space, 28.8f - 4.4f);
}
