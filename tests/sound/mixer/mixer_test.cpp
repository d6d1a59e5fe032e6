#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sound/event_ring.h"
#include "sound/msynths.h"
#include "sound/phm_samples.h"
#include "sound/player.h"
#include "sound/uev_post.h"
#include "sound/wave_samples.h"
#include "tests/sound/instruments/render.h"
#include "tests/sound/notes/play_fixture.h"
#include "tests/support/capture.h"

namespace {

// Events the mixer posted, drained from its ring.
std::vector<RingEvent> posted;
void record_post(int tag, int a, int b) { posted.push_back({tag, a, b}); }
int count(int tag) {
  int n = 0;
  for (const RingEvent& e : posted) n += e.tag == tag;
  return n;
}

class Mixer : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    period_size = 1024;
    alloc_sound_bufs();
    for (int c = 0; c < nr_colours; ++c) {
      col2instr(c)->location = 0;
      colour_settings[c].sampled_loc = 0;
    }
    instruments().reverb.attach(nullptr, 0, 0);
    posted.clear();
    set_uev_post(record_post);
    play_ctx().score = sc;
  }
  void TearDown() override {
    set_uev_post(nullptr);
    play_ctx().score = nullptr;
    period_size = 1024;
    PlayFixture::TearDown();
  }
  bool prepare(int start = 0, int stop = 0) { return prepare_play(start, stop); }
  // A fresh score for the next case of a table.
  void fresh() {
    reset_model();
    delete sc;
    sc = new Score("t", tune_len0, kind_tune);
    play_ctx().score = sc;
  }
};

std::vector<float> left_of(const std::vector<int16_t>& frames, size_t from, size_t to) {
  std::vector<float> y;
  for (size_t i = 2 * from; i + 1 < frames.size() && i < 2 * to; i += 2) y.push_back(frames[i]);
  return y;
}

// Normalised autocorrelation at a whole lag.
double autocorr(const std::vector<float>& y, int lag) {
  double num = 0, a = 0, b = 0;
  for (size_t i = lag; i < y.size(); ++i) {
    num += double(y[i]) * y[i - lag];
    a += double(y[i]) * y[i];
    b += double(y[i - lag]) * y[i - lag];
  }
  return a > 0 && b > 0 ? num / std::sqrt(a * b) : 0;
}

// The sound repeats every 44100/440 samples and holds more power at 440 Hz than an octave lower.
void expect_a4(const std::vector<float>& y, const std::string& what) {
  ASSERT_GT(y.size(), 10000u) << what;
  double best = 0;
  int best_lag = 0;
  for (int lag = 60; lag <= 260; ++lag)
    if (double r = autocorr(y, lag); r > best) best = r, best_lag = lag;
  EXPECT_NEAR(best_lag, 100, 1) << what;  // 44100 / 440 = 100.2; an octave low gives 200
  EXPECT_GT(best, 0.9) << what;
  EXPECT_GT(goertzel(y, 440, 44100), 10 * goertzel(y, 220, 44100)) << what;
}

TEST_F(Mixer, A4OfEveryColourSoundsAt440Hz) {
  for (int c = 0; c < nr_colours; ++c) {
    for (bool synth : {false, true}) {
      fresh();
      colour_settings[c].mode = synth ? mode_msynth : mode_native;
      note({22, 0, 10, 0, c, 0});
      ASSERT_TRUE(prepare());
      std::vector<int16_t> f = render_frames();
      expect_a4(left_of(f, 8000, 40000), "colour " + std::to_string(c) + (synth ? " synth" : ""));
      colour_settings[c].mode = mode_native;
    }
  }
}

TEST_F(Mixer, PitchFollowingSampleOfMiddleCSoundsAt440HzOnA4) {
  const int len = 44100;
  SampleData* d = new_sample_data(len);
  for (int i = 0; i < len; ++i) d->samples[i] = int16_t(20000 * std::sin(2 * M_PI * 261.65 * i / 44100));
  wave_samples().bufs[3].set(d, true);
  wave_samples().use(3, &wave_samples().bufs[3]);
  colour_settings[3].sample_mode = sample_wave_file;
  colour_settings[3].ctr_pitch = true;
  note({22, 0, 1, 0, 3, 0, false, true});
  ASSERT_TRUE(prepare());
  std::vector<int16_t> f = render_frames();
  expect_a4(left_of(f, 1000, 20000), "sample");
  // The note lasts the sample's length at its faster pace.
  size_t last = 0;
  for (size_t i = 0; i < f.size(); i += 2)
    if (f[i] != 0) last = i / 2;
  EXPECT_NEAR(double(last), len * 261.65 / 440, 30);
  wave_samples().bufs[3].clear();
}

double rms(const std::vector<float>& y, size_t from, size_t to) {
  double s = 0;
  for (size_t i = from; i < to && i < y.size(); ++i) s += double(y[i]) * y[i];
  return std::sqrt(s / double(to - from));
}

