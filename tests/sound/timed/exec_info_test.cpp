// Timed settings executed: what each tag moves and which redraws it posts.
#include "score/notepool.h"
#include "sound/msynth_patch.h"
#include "sound/phm_samples.h"
#include "tests/sound/timed/timed_fixture.h"
#include "tests/support/case_name.h"

namespace {

// One script with what it must do to the model and which events it must post. Both expectations
// are compared as exact text, so order and the trailing space count, and an empty string means
// that nothing may differ or be posted.
struct TagCase {
  const char* script;
  const char* changed;  // model entries that differ afterwards
  const char* events;   // posted in the second pass
};

// The second column holds final differences, the third each event on the way. In the last row dc:2
// dc:4 leaves only 4 but posts dr5 twice, and m:msynth m:nat ends where it began, with no
// difference, yet posts two events. Pairs are shown joined, so stw:1,4 reads 14, and tempo:150
// reads 15. For eq and a, only a change of entry 0 posts: eq-1:green alters the model silently.
const TagCase tag_cases[] = {
    {"set tempo:150", "tempo=15 ", "dr0(0,0) "},
    {"set purple sth:0,1,1,0,0", "purple.sth0=0 purple.sth1=1 purple.sth2=1 purple.sth3=0 purple.sth4=0 ",
     "dr6(0,0) dr6(1,0) dr6(2,0) dr6(3,0) dr6(4,0) "},
    {"set purple suh:0,0,0,0,0", "purple.suh0=0 purple.suh1=0 purple.suh2=0 purple.suh3=0 purple.suh4=0 ",
     "dr7(0,0) dr7(1,0) dr7(2,0) dr7(3,0) dr7(4,0) "},
    {"set purple su:5", "purple.su=5 ", "dr8(0,0) "},
    {"set purple snd:2", "purple.snd=2 ", "dr41(0,0) "},
    {"set purple dc:4", "purple.dc=4 ", "dr43(0,0) "},
    {"set red stw:1,4", "red.stw=14 ", "dr1(0,0) "},
    {"set red suw:2,2", "red.suw=22 ", "dr2(0,0) "},
    {"set red su:4", "red.su=4 ", "dr3(0,0) "},
    {"set red dc:3", "red.dc=3 ", "dr5(0,0) "},
    {"set red sa:0", "red.sa=0 ", "dr4(0,0) "},
    {"set red dl:3", "red.dl=3 ", "dr22(0,0) "},
    {"set red tone:1", "red.tone=1 ", "dr55(0,0) "},
    {"set green w1:4,4", "green.w1=44 ", "dr64(0,0) "},
    {"set green w2:1,2", "green.w2=12 ", "dr65(0,0) "},
    {"set green at:5", "green.at=5 ", "dr24(0,0) "},
    {"set green dc:0", "green.dc=0 ", "dr25(0,0) "},
    {"set green fr:0", "green.fr=0 ", "dr23(0,0) "},
    {"set green ch:3", "green.ch=3 ", "dr26(0,0) "},
    {"set black fm:5,7", "black.fm=57 ", "dr13(0,0) "},
    {"set black at:3", "black.at=3 ", "dr14(0,0) "},
    {"set black dc:0", "black.dc=0 ", "dr15(0,0) "},
    {"set black dt:2", "black.dt=2 ", "dr16(0,0) "},
    {"set black mm:5,3", "black.mm=53 ", "dr44(0,0) "},
    {"set blue at:1", "blue.at=1 ", "dr9(0,0) "},
    {"set blue dc:0", "blue.dc=0 ", "dr10(0,0) "},
    {"set blue dl:4", "blue.dl=4 ", "dr21(0,0) "},
    {"set blue ch:on", "blue.chorus=1 ", "dr12(0,0) "},
    {"set blue rich:on", "blue.rich=1 ", "dr11(0,0) "},
    {"set blue lp:4", "blue.lp=4 ", "dr27(0,0) "},
    {"set brown fm:7,0", "brown.fm=70 ", "dr17(0,0) "},
    {"set brown at:1", "brown.at=1 ", "dr19(0,0) "},
    {"set brown dc:5", "brown.dc=5 ", "dr20(0,0) "},
    {"set brown dt:4", "brown.dt=4 ", "dr18(0,0) "},
    {"set brown mm:2,1", "brown.mm=21 ", "dr45(0,0) "},
    {"set green rev:3,1", "reverb=313 ", "dr40(0,0) "},
    {"set red loc:left", "", ""},
    {"set red sloc:right", "red.sloc=3 ", ""},
    {"set red eq:green", "red.eq0=3 red.eq1=3 red.eq2=3 ", "sisa(1,0) "},
    {"extended-syntax; set red eq-1:green", "red.eq1=3 ", ""},
    {"extended-syntax; set red eq-0:green", "red.eq0=3 ", "sisa(1,0) "},
    {"set red ms-eq:blue", "red.mseq=2 ", "msis(1,0) "},
    {"set green phm:1,2,3,1", "green.phm=1231 ", "dr58(3,0) "},
    {"set red a:9", "red.a0=9 red.a1=9 red.a2=9 ", "dr52(1,0) "},
    {"set red wa:7", "red.wa=7 ", "dr49(1,0) "},
    {"extended-syntax; set red a-2:1", "red.a2=1 ", ""},
    {"extended-syntax; set red a-0:1", "red.a0=1 ", "dr52(1,0) "},
    {"set red cpit:on", "red.cpit=1 ", "dr50(1,0) "},
    {"set purple msynth:F5,32300,314,346,5000021,500,17680,0,065703,64010,5", "purple.mode=7 ", "dr33(4,0) "},
    {"set red m:msynth", "red.mode=7 ", "dr36(1,1) "},
    {"set red m:msynth m:nat", "", "dr36(1,1) dr36(1,0) "},
    {"set red m:x m:", "", ""},
    {"set brown bf:on", "brown.bf=1 ", "dr51(5,0) "},
    {"set red dc:2 dc:4; set blue dc:1", "red.dc=4 blue.dc=1 ", "dr5(0,0) dr5(0,0) dr10(0,0) "},
};

class TimedTags : public TimedTest, public testing::WithParamInterface<TagCase> {};

TEST_P(TimedTags, MoveTheirValuesAndPostTheirRedraws) {
  const TagCase& c = GetParam();
  std::string before = model_state(tempo10);
  ASSERT_TRUE(run(c.script));
  // The script itself changes nothing; column 0 is applied by the driver.
  EXPECT_EQ(model_state(tempo10), before);
  // Column 0 is run silently first and then shown. Events come from the shown pass, so a setting
  // run in both is still posted once.
  ASSERT_TRUE(exec_info_col0(music));
  EXPECT_EQ(state_diff(before, model_state(tempo10)), c.changed);
  EXPECT_EQ(event_text(), c.events);
}

INSTANTIATE_TEST_SUITE_P(Table, TimedTags, testing::ValuesIn(tag_cases), LIRN_CASE_NAME(script));

TEST_F(TimedTest, TheSilentPassPostsNothing) {
  ASSERT_TRUE(run("set red dc:3 a:2 eq:blue; set purple sth:1,1,1,1,1 snd:1"));
  // With false as the last argument the values still reach the panel, as the checks below show,
  // but no redraw is posted.
  ASSERT_TRUE(exec_info_col(0, music, false));
  EXPECT_EQ(event_text(), "");
  EXPECT_EQ(panel_positions().red.decay, 3);
  EXPECT_EQ(panel_positions().purple.sound, 1);
}

TEST_F(TimedTest, TheInstrumentsFollowThePanelValues) {
  ASSERT_TRUE(run("set red dc:3 stw:1,2 dl:2; set green fr:1 ch:2; set blue at:4; set red loc:right"));
  ASSERT_TRUE(exec_info_col0(music));
  // The expected internals come from fresh instruments driven through their own setters, so the
  // test does not repeat how a panel value maps to a decay or a waveform.
  iRed red;
  red.set_decay(3);
  red.set_start_wave(1, 2);
  red.set_dur_limit(2);
  EXPECT_EQ(instruments().red.decay, red.decay);
  EXPECT_EQ(instruments().red.start_wave, red.start_wave);
  EXPECT_EQ(instruments().red.note_limit, red.note_limit);
  EXPECT_EQ(instruments().red.location, 3);
  iGreen green;
  // The arguments are in the opposite order to the script, which gives fr:1 before ch:2.
  green.set_ratio(2, 1);
  EXPECT_FLOAT_EQ(instruments().green.ratio, green.ratio);
  iBlue blue;
  blue.set_attack(4);
  EXPECT_EQ(instruments().blue.attack, blue.attack);
}

TEST_F(TimedTest, FmAndReverbChangeOnlyWhenShown) {
  ASSERT_TRUE(run("set black fm:6,5 bf:on; set purple rev:2,1"));
  // Both values are taken before the silent pass, which must leave them alone even though the
  // panel already moves to 6. Only the shown pass may change the sound.
  float ratio = instruments().black.ratio;
  Instrument* attached = instruments().reverb.attached;
  ASSERT_TRUE(exec_info_col(0, music, false));
  EXPECT_EQ(instruments().black.ratio, ratio);
  EXPECT_EQ(instruments().reverb.attached, attached);
  EXPECT_EQ(panel_positions().fm[fm_black].fm_x, 6);
  ASSERT_TRUE(exec_info_col(0, music, true));
  FMinstr ref(2);
  ref.set_ratio(6, true);
  EXPECT_FLOAT_EQ(instruments().black.ratio, ref.ratio);
  EXPECT_EQ(instruments().reverb.attached, &instruments().purple);
  EXPECT_EQ(instruments().reverb.type, 2);
  // The reverb outlives this test, so the instrument it was attached to is put back.
  instruments().reverb.attach(attached, 4, 0);
}

TEST_F(TimedTest, IgnoredSettingsApplyNothing) {
  bool ignore = true;
  // The hook receives the address of a local, so it must not be read once this test has returned.
  timed_hooks.ignore_set_cmds = &ignore;
  ASSERT_TRUE(run("set red dc:3; set tempo:200"));
  std::string before = model_state(tempo10);
  // Ignoring the settings counts as success, in the driver as well as in a single shown pass.
  EXPECT_TRUE(exec_info_col0(music));
  EXPECT_TRUE(exec_info_col(0, music, true));
  EXPECT_EQ(model_state(tempo10), before);
  EXPECT_EQ(event_text(), "");
}

TEST_F(TimedTest, ColumnsRunTheirRecordsInScriptOrder) {
  ASSERT_TRUE(run("set red time:2 dc:1; set red time:2 dc:5 dc:2"));
  // time:2 lands in column 16, eight columns to a unit. The records for 1, 5 and 2 run in that
  // order: each posts its redraw and the last value stays.
  ASSERT_TRUE(exec_info_col(16, music, true));
  EXPECT_EQ(panel_positions().red.decay, 2);
  EXPECT_EQ(event_text(), "dr5(0,0) dr5(0,0) dr5(0,0) ");
  events().clear();
  EXPECT_TRUE(exec_info_col(15, music, true));
  // A column beyond the end of the music is treated like an empty one: it succeeds and posts
  // nothing.
  EXPECT_TRUE(exec_info_col(music->len + 5, music, true));
  EXPECT_EQ(event_text(), "");
}

TEST_F(TimedTest, AnUnknownTagFailsItsColumn) {
  ASSERT_TRUE(run("set red dc:3"));
  // The tag is overwritten in the stored record after the script was accepted, so the failure
  // comes from execution and not from parsing.
  music->info[0].tag = 99;
  EXPECT_FALSE(exec_info_col(0, music, false));
  EXPECT_TRUE(msgs.has("exec_info_cmd: unknown tag 99"));
}

TEST_F(TimedTest, TempoBelowOneIsNotTaken) {
  InfoCmd rec(info_tempo);
  // The record is built by hand to bring a zero straight to the executor. It is skipped without
  // failing, and the tempo keeps its 11.
  rec.value.ival = 0;
  EXPECT_TRUE(exec_info_cmd(&rec, true));
  EXPECT_EQ(play_ctx().tempo, 11);
}

TEST_F(TimedTest, MidiMapsTakeTheProgramsOfTheirGroup) {
  ASSERT_TRUE(run("out-par midi-instr-1:1,2,3,4,5,128 midi-perc-2:0,35,36,37,38,81"));
  ASSERT_TRUE(exec_info_col0(music));
  auto& instr = play_ctx().midi.program;
  auto& perc = play_ctx().midi.perc;
  int black0 = MidiMaps().program[0][0];
  // Programs are written from 1 to 128 and stored from 0 to 127, so 1 becomes 0 and 128 becomes
  // 127. The percussion numbers below are stored as written.
  EXPECT_EQ(std::vector<int>(instr[1], instr[1] + 6), (std::vector<int>{0, 1, 2, 3, 4, 127}));
  EXPECT_EQ(std::vector<int>(perc[2], perc[2] + 6), (std::vector<int>{0, 35, 36, 37, 38, 81}));
  // The script names only group 1 for instruments, so group 0 must still match a freshly made map.
  EXPECT_EQ(instr[0][0], black0);
}

TEST_F(TimedTest, APatchIsParsedOnceAndGivenToTheEditorWhenShown) {
  // Static so that the lambda can reach it without a capture. It would keep its content if the
  // test were repeated in one process, hence the clear.
  static std::vector<int> got;
  got.clear();
  timed_hooks.apply_patch = [](int colour, const uint8_t* v) {
    got.push_back(colour);
    got.insert(got.end(), v, v + msynth_values);
  };
  MSynthPatch patch = default_msynth_patch();
  // One value is moved away from the default, so handing over the default patch instead of the
  // parsed one would be noticed.
  patch.v[0] = 1;
  char line[120];
  ASSERT_TRUE(patch.write_line(line, sizeof line, "green"));
  ASSERT_TRUE(run(line)) << messages();
  ASSERT_TRUE(exec_info_col0(music));
  // The expected list is one colour, 3 for green, followed by one set of values. A second call of
  // the hook would make got longer, so this also shows that the silent pass does not call it.
  std::vector<int> want{3};
  want.insert(want.end(), patch.v, patch.v + msynth_values);
  EXPECT_EQ(got, want);
}

TEST_F(TimedTest, ABadPatchMakesNoRecord) {
  // The line is still accepted: the short patch is reported and left out, and dc:1 behind it
  // becomes the only record in column 0.
  ASSERT_TRUE(run("set red msynth:F5,12 dc:1"));
  EXPECT_EQ(all_recs(music), "0=[23:1] ");
  EXPECT_TRUE(msgs.has("string: F5,12"));
}

TEST_F(TimedTest, APhysicalModelIsRenderedBeforePlayAndOnlySwitchedWhenShown) {
  ASSERT_TRUE(run("set blue phm:5,5,5,1"));
  ASSERT_TRUE(exec_info_col(0, music, false));
  const WaveBuf* cur = phm_samples().current(2);
  // The silent pass has rendered the model and switched colour 2 away from its own buffer to the
  // one made for the record.
  ASSERT_NE(cur, &phm_samples().own[2]);
  const SampleData* data = cur->data();
  ASSERT_NE(data, nullptr);
  EXPECT_GT(data->length, 0);
  // A second fill keeps the sample the record made.
  phm_samples().reset();
  ASSERT_TRUE(exec_info_col(0, music, false));
  EXPECT_EQ(phm_samples().current(2)->data(), data);
  phm_samples().reset();
  ASSERT_TRUE(exec_info_col(0, music, true));
  EXPECT_EQ(phm_samples().current(2)->data(), data);
  EXPECT_EQ(event_text(), "dr58(2,0) ");
  // The samples are global, so no colour may go on pointing at the record's buffer after the test.
  phm_samples().reset();
}

TEST_F(TimedTest, AShowPassWithoutARenderedSampleFails) {
  ASSERT_TRUE(run("set blue phm:5,5,5,1 wf:3"));
  // No silent pass came first, so there is no rendered sample to switch to. The shown pass fails
  // instead of rendering one, and colour 2 stays on its own buffer.
  EXPECT_FALSE(exec_info_col(0, music, true));
  EXPECT_EQ(phm_samples().current(2), &phm_samples().own[2]);
}

}  // namespace
