#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "score/score_hooks.h"
#include "sound/event_ring.h"
#include "sound/msynths.h"
#include "sound/phm_samples.h"
#include "sound/player.h"
#include "sound/uev_post.h"
#include "sound/wave_samples.h"
#include "tests/sound/instruments/render.h"
#include "tests/sound/play_fixture.h"
#include "tests/support/capture.h"

namespace {

// Events the mixer posted, drained from its ring.
std::vector<RingEvent> posted;
// Installed as the event receiver by the fixture; tests look through the list after rendering.
void record_post(int tag, int a, int b) { posted.push_back({tag, a, b}); }
int count(int tag) {  // events of that tag posted so far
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
    // The play context keeps a plain pointer to the score, so it lets go of it before the base
    // fixture cleans up.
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
    // The old score has just been deleted, so the context must be pointed at the new one before
    // anything is prepared.
    play_ctx().score = sc;
  }
};

std::vector<float> left_of(const std::vector<int16_t>& frames, size_t from, size_t to) {
  std::vector<float> y;
  // Frames are interleaved, left sample first, so frame i sits at index 2 * i. from and to count
  // frames, and a rendering that ends early gives a shorter result.
  for (size_t i = 2 * from; i + 1 < frames.size() && i < 2 * to; i += 2) y.push_back(frames[i]);
  return y;
}

// Normalised autocorrelation at a whole lag.
double autocorr(const std::vector<float>& y, int lag) {
  double num = 0, a = 0, b = 0;
  // The first lag samples have no partner and are left out. Dividing by the energy of both
  // stretches makes the result independent of loudness: 1 is an exact repeat, and silence gives 0
  // instead of a division by zero.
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
  // The range takes in both the right lag of 100 and the 200 of a tone an octave low. Only a
  // strictly better value replaces the best, so equal peaks keep the shorter lag.
  for (int lag = 60; lag <= 260; ++lag)
    if (double r = autocorr(y, lag); r > best) best = r, best_lag = lag;
  EXPECT_NEAR(best_lag, 100, 1) << what;  // 44100 / 440 = 100.2; an octave low gives 200
  EXPECT_GT(best, 0.9) << what;
  // A tone with period 100 also repeats at 200, so the lag alone is weak evidence; the power at
  // the two frequencies settles the octave.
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
      // The first 8000 frames are left out, so the attack does not disturb the measurement.
      expect_a4(left_of(f, 8000, 40000), "colour " + std::to_string(c) + (synth ? " synth" : ""));
      colour_settings[c].mode = mode_native;
    }
  }
}

TEST_F(Mixer, PitchFollowingSampleOfMiddleCSoundsAt440HzOnA4) {
  const int len = 44100;
  SampleData* d = new_sample_data(len);
  // One second of a sine at middle C. To sound as A4 it has to be read 440 / 261.65 = 1.68 times
  // as fast.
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
  // 44100 frames read at that pace last about 26225, although the note itself is only one column
  // long.
  EXPECT_NEAR(double(last), len * 261.65 / 440, 30);
  wave_samples().bufs[3].clear();
}

