// Every set option of every colour, and the out-par settings, as the records
// they hang on the music score.
#include <cstring>

#include "tests/score/script/script_fixture.h"
#include "tests/support/case_name.h"

namespace {

// Runs short scripts of set and out-par commands and compares the records left on the music score,
// and the messages reported, with expected text. One parameterized test takes its rows from a
// table; the ScriptTest fixture supplies the score, the runner and the message capture. The tests
// after it cover where a set lands without a time, how the records of a column stay in order while
// the score grows or is reset, and the release of a very long record chain.
struct OptionCase {
  const char* script;
  const char* records;   // all_recs() of the music score
  const char* messages;  // each followed by '|'
};

// Records read as column=[tag:values], in script order. An option lands at the time in force when
// it is read, so in "dc:3 time:4 dc:2" the first goes to column 0 and the second to 4 x 8 = 32. A
// bad value is usually reported and replaced, and the replacement depends on the option: stw:0,5
// gives 2,5 but suw:1,6 gives 1,3. The rev values are clamped without a message, 9,5 to 4,1. An
// option with broken syntax leaves no record, yet the options after it still apply. Without a
// colour, set uses the last one named, or black at first.
const OptionCase option_cases[] = {
    // red
    {"set red stw:1,4", "0=[20:1,4] ", ""},
    {"set red start-wave:5,2", "0=[20:5,2] ", ""},
    {"set red suw:3,3 sustain-wave:2,4", "0=[21:3,3; 21:2,4] ", ""},
    {"set red dc:3 decay:5", "0=[23:3; 23:5] ", ""},
    {"set red su:4 startup:0", "0=[22:4; 22:0] ", ""},
    {"set red sa:1 start-amp:3", "0=[24:1; 24:3] ", ""},
    {"set red dl:2 dur-limit:4", "0=[25:2; 25:4] ", ""},
    {"set red tone:1", "0=[26:1] ", ""},
    {"set red phy-mod:1,2,3,1 phm:5,5,5,0", "0=[56:c1 1,2,3,1; 56:c1 5,5,5,0] ", ""},
    // green
    {"set green fr:3 freq-ratio:0", "0=[31:3; 31:0] ", ""},
    {"set green ch:2 chorus:1", "0=[32:2; 32:1] ", ""},
    {"set green at:5 attack:1", "0=[29:5; 29:1] ", ""},
    {"set green dc:0 decay:2", "0=[30:0; 30:2] ", ""},
    {"set green w1:3,4 wave1:1,2", "0=[27:3,4; 27:1,2] ", ""},
    {"set green w2:5,2 wave2:2,3", "0=[28:5,2; 28:2,3] ", ""},
    {"set green phys-mod:1,1,1,0", "0=[56:c3 1,1,1,0] ", ""},
    // purple
    {"set purple dc:2 decay:0", "0=[19:2; 19:0] ", ""},
    {"set purple snd:3 sound:0", "0=[18:3; 18:0] ", ""},
    {"set purple su:1 startup:5", "0=[17:1; 17:5] ", ""},
    {"set purple sth:0,1,2,3,0 start-harm:3,3,3,3,3", "0=[15:0,1,2,3,0; 15:3,3,3,3,3] ", ""},
    {"set purple suh:1,1,0,0,2 sustain-harm:0,0,0,0,0", "0=[16:1,1,0,0,2; 16:0,0,0,0,0] ", ""},
    // blue
    {"set blue at:1 attack:0", "0=[38:1; 38:0] ", ""},
    {"set blue dc:2 decay:4", "0=[39:2; 39:4] ", ""},
    {"set blue dl:3 dur-limit:0", "0=[40:3; 40:0] ", ""},
    {"set blue lp:4 lowpass:0", "0=[43:4; 43:0] ", ""},
    {"set blue rich:on ch:off chorus:on", "0=[42:1; 41:0; 41:1] ", ""},
    // black
    {"set fm:-1,7", "0=[33:-1,7] ", ""},
    {"set black dc:4 decay:1", "0=[35:4; 35:1] ", ""},
    {"set black at:2 attack:3", "0=[34:2; 34:3] ", ""},
    {"set black dt:5 detune:1", "0=[36:5; 36:1] ", ""},
    {"set black mm:5,3 modmod:0,0", "0=[37:5,3; 37:0,0] ", ""},
    {"set black bf:on base_freq:off", "0=[63:c0 1,0,0,0; 63:c0 0,0,0,0] ", ""},
    // brown
    {"set brown fm:7,0", "0=[44:7,0] ", ""},
    {"set brown dc:1 decay:2", "0=[46:1; 46:2] ", ""},
    {"set brown dt:3 detune:4", "0=[47:3; 47:4] ", ""},
    {"set brown at:5 attack:4", "0=[45:5; 45:4] ", ""},
    {"set brown mm:1,2 modmod:2,1", "0=[48:1,2; 48:2,1] ", ""},
    {"set brown bf:on", "0=[63:c5 1,0,0,0] ", ""},
    // every colour
    {"set purple msynth:ok", "0=[61:c4 111] ", ""},
    {"set red m:msynth mode:nat m:i m:", "0=[62:c1 m; 62:c1 n; 62:c1 i; 62:c1 0] ", ""},
    {"set blue wf:12 wavefile:3", "0=[55:c2 12,0,0,0; 55:c2 3,0,0,0] ", ""},
    {"set brown rev:3,1 reverb:2", "0=[49:c5 3,1,0,0; 49:c5 2,0,0,0] ", ""},
    {"set green wa:7 wave-ampl:0", "0=[58:c3 7,0,0,0; 58:c3 0,0,0,0] ", ""},
    {"set purple cpit:on ctr-pitch:off", "0=[60:c4 1,0,0,0; 60:c4 0,0,0,0] ", ""},
    {"set red a:9 ampl:0", "0=[57:c1 9,0,0,0; 57:c1 0,0,0,0] ", ""},
    {"set blue loc:left loc:mid loc:right", "0=[50:c2 2,0,0,0; 50:c2 0,0,0,0; 50:c2 3,0,0,0] ", ""},
    {"set blue pan:LL pan:L pan:M pan:R pan:RR",
     "0=[50:c2 1,0,0,0; 50:c2 2,0,0,0; 50:c2 0,0,0,0; 50:c2 3,0,0,0; 50:c2 4,0,0,0] ", ""},
    {"set green sloc:right sampled-loc:left", "0=[51:c3 3,0,0,0; 51:c3 2,0,0,0] ", ""},
    {"set red span:RR sampled-pan:LL", "0=[51:c1 4,0,0,0; 51:c1 1,0,0,0] ", ""},
    {"set red eq:green ms-eq:purple", "0=[52:c1 3,0,0,0; 54:c1 4,0,0,0] ", ""},
    {"extended-syntax\nset blue a-0:1 a-2:9 eq-1:brown", "0=[59:c2 1,0,0,0; 59:c2 9,2,0,0; 53:c2 5,1,0,0] ", ""},
    {"set tempo:115", "0=[12:11] ", ""},
    // bad values are reported and replaced
    {"set red dc:9", "0=[23:0] ", "bad red decay value: 9|"},
    {"set red tone:2", "0=[26:0] ", "bad red tone value: 2|"},
    {"set red stw:0,5", "0=[20:2,5] ", "bad red start-wave value: 0|"},
    // the second value of a wave pair runs from 2 to 5
    {"set red suw:5,5 suw:1,6", "0=[21:5,5; 21:1,3] ", "bad red sustain-wave value: 6|"},
    {"set green w1:1,5 w2:4,1", "0=[27:1,5; 28:4,3] ", "bad green wave2 value: 1|"},
    {"set red stw:3 dc:1", "0=[23:1] ", "bad red start-wave syntax|"},
    {"set black fm:8,-1", "0=[33:0,0] ", "bad black fm value: 8|bad black fm value: -1|"},
    {"set black fm:3 dc:1", "0=[35:1] ", "black fm: no comma|"},
    {"set brown mm:6,4", "0=[48:0,0] ", "bad brown modmod value: 6|bad brown modmod value: 4|"},
    {"set purple sth:4,0,0,0,0", "0=[15:0,0,0,0,0] ", "bad purple start-harm value: 4|"},
    {"set red rev:9,5 rev:-3,-1", "0=[49:c1 4,1,0,0; 49:c1 0,0,0,0] ", ""},
    {"set blue phm:0,6,0,x", "0=[56:c2 2,3,2,0] ",
     "missing digit for blue phys-mod|bad blue phys-mod value: 0|bad blue phys-mod value: 6|"
     "bad blue phys-mod value: 0|"},
    {"set red phm:1,2,3,2", "0=[56:c1 1,2,3,0] ", "bad red phy-mod value: 2 (expected: 0 or 1)|"},
    {"set red phm:1 dc:1", "0=[23:1] ", "bad red phy-mod syntax, missing ','|"},
    {"set red wf:x", "0=[55:c1 0,0,0,0] ", "missing digit for red wavefile|"},
    {"set red loc:up", "0=[50:c1 0,0,0,0] ", "loc: bad value: up|"},
    {"set red sloc:up", "0=[51:c1 0,0,0,0] ", "sampled-loc: bad value: up|"},
    {"set red pan:X", "0=[50:c1 0,0,0,0] ", "pan: bad value: X|"},
    {"set red sampled-pan:X", "0=[51:c1 0,0,0,0] ", "sampled-pan: bad value: X|"},
    {"set red eq:pink", "0=[52:c1 0,0,0,0] ", "unknown color pink|"},
    {"set red m:x dc:1", "0=[23:1] ", "bad red mode: parameter (must be 'nat' or 'msynth')|"},
    {"set blue rich:maybe", "0=[42:0] ", "bad blue rich value: maybe|"},
    {"set red msynth:bad dc:1", "0=[23:1] ", ""},
    // times and colours
    {"set dc:3", "0=[35:3] ", ""},
    {"set red dc:1\nset dc:2", "0=[23:1; 23:2] ", ""},
    {"set red dc:3 time:4 dc:2", "0=[23:3] 32=[23:2] ", ""},
    {"set red time:0,1.3 dc:3; set blue rt:1 dc:1", "0=[23:3] 8=[39:1] 11=[23:3] ", ""},
    {"out-par midi-instr-1:1,2,3,4,5,6 time:8", "0=[13:1,2,3,4,5,6 g1] ", ""},
    {"out-par time:8 midi-instr-1:1,2,3,4,5,128", "64=[13:1,2,3,4,5,128 g1] ", ""},
    {"out-par midi-instr-0:129,-1,0,0,0,0", "0=[13:0,0,0,0,0,0 g0] ",
     "bad midi-instr value: 129|bad midi-instr value: -1|"},
    {"out-par midi-perc-2:0,35,81,34,82,40", "0=[14:0,35,81,35,35,40 g2] ",
     "bad midi-perc value: 34|bad midi-perc value: 82|"},
};

// ScriptTest already brings the gtest test base, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class SetOptions : public ScriptTest, public testing::WithParamInterface<OptionCase> {};

TEST_P(SetOptions, HangTheirRecordsOnTheMusicScore) {
  const OptionCase& c = GetParam();
  // Stands in for the msynth parser: "ok" yields 1,1,1, which shows as 61:c4 111, and other text
  // is refused, which leaves no record and no message. It has to be set in the test body because
  // SetUp resets script_hooks; TearDown resets them again, so it does not reach the next test.
  script_hooks.parse_msynth = [](int, const char* text, uint8_t* v) {
    if (std::strcmp(text, "ok") != 0) return false;
    v[0] = v[1] = v[2] = 1;
    return true;
  };
  // Bad option values do not fail the run: the rows with messages must return true as well.
  EXPECT_TRUE(run(c.script)) << messages();
  EXPECT_EQ(all_recs(music), c.records);
  // An exact match, so an empty string also proves that nothing was reported.
  EXPECT_EQ(messages(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Table, SetOptions, testing::ValuesIn(option_cases), LIRN_CASE_NAME(script));

TEST_F(ScriptTest, SetDefaultsToTheColumnAfterTheMusic) {
  tune("t1", {note(10, 0)});
  // One copy of t1 takes 40 columns although its only note is at column 0, so the first plain set
  // lands at 40. The second add starts there too, and its record follows the set's in the chain.
  // After two copies the music ends at 80, and rt:0.2 adds 2 columns to give 82.
  ASSERT_TRUE(run("add t1\nset red dc:3\nadd t1\nset red rt:0.2 dc:1"));
  EXPECT_EQ(all_recs(music), "0=[11:t1] 40=[23:3; 11:t1] 82=[23:1] ");
}

TEST_F(ScriptTest, RecordsFollowTheGrowingScoreWithTheirChains) {
  ASSERT_TRUE(run("set red time:1 dc:1 dc:2 dc:3"));
  // Passing false for fresh keeps the records of the first run. Measure 500 is column 500 x 8 =
  // 4000.
  ASSERT_TRUE(run("set red time:500 dc:4", false));
  EXPECT_GE(music->len, 501);
  EXPECT_EQ(all_recs(music), "8=[23:1; 23:2; 23:3] 4000=[23:4] ");
  music->reset(false);
  EXPECT_EQ(all_recs(music), "");
}

TEST_F(ScriptTest, RecordsOfAColumnKeepTheScriptsOrderAcrossGrowthAndResets) {
  // The score grows (its slots move) between appends to the same columns.
  const char* script = "set red time:1 dc:1\nset red time:2 dc:1\n"
                       "set red time:1 dc:2 time:600 dc:5 time:1 dc:3 time:2 dc:2 time:1 dc:4";
  // The second round repeats the script after a reset, so anything left over from the first
  // round's chains would show up in its records.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(run(script));
    EXPECT_EQ(all_recs(music), "8=[23:1; 23:2; 23:3; 23:4] 16=[23:1; 23:2] 4800=[23:5] ");
    music->reset(false);
  }
}

TEST(InfoCmdChain, ALongChainIsFreedWithoutRecursion) {
  auto* head = new InfoCmd(info_red_decay);
  InfoCmd* last = head;
  // With the head this makes 1,000,001 records. Freeing them by nested destructor calls would need
  // a stack frame for each one and could exhaust the stack.
  for (int i = 0; i < 1000000; ++i) {
    last->next_rec = new InfoCmd(info_red_decay);
    last = last->next_rec;
  }
  // The move has to hand over the chain, not share it: if head still owned the records, deleting
  // it would leave moved with a dangling next_rec.
  InfoCmd moved(std::move(*head));
  delete head;
  EXPECT_EQ(moved.tag, info_red_decay);
  // The chain is still held here and goes when moved leaves scope, after the last check, so
  // trouble in the release shows as a crash and not as a failed expectation.
  EXPECT_NE(moved.next_rec, nullptr);
}

}  // namespace