// Left and right levels of a voice placed at each location, in the float
// sides (JACK) and in the 16-bit frames (ALSA, WAVE).
TEST_F(Mixer, LocationsFeedTheirSides) {
  struct {
    int loc;
    double left, right;  // relative to the louder side
  } cases[] = {{0, 1, 1}, {1, 1, 0}, {2, 1, 0.7}, {3, 0.7, 1}, {4, 0, 1}};
  for (bool sampled : {false, true}) {
    for (auto c : cases) {
      fresh();
      if (sampled) {
        colour_settings[2].sample_mode = sample_wave_file;
        SampleData* d = new_sample_data(30000);
        for (int i = 0; i < 30000; ++i) d->samples[i] = int16_t(8000 * std::sin(i * 0.05));
        wave_samples().bufs[2].set(d, true);
        wave_samples().use(2, &wave_samples().bufs[2]);
        colour_settings[2].sampled_loc = c.loc;
      } else {
        col2instr(2)->location = c.loc;
      }
      note({22, 0, 6, 0, 2, 0, false, sampled});
      ASSERT_TRUE(prepare());
      Sides s = render_sides(12);
      ASSERT_TRUE(prepare());
      std::vector<int16_t> f = render_frames(12);
      std::vector<float> fl, fr;
      for (size_t i = 0; i + 1 < f.size(); i += 2) fl.push_back(f[i]), fr.push_back(f[i + 1]);
      for (int path = 0; path < 2; ++path) {
        const std::vector<float>& l = path ? fl : s.left;
        const std::vector<float>& r = path ? fr : s.right;
        double lv = rms(l, 2048, 12000), rv = rms(r, 2048, 12000), top = std::max(lv, rv);
        std::string what = std::string(sampled ? "sampled" : "instrument") + " loc " +
                           std::to_string(c.loc) + (path ? " frames" : " floats");
        ASSERT_GT(top, 0) << what;
        EXPECT_NEAR(lv / top, c.left, 0.03) << what;
        EXPECT_NEAR(rv / top, c.right, 0.03) << what;
      }
      col2instr(2)->location = 0;
      colour_settings[2].sampled_loc = 0;
    }
  }
  wave_samples().bufs[2].clear();
}

TEST_F(Mixer, LocationLDelaysTheRightSideBy88Samples) {
  col2instr(2)->location = 2;
  note({22, 0, 4, 0, 2, 0});
  ASSERT_TRUE(prepare());
  Sides s = render_sides(4);
  int first_left = -1, first_right = -1;
  for (int i = 0; i < 2000; ++i) {
    if (first_left < 0 && s.left[i] != 0) first_left = i;
    if (first_right < 0 && s.right[i] != 0) first_right = i;
  }
  ASSERT_GE(first_left, 0);
  EXPECT_EQ(first_right - first_left, 88);
  for (int i = 200; i < 3000; ++i) ASSERT_FLOAT_EQ(s.right[i], 0.7f * s.left[i - 88]) << i;
}

// Random notes of every kind but mono-synth ones (whose controls step every
// 16 frames from the period's start).
void random_notes(Score* sc, unsigned seed, int count, int cols) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  sc->ensure(cols + 12);
  for (int i = 0; i < count; ++i) {
    GenNote n{pick(0, 44), pick(0, cols), pick(1, 4), pick(0, 2), pick(0, 5), pick(0, 2)};
    n.sampled = pick(0, 5) == 0;
    if (n.sampled) n.dur = 1;
    n.stacc = pick(0, 4) == 0;
    n.start_off = pick(0, 2);
    n.end_off = pick(0, 2);
    if (!n.sampled && pick(0, 4) == 0) {
      n.porta_delta = pick(-3, 3);
      n.porta_dist = pick(0, 2);
    }
    place_note(sc, n);
  }
}

TEST_F(Mixer, SameBytesAtEveryPeriodSize) {
  init_phm_samples();
  instruments().reverb.attach(col2instr(2), 4, 2);
  col2instr(0)->location = 2;
  col2instr(5)->location = 3;
  colour_settings[4].sampled_loc = 1;
  random_notes(sc, 7, 300, 60);
  std::vector<int16_t> ref;
  for (int size : {1024, 256, 512, 100}) {
    period_size = size;
    ASSERT_TRUE(prepare());
    std::vector<int16_t> f = render_frames(100000);
    if (size == 1024) {
      ref = f;
      ASSERT_GT(ref.size(), 2u * 44100);
      continue;
    }
    ASSERT_NEAR(double(f.size()), double(ref.size()), 2 * (2 * 1024 + size)) << size;  // the periods after the end
    size_t n = std::min(f.size(), ref.size());
    size_t diff = 0;
    while (diff < n && f[diff] == ref[diff]) ++diff;
    EXPECT_EQ(diff, n) << "period " << size << ": frame " << diff / 2;
  }
  instruments().reverb.attach(nullptr, 0, 0);
}

}  // namespace
