#include "app/window/chords_state.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/capture.h"

namespace {

ChordsState with_entries() {
  const std::string text = "Cmaj7 0,4,7,11 chord\n\"major\" 0,2,4,5,7,9,11 scale\nten 0,16 chord\nfifth 0,7\n";
  ChordsState s;
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  read_scale_entries(f, s.entries);
  std::fclose(f);
  return s;
}

TEST(ChordsChoice, TypeChangesSetTheBoxAndKeySource) {
  ChordsState s = with_entries();
  ASSERT_EQ(s.entries.size(), 4u);
  struct Step {
    int choose;        // scales rbutton, or -1: the "local dep." box set to local
    bool local;
    int key_state, view_source;
    bool swap;
  };
  const Step steps[] = {
      {0, true, key_source_window, key_source_window, false},   // a chord: box on
      {-1, false, key_source_score, key_source_score, false},   // box off by hand
      {2, false, key_source_score, key_source_score, false},    // another chord: same type, box kept
      {1, false, key_source_score, key_source_score, false},    // a scale: box off
      {-1, true, key_source_window, key_source_window, false},
      {3, true, key_source_none, key_source_none, false},       // type 0
      {-1, false, key_source_none, key_source_none, false},     // the box alone changes nothing
      {0, true, key_source_window, key_source_window, false},
  };
  int i = 0;
  for (const Step& st : steps) {
    if (st.choose >= 0) ASSERT_TRUE(s.choose(st.choose));
    else s.set_local(st.local);
    EXPECT_EQ(s.local_dep, st.local) << "step " << i;
    EXPECT_EQ(s.key_state, st.key_state) << "step " << i;
    EXPECT_EQ(s.view_key_source(), st.view_source) << "step " << i;
    EXPECT_EQ(s.octave_swap, st.swap) << "step " << i;
    ++i;
  }
  EXPECT_FALSE(s.choose(4));
  EXPECT_FALSE(s.choose(-1));
}

TEST(ChordsChoice, SameEntryAgainSwapsOctaves) {
  ChordsState s = with_entries();
  const bool expect[] = {false, true, false, true};
  for (bool e : expect) {
    ASSERT_TRUE(s.choose(2));
    EXPECT_EQ(s.octave_swap, e);
  }
  ASSERT_TRUE(s.choose(0));
  EXPECT_FALSE(s.octave_swap);
  uint32_t rows[scale_notes];
  ASSERT_TRUE(s.choose(2));
  ASSERT_TRUE(s.choose(2));
  ASSERT_TRUE(s.rows(rows));
  EXPECT_EQ(rows[23], chord_row_root);  // swapped: the root at the bottom
}

TEST(ChordsChoice, NamesUseTheWindowsKeyOnlyForItsOwnSource) {
  ChordsState s = with_entries();
  MessageCapture msgs;
  EXPECT_EQ(s.name(0), "");
  EXPECT_TRUE(msgs.has("chord_or_scale_name: scales not yet read"));
  s.choose_key_row(12 - 2);  // D
  ASSERT_TRUE(s.choose(0));
  EXPECT_EQ(s.name(5), "chord: Dmaj7");
  s.set_local(false);
  EXPECT_EQ(s.name(5), "chord: Fmaj7");
  ASSERT_TRUE(s.choose(1));
  EXPECT_EQ(s.name(10), "scale: A major");
}

TEST(ChordsKeys, DegreeColumnOfD) {
  ChordsState s;
  s.choose_key_row(10);
  ASSERT_EQ(s.chosen_key, 2);
  // Rows from the top: B, Bb, A, Ab, G, Gb, F#, F, E, Eb, D, Db, C.
  const char* expect[13] = {"6", "", "5", "", "4", "3", "3", "", "2", "", "1", "7", ""};
  for (int r = 0; r < 13; ++r) EXPECT_EQ(s.degree_line(r), expect[r]) << r;
}

}  // namespace
