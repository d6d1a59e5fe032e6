/*
 * Checks the Score grid and the operations on it: growing, resetting, copying, key and group
 * changes, walking along a note, and inserting recorded notes. Tests fill cells with put() and
 * measure notes with walk(), which marks the cells it passes, so a second look at the same note
 * needs clear_marks() first. A cell can carry further sections in a chain taken from the global
 * note pool, which is why many tests check both head and chain. The hooks in score_hooks are
 * global as well, and a test that sets one puts it back itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "score/notepool.h"
#include "score/score.h"
#include "score/score_hooks.h"
#include "score/scores.h"
#include "tests/score/model_fixture.h"
#include "tests/support/capture.h"

namespace {

using ScoreModel = ModelTest;

// Writes straight into the head section of a cell. It does not update the score's end or group and
// adds no chain, so tests that depend on those set them by hand.
Section* put(Score& sc, int line, int col, int colour, int sign = 0) {
  Section* s = sc.get_section(line, col);
  s->set_cat(cat_note);
  s->set_colour(colour);
  s->set_sign(sign);
  return s;
}

TEST_F(ScoreModel, NewScoresAreEmpty) {
  tn.add("other");
  Score tune("t", tune_len0, kind_tune);
  EXPECT_EQ(tune.len, 40);
  // "other" already took index 0 in the name pool.
  EXPECT_EQ(tune.name_ind, 1);
  EXPECT_STREQ(tn.name(1), "t");
  EXPECT_EQ(tune.key, 0);
  EXPECT_EQ(tune.last_col, -1);
  for (int l = 0; l < sclin_max; ++l) {
    EXPECT_EQ(tune.lines[l].sign, 0);
    EXPECT_EQ(tune.lines[l].sect, tune.cells + l * 40);
  }
  for (int i = 0; i < sclin_max * 40; ++i) ASSERT_EQ(tune.cells[i].cat(), cat_empty);
  // Static because the hook lambda captures nothing and still has to reach it.
  static std::string slots;
  slots.clear();
  score_hooks.info_resize = [](Score* sc, int old_len, int new_len) {
    slots += std::to_string(sc->kind) + ":" + std::to_string(old_len) + "->" + std::to_string(new_len) + " ";
  };
  Score music(nullptr, music_len0, kind_music);
  Score tune2(nullptr, tune_len0, kind_tune);
  // The hook is global, so the usual one comes back before these scores are destroyed and before
  // other tests run.
  score_hooks.info_resize = info_slots_resize;
  EXPECT_EQ(music.len, 66);
  EXPECT_EQ(music.name_ind, -1);
  EXPECT_EQ(slots, "64:0->66 ");  // only the music score has timed-setting slots
}

TEST_F(ScoreModel, GrowTakesMultiplesOfTheLength) {
  // A request is rounded up to a multiple of the current length: 41 gives 2 * 40 = 80 and 201
  // gives 6 * 40 = 240. The maximum, 65536, is no multiple of 40; rounding would give 65560, so
  // the length stops at the cap. A request that already fits returns false and changes nothing.
  struct Case {
    int req, result_len;
    bool grew;
  } cases[] = {{41, 80, true}, {200, 200, true}, {201, 240, true}, {30, 40, false}, {40, 40, false},
               {max_score_len, max_score_len, true}};
  for (const Case& c : cases) {
    Score sc(nullptr, 40, kind_tune);
    put(sc, 44, 39, 3);
    sc.lines[44].sign = 2;
    EXPECT_EQ(sc.grow(c.req), c.grew) << c.req;
    EXPECT_EQ(sc.len, c.result_len) << c.req;
    EXPECT_EQ(sc.get_section(44, 39)->colour(), 3u);
    // Lines lie one after another, len cells each, so growing moves cells: from 40 to 80 columns
    // this one goes from index 1799 to 3559. Pointers to sections must be fetched again after a
    // grow.
    EXPECT_EQ(sc.get_section(44, 39), sc.cells + 44 * sc.len + 39);
    EXPECT_EQ(sc.lines[44].sign, 2);
    // Without growth the last column is still 39, where the note was put; with growth it is a new,
    // empty column.
    EXPECT_EQ(sc.get_section(44, sc.len - 1)->cat(), c.grew ? cat_empty : cat_note);
  }
}

TEST_F(ScoreModel, GrowRefusesPastTheCap) {
  MessageCapture msgs;
  Score sc(nullptr, 40, kind_tune);
  EXPECT_FALSE(sc.grow(max_score_len + 1));
  // ensure is held to the same cap as grow, and a refusal leaves the length as it was.
  EXPECT_FALSE(sc.ensure(99999999));
  EXPECT_EQ(sc.len, 40);
  EXPECT_TRUE(msgs.has("score too long: 65537 columns (max 65536)"));
}

TEST_F(ScoreModel, MusicScoreRefusesGrowAndResetWhilePlaying) {
  MessageCapture msgs;
  // Stands for a running playback. It is set back to null before the test ends, or later tests
  // would be refused too.
  score_hooks.playing = [] { return true; };
  Score music(nullptr, music_len0, kind_music);
  put(music, 0, 0, 1);
  EXPECT_FALSE(music.grow(100));
  music.reset(true);
  EXPECT_EQ(music.get_section(0, 0)->colour(), 1u);
  Score tune(nullptr, 40, kind_tune);
  EXPECT_TRUE(tune.grow(100));  // tunes are not read while playing
  score_hooks.playing = nullptr;
  EXPECT_TRUE(msgs.has("grow: not while playing"));
  EXPECT_TRUE(msgs.has("reset: not while playing"));
}

TEST_F(ScoreModel, ResetKeepsKeyAndShrinksOnRequest) {
  for (bool shrink : {false, true}) {
    Score sc(nullptr, 40, kind_tune);
    sc.grow(200);
    sc.set_key(2);
    sc.end = 50;
    sc.meter = 12;
    sc.group = 2;
    sc.last_col = 7;
    put(sc, 3, 150, 1);
    sc.reset(shrink);
    EXPECT_EQ(sc.len, shrink ? 40 : 200);
    // The key number survives but the line signs do not, so the two agree again only after another
    // set_key.
    EXPECT_EQ(sc.key, 2);
    EXPECT_EQ(sc.end + sc.meter + sc.group + sc.signs_mode, 0);
    EXPECT_EQ(sc.last_col, -1);
    EXPECT_EQ(sc.lines[3].sign, 0);  // D major had a sharp on F (line 3)
    for (int i = 0; i < sclin_max * sc.len; ++i) ASSERT_EQ(sc.cells[i].cat(), cat_empty);
  }
}

TEST_F(ScoreModel, CopyTakesColumnsUpToEndAndOwnsItsChains) {
  Score src(nullptr, 40, kind_tune);
  src.set_key(3);
  src.group = 1;
  src.meter = 6;
  // The end column is exclusive: column 9 is copied and column 10 is not.
  src.end = 10;
  put(src, 2, 0, 1)->set_selected(true);
  *src.get_section(2, 0)->find_or_add(nullptr, kind_tune) = *put(src, 4, 4, 5);
  put(src, 2, 9, 2);
  put(src, 2, 10, 3);  // at the end column: not copied
  Score dst(nullptr, 40, kind_music);
  ASSERT_TRUE(dst.copy(src));
  EXPECT_EQ(dst.len, 40);
  EXPECT_EQ(dst.end, 10);
  EXPECT_EQ(dst.meter, 6);
  EXPECT_EQ(dst.group, 1);
  EXPECT_EQ(dst.key, 3);
  EXPECT_EQ(dst.signs_mode, 2);
  EXPECT_EQ(dst.lines[0].sign, 2);
  Section* head = dst.get_section(2, 0);
  EXPECT_FALSE(head->selected());
  ASSERT_NE(head->next(), nullptr);
  // The chain must be a copy of its own, taken from the pool half that belongs to the kind of dst.
  // A shared link would let a change in one score show up in the other.
  EXPECT_NE(head->next(), src.get_section(2, 0)->next());
  EXPECT_TRUE(NotePool::in_half(kind_music, head->next_ind()));
  EXPECT_EQ(head->next()->colour(), 5u);
  EXPECT_EQ(dst.get_section(2, 9)->colour(), 2u);
  EXPECT_EQ(dst.get_section(2, 10)->cat(), cat_empty);
}

TEST_F(ScoreModel, SetKeySetsLineSignsAndSignsMode) {
  Score sc(nullptr, 40, kind_tune);
  sc.set_key(7);  // Gb: flats on B A G E D C, natural F
  for (int l = 0; l < sclin_max; ++l) EXPECT_EQ(sc.lines[l].sign, l % 7 == 3 ? 0 : 2) << l;
  EXPECT_EQ(sc.signs_mode, 2);
  EXPECT_EQ(sc.key, 7);
}

TEST_F(ScoreModel, MeasureNumberUsesTheGlobalMeterWhenUnset) {
  Score sc(nullptr, 40, kind_tune);
  // Measures count from 0 by integer division: 17 / 8 is 2. With the global meter 6, 17 / 6 is 2
  // and 18 / 6 is 3; the score's own 12 then wins, and 23 / 12 is 1.
  EXPECT_EQ(sc.meas_nr(17), 2);  // no hook: 8 columns
  score_hooks.global_meter = [] { return 6; };
  EXPECT_EQ(sc.meas_nr(17), 2);
  EXPECT_EQ(sc.meas_nr(18), 3);
  sc.meter = 12;
  EXPECT_EQ(sc.meas_nr(23), 1);
  score_hooks.global_meter = nullptr;
}

struct Walk {
  int len;
  Section* last;
};
Walk walk(Score& sc, int line, int col, Section* start = nullptr) {
  Section* head = sc.get_section(line, col);
  Walk w{0, nullptr};
  // The limit is one past the last cell of this line. As the next line follows directly in memory,
  // a walk without it would run on into that line's first column.
  w.len = note_length(head, start ? start : head, sc.get_section(line, 0) + sc.len, &w.last);
  return w;
}

TEST_F(ScoreModel, NoteWalkMarksItsCellsOnce) {
  Score sc(nullptr, 40, kind_tune);
  for (int c = 0; c < 3; ++c) put(sc, 10, c, 1);
  Walk w = walk(sc, 10, 0);
  EXPECT_EQ(w.len, 3);
  EXPECT_EQ(w.last, sc.get_section(10, 2));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(sc.get_section(10, c)->cat(), cat_marked);
  // The cells are marked by the first walk, so the note counts as taken and the length is 0. This
  // is how a note is handled once only.
  EXPECT_EQ(walk(sc, 10, 0).len, 0);
  sc.clear_marks(0);
  EXPECT_EQ(walk(sc, 10, 0).len, 3);
}

TEST_F(ScoreModel, NoteWalkStops) {
  // A stacc cell still belongs to the note and ends it, so stacc in column 1 gives 2. An empty
  // cell or another sign or colour ends the note before that cell: a changed sign in column 3
  // gives 3.
  struct Case {
    const char* what;
    void (*change)(Score&);  // applied to a 4-column note on line 5, columns 0..3
    int len;
  } cases[] = {
      {"plain", [](Score&) {}, 4},
      {"stacc", [](Score& s) { s.get_section(5, 1)->set_stacc(true); }, 2},
      {"sampled", [](Score& s) { s.get_section(5, 0)->set_sampled(true); }, 1},
      {"empty cell", [](Score& s) { s.get_section(5, 2)->reset(); }, 2},
      {"other sign", [](Score& s) { s.get_section(5, 3)->set_sign(1); }, 3},
      {"other colour", [](Score& s) { s.get_section(5, 1)->set_colour(4); }, 1},
      {"line end", [](Score& s) { put(s, 5, s.len - 1, 1); }, 4},
  };
  for (const Case& c : cases) {
    Score sc(nullptr, 40, kind_tune);
    for (int col = 0; col < 4; ++col) put(sc, 5, col, 1);
    c.change(sc);
    EXPECT_EQ(walk(sc, 5, 0).len, c.len) << c.what;
  }
  Score sc(nullptr, 40, kind_tune);
  put(sc, 5, 39, 1);
  EXPECT_EQ(walk(sc, 5, 39).len, 1) << "last column";
}

TEST_F(ScoreModel, NoteWalkFollowsChains) {
  Score sc(nullptr, 40, kind_tune);
  put(sc, 7, 0, 1);
  put(sc, 7, 1, 2);  // another colour in the head of column 1
  // The colour-1 note goes on in the chain of column 1, behind a head of colour 2. The walk must
  // look past the head, and mark the chained section instead of it.
  Section* cont = sc.get_section(7, 1)->find_or_add(nullptr, kind_tune);
  *cont = *sc.get_section(7, 0);
  put(sc, 7, 2, 1);
  Walk w = walk(sc, 7, 0);
  EXPECT_EQ(w.len, 3);
  EXPECT_EQ(cont->cat(), cat_marked);
  EXPECT_EQ(sc.get_section(7, 1)->cat(), cat_note);
  EXPECT_EQ(walk(sc, 7, 1).len, 1);  // the colour-2 note, not taken by the first walk
  sc.clear_marks(0);
  EXPECT_EQ(cont->cat(), cat_note);
}

TEST_F(ScoreModel, SetGroupReachesEveryNoteAndChain) {
  Score sc(nullptr, 40, kind_tune);
  put(sc, 7, 0, 1);
  put(sc, 7, 1, 2);
  Section* chained = sc.get_section(7, 1)->find_or_add(nullptr, kind_tune);
  *chained = *sc.get_section(7, 0);
  put(sc, 44, 39, 5)->set_group(1);
  sc.set_group(2);
  EXPECT_EQ(sc.group, 2);
  for (const Section* s : {sc.get_section(7, 0), sc.get_section(7, 1), chained, sc.get_section(44, 39)})
    EXPECT_EQ(s->group(), 2u);
  EXPECT_EQ(sc.get_section(8, 0)->group(), 0u);  // no note, no group
  EXPECT_EQ(chained->colour(), 1u);
  sc.set_group(0);
  EXPECT_EQ(chained->group(), 0u);
}

TEST_F(ScoreModel, MidiNoteInThirdsOfAColumn) {
  // Times are in thirds of a column. For 3,11 the note starts in column 3 / 3 = 1 and ends at
  // column 11 / 3 = 3, so it is 2 columns long, and the rest, 11 % 3 = 2, becomes end_off. 7,8
  // starts and ends inside column 2; it is widened to one column and end_off is 0. The score's end
  // is the note's end column plus one.
  struct Case {
    int start3, end3;
    int col, dur;
    unsigned start_off, end_off;
    int end;
  } cases[] = {{7, 8, 2, 1, 1, 0, 4}, {0, 7, 0, 2, 0, 1, 3}, {4, 6, 1, 1, 1, 0, 3}, {3, 11, 1, 2, 0, 2, 4}};
  for (const Case& c : cases) {
    reset_model();
    Score sc(nullptr, 40, kind_tune);
    sc.group = 2;
    sc.ins_midi_note(c.start3, c.end3, 20, 3, 1);
    Walk w = walk(sc, 20, c.col);
    EXPECT_EQ(w.len, c.dur) << c.start3 << "," << c.end3;
    Section* first = sc.get_section(20, c.col);
    EXPECT_EQ(first->start_off(), c.start_off);
    // start_off is kept in the first cell of a note and end_off in its last.
    EXPECT_EQ(w.last->end_off(), c.end_off);
    EXPECT_EQ(first->colour(), 3u);
    EXPECT_EQ(first->sign(), 1u);
    EXPECT_EQ(first->group(), 2u);
    EXPECT_EQ(sc.end, c.end);
  }
}

TEST_F(ScoreModel, MidiNotesGrowTheScoreAndKeepNeighboursApart) {
  Score sc(nullptr, 40, kind_tune);
  sc.ins_midi_note(0, 6, 10, 1, 0);   // columns 0..1
  // Both notes have the same line, colour and sign and touch at column 2. Without stacc in column
  // 1 they would read as one note of 3 columns.
  sc.ins_midi_note(6, 9, 10, 1, 0);   // column 2: the earlier note gets stacc
  EXPECT_TRUE(sc.get_section(10, 1)->stacc());
  EXPECT_EQ(walk(sc, 10, 0).len, 2);
  sc.clear_marks(0);
  // Starts at column 300 / 3 = 100 and ends at 101, so the end becomes 102, well past the first 40
  // columns.
  sc.ins_midi_note(300, 303, 10, 1, 0);
  EXPECT_EQ(sc.end, 102);
  EXPECT_GE(sc.len, 102);
  // A chord note of another colour over column 0 goes into the chain.
  sc.ins_midi_note(0, 3, 10, 4, 0);
  Section* head = sc.get_section(10, 0);
  ASSERT_NE(head->next(), nullptr);
  EXPECT_EQ(head->next()->colour(), 4u);
  EXPECT_EQ(head->colour(), 1u);
}

TEST_F(ScoreModel, MidiPercussionTakesTheFirstFreeLineUpwards) {
  Score sc(nullptr, 40, kind_tune);
  sc.ins_midi_perc(13, 2, 5);
  sc.ins_midi_perc(12, 2, 5);
  sc.ins_midi_perc(12, 2, 5);
  sc.ins_midi_perc(12, 2, 5);  // lines 2, 1 and 0 are taken: dropped
  for (int l = 0; l < 3; ++l) {
    Section* s = sc.get_section(l, 4);
    EXPECT_EQ(s->cat(), cat_note);
    EXPECT_TRUE(s->sampled());
    EXPECT_EQ(s->colour(), 5u);
  }
  EXPECT_EQ(sc.get_section(2, 4)->start_off(), 1u);
  EXPECT_EQ(sc.get_section(3, 4)->cat(), cat_empty);
  EXPECT_EQ(sc.end, 5);
}

TEST_F(ScoreModel, KeyboardNotesFillTheirCells) {
  Score sc(nullptr, 40, kind_tune);
  // The fields are line, column, length, and a byte with the sign above the low four bits and the
  // colour in them: 1 << 4 | 2 is sign 1, colour 2. The last note covers columns 60 to 62, and its
  // end column 63 plus one gives the end of 64.
  KeybNote rec[] = {{27, 0, 2, 1 << 4 | 2}, {30, 1, 1, 0x03}, {99, 0, 1, 0}, {20, 60, 3, 0x01}};
  sc.ins_keyb_notes(rec, 4);
  EXPECT_EQ(sc.end, 64);
  EXPECT_GE(sc.len, 64);
  EXPECT_EQ(walk(sc, 27, 0).len, 2);
  EXPECT_EQ(sc.get_section(27, 0)->sign(), 1u);
  EXPECT_EQ(sc.get_section(27, 0)->colour(), 2u);
  EXPECT_EQ(sc.get_section(30, 1)->colour(), 3u);
  EXPECT_EQ(walk(sc, 20, 60).len, 3);
}

}  // namespace
