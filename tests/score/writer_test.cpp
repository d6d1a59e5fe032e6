/*
 * Compares the score text made by write_sco_string with expected strings, byte for byte. The
 * writer takes its tunes from the global list scores, so a test adds a tune, places notes in it
 * and then writes. The text opens with a line for the global meter, followed by one line per tune
 * with its header fields, name and notes.
 */
#include <gtest/gtest.h>

#include <string>

#include "score/score.h"
#include "score/scores.h"
#include "tests/score/model_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/tune_gen.h"

namespace {

using Writer = ModelTest;

// The tune goes into the global list, and the tests do not delete it themselves.
Score* add_tune(const char* name) {
  auto* sc = new Score(name, tune_len0, kind_tune);
  scores.add(sc);
  return sc;
}

GenNote note(int line, int col, int dur, int colour) {
  GenNote n{};
  n.line = line;
  n.col = col;
  n.dur = dur;
  n.colour = colour;
  return n;
}

TEST_F(Writer, EmptyListIsTheMeterAlone) { EXPECT_EQ(write_sco_string(8), "4m8\n"); }

// The p part holds portando delta and distance, the D part start and end offset. An offset alone
// still writes p0,0 in front of D, while a portando alone writes no D. The digit after s is 1 for
// stacc and 2 for sampled, and sampled wins if both are set.
TEST_F(Writer, ByteExactExamples) {
  struct Case {
    const char* what;
    GenNote n;
    const char* word;
  } cases[] = {
      {"plain", note(27, 0, 2, 2), "2L27N0d2i0s0c2g0 "},
      {"start offset", [] { GenNote n = note(27, 0, 1, 2); n.start_off = 1; return n; }(),
       "2L27N0d1i0s0c2g0p0,0D1,0 "},
      {"portando", [] { GenNote n = note(27, 0, 1, 2); n.porta_delta = -2; n.porta_dist = 4; return n; }(),
       "2L27N0d1i0s0c2g0p-2,4 "},
      {"end offset with portando",
       [] { GenNote n = note(3, 5, 3, 4); n.end_off = 2; n.porta_delta = 5; n.porta_dist = 31; n.sign = 2; n.group = 1; return n; }(),
       "2L3N5d3i2s0c4g1p5,31D0,2 "},
      {"stacc", [] { GenNote n = note(44, 1, 2, 0); n.stacc = true; return n; }(), "2L44N1d2i0s1c0g0 "},
      {"sampled", [] { GenNote n = note(0, 2, 1, 5); n.sampled = true; n.stacc = true; return n; }(),
       "2L0N2d1i0s2c5g0 "},
      {"last column", note(10, 39, 1, 1), "2L10N39d1i0s0c1g0 "},
  };
  for (const Case& c : cases) {
    // Removes the tune of the previous case, which would otherwise be written too.
    reset_model();
    Score* sc = add_tune("t");
    ASSERT_TRUE(place_note(sc, c.n)) << c.what;
    std::string want = std::string("4m8\n7m0e0g0k0 \"t\" ") + c.word + "\n";
    EXPECT_EQ(write_sco_string(8), want) << c.what;
  }
}

TEST_F(Writer, HeaderFieldsAndNoteOrder) {
  Score* a = add_tune("a b");
  a->meter = 8;  // equal to the global meter: written as 0
  a->end = 4;
  a->group = 2;
  a->set_key(3);
  place_note(a, note(5, 1, 1, 1));
  place_note(a, note(2, 1, 1, 3));
  place_note(a, note(9, 0, 6, 0));  // crosses the end column: written whole
  place_note(a, note(9, 7, 1, 3));  // beyond the end column: not written
  GenNote chord = note(2, 1, 1, 4);
  place_note(a, chord);  // a multi-note in the chain of (2, 1)
  Score* b = add_tune(nullptr);
  b->meter = 12;
  EXPECT_EQ(write_sco_string(8),
            "4m8\n"
            "7m0e4g2k3 \"a b\" 2L9N0d6i0s0c0g0 2L2N1d1i0s0c3g0 2L2N1d1i0s0c4g0 2L5N1d1i0s0c1g0 \n"
            "7m12e0g0k0 \"?\" \n");
  EXPECT_EQ(write_sco_string(12).substr(0, 5), "4m12\n");
}

TEST_F(Writer, DuplicatesAreReportedAndWritten) {
  MessageCapture msgs;
  Score* sc = add_tune("dup");
  place_note(sc, note(1, 9, 1, 2));
  Section* dup = sc->get_section(1, 9)->find_or_add(nullptr, kind_tune);
  *dup = *sc->get_section(1, 9);
  // The copy also took over the head's link, which points to dup itself. Without clearing it the
  // chain would never end.
  dup->set_next_ind(0);
  sc->get_section(3, 0)->set_cat(cat_invalid);
  EXPECT_EQ(write_sco_string(8), "4m8\n7m0e0g0k0 \"dup\" 2L1N9d1i0s0c2g0 2L1N9d1i0s0c2g0 \n");
  // Column 9 with a meter of 8 is measure 9 / 8 = 1, counted from 0.
  EXPECT_TRUE(msgs.has("duplicate multiple note in dup (meas nr 1)"));
  EXPECT_TRUE(msgs.has("save cat=3?"));
}

// A note of duration 3 covers three cells but is written once, so the writer marks cells while it
// runs. A mark left behind would change the second text or the category of a cell.
TEST_F(Writer, MarksAreClearedAfterEachTune) {
  Score* sc = add_tune("m");
  place_note(sc, note(4, 0, 3, 1));
  std::string first = write_sco_string(8);
  EXPECT_EQ(write_sco_string(8), first);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(sc->get_section(4, c)->cat(), cat_note);
}

}  // namespace
