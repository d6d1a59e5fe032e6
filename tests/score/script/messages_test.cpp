// What a run reports, and where it stops.
#include <climits>
#include <string>

#include "score/abc_script.h"
#include "score/pitch.h"
#include "score/score_hooks.h"
#include "score/scores.h"
#include "tests/score/script/script_fixture.h"
#include "tests/support/case_name.h"

namespace {

// One script with its result. A run can succeed and still print: a row with ok true and a message
// is a warning, and the script goes on after it.
struct MessageCase {
  const char* script;
  bool ok;
  const char* messages;  // every message, each followed by '|'
};

const MessageCase message_cases[] = {
    {"", true, ""},
    {"# only a comment\n\n  \n;;\n", true, ""},
    {"add", true, ""},
    {"take", false, "error in script|"},
    {"take from:1 to:2", false, "error in script|"},
    {"put\nadd t1", false, "tune name missing after put cmd|"},
    {"put", false, "tune name missing after put cmd|"},
    {"mute", false, "'mute' not supported, use 'ampl:0'|"},
    {"exit\nbogus", true, ""},
    {"add t1\n\nbogus x", false, "unknown cmd 'bogus' in script, line 3|"},
    {"\n\nadd t1 nosuch", false, "tune 'nosuch' unknown, line 3|"},
    {"add t1 foo:1", false, "unk option 'foo'|"},
    {"add t1 time:1,-1", false, "negative time|"},
    {"add t1 rt:-1", false, "negative time at rt: command|"},
    {"add t1 from:-1", false, "negative time at from: command|"},
    {"add t1 to:-0.1", false, "negative time at stop: command|"},
    {"add t1 time:99999999", false, "score too long: 262184 columns (max 65536)|"},
    {"add t1 shift:99999999", true, ""},
    {"set red\nadd t1", false, "unk option 'add' at set cmd, line 1|"},
    {"set pink dc:1", false, "unk option 'pink' at set cmd, line 1|"},
    {"set red phys-mod:1,2,3,0", false, "bad option 'phys-mod' at set cmd, line 1|"},
    {"\nset red a-1:5", false, "a-1: only if extended-syntax|"},
    {"set red eq-0:blue", false, "eq-0: only if extended-syntax|"},
    {"set purple sth:1,2,3", false, "purple start-harm: no comma|"},
    {"set red time:-1.1 dc:1", false, "negative time|"},
    {"set red time:-0.1 dc:1", true, ""},
    {"set red rt:-2 dc:1", false, "negative time at rt: command|"},
    {"set tempo:5", true, "bad tempo value: 5 (at least 10)|"},
    {"set green tone:1 dc:2", true, "skipping green 'tone' command|"},
    {"set purple tone:1", true, "'purple tone:' is deprecated, use 'sound:'|"},
    {"set purple ch:1", true, "'purple chorus: (ch:)' is deprecated, use 'sound:1'|"},
    {"set brown sb:1", true, "'black/brown subband: (sb:)' deprecated, use e.g. fm:-1,..|"},
    {"set blue sampled:1", true, "'sampled:' is deprecated, use 'phm:' and 'wa:'|"},
    {"out-par transp-3:0,0,0,0,0,0", false, "transp: group = 3|"},
    {"out-par transp-1:0,0,0", false, "transp: no comma|"},
    {"out-par midi-instr-0:1,2", false, "midi-instr: no comma|"},
    {"out-par midi-perc-5:1,2,3,4,5,6", false, "midi-perc: group = 5|"},
    {"out-par midi-instr-12:1,2,3,4,5,6", false, "midi-instr: group = 12|"},
    {"out-par foo:1", false, "unk option 'foo:' with out-par cmd, line 1|"},
    {"out-par bar", false, "unk option 'bar' at out-par cmd, line 1|"},
    {"out-par key:X", false, "unknown key X|"},
    {"out-par nupq:0", true, "bad nupq value: 0 (at least 1)|"},
    {"out-par time:-1 key:C", false, "negative time|"},
};

class Messages : public ScriptTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(Messages, AreTheRunsOwn) {
  const MessageCase& c = GetParam();
  tune("t1", {note(10, 0)});
  EXPECT_EQ(run(c.script), c.ok);
  // The whole text is compared, so an additional message fails the case as well as a missing one.
  EXPECT_EQ(messages(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Table, Messages, testing::ValuesIn(message_cases), LIRN_CASE_NAME(script));

TEST_F(ScriptTest, AnErrorKeepsWhatTheCommandsBeforeItBuilt) {
  tune("t1", {note(10, 0)});
  EXPECT_FALSE(run("add t1\nset red dc:2\nadd t1 nosuch\nadd t1"));
  EXPECT_EQ(notes_of(music), "10:0:0:0:t0 ");
  // The setting lands at column 40 because t1 is 40 columns long and set works from where the last
  // add ended. The fourth line would have added a second note, so the single note above shows that
  // the run stopped at the error.
  EXPECT_EQ(recs_at(music, 40), "23:2");
}

TEST_F(ScriptTest, TheLastLineNeedsNoNewline) {
  // An empty base name never matches the empty word at the end of the text.
  tune("t1", {note(10, 0)});
  base = "";
  for (const char* s : {"add t1", "add t1 ", "add", "take t1\nadd", "set red dc:1", "out-par key:C", "add t1 #x"})
    EXPECT_TRUE(run(s)) << s << messages();
}

TEST_F(ScriptTest, FiftyTimesLeaveTheListEmpty) {
  tune("t1", {note(10, 0)});
  // The list takes one entry more than there are times: 50 times reach index 50 of an array of 50,
  // while 49 fit. An overflow drops the whole list instead of cutting it short, so nothing is
  // added, yet the run succeeds.
  std::string s = "add t1 time:0";
  for (int i = 1; i < 50; ++i) s += "," + std::to_string(i);
  EXPECT_TRUE(run(s));
  EXPECT_EQ(messages(), "Array: index=50 (>=50)|");
  EXPECT_EQ(notes_of(music), "");
  std::string ok = "add t1 time:0";
  for (int i = 1; i < 49; ++i) ok += "," + std::to_string(i);
  // Messages pile up over the runs of a test, so the earlier one is removed before the second run
  // is judged.
  msgs.lines.clear();
  EXPECT_TRUE(run(ok));
  EXPECT_EQ(messages(), "");
  // The last time is 48, at 8 columns each, and the tune's own last column is 39: 384 + 39 = 423.
  EXPECT_EQ(music->last_col, 48 * 8 + 39);
}

TEST_F(ScriptTest, RunsAreRefusedWhilePlaying) {
  tune("t1", {note(10, 0)});
  score_hooks.playing = [] { return true; };
  EXPECT_FALSE(run("add t1"));
  // Put back before the checks, as the hook is global and would block the runs of later tests.
  score_hooks.playing = nullptr;
  EXPECT_EQ(messages(), "script: not while playing|");
  EXPECT_EQ(notes_of(music), "");
}

TEST_F(ScriptTest, AFreshRunResetsTheAbcStateAndTheMeasureColumn) {
  // Counts both hooks together; 2 means that each was called for the one run. It is static because
  // the lambdas capture nothing.
  static int resets;
  resets = 0;
  script_hooks.measure_reset = [] { ++resets; };
  script_hooks.reset_eq = [] { ++resets; };
  ASSERT_TRUE(run("out-par single-voice header:h.abc transp-2:1,-24,24,25,0,3 annotate:1,5,9"));
  EXPECT_EQ(resets, 2);
  EXPECT_TRUE(abc_script.single_voice);
  EXPECT_STREQ(abc_script.header, "h.abc");
  // The bounds -24 and 24 are accepted. 25 is reported and becomes 0, and the values around it
  // keep their places.
  EXPECT_EQ(std::vector<int>(abc_script.transp[2], abc_script.transp[2] + 6), (std::vector<int>{1, -24, 24, 0, 0, 3}));
  EXPECT_EQ(abc_script.nr_marks, 3);
  EXPECT_EQ(abc_script.marks[2], 9);
  EXPECT_EQ(messages(), "bad transpose value: 25|");
  // With false as second argument the run continues on the old state, so single_voice stays set;
  // the default starts afresh and clears it.
  ASSERT_TRUE(run("exit", false));
  EXPECT_TRUE(abc_script.single_voice);
  ASSERT_TRUE(run("exit"));
  EXPECT_FALSE(abc_script.single_voice);
}

TEST_F(ScriptTest, AnnotationsStopAtZ) {
  std::string s = "out-par annotate:0";
  // Marks 0 to 27 make 28, two more than there are letters. The first 26 are kept, so the last has
  // index 25, and the surplus gives one message, not two.
  for (int i = 1; i < 28; ++i) s += "," + std::to_string(i);
  ASSERT_TRUE(run(s + " key:D"));
  EXPECT_EQ(abc_script.nr_marks, 26);
  EXPECT_EQ(abc_script.marks[25], 25);
  EXPECT_EQ(messages(), "out-par: annotation > 'Z', line 1|");
}

// A word of 100 characters or more fails the run at its line, before its
// command does anything; what the lines before it built stays.
struct LongWordCase {
  const char* before;  // the script up to the long word
  const char* after;   // the rest of its line and the lines behind it
  int line;
};

const LongWordCase long_word_cases[] = {
    {"add t1\nsample-dir:", ",/b\nadd t1 time:4", 2},
    {"add t1\nset red dc:", " dc:2\nadd t1", 2},
    {"add t1\nset red\n dc:", "", 3},
    {"add t1\nadd ", " time:4", 2},
    {"add t1\nadd t1 time:", ",4", 2},
    {"add t1\nput ", "\nadd t1", 2},
    {"add t1\n", " add t1", 2},
    {"add t1\nout-par header:", "", 2},
    {"add t1\nout-par key:", "", 2},
    {"add t1\nout-par transp-0:1,2,3,4,5,", "", 2},
    {"add t1\nout-par annotate:", ",3", 2},
    {"add t1\nset red msynth:", "", 2},
    {"add t1 # a comment\n  set red stw:1,", "", 2},
};

class LongWords : public ScriptTest, public testing::WithParamInterface<LongWordCase> {};

TEST_P(LongWords, FailTheRunWithTheirLine) {
  const LongWordCase& c = GetParam();
  static int dir_calls, patch_calls;
  // These statics keep their values between the cases of the table, so each case starts them at 0
  // again.
  dir_calls = patch_calls = 0;
  script_hooks.sample_dirs_clear = [] { ++dir_calls; };
  script_hooks.sample_dir_add = [](const char*) { ++dir_calls; };
  script_hooks.parse_msynth = [](int, const char*, uint8_t*) { return ++patch_calls, true; };
  tune("t1", {note(10, 0)});
  // "/samples/" has 9 characters, and 111 more make 120, over the limit of 99.
  std::string word = "/samples/" + std::string(111, 'x');  // 120 characters
  EXPECT_FALSE(run(c.before + word + c.after));
  EXPECT_EQ(messages(), "strtok: buf overflow|word too long (100 characters or more) in script, line " +
                            std::to_string(c.line) + "|");
  // The note and the record come from the first line of the script. The checks after them show
  // that the failing line left no setting, no hook call and no new tune behind.
  EXPECT_EQ(notes_of(music), "10:0:0:0:t0 ");
  EXPECT_EQ(all_recs(music), "0=[11:t1] ");
  EXPECT_EQ(dir_calls + patch_calls, 0);
  EXPECT_STREQ(abc_script.header, "");
  EXPECT_EQ(abc_script.transp[0][0], 0);
  EXPECT_EQ(abc_script.nr_marks, 0);
  EXPECT_EQ(scores.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, LongWords, testing::ValuesIn(long_word_cases), LIRN_CASE_NAME(before));

TEST_F(ScriptTest, AWordOfNinetyNineCharactersIsRead) {
  // The longest word allowed. The limit applies to the value alone: "sample-dir:" in front of it
  // would otherwise push it over 99.
  std::string dir = std::string(99, 'd');
  static std::string added;
  added.clear();
  script_hooks.sample_dir_add = [](const char* p) { added = p; };
  EXPECT_TRUE(run("sample-dir:" + dir + "\nset red m:" + std::string(99, 'n')));
  EXPECT_EQ(added, dir);
  EXPECT_EQ(messages(), "");
  EXPECT_NE(all_recs(music), "");
}

TEST_F(ScriptTest, ANulByteFailsTheRunWithItsLineAndRunsNothing) {
  tune("t1", {note(10, 0)});
  using namespace std::string_literals;
  struct Case {
    std::string text;
    const char* msg;
  } cases[] = {
      {"add t1\nset red dc:2\0 dc:3\nadd t1"s, "NUL byte in script, line 2|"},
      {"\0add t1"s, "NUL byte in script, line 1|"},
      {"add t1\n\n\n# x\0"s, "NUL byte in script, line 4|"},
  };
  for (const Case& c : cases) {
    msgs.lines.clear();
    EXPECT_FALSE(run(c.text));
    EXPECT_EQ(messages(), c.msg);
    EXPECT_EQ(notes_of(music), "");
    EXPECT_EQ(all_recs(music), "");
  }
}

TEST_F(ScriptTest, KeyAndUnitsPerQuarterGoToTheApp) {
  ASSERT_TRUE(run("out-par key:G nupq:2"));
  int g;
  // The expected number comes from the same name table that the app uses, so the test does not
  // depend on how keys are numbered.
  ASSERT_TRUE(keyname_to_nr("G", g));
  EXPECT_EQ(key, g);
  EXPECT_EQ(nupq, 2);
}

}  // namespace