double rms(const std::vector<float>& y, size_t from, size_t to) {
  double s = 0;
  for (size_t i = from; i < to && i < y.size(); ++i) s += double(y[i]) * y[i];
  // Divides by the full window, so samples missing at the end of a short rendering count as
  // silence.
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
      // The first rendering has used up the prepared play, so the 16-bit path prepares the same
      // note again.
      ASSERT_TRUE(prepare());
      std::vector<int16_t> f = render_frames(12);
      std::vector<float> fl, fr;
      for (size_t i = 0; i + 1 < f.size(); i += 2) fl.push_back(f[i]), fr.push_back(f[i + 1]);
      for (int path = 0; path < 2; ++path) {
        const std::vector<float>& l = path ? fl : s.left;
        const std::vector<float>& r = path ? fr : s.right;
        // Measuring starts at frame 2048, past the attack and the delay of the quieter side. Both
        // levels are compared with the louder one, so the scale of floats or 16-bit values does
        // not matter.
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
  // Location 2 has the left side at full level and the right at 0.7, late by 88 frames, about 2 ms
  // at 44100 Hz.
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
  // The right side is the left one scaled and shifted, not a separate rendering, so the match is
  // checked frame by frame. Starting at 200 keeps i - 88 inside the array.
  for (int i = 200; i < 3000; ++i) ASSERT_FLOAT_EQ(s.right[i], 0.7f * s.left[i - 88]) << i;
}

// Random notes of every kind but mono-synth ones (whose controls step every
// 16 frames from the period's start).
void random_notes(Score* sc, unsigned seed, int count, int cols) {
  // A fixed seed gives the same notes on each run, so a failure can be repeated.
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Notes start at column cols at the latest and last up to four columns, so the score gets room
  // beyond cols.
  sc->ensure(cols + 12);
  for (int i = 0; i < count; ++i) {
    GenNote n{pick(0, 44), pick(0, cols), pick(1, 4), pick(0, 2), pick(0, 5), pick(0, 2)};
    n.sampled = pick(0, 5) == 0;
    if (n.sampled) n.dur = 1;
    n.stacc = pick(0, 4) == 0;
    n.start_off = pick(0, 2);
    n.end_off = pick(0, 2);
    // Glides are given to unsampled notes only.
    if (!n.sampled && pick(0, 4) == 0) {
      n.porta_delta = pick(-3, 3);
      n.porta_dist = pick(0, 2);
    }
    place_note(sc, n);
  }
}

TEST_F(Mixer, SameBytesAtEveryPeriodSize) {
  init_phm_samples();
  // Reverb and delayed sides carry sound over from one period to the next, which is where a
  // dependence on the period size would show.
  instruments().reverb.attach(col2instr(2), 4, 2);
  col2instr(0)->location = 2;
  col2instr(5)->location = 3;
  colour_settings[4].sampled_loc = 1;
  random_notes(sc, 7, 300, 60);
  std::vector<int16_t> ref;
  // 1024 comes first because it gives the reference. 100 does not divide the others, so its
  // borders fall at different places in the notes.
  for (int size : {1024, 256, 512, 100}) {
    period_size = size;
    ASSERT_TRUE(prepare());
    std::vector<int16_t> f = render_frames(100000);
    if (size == 1024) {
      ref = f;
      ASSERT_GT(ref.size(), 2u * 44100);
      continue;
    }
    // The play ends on a period border, so lengths differ a little with the size. The tolerance
    // counts 16-bit values, two for a frame: at size 100 it is 4296 values or 2148 frames.
    ASSERT_NEAR(double(f.size()), double(ref.size()), 2 * (2 * 1024 + size)) << size;  // the periods after the end
    size_t n = std::min(f.size(), ref.size());
    size_t diff = 0;
    while (diff < n && f[diff] == ref[diff]) ++diff;
    // diff counts values; half of it is the frame where the two renderings part.
    EXPECT_EQ(diff, n) << "period " << size << ": frame " << diff / 2;
  }
  instruments().reverb.attach(nullptr, 0, 0);
}

// Index of the first frame from `from` on whose left side is not silent.
size_t onset(const std::vector<int16_t>& f, size_t from) {
  for (size_t i = from; 2 * i < f.size(); ++i)
    if (f[2 * i] != 0) return i;
  return f.size();
}

TEST_F(Mixer, NoteAfterALongReleaseStartsOnTime) {
  col2instr(0)->decay = 40;  // 40 thirds of release
  note({22, 0, 1, 0, 0, 0});
  note({22, 20, 1, 0, 0, 0});  // the same voice, after the release
  ASSERT_TRUE(prepare());
  // A highest voice index of 0 shows that both notes share one voice, without which the test would
  // prove nothing.
  ASSERT_EQ(note_bufs().highest, 0);
  std::vector<int16_t> f = render_frames();
  const double col = 3.0 * h / 11;  // frames per column at tempo 11
  // The first note lasts 3 thirds and its release 40, together 14.3 columns, so from column 15 on
  // the first sound found belongs to the second note.
  size_t second = onset(f, size_t(15 * col));
  EXPECT_NEAR(double(second), 20 * col, 3);
}

TEST_F(Mixer, PlayEndsThePeriodAfterTheLastEvent) {
  note({22, 0, 1, 0, 0, 0});
  ASSERT_TRUE(prepare());
  // One column and black's release of one third: 4 thirds.
  const int64_t frames = 4 * int64_t{h} / 11;
  int periods = 0;
  std::vector<int16_t> buf(2 * period_size);
  while (mix_period_frames(buf.data()) && periods < 100) ++periods;
  // The whole periods before the end plus the one in which the end falls return true; the next
  // call returns false.
  EXPECT_EQ(periods, int(frames / period_size) + 1);
  // The call that returned false has posted its event as well.
  EXPECT_EQ(count('scop'), periods + 1);
}

TEST_F(Mixer, RepeatEndsAtTheEndColumnWhileANoteSounds) {
  sc->end = 4;
  note({22, 0, 2, 0, 0, 0});
  note({20, 0, 12, 0, 1, 0});  // still sounding at column 4
  play_ctx().repeat = true;
  ASSERT_TRUE(prepare());
  std::vector<int16_t> f = render_frames();
  const double end = 4 * 3.0 * h / 11;
  // The second note alone would last 12 columns. With repeat set, the play stops at column 4 and
  // is only filled up to the end of that period.
  EXPECT_GE(double(f.size() / 2), end);
  EXPECT_LT(double(f.size() / 2), end + period_size);
}

TEST_F(Mixer, FailingTimedSettingStopsAfterThePeriod) {
  // Static, because the hook is a lambda without captures and can still reach it.
  static int runs;
  runs = 0;
  play_ctx().exec_info_col = [](int col, Score*, bool show) {
    // Only calls with show set are counted, and only such a call for column 3 fails.
    if (show) ++runs;
    return !(show && col == 3);
  };
  for (int c = 0; c < 8; c += 2) note({22, c, 1, 0, 0, 0});
  ASSERT_TRUE(prepare());
  std::vector<int16_t> f = render_frames();
  EXPECT_TRUE(play_ctx().stop.load());
  // Column 3's settings run when the note of column 4 starts; the play ends with that period.
  const double at = 4 * 3.0 * h / 11;
  EXPECT_LE(double(f.size() / 2), at + period_size);
  EXPECT_GE(double(f.size() / 2), at);
  EXPECT_EQ(runs, 1 + 3);  // column 0 after the fill, then 1, 2, 3
  // The stop flag is shared, so it is lowered again for later plays.
  play_ctx().stop = false;
}

TEST_F(Mixer, ClippingPostsOnceAPeriod) {
  for (int c = 0; c < nr_colours; ++c) colour_settings[c].ampl[0] = 9;
  // Thirty notes at once, all with a raised amplitude, add up well beyond the output range.
  for (int l = 10; l < 40; ++l) note({l, 0, 3, 0, l % 6, 0});
  ASSERT_TRUE(prepare());
  std::vector<int16_t> f = render_frames(10);
  int periods = int(f.size() / 2 / period_size);
  EXPECT_GT(count('clip'), 0);
  EXPECT_LE(count('clip'), periods);
  EXPECT_TRUE(play_ctx().clipped.load());
  // Clipped values are held at 30000 in either direction. The cast to int comes before abs so that
  // the lowest 16-bit value has a positive counterpart.
  for (int16_t v : f) ASSERT_LE(std::abs(int(v)), 30000);
}

TEST_F(Mixer, MeasuresAreAnnounced) {
  static int meter;
  struct {
    int meter;
    std::vector<int> cols;
  } cases[] = {{8, {8, 16}}, {5, {5, 10, 15}}, {0, {8, 16}}};  // 0: the default
  for (const auto& c : cases) {
    fresh();
    posted.clear();
    meter = c.meter;
    score_hooks.global_meter = [] { return meter; };
    for (int col = 0; col < 20; col += 2) note({22, col, 1, 0, 0, 0});
    ASSERT_TRUE(prepare());
    render_frames();
    score_hooks.global_meter = nullptr;
    std::vector<int> cols;
    for (const RingEvent& e : posted)
      if (e.tag == 'repm') cols.push_back(e.a);
    EXPECT_EQ(cols, c.cols) << "meter " << c.meter;
  }
}

TEST_F(Mixer, UnknownCategoryIsReportedAndSkipped) {
  note({22, 0, 1, 0, 0, 0});
  ASSERT_TRUE(prepare());
  // The category is spoiled after the fill, directly in the prepared event. It was the only one,
  // so with it skipped the first period is already the last.
  note_bufs().voices[0].events[0].cat = 0;
  MessageCapture msgs;
  std::vector<int16_t> buf(2 * period_size);
  EXPECT_FALSE(mix_period_frames(buf.data()));
  EXPECT_TRUE(msgs.has("unknown note 0"));
}

TEST_F(Mixer, TempoBelowOneIsRefused) {
  note({22, 0, 1, 0, 0, 0});
  // The length of a column is divided by the tempo, so zero and negative values must be turned
  // away before the fill.
  for (int t : {0, -3}) {
    play_ctx().tempo = t;
    MessageCapture msgs;
    EXPECT_FALSE(prepare());
    EXPECT_TRUE(msgs.has("tempo " + std::to_string(t) + ": below 1"));
  }
}

TEST_F(Mixer, ScopeTakesEveryEighthFrame) {
  static std::vector<int> seen;
  seen.clear();
  play_ctx().scope_sample = [](int v) { seen.push_back(v); };
  note({22, 0, 2, 0, 0, 0});
  ASSERT_TRUE(prepare());
  std::vector<int16_t> buf(2 * period_size);
  mix_period_frames(buf.data());
  play_ctx().scope_sample = nullptr;
  // One period of 1024 frames gives 128 values.
  ASSERT_EQ(seen.size(), size_t(period_size / 8));
  int loud = 0;
  for (int v : seen) {
    // The scope scale ends at 20000 / 700, which is 28 in whole numbers.
    EXPECT_LE(std::abs(v), 20000 / 700);
    loud += v != 0;
  }
  EXPECT_GT(loud, 0);
}

// A play posts its scope picture every period; a WAVE export, which renders
// far faster than real time, posts the next one only after the last was drawn
// (and not within 25 ms of it).
TEST_F(Mixer, ExportPostsTheScopeOnlyAfterItWasDrawn) {
  note({22, 0, 40, 0, 0, 0});
  std::vector<int16_t> buf(2 * period_size);
  ASSERT_TRUE(prepare());
  posted.clear();
  for (int p = 0; p < 20; ++p) mix_period_frames(buf.data());
  EXPECT_EQ(count('scop'), 20);

  play_ctx().task = task_wave;
  ASSERT_TRUE(prepare());
  posted.clear();
  for (int p = 0; p < 20; ++p) mix_period_frames(buf.data());
  EXPECT_EQ(count('scop'), 1);  // never drawn: no second one
  scope_drawn();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  mix_period_frames(buf.data());
  EXPECT_EQ(count('scop'), 2);
  for (int p = 0; p < 20; ++p) mix_period_frames(buf.data());
  EXPECT_EQ(count('scop'), 2);
  // The next play starts afresh even though the last picture was never drawn.
  ASSERT_TRUE(prepare());
  mix_period_frames(buf.data());
  EXPECT_EQ(count('scop'), 3);
  play_ctx().task = task_audio;
}

// Cells with every field at random (colours and groups beyond their range,
// offsets past the cell, glides anywhere): the fill and the mixer stay inside
// their arrays and the play ends.
TEST_F(Mixer, CellsWithAnyBitsPlayAndEnd) {
  init_phm_samples();
  std::mt19937 rng(3);
  for (int round = 0; round < 20; ++round) {
    fresh();
    for (int i = 0; i < 200; ++i) {
      Section* c = sc->get_section(int(rng() % 45), int(rng() % sc->len));
      // Clearing bits 4 and 5 makes the cell a note; all its other bits stay random.
      c->w0 = uint32_t(rng()) & ~(3u << 4);  // category 0: a note
      c->set_selected(false);
    }
    MessageCapture msgs;
    // A score of random cells may be refused, which is a valid outcome, so the round is skipped.
    if (!prepare()) continue;
    std::vector<int16_t> f = render_frames(3000);
    // Reaching the limit of 3000 periods would mean that rendering was cut off; fewer values show
    // that the play ended by itself.
    EXPECT_LT(f.size(), 3000u * 2 * period_size) << "round " << round;
  }
}

}  // namespace
