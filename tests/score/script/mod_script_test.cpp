// "mod times": time lists moved past inserted or deleted measures.
#include "score/mod_script.h"
#include "score/score_hooks.h"
#include "tests/score/script/script_fixture.h"
#include "tests/support/case_name.h"

namespace {

// Checks modify_script, which rewrites the measure.column times in a script's text when columns
// are inserted or deleted. A table pairs each input with its expected text, or with null for a
// refusal, and one parameterized test runs the rows. Further tests check the reported messages and
// a longer text, and the last runs a shifted script on a music score, then undoes the shift.
struct ModCase {
  // Times at or after column from move by to - from + 1: 16, 23 gives +8, and 16, 8 gives -7,
  // which deletes columns 9 to 15. At 8 columns a measure, time:2 is column 16 and becomes time:3
  // (24) or time:1.1 (9).
  int from, to;
  const char* in;
  const char* out;  // null: the rewriting fails and the text stays
};

// A deleted time vanishes from an add or take, and the command goes with its last time. A set
// keeps it, moved to where the cut closes: time:1.2 is column 10 and becomes 1.1, column 9. Values
// of from:, to:, rt: and shift: stay as written.
const ModCase mod_cases[] = {
    // one measure inserted at column 16
    {16, 23, "add t1 time:2", "add t1 time:3\n"},
    {16, 23, "add t1 time:1.7", "add t1 time:1.7\n"},
    {16, 23, "set red time:2 dc:3", "set red time:3 dc:3\n"},
    {16, 16, "add t1 time:2,2.1 shift:-3", "add t1 time:2.1,2.2 shift:-3\n"},
    // columns 9..15 deleted
    {16, 8, "add t1 time:1.2", "\n"},
    {16, 8, "add t1 time:1.2,2", "add t1 time:1.1\n"},
    {16, 8, "add t1 time:1.2,1.3,2", "add t1 time:1.1\n"},
    {16, 8, "set red time:1.2", "set red time:1.1\n"},
    {16, 8, "add t1 time:1", "add t1 time:1\n"},
    {16, 8, "add t1 time:1.2; add t2 time:3 # end", "add t2 time:2.1 # end\n"},
    // the rest of a line after ';' is more of the same command, in its mode
    {16, 8, "add t2 time:3; add t1 time:1.2; set red time:1.4", "add t2 time:2.1\n"},
    {16, 8, "set red time:1.2; add t1 time:1.3 dc:3", "set red time:1.1; add t1 time:1.1 dc:3\n"},
    {16, 8, "add t1 time:2; take t2 time:1.4", "add t1 time:1.1\n"},
    {16, 8, "take t1 from:1 to:2; add time:1.4", "\n"},
    {16, 8, "take t1 from:1 to:2; add time:1.4,3", "take t1 from:1 to:2; add time:2.1\n"},
    {16, 23, "add t1 time:2;", "add t1 time:3;\n"},
    {16, 23, "set red dc:1; time:2 dc:2 # x", "set red dc:1; time:3 dc:2 # x\n"},
    {16, 8, "take t1 rt:1 from:1 to:2", "take t1 rt:1 from:1 to:2\n"},
    // copied as they are
    {16, 23, "put x", "put x\n"},
    {16, 23, "out-par time:4 key:G", "out-par time:4 key:G\n"},
    {16, 23, "# time:2 stays\n\nexit", "# time:2 stays\n\nexit\n"},
    {16, 23, "extended-syntax; set blue a-1:2 time:4", "extended-syntax; set blue a-1:2 time:5\n"},
    {16, 23, "set red time:2 msynth:F5,32300,314,346", "set red time:3 msynth:F5,32300,314,346\n"},
    // errors
    {16, 23, "add t1 time:2\nsample-dir:.", nullptr},
    {16, 23, "add t1 time:2\nmute", nullptr},
    {16, 23, "add t1 time:2\nbogus", nullptr},
    {16, 23, "add t1 time:2\n :add t1 time:2", nullptr},
    // a stray delimiter after a command is dropped with a warning
    {16, 23, "exit:", "exit\n"},
};

class ModTimes : public testing::TestWithParam<ModCase> {};

TEST_P(ModTimes, RewriteTheTimeLists) {
  const ModCase& c = GetParam();
  MessageCapture msgs;
  std::string text = c.in;
  bool ok = modify_script(text, c.from, c.to, 8);
  EXPECT_EQ(ok, c.out != nullptr);
  // A refusal is all or nothing: the error rows start with a valid line whose time:2 must not come
  // back as time:3.
  EXPECT_EQ(text, c.out ? c.out : c.in);
}

INSTANTIATE_TEST_SUITE_P(Table, ModTimes, testing::ValuesIn(mod_cases), LIRN_CASE_NAME(in));

TEST(ModTimesErrors, AreReported) {
  MessageCapture msgs;
  std::string text = "add t1 time:2\nsample-dir:.\n";
  EXPECT_FALSE(modify_script(text, 16, 23, 8));
  EXPECT_TRUE(msgs.has("modify script: unknown cmd 'sample-dir'"));
  std::string none = "add t1 time:2";
  EXPECT_FALSE(modify_script(none, 16, -1, 8));
  EXPECT_TRUE(msgs.has("mod times: no stop mark set"));
  std::string stray = "exit:";
  EXPECT_TRUE(modify_script(stray, 16, 23, 8));
  EXPECT_TRUE(msgs.has("unexpected char (:)"));
  // The comment counts towards the limit: 15 characters plus 200 make 215.
  std::string long_line = "add t1 time:2 #" + std::string(200, 'x');
  EXPECT_FALSE(modify_script(long_line, 16, 23, 8));
  EXPECT_TRUE(msgs.has("modify_script: line > 200 chars"));
}

TEST(ModTimesText, GrowsPastTheEditorsBuffer) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "add t1 time:" + std::to_string(i) + "\n";
  ASSERT_GT(text.size(), 2000u);
  ASSERT_TRUE(modify_script(text, 0, 7, 8));
  EXPECT_EQ(text.substr(0, 28), "add t1 time:1\nadd t1 time:2\n");
  EXPECT_NE(text.find("add t1 time:300\n"), std::string::npos);
}

TEST_F(ScriptTest, TheRerunGivesTheShiftedMusicScore) {
  tune("t1", {note(10, 0), note(12, 9)});
  tune("t2", {note(20, 1)});
  std::string script = "add t1 time:0,2\nadd t2 time:1.2,3\nset red time:2 dc:3\n";
  // One measure in at measure 2: t1's second copy, t2's second copy and the setting move.
  std::string moved = script;
  ASSERT_TRUE(modify_script(moved, 16, 23, 8));
  EXPECT_EQ(moved, "add t1 time:0,3\nadd t2 time:1.2,4\nset red time:3 dc:3\n");
  ASSERT_TRUE(run(moved));
  // The copies of t1 at columns 0 and 24 put its second note at 9 and 33. The cells sort as text,
  // so 12:33 precedes 12:9.
  EXPECT_EQ(notes_of(music), "10:0:0:0:t0 10:24:0:0:t0 12:33:0:0:t0 12:9:0:0:t0 20:11:0:0:t1 20:33:0:0:t1 ");
  EXPECT_EQ(recs_at(music, 24), "11:t1; 23:3");
  // And back out again: measure 2 (columns 16..23) deleted.
  ASSERT_TRUE(modify_script(moved, 24, 15, 8));
  // The shift is 15 - 24 + 1 = -8, so column 24 returns to 16 and 32 to 24.
  EXPECT_EQ(moved, script);
}

}  // namespace
