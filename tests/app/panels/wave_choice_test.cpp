/*
 * Tries out choosing, timed reading and listening of sample files on three real WAV files in a
 * temporary folder, one good and two that must be refused. SetUp fills the program's sample list
 * from that folder, points the listen settings at flags the tests can flip, and collects posted
 * events. Sample list, listen settings and event hook belong to the whole process, so TearDown has
 * to undo them before the next test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/panels/panel_model.h"
#include "app/panels/wave_choice.h"
#include "sound/uev_post.h"
#include "sound/wave_listen.h"
#include "sound/wave_samples.h"
#include "tests/app/panels/panel_fixture.h"
#include "tests/sound/samples/wave_fixture.h"
#include "tests/support/alert_capture.h"
#include "tests/support/capture.h"

namespace {

std::vector<int16_t> samples_of(const WaveBuf& b) {
  const SampleData* d = b.data();
  if (!d) return {};
  return std::vector<int16_t>(d->samples, d->samples + d->length);
}

// Filled by record, a plain function installed with set_uev_post, so the list lives outside the
// fixture; SetUp empties it for the next test.
std::vector<std::vector<int>> posted;
void record(int tag, int a, int b) { posted.push_back({tag, a, b}); }

// The program's sample list on a temporary folder with "3snare.wav" (good),
// "5stereo.wav" (two channels) and "7rate.wav" (22050 Hz).
struct WaveChoiceTest : PanelSettingsTest {
  TempDir dir;
  std::atomic<bool> playing{false}, stop{false};
  std::vector<int16_t> snare = ramp(300, 7);

  void SetUp() override {
    PanelSettingsTest::SetUp();
    WaveFields good;
    good.samples = snare;
    write_file(dir.file("3snare.wav"), wave_bytes(good));
    WaveFields stereo = good;
    stereo.channels = 2;
    write_file(dir.file("5stereo.wav"), wave_bytes(stereo));
    WaveFields slow = good;
    slow.rate = 22050;
    write_file(dir.file("7rate.wav"), wave_bytes(slow));
    sample_dirs().clear();
    ASSERT_TRUE(sample_dirs().add_dir(dir.path.c_str()));
    ASSERT_TRUE(sample_dirs().rescan());
    ListenConfig& c = listen_config();
    // The settings keep the addresses of these fixture members, so TearDown has to null both
    // pointers before the fixture is destroyed.
    c.is_playing = &playing;
    c.stop = &stop;
    posted.clear();
    set_uev_post(record);
  }
  void TearDown() override {
    set_uev_post(nullptr);
    listen_config().is_playing = nullptr;
    listen_config().stop = nullptr;
    listen_config().output_port = output_port_alsa;
    for (WaveBuf& b : wave_samples().bufs) b.clear();
    wave_samples().reset();
    sample_dirs().clear();
    PanelSettingsTest::TearDown();
  }
  int index_of(int nr) { return wave_samples().find(nr); }
};

TEST_F(WaveChoiceTest, AChosenFileBecomesTheColoursSample) {
  colour_settings[4].wave_ampl = 6;
  ASSERT_TRUE(choose_wave_file(4, index_of(3)));
  EXPECT_EQ(samples_of(*wave_samples().current(4)), snare);
  EXPECT_EQ(panel_positions().wave_file[4], 3);
  EXPECT_EQ(colour_settings[4].wave_ampl, 3);
}

TEST_F(WaveChoiceTest, ABadFileKeepsThePreviousSample) {
  ASSERT_TRUE(choose_wave_file(1, index_of(3)));
  // The address is compared, not the contents: a refused file must leave the loaded data in place.
  const SampleData* before = wave_samples().current(1)->data();
  for (int nr : {5, 7}) {
    SCOPED_TRACE(nr);
    AlertCapture alerts;
    EXPECT_FALSE(choose_wave_file(1, index_of(nr)));
    EXPECT_FALSE(alerts.copy().empty());
    EXPECT_EQ(wave_samples().current(1)->data(), before);
    EXPECT_EQ(panel_positions().wave_file[1], 3);
  }
  EXPECT_FALSE(choose_wave_file(1, 99));
  EXPECT_FALSE(choose_wave_file(9, index_of(3)));
}

TEST_F(WaveChoiceTest, MissingSampleFolderIsReported) {
  sample_dirs().clear();
  // add_dir accepts a folder that does not exist; the trouble surfaces when read_wavef looks for
  // files in it.
  ASSERT_TRUE(sample_dirs().add_dir((dir.path + "/none").c_str()));
  AlertCapture alerts;
  EXPECT_FALSE(read_wavef(false, 2, 3, nullptr, 'dr55'));
  EXPECT_TRUE(alerts.has("no wave files found"));
  EXPECT_TRUE(alerts.has("read_wavef: wave file nr 3 unknown"));
}

TEST_F(WaveChoiceTest, TimedWaveFileReadsFirstAndSwapsDuringPlay) {
  WaveBuf rec;
  {
    AlertCapture alerts;
    EXPECT_FALSE(read_wavef(false, 2, 4, &rec, 'dr55'));
    EXPECT_TRUE(alerts.has("read_wavef: wave file nr 4 unknown"));
  }
  // With false the file is loaded into rec and nothing is posted; with true rec itself becomes
  // colour 2's current buffer and one event goes out.
  ASSERT_TRUE(read_wavef(false, 2, 3, &rec, 'dr55'));
  EXPECT_EQ(samples_of(rec), snare);
  EXPECT_TRUE(posted.empty());
  ASSERT_TRUE(read_wavef(true, 2, 3, &rec, 'dr55'));
  EXPECT_EQ(wave_samples().current(2), &rec);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], (std::vector<int>{'dr55', 2, 0}));
  // current(2) still points at the local rec, so the list has to let go of it before rec is
  // destroyed.
  wave_samples().reset();
}

TEST_F(WaveChoiceTest, ListeningWaitsForPlayAndForAJackClient) {
  playing = true;
  EXPECT_FALSE(listen_wave_file(index_of(3)));
  EXPECT_EQ(listen_buf().length(), 0);
  playing = false;
  // Without a jack client the file is still loaded, but the listen is refused and the flag ends up
  // false.
  listen_config().output_port = output_port_jack;
  ASSERT_FALSE(has_listen_client());
  EXPECT_FALSE(listen_wave_file(index_of(3)));
  EXPECT_FALSE(is_listening.load());  // nobody would ever clear it
  EXPECT_EQ(samples_of(listen_buf()), snare);
  is_listening = true;
  EXPECT_FALSE(listen_wave_file(index_of(3)));
  is_listening = false;
  listen_buf().clear();
}

TEST_F(WaveChoiceTest, ListeningStartsTheScopeAfreshOnlyWhenItStarts) {
  static int resets;
  // The counter is static so that the captureless lambda can reach it, and so needs zeroing for a
  // repeated run.
  resets = 0;
  listen_config().scope_reset = [] { ++resets; };
  listen_config().output_port = output_port_jack;
  playing = true;
  listen_wave_file(index_of(3));
  EXPECT_EQ(resets, 0);  // a play runs: nothing happens
  playing = false;
  listen_wave_file(index_of(3));
  EXPECT_EQ(resets, 1);
  listen_config().scope_reset = nullptr;
  listen_buf().clear();
}

}  // namespace
