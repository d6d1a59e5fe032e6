/*
 * Feeds score text to read_sco_string and checks the tunes, notes, meter and messages that come
 * out. Bad input has three outcomes: an unreadable record ends the reading, a note with a field
 * out of range is skipped, and a bad header field falls back to its default. The reader fills the
 * global tunes list and note pool, so tests that loop over cases call reset_model before each one.
 * The later tests compare with the text that write_sco_string makes, so reader and writer are
 * checked against each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score/notepool.h"
#include "score/score.h"
#include "score/scores.h"
#include "tests/score/model_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/tune_gen.h"

namespace {

using Reader = ModelTest;

struct Read {
  bool ok;
  int meter;
  std::vector<std::string> msgs;
};
// Reads with a capture of its own, so the messages belong to this one call. The meter starts at 8,
// so another value proves that the text set it.
Read read(const std::string& text, bool apply_meter = true) {
  MessageCapture msgs;
  Read r{false, 8, {}};
  r.ok = read_sco_string(text, apply_meter, &r.meter);
  r.msgs = msgs.lines;
  return r;
}

// Gives the first note of the chain at a line and column. The tune index is not checked, so the
// tune must have been read.
Section* cell(int tune, int line, int col) { return scores.items[tune]->get_section(line, col); }

TEST_F(Reader, MeterRecordOnLoadOnly) {
  // The record is accepted, but without apply_meter its 12 is not stored.
  EXPECT_EQ(read("4m12", false).meter, 8);
  Read r = read("4m12\n");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.meter, 12);
  EXPECT_TRUE(r.msgs.empty());
}

TEST_F(Reader, AgeFourHeaderAndName) {
  Read r = read("4m8\n7m0e16g1k3 \"my tune\" 2L27N0d2i0s0c2g0 ");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(scores.count(), 1);
  Score* sc = scores.items[0];
  EXPECT_STREQ(tune_name(sc), "my tune");
  EXPECT_EQ(sc->len, 40);
  EXPECT_EQ(sc->end, 16);
  EXPECT_EQ(sc->group, 1);
  EXPECT_EQ(sc->key, 3);
  for (int l : {0, 1, 4}) EXPECT_EQ(sc->lines[l].sign, 2) << l;  // B, A and E flat
  EXPECT_EQ(sc->lines[2].sign, 0);
  EXPECT_EQ(cell(0, 27, 1)->colour(), 2u);
  EXPECT_EQ(cell(0, 27, 2)->cat(), cat_empty);
}

TEST_F(Reader, EmptyQuotesLeaveTheTuneUnnamed) {
  ASSERT_TRUE(read("7m0e0g0k0 \"\" 2L1N0d1i0s0c0g0").ok);
  EXPECT_EQ(scores.items[0]->name_ind, -1);
  EXPECT_EQ(cell(0, 1, 0)->cat(), cat_note);
}

TEST_F(Reader, OlderAges) {
  // Older headers give the key as masks of flats (f) and sharps (s): f64 is B flat, so key 5, and
  // s9 is F and C sharp, so key 2. Ages 1 and 2 have a bare word as name; age 3 has quotes and a
  // key number.
  struct Case {
    const char* what;
    const char* text;
    int key, group, colour, note_group;
    const char* name;
  } cases[] = {
      {"age 1", "5c0a0f64s0m0e0 tune 2L20N0d1i0s0c1a0", 5, 0, 1, 0, "tune"},
      {"age 1 portando", "5c0a0f0s9m0e0 t 2L20N0d1i0s0c1a0p3,2D1,2", 2, 0, 1, 0, "t"},
      {"age 2", "5c0a0f0s0m0e0g2 x 2L20N0d1i0s0c4a7g2", 0, 2, 4, 2, "x"},
      {"age 3", "6a1m0e0g1k8 \"old\" 2L20N0d1i0s0c3a0g1p1,1", 8, 1, 3, 1, "old"},
  };
  for (const Case& c : cases) {
    reset_model();
    Read r = read(c.text);
    ASSERT_TRUE(r.ok) << c.what;
    ASSERT_EQ(scores.count(), 1) << c.what;
    Score* sc = scores.items[0];
    EXPECT_EQ(sc->key, c.key) << c.what;
    EXPECT_EQ(sc->group, c.group) << c.what;
    EXPECT_STREQ(tune_name(sc), c.name) << c.what;
    EXPECT_EQ(cell(0, 20, 0)->colour(), unsigned(c.colour)) << c.what;
    EXPECT_EQ(cell(0, 20, 0)->group(), unsigned(c.note_group)) << c.what;
  }
  // The model still holds the tune of the last case, whose p1,1 gives this 1.
  EXPECT_EQ(cell(0, 20, 0)->porta_delta(), 1);
  reset_model();
  // The numbers after p are the portando delta and distance; those after D are the start and end
  // offsets.
  read("5c0a0f0s9m0e0 t 2L20N0d1i0s0c1a0p3,2D1,2");
  Section* s = cell(0, 20, 0);
  EXPECT_EQ(s->porta_delta(), 3);
  EXPECT_EQ(s->porta_dist(), 2u);
  EXPECT_EQ(s->start_off(), 1u);
  EXPECT_EQ(s->end_off(), 2u);
}

// Errors that end the reading: the message, and the tunes read before stay.
TEST_F(Reader, ErrorCorpus) {
  // msg is null where the text reads without an error. tunes counts a tune whose own header is
  // bad, because the tune exists by the time its fields are refused. A note before any header
  // fails with "age=0".
  struct Case {
    const char* text;
    const char* msg;
    int tunes;
  } cases[] = {
      {"2L20N0d1i0s0c1g0", "age=0", 0},
      {"7m0e0g0k0 \"a\" 2L20N0d1i0s0", "bad code: 2L20N0d1i0s0", 1},
      {"7m0e0g0k0 \"a\" 2L20N0d1i0s0c1g0p1,2D3,4x5", nullptr, 1},
      {"x2L3", "bad .sco code: x2L3", 0},
      {"23", "bad .sco code: 23", 0},
      {"4m8 3a1", "old score file?", 0},
      {"0x", "unknown code 0", 0},
      {"1m8", "unknown code 1", 0},
      {"8m0", "unknown code 8", 0},
      {"4mx", "bad code: 4mx", 0},
      {"4m99999999999", "bad code: 4m99999999999", 0},
      {"7m0e0g0 \"a\"", "bad code: 7m0e0g0", 1},
      {"7m0e0g0k0 \"a\" 7m0 \"b\"", "bad code: 7m0", 2},
      {"6a0m0e0g0 \"a\"", "bad code: 6a0m0e0g0", 1},
      {"5c0a0f0s0m0 x", "bad code: 5c0a0f0s0m0", 1},
      {"7m0e0g0k0 \"a\" 2L1N999999999999d1i0s0c0g0", "bad code: 2L1N999999999999d1i0s0c0g0", 1},
  };
  for (const Case& c : cases) {
    reset_model();
    Read r = read(c.text);
    EXPECT_EQ(r.ok, c.msg == nullptr) << c.text;
    if (c.msg) {
      EXPECT_EQ(r.msgs, std::vector<std::string>{c.msg}) << c.text;
    }
    EXPECT_EQ(scores.count(), c.tunes) << c.text;
  }
}

// Fields out of range: the note is reported and skipped, the reading goes on.
TEST_F(Reader, BadNotesAreSkipped) {
  const char* bad[] = {
      "2L45N0d1i0s0c0g0", "2L-1N0d1i0s0c0g0", "2L1N-1d1i0s0c0g0", "2L1N0d0i0s0c0g0",
      "2L1N0d-3i0s0c0g0", "2L1N0d1i3s0c0g0",  "2L1N0d1i0s4c0g0",  "2L1N0d1i0s0c6g0",
      "2L1N0d1i0s0c0g3",  "2L1N65530d10i0s0c0g0", "2L1N0d2000000000i0s0c0g0",
  };
  for (const char* word : bad) {
    reset_model();
    Read r = read(std::string("7m0e0g0k0 \"a\" ") + word + " 2L2N1d1i0s0c1g0");
    EXPECT_TRUE(r.ok) << word;
    EXPECT_EQ(r.msgs, std::vector<std::string>{std::string("bad code: ") + word});
    // Column 0 is empty on every line: no part of a refused note is left behind.
    for (int l = 0; l < sclin_max; ++l) EXPECT_EQ(cell(0, l, 0)->cat(), cat_empty) << word;
    EXPECT_EQ(cell(0, 2, 1)->colour(), 1u) << word;
    // A refused note must not have made the score longer either.
    EXPECT_EQ(scores.items[0]->len, 40) << word;
  }
}

TEST_F(Reader, BadHeaderFieldsFallBackToDefaults) {
  Read r = read("4m0\n7m-2e-1g7k13 \"a\" 2L1N0d1i0s0c0g0\n7m0e0g0k-1 \"b\"");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.meter, 8);
  // The bad meter, end and group of one header share a single message, while a bad key has its
  // own; so the first header gives two and the second only one.
  EXPECT_EQ(r.msgs, (std::vector<std::string>{"bad code: 4m0", "bad code: 7m-2e-1g7k13",
                                              "bad key 13: C used", "bad key -1: C used"}));
  ASSERT_EQ(scores.count(), 2);
  Score* a = scores.items[0];
  EXPECT_EQ(a->meter + a->end + a->group + a->key, 0);
  EXPECT_EQ(cell(0, 1, 0)->cat(), cat_note);
}

TEST_F(Reader, LongScoresAreCapped) {
  Read r = read("7m0e70000g0k0 \"a\" 7m0e65535g0k0 \"b\" 2L0N65535d1i0s0c0g0");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(scores.items[0]->end, 0);
  EXPECT_EQ(scores.items[0]->len, 40);
  // Growing goes by multiples of 40, and the next one above 65535 is 65560, so the length is cut
  // to the cap of 65536. The note in the last column then still fits.
  EXPECT_EQ(scores.items[1]->len, max_score_len);
  EXPECT_EQ(cell(1, 0, 65535)->cat(), cat_note);
}

TEST_F(Reader, LongAndOddNames) {
  std::string name60(60, 'n');
  // Only 50 of the 60 letters are kept, but the rest of the name is passed over up to its closing
  // quote, or the note after it would be lost.
  Read r = read("7m0e0g0k0 \"" + name60 + "\" 2L1N0d1i0s0c0g0 7m0e0g0k0 2L2N0d1i0s0c0g0");
  EXPECT_TRUE(r.ok);
  ASSERT_EQ(scores.count(), 2);
  EXPECT_EQ(std::string(tune_name(scores.items[0])), std::string(50, 'n'));
  EXPECT_EQ(cell(0, 1, 0)->cat(), cat_note);
  EXPECT_EQ(scores.items[1]->name_ind, -1);  // no quote: unnamed, the note is still read
  EXPECT_EQ(cell(1, 2, 0)->cat(), cat_note);
  reset_model();
  EXPECT_TRUE(read("7m0e0g0k0 \"unclosed").ok);
  EXPECT_STREQ(tune_name(scores.items[0]), "unclosed");
}

TEST_F(Reader, LineEndsAndStrayBytes) {
  std::string lf = "4m8\n7m0e0g0k0 \"t\" 2L27N0d2i0s0c2g0 \n7m0e0g0k0 \"u\" \n";
  ASSERT_TRUE(read(lf).ok);
  std::string want = write_sco_string(8);
  // An array, so that its size is known despite the zero bytes inside: a string made from a plain
  // pointer would end at the first one. The - 1 below leaves out the final terminator.
  const char nuls[] = "4m8\n7m0e0g0k0 \"t\" 2L27N0d2i0s0c2g0 \0 \n7m0e0g0k0 \"u\" \0";
  for (std::string text : {std::string("4m8\r\n7m0e0g0k0 \"t\" 2L27N0d2i0s0c2g0 \r\n7m0e0g0k0 \"u\" \r\n"),
                           std::string("4m8\t\n7m0e0g0k0\t\"t\"\t2L27N0d2i0s0c2g0\n\n7m0e0g0k0 \"u\""),
                           std::string(nuls, sizeof nuls - 1)}) {
    reset_model();
    Read r = read(text);
    EXPECT_TRUE(r.ok) << text;
    EXPECT_TRUE(r.msgs.empty()) << text;
    EXPECT_EQ(write_sco_string(8), want) << text;
  }
}

TEST_F(Reader, FileCutAtEveryByte) {
  reset_model();
  gen_tunes(7, GenOptions{2, 15, 30, 4});
  std::string full = write_sco_string(8);
  // Runs from the empty text up to and including the whole one. Each step reads its prefix again,
  // so the work grows with the square of the length; the generated text has to stay short.
  for (size_t n = 0; n <= full.size(); ++n) {
    reset_model();
    Read r = read(full.substr(0, n));
    // Only a cut word is reported; what came before it reads cleanly.
    EXPECT_LE(r.msgs.size(), 1u) << n;
    // rfind with position 0 tests whether the message starts with "bad ".
    for (const std::string& m : r.msgs) EXPECT_EQ(m.rfind("bad ", 0), 0u) << n << ": " << m;
  }
  reset_model();
  EXPECT_TRUE(read(full).ok);
  EXPECT_EQ(write_sco_string(8), full);
}

TEST_F(Reader, DuplicatesReadIntoOneChain) {
  // Equal notes are not merged: the second one is chained behind the first.
  ASSERT_TRUE(read("7m0e0g0k0 \"d\" 2L1N0d1i0s0c2g0 2L1N0d1i0s0c2g0").ok);
  Section* head = cell(0, 1, 0);
  ASSERT_NE(head->next(), nullptr);
  EXPECT_TRUE(head->same_kind(*head->next()));
}

TEST_F(Reader, FullPoolDropsWholeNotesAndReportsOnce) {
  // 10000 two-column notes of one colour stacked in the chains of columns 0..1.
  std::string text = "7m0e0g0k0 \"p\" ";
  // The first 45 notes go into the score's own cells. Each later one takes two pool sections, one
  // per column, until the pool is full.
  for (int i = 0; i < 10000; ++i) text += "2L" + std::to_string(i % 45) + "N0d2i0s1c1g0 ";
  Read r = read(text);
  EXPECT_TRUE(r.ok);
  // One message stands for thousands of dropped notes: 10000 - 45 - 4095 = 5860.
  EXPECT_EQ(r.msgs, std::vector<std::string>{"> 8192 multi notes"});
  for (int l = 0; l < sclin_max; ++l) {
    // Column 0 and column 1 hold the same number of notes on every line.
    int n0 = 0, n1 = 0;
    for (Section* p = cell(0, l, 0); p; p = p->next()) ++n0;
    for (Section* p = cell(0, l, 1); p; p = p->next()) ++n1;
    EXPECT_EQ(n0, n1) << l;
  }
  // That is 4095 whole notes of two sections each.
  EXPECT_EQ(note_pool.used(kind_tune), 8190);
}

TEST_F(Reader, RoundTripsOfGeneratedTunes) {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    reset_model();
    gen_tunes(seed, GenOptions{});
    // The dumps are taken before reset_model removes the tunes. They catch what a comparison of
    // texts cannot: something the writer leaves out would be missing from both texts.
    std::vector<std::string> dumps;
    for (int i = 0; i < scores.count(); ++i) dumps.push_back(cell_dump(scores.items[i]));
    // Even seeds use 12, since a lost meter record would go unnoticed with the default of 8.
    std::string first = write_sco_string(seed % 2 ? 8 : 12);
    reset_model();
    Read r = read(first);
    ASSERT_TRUE(r.ok) << seed;
    EXPECT_TRUE(r.msgs.empty()) << seed;
    EXPECT_EQ(r.meter, seed % 2 ? 8 : 12);
    EXPECT_EQ(write_sco_string(r.meter), first) << seed;
    ASSERT_EQ(scores.count(), int(dumps.size()));
    for (int i = 0; i < scores.count(); ++i)
      EXPECT_EQ(cell_dump(scores.items[i]), dumps[i]) << "seed " << seed << " tune " << i;
  }
}

}  // namespace
