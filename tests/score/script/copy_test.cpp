// Scripts that copy tunes into the music score and the scratch tune.
#include <sstream>

#include "score/notepool.h"
#include "tests/score/script/script_fixture.h"
#include "tests/support/case_name.h"

namespace {

// Puts a list of notes into plain text order, so that the tables can list them copy by copy. In
// this order "20:43:1:0:t0" comes before "20:9:1:0:t0". Each word is followed by a space, as in
// the lists from notes_of.
std::string sorted(const std::string& list) {
  std::istringstream in(list);
  std::vector<std::string> v;
  for (std::string w; in >> w;) v.push_back(w);
  std::sort(v.begin(), v.end());
  std::string out;
  for (const std::string& s : v) out += s + " ";
  return out;
}

// A script and the scores it must leave. A note reads line:column:colour:sign, and in the music
// score also the tag of its source: the tune's name index, or t127 for a copy of the music score
// itself. Times are measure.column, so with 8 columns per measure time:4.2 is column 34, while in
// t4, with meter 4, from:1 is column 4.
struct CopyCase {
  const char* script;
  const char* music;    // expected notes of the music score
  // Follows from the range copied, not from the last note: t1 is 40 columns long and gives 39,
  // though its last note starts at 35. The end of a range is exclusive, so from:0.3 to:1.2 takes
  // columns 3 to 9 and gives 6. A range may run past the tune: from:4 to:6 takes 16 columns and
  // gives 15.
  int last_col;
  const char* scratch;  // expected notes of the scratch tune, null: not checked
};

// t1 (index 0): black line 10 cols 0-1, red line 20 col 9, blue line 40 col 3,
// black line 30 col 35. k (1): key D, black line 5 col 0. t4 (2): meter 4, red
// line 12 col 5. s (3): black line 10 col 0, red line 10 col 1.
const CopyCase copy_cases[] = {
    {"add t1", "10:0:0:0:t0 10:1:0:0:t0 20:9:1:0:t0 30:35:0:0:t0 40:3:2:0:t0", 39, nullptr},
    {"add t1 time:0,4.2",
     "10:0:0:0:t0 10:1:0:0:t0 20:9:1:0:t0 30:35:0:0:t0 40:3:2:0:t0 "
     "10:34:0:0:t0 10:35:0:0:t0 20:43:1:0:t0 30:69:0:0:t0 40:37:2:0:t0",
     73, nullptr},
    {"take t1 from:1 to:2\nadd time:8", "20:65:1:0:t0", 71, "20:1:1:0"},
    {"add t1 shift:-12", "17:0:0:0:t0 17:1:0:0:t0 27:9:1:0:t0 37:35:0:0:t0", 39, nullptr},
    {"add t1 shift:2 raise:5", "9:0:0:0:t0 9:1:0:0:t0 19:9:1:0:t0 29:35:0:0:t0 39:3:2:0:t0", 39, nullptr},
    {"add t1 raise:2", "8:0:0:0:t0 8:1:0:0:t0 18:9:1:0:t0 28:35:0:0:t0 38:3:2:0:t0", 39, nullptr},
    {"add k raise:2", "3:0:0:1:t1", 39, nullptr},
    {"add t1 to:1\nadd t1 rt:1 to:1", "10:0:0:0:t0 10:1:0:0:t0 40:3:2:0:t0 10:16:0:0:t0 10:17:0:0:t0 40:19:2:0:t0",
     23, nullptr},
    {"add t1 from:0.3 to:1.2", "40:0:2:0:t0 20:6:1:0:t0", 6, nullptr},
    {"add t1 from:4 to:6", "30:3:0:0:t0", 15, nullptr},
    {"take t4 from:1 to:2\nadd", "12:1:1:0:t2", 3, "12:1:1:0"},
    {"take t1 to:1\ntake-nc t1 from:1 to:2 time:0\nadd", "10:0:0:0:t0 10:1:0:0:t0 40:3:2:0:t0 20:1:1:0:t0", 7,
     "10:0:0:0 10:1:0:0 40:3:2:0 20:1:1:0"},
    {"take t1 from:1 to:2\nput n1\nadd n1 time:1", "20:9:1:0:t4", 15, nullptr},
    {"add s\nadd song time:0.1", "10:0:0:0:t3 10:1:0:0:t127 10:1:1:0:t3 10:2:1:0:t127", 40, nullptr},
    {"add t1 to:1; add song time:8 to:1",
     "10:0:0:0:t0 10:1:0:0:t0 40:3:2:0:t0 10:64:0:0:t127 10:65:0:0:t127 40:67:2:0:t127", 71, nullptr},
};

class CopyScripts : public ScriptTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyScripts, GiveTheMusicScoreCellByCell) {
  const CopyCase& c = GetParam();
  // The order of these calls fixes the name indexes 0 to 3 that the expected tags refer to; a tune
  // made by put gets 4.
  tune("t1", {note(10, 0, 2, 0), note(20, 9, 1, 1), note(40, 3, 1, 2), note(30, 35, 1, 0)});
  tune("k", {note(5, 0)})->set_key(2);
  tune("t4", {note(12, 5, 1, 1)}, 4);
  tune("s", {note(10, 0, 1, 0), note(10, 1, 1, 1)});
  // Makes "song" mean the music score itself. "add song time:0.1" copies the notes that stood
  // there before the command: columns 0 and 1 give copies at 1 and 2, and the copies are not
  // copied again.
  base = "song";
  ASSERT_TRUE(run(c.script)) << messages();
  EXPECT_EQ(notes_of(music), sorted(c.music));
  EXPECT_EQ(music->last_col, c.last_col);
  EXPECT_EQ(music->end, c.last_col + 1);
  if (c.scratch) {
    EXPECT_EQ(notes_of(scratch), sorted(c.scratch));
  }
  EXPECT_EQ(messages(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, CopyScripts, testing::ValuesIn(copy_cases), LIRN_CASE_NAME(script));

TEST_F(ScriptTest, EveryAddMarksItsColumnWithTheTuneName) {
  tune("t1", {note(10, 0)});
  // Both adds reach column 16 (measure 2), and the second leaves its own mark there although its
  // note coincides with the first one's.
  ASSERT_TRUE(run("add t1 time:0,2\nadd t1 time:2"));
  EXPECT_EQ(all_recs(music), "0=[11:t1] 16=[11:t1; 11:t1] ");
}

TEST_F(ScriptTest, TakeGivesTheScratchTuneTheSourcesSigns) {
  Score* k = tune("k", {note(5, 0)}, 6);
  k->set_key(3);
  k->signs_mode = 2;
  ASSERT_TRUE(run("take k"));
  EXPECT_EQ(scratch->name_ind, k->name_ind);
  EXPECT_EQ(scratch->meter, 6);
  EXPECT_EQ(scratch->signs_mode, 2);
  EXPECT_EQ(scratch->key, 3);
  // The signs are compared line by line, since the key number alone wouldn't show that they were
  // carried over.
  for (int l = 0; l < sclin_max; ++l) EXPECT_EQ(scratch->lines[l].sign, k->lines[l].sign) << l;
}

TEST_F(ScriptTest, PutRefillsAnExistingTune) {
  Score* old = tune("old", {note(1, 1), note(2, 2)});
  tune("t1", {note(20, 3)});
  // The tune is refilled in place: its former notes go, the pointer stays valid and the list gains
  // no entry.
  ASSERT_TRUE(run("take t1\nput old"));
  EXPECT_EQ(notes_of(old), "20:3:0:0 ");
  EXPECT_EQ(scores.count(), 2);
}

TEST_F(ScriptTest, PutMakesANewTuneThroughTheHook) {
  static std::string made;
  made.clear();
  // The hook has to create the tune, register it in scores and return it; the run then fills the
  // returned score from the scratch tune.
  script_hooks.new_tune = [](const char* name) {
    made = name;
    Score* sc = new Score(name, tune_len0, kind_tune);
    scores.add(sc);
    return sc;
  };
  tune("t1", {note(20, 3)});
  ASSERT_TRUE(run("take t1\nput fresh"));
  EXPECT_EQ(made, "fresh");
  ASSERT_NE(scores.find("fresh"), nullptr);
  EXPECT_EQ(notes_of(scores.find("fresh")), "20:3:0:0 ");
}

TEST_F(ScriptTest, AddAtTheStartOfALineShowsItsMeasure) {
  static std::vector<std::string> lines;
  lines.clear();
  script_hooks.measure_set_line = [](int line, const char* text) {
    lines.push_back(std::to_string(line) + ":" + text);
  };
  tune("t1", {note(10, 0)});
  // Lines are counted from 0 and the comment line counts too. The third line reports "2:5": only
  // the first time of its list, and of 5.2 only the measure. Leading blanks don't matter, so the
  // indented add gives "3:1".
  ASSERT_TRUE(run("add t1 time:3\n# comment\nadd t1 time:5.2,7; add t1 time:9\n  add t1 time:1"));
  // Not the very first word of the text, nor an add behind ';'.
  EXPECT_EQ(lines, (std::vector<std::string>{"2:5", "3:1"}));
}

TEST_F(ScriptTest, AFullPoolFailsTheRunAndKeepsTheColumnsCopiedBefore) {
  std::vector<GenNote> chord;
  for (int l = 0; l < 30; ++l) chord.push_back(note(l, 0, 1, l % 6));
  Score* t = tune("t1", chord);
  // A chain of 35 notes of different kinds in one cell: each copy needs 35 pool cells.
  for (int i = 1; i < 36; ++i) {
    Section* s = t->get_section(0, 0)->find_or_add(nullptr, kind_tune);
    ASSERT_NE(s, nullptr);
    s->set_cat(cat_note);
    s->set_colour(i % 6);
    s->set_group(i / 6 % 3);
    s->set_sampled(i / 18);
  }
  // 245 copies into columns of their own: more than the music half's 8191 cells.
  std::string script;
  // 49 times per add is the longest list that is accepted, so the 245 copies are spread over five
  // commands. They need 245 * 35 = 8575 cells.
  for (int i = 0; i < 5; ++i) {
    script += "add t1 time:" + std::to_string(i * 49);
    for (int m = 1; m < 49; ++m) script += "," + std::to_string(i * 49 + m);
    script += "\n";
  }
  EXPECT_FALSE(run(script));
  EXPECT_TRUE(msgs.has("> 16384 multi notes")) << messages();
  // A failed run must still leave the score consistent: last_col and end describe what was copied
  // before the pool ran out.
  EXPECT_GT(music->last_col, 0);
  EXPECT_EQ(music->end, music->last_col + 1);
}

TEST_F(ScriptTest, ACommandLineAddsToTheMusicScoreAsItIs) {
  tune("t1", {note(10, 0)});
  ASSERT_TRUE(run("extended-syntax\nadd t1"));
  // With false as second argument nothing is reset: the new copy starts at the old end, column 40,
  // and extended_syntax stays on until the next fresh run.
  ASSERT_TRUE(run("add t1", false));
  EXPECT_TRUE(extended_syntax);
  EXPECT_EQ(notes_of(music), "10:0:0:0:t0 10:40:0:0:t0 ");
  ASSERT_TRUE(run("add t1"));
  EXPECT_FALSE(extended_syntax);
}

TEST_F(ScriptTest, ExtendedSyntaxAddsTheGroupSelectorsOncePerRun) {
  static int radios;
  radios = 0;
  script_hooks.add_group_radios = [] { ++radios; };
  ASSERT_TRUE(run("extended-syntax\nextended-syntax; set red a-1:4"));
  EXPECT_EQ(radios, 1);
  EXPECT_EQ(recs_at(music, 0), "59:c1 4,1,0,0");
}

TEST_F(ScriptTest, SampleDirListIsReplaced) {
  static std::vector<std::string> dirs;
  dirs.clear();
  script_hooks.sample_dirs_clear = [] { dirs.push_back("clear"); };
  script_hooks.sample_dir_add = [](const char* d) { dirs.push_back(d); };
  // The run fails at the second line, where sample-dir has no list, but the list from the first
  // line has already been handed over. Blanks around a comma are not part of a name.
  EXPECT_FALSE(run("sample-dir:.,/x/y ,z\nsample-dir\n"));
  EXPECT_EQ(dirs, (std::vector<std::string>{"clear", ".", "/x/y", "z"})) << messages();
  EXPECT_TRUE(msgs.has("unknown cmd 'sample-dir' in script, line 2"));
}

}  // namespace
