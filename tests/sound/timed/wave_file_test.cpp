// Wave-file settings: the file is read before play, into the record.
#include "sound/wave_samples.h"
#include "tests/sound/samples/wave_fixture.h"
#include "tests/sound/timed/timed_fixture.h"

namespace {

// Offers a single wave file, a ramp of 500 samples with the number 7, so 7 can be found and 8
// cannot.
struct WaveFileTest : TimedTest {
  TempDir dir;
  void SetUp() override {
    TimedTest::SetUp();
    WaveFields w;
    w.samples = ramp(500);
    write_file(dir.file("7-drum.wav"), wave_bytes(w));
    // Cleared first, so that no other folder can supply a file with the same number.
    sample_dirs().clear();
    sample_dirs().add_dir(dir.path.c_str());
  }
  void TearDown() override {
    wave_samples().reset();
    sample_dirs().clear();
    TimedTest::TearDown();
  }
};

TEST_F(WaveFileTest, IsReadInTheSilentPassAndSwitchedWhenShown) {
  ASSERT_TRUE(run("set red wf:7"));
  ASSERT_TRUE(exec_info_col(0, music, false));
  const WaveBuf* cur = wave_samples().current(1);
  // A different address from the colour's own buffer shows that the silent pass has already
  // switched to the one read from the file.
  ASSERT_NE(cur, &wave_samples().bufs[1]);
  ASSERT_NE(cur->data(), nullptr);
  EXPECT_EQ(cur->data()->length, 500);
  EXPECT_EQ(cur->data()->samples[3], ramp(500)[3]);
  EXPECT_EQ(colour_settings[1].sample_mode, sample_wave_file);
  EXPECT_EQ(panel_positions().wave_file[1], 7);
  // Puts the current buffers back, so the next pass has to select the file again. It must arrive
  // at the same buffer, and its event is the only one because the silent pass posted none.
  wave_samples().reset();
  ASSERT_TRUE(exec_info_col(0, music, true));
  EXPECT_EQ(wave_samples().current(1), cur);
  EXPECT_EQ(event_text(), "dr46(1,0) ");
}

TEST_F(WaveFileTest, AMissingNumberFailsTheColumn) {
  ASSERT_TRUE(run("set green wf:8"));
  EXPECT_FALSE(exec_info_col0(music));
  EXPECT_TRUE(msgs.has("wave file 8 not found"));
  EXPECT_EQ(event_text(), "");
  // After the failure the colour still plays from its own buffer.
  EXPECT_EQ(wave_samples().current(3), &wave_samples().bufs[3]);
}

TEST_F(WaveFileTest, AResetScoreFreesTheRecordsSamples) {
  ASSERT_TRUE(run("set red wf:7"));
  ASSERT_TRUE(exec_info_col(0, music, false));
  wave_samples().reset();
  music->reset(false);
  EXPECT_EQ(all_recs(music), "");
  collect_retired_samples();
  EXPECT_EQ(retired_sample_count(), 0);
}

}  // namespace
