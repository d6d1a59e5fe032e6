// The PostScript of single notes and rests.
#include <gtest/gtest.h>

#include <string>

#include "engraver/abc_symbols.h"
#include "engraver/draw_notes.h"
#include "engraver/layout_symbol.h"
#include "engraver/out_buffer.h"
#include "tests/engraver/layout/symbols_fixture.h"

namespace {

// Builds notes and rests by hand with HandTune, draws each into an OutBuffer and compares the
// PostScript text. Most checks want the exact string, so operators, their order and the
// one-decimal numbers all count. Heights add up from the staff's entry in staff_y and the symbol's
// own y, which is 3 * pitch - 54 for a head: pitch 20 on a staff at 100 lands at 106. This counter
// serves the ledger line test, where only the number of matches matters.
int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + word.size())) ++n;
  return n;
}

TEST(DrawNotes, NotesByShape) {
  float staff_y[] = {100};
  struct Case {
    std::vector<int> pitches;
    int stem, flags, length;
    bool with_flag, straight;
    uint8_t acc;
    std::string expect;
  } cases[] = {
      {{20}, 1, 1, 192, true, false, 0, "10.0 106.0 hd 1 20.0 sfu\n"},
      {{20}, -1, 2, 96, true, false, 0, "10.0 106.0 hd 2 20.0 sfd\n"},
      // straight flags: a down stem has a negative length
      {{20}, -1, 2, 96, true, true, 0, "10.0 106.0 hd 2 -20.0 sfs\n"},
      {{20}, 1, 1, 192, true, true, 0, "10.0 106.0 hd 1 20.0 sfs\n"},
      {{20}, 1, 1, 192, false, false, 0, "10.0 106.0 hd 20.0 su\n"},
      {{20}, 1, -1, 768, true, false, 0, "10.0 106.0 Hd 20.0 su\n"},
      {{21}, 1, 0, 576, true, false, 0, "10.0 109.0 hd 8.0 0 dt 20.0 su\n"},
      {{19}, 1, 0, 384, true, false, acc_sharp, "10.0 103.0 hd -9.0 sh 20.0 su\n"},
      // three ledger lines below, the whole head takes the wide ones
      {{12}, 1, -2, 1536, true, false, 0, "10.0 82.0 HD 20.0 su 94.0 hl1 88.0 hl1 82.0 hl1\n"},
  };
  for (const Case& c : cases) {
    HandTune t;
    LayoutSymbol& n = t.note(0, 10, 0, c.pitches, c.stem, c.flags);
    // Lengths count 384 to a quarter note, so 192 goes with one flag, 96 with two, and 576 is a
    // dotted quarter that adds a dt.
    n.note->length[0] = c.length;
    n.duration = c.length;
    n.head_kind = c.length >= 1536 ? HeadKind::whole : c.length >= 768 ? HeadKind::open : HeadKind::black;
    n.note->acc[0] = c.acc;
    // Set for all cases, but it shows only where an accidental is present, as the -9.0 before sh.
    n.accidental_offsets[0] = 9;
    // Puts the stem end 20 from the head on the side of the stem, which gives the 20.0 in the
    // expected text.
    n.stem_end_y = n.y_ref + 20.0f * static_cast<float>(c.stem);
    NoteDrawEnv env{staff_y};
    env.straight_flags = c.straight;
    OutBuffer out;
    draw_note(out, n, c.with_flag, env);
    EXPECT_EQ(out.text(), c.expect);
  }
}

TEST(DrawNotes, ChordWithAMovedHeadAndASharedHead) {
  float staff_y[] = {0};
  HandTune t;
  LayoutSymbol& n = t.note(0, 10, 0, {28, 29}, 1, 0);
  // Moves the upper head from x 10 to 17. The heads stand at 30 and 33, and both need the ledger
  // line at 30.
  n.head_offsets[1] = 7;
  n.note->length[0] = n.note->length[1] = 384;
  NoteDrawEnv env{staff_y};
  OutBuffer out;
  draw_note(out, n, true, env);
  // The stem head first, then the other head moved right with its own ledger line.
  EXPECT_EQ(out.text(), "10.0 30.0 hd 23.0 su 30.0 hl 17.0 33.0 hd 30.0 hl\n");

  n.layout_flags |= lf_shared_head;
  OutBuffer shared;
  draw_note(shared, n, true, env);
  // rfind with position 0 matches only at the start, so this tests the prefix and leaves the rest
  // open.
  EXPECT_EQ(shared.text().rfind("/x 10.0 def /y 30.0 def", 0), 0u);
}

TEST(DrawNotes, RestsByValueAndTheWholeMeasureRest) {
  float staff_y[] = {50};
  struct Case {
    int flags;
    int y;
    std::string expect;
  } cases[] = {{1, 12, "20.0 62.0 r8\n"},
               {0, 12, "20.0 62.0 r4\n"},
               {4, 12, "20.0 62.0 r64\n"},
               {-1, 36, "20.0 86.0 r2 86.0 hl\n"},
               {-4, 12, "20.0 62.0 r00\n"}};
  for (const Case& c : cases) {
    HandTune t;
    LayoutSymbol& r = t.rest(0, 20, 0, c.flags);
    r.y_ref = static_cast<int16_t>(c.y);
    r.duration = 100;
    NoteDrawEnv env{staff_y};
    OutBuffer out;
    draw_rest(out, r, env);
    EXPECT_EQ(out.text(), c.expect);
  }
  // A rest as long as a 3/4 measure is centred between its neighbours.
  HandTune t;
  t.add(LayoutType::bar, 0, 100, 0);
  LayoutSymbol& r = t.rest(0, 110, 0, -1);
  r.duration = 1152;
  r.dot_count = 1;
  t.add(LayoutType::bar, 0, 200, 1152);
  // Linked once both bars are in, since the rest is centred between its neighbours: bars at 100
  // and 200 give 150 instead of its own x of 110.
  t.link();
  NoteDrawEnv env{staff_y};
  // The rest's 1152 equals the measure, so r1 is drawn although its flag count means r2, and its
  // dot is left out.
  env.measure_length = 1152;
  OutBuffer out;
  draw_rest(out, r, env);
  EXPECT_EQ(out.text(), "150.0 62.0 r1\n");
  r.note->flags |= note_invisible;
  OutBuffer none;
  draw_rest(none, r, env);
  EXPECT_EQ(none.text(), "");
}

TEST(DrawNotes, LedgerLinesReachTheHeads) {
  float staff_y[] = {0};
  for (int pitch : {4, 8, 10, 11, 30, 33, 36}) {
    HandTune t;
    LayoutSymbol& n = t.note(0, 0, 0, {pitch}, pitch > 20 ? -1 : 1, 0);
    OutBuffer out;
    draw_note(out, n, true, NoteDrawEnv{staff_y});
    // The staff spans 0 to 24 with ledger lines every 6 beyond it, and the integer division drops
    // the part step. Pitch 11 is at -21 and needs 3 lines, pitch 33 is at 45 and needs (45 - 24) /
    // 6 = 3.
    int y = 3 * pitch - 54;
    int expect = y < 0 ? (-y) / 6 : y >= 30 ? (y - 24) / 6 : 0;
    EXPECT_EQ(count(out.text(), " hl"), expect) << pitch;
  }
}

}  // namespace
