// Plays through a dummy JACK server, an ALSA file PCM and the WAVE export,
// and compares what arrives with the mixer's own render.
#include <jack/jack.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sound/event_ring.h"
#include "sound/jack_out.h"
#include "sound/player.h"
#include "sound/uev_post.h"
#include "sound/wave_dump.h"
#include "sound/wave_listen.h"
#include "sound/wave_samples.h"
#include "tests/sound/jack_player.h"
#include "tests/sound/play_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/jack_server.h"

namespace {

std::atomic<int> done_posts{0}, clip_posts{0};
void count_posts(int tag, int, int) {
  if (tag == 'done') done_posts++;
  if (tag == 'clip') clip_posts++;
}

// Drains the mixer's ring, as the GUI loop does, until 'done' arrived or ms passed.
bool wait_done(int ms, int n = 1) {
  for (int i = 0; i < ms && done_posts.load() < n; ++i) {
    drain_mixer_ring();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  drain_mixer_ring();
  return done_posts.load() >= n;
}

// Five colours at the five locations, one after another (three columns apart).
const int locations[5][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};  // colour, location

class Player : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    period_size = 1024;
    alloc_sound_bufs();
    instruments().reverb.attach(nullptr, 0, 0);
    for (auto [c, loc] : locations) {
      col2instr(c)->location = loc;
      note({22 - c, 3 * c, 2, 0, c, 0});
    }
    play_ctx().score = sc;
    play_ctx().stop = false;
    done_posts = 0;
    clip_posts = 0;
    set_uev_post(count_posts);
  }
  void TearDown() override {
    stop_play();
    finish_play();
    set_uev_post(nullptr);
    play_ctx().score = nullptr;
    play_ctx().task = task_audio;
    sample_rate = 44100;
    period_size = 1024;
    set_rate_consts();
    instruments_rate_changed();
    PlayFixture::TearDown();
  }
  double col_frames() const { return 3.0 * rate_consts.half / 11; }

  // Left and right levels of each colour's note, relative to the louder side.
  void expect_sides(const std::vector<float>& l, const std::vector<float>& r, size_t start,
                    const std::string& what) {
    const double want[5][2] = {{1, 1}, {1, 0}, {1, 0.7}, {0.7, 1}, {0, 1}};
    for (int k = 0; k < 5; ++k) {
      size_t from = start + size_t(3 * k * col_frames() + 600), to = from + size_t(col_frames());
      double lv = 0, rv = 0;
      for (size_t i = from; i < to && i < l.size(); ++i) lv += l[i] * l[i], rv += r[i] * r[i];
      lv = std::sqrt(lv), rv = std::sqrt(rv);
      double top = std::max(lv, rv);
      ASSERT_GT(top, 0) << what << " location " << k;
      EXPECT_NEAR(lv / top, want[k][0], 0.03) << what << " location " << k;
      EXPECT_NEAR(rv / top, want[k][1], 0.03) << what << " location " << k;
    }
  }
};

TEST_F(Player, JackGetsTheMixersFloatsWithLeftOnOutLeft) {
  JackServer server(48000, 256);
  ASSERT_TRUE(server.ready);
  std::unique_ptr<JackOut> out = open_test_player_jack();
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(sample_rate, 48000);
  set_player_jack(out.get());

  // The reference: the same score at 48000 Hz in 1024-frame periods.
  period_size = 1024;
  ASSERT_TRUE(prepare_play(0, 0));
  Sides ref = render_sides();
  period_size = 256;

  JackRecorder rec(48000 * 6);
  ASSERT_NE(rec.client, nullptr);
  ASSERT_EQ(jack_connect(rec.client, "Lirn:out-left", "recorder:in_1"), 0);
  ASSERT_EQ(jack_connect(rec.client, "Lirn:out-right", "recorder:in_2"), 0);
  play_ctx().output_port = output_port_jack;
  ASSERT_EQ(start_play(0, 0), PlayStart::started);
  ASSERT_TRUE(wait_done(10000));
  EXPECT_FALSE(play_ctx().jack_run.load());
  // Later periods neither render nor post 'done' again.
  int at_end = rec.frames.load();
  for (int i = 0; i < 3000 && rec.frames.load() < at_end + 4096; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(wait_done(50, 2));
  EXPECT_EQ(done_posts.load(), 1);
  EXPECT_TRUE(finish_play());
  set_player_jack(nullptr);
  out.reset();

  // Each period the server took from the client equals the reference's, in
  // order. Without real-time scheduling a loaded machine may skip the client
  // in a cycle (the recorder gets no period) or lose a period it rendered.
  const size_t n = size_t(rec.frames.load()), blk = 256;
  const size_t periods = (ref.left.size() - 2 * 1024) / blk;  // without the silent end
  auto same_block = [&](size_t at, size_t k) {
    return k < periods && at + blk <= n &&
           std::memcmp(&rec.in[0][at], &ref.left[k * blk], blk * 4) == 0 &&
           std::memcmp(&rec.in[1][at], &ref.right[k * blk], blk * 4) == 0;
  };
  long start = -1;
  for (size_t at = 0; at + blk <= n && start < 0; at += blk)
    for (size_t k = 0; k < 4 && start < 0; ++k)
      if (same_block(at, k) && at >= k * blk) start = long(at - k * blk);
  ASSERT_GE(start, 0) << "no period of the play arrived";
  size_t matched = 0, k = 0;
  for (size_t at = size_t(start); k < periods && at + blk <= n; at += blk) {
    if (same_block(at, k)) {
      ++matched, ++k;
    } else if (same_block(at, k + 1)) {
      ++matched, k += 2;  // period k was rendered but not delivered
    }                     // else: no period from the client in this cycle
  }
  EXPECT_GE(matched * 20, periods * 19) << matched << " of " << periods;
  EXPECT_GE(k, periods - 1);
  std::vector<float> l(rec.in[0].begin() + start, rec.in[0].begin() + long(n));
  std::vector<float> r(rec.in[1].begin() + start, rec.in[1].begin() + long(n));
  expect_sides(l, r, 0, "jack");
}

TEST_F(Player, JackWithoutClientPlaysNothing) {
  set_player_jack(nullptr);
  play_ctx().output_port = output_port_jack;
  MessageCapture msgs;
  EXPECT_EQ(start_play(0, 0), PlayStart::failed);
  EXPECT_TRUE(msgs.has("jack not running?"));
  EXPECT_FALSE(play_ctx().is_playing.load());
}

std::vector<int16_t> read_shorts(const std::string& path, size_t skip) {
  std::string bytes = read_file(path);
  std::vector<int16_t> v(bytes.size() > skip ? (bytes.size() - skip) / 2 : 0);
  if (!v.empty()) std::memcpy(v.data(), bytes.data() + skip, v.size() * 2);
  return v;
}

// Plays the score through the ALSA file PCM "lirncap"; the frames that arrived.
std::vector<int16_t> alsa_play() {
  AlsaHome& home = alsa_home();
  std::remove(home.capture.c_str());
  play_ctx().output_port = output_port_alsa;
  play_ctx().alsa_device = "lirncap";
  EXPECT_EQ(start_play(0, 0), PlayStart::started);
  EXPECT_TRUE(wait_done(20000));
  EXPECT_TRUE(finish_play());
  play_ctx().alsa_device = "default";
  return read_shorts(home.capture, 0);
}

TEST_F(Player, AlsaGetsTheMixersFramesAtItsPeriodSize) {
  ASSERT_TRUE(prepare_play(0, 0));
  std::vector<int16_t> ref = render_frames();
  std::vector<int16_t> got = alsa_play();
  ASSERT_GT(got.size(), ref.size() - 4 * 1024 * 2);
  size_t n = std::min(got.size(), ref.size());
  EXPECT_EQ(std::memcmp(got.data(), ref.data(), n * 2), 0);
  std::vector<float> l, r;
  for (size_t i = 0; i + 1 < got.size(); i += 2) l.push_back(got[i]), r.push_back(got[i + 1]);
  expect_sides(l, r, 0, "alsa");
}

TEST_F(Player, AlsaWithoutDevicePostsNothing) {
  alsa_home();
  play_ctx().output_port = output_port_alsa;
  play_ctx().alsa_device = "lirn_no_such_device";
  MessageCapture msgs;
  ASSERT_EQ(start_play(0, 0), PlayStart::started);
  for (int i = 0; i < 3000 && play_ctx().is_playing.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(play_ctx().is_playing.load());
  EXPECT_FALSE(wait_done(100));
  play_ctx().alsa_device = "default";
}

std::string soxi(const std::string& opt, const std::string& path) {
  std::string cmd = "soxi " + opt + " '" + path + "' 2>/dev/null";
  std::string out = command_output(cmd);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The export renders at 44100 Hz even when the server runs at another rate.
TEST_F(Player, WaveExportHoldsTheMixersFrames) {
  TempDir dir;
  for (int rate : {44100, 48000}) {
    sample_rate = 44100;
    set_rate_consts();
    ASSERT_TRUE(prepare_play(0, 0));
    std::vector<int16_t> ref = render_frames();
    sample_rate = rate;
    set_rate_consts();
    done_posts = 0;
    std::string path = dir.file("out" + std::to_string(rate) + ".wav");
    ASSERT_TRUE(wave_dump().create(path.c_str()));
    play_ctx().task = task_wave;
    ASSERT_EQ(start_play(0, 0), PlayStart::started);
    EXPECT_TRUE(play_ctx().is_playing.load());  // edits are refused meanwhile
    ASSERT_TRUE(wait_done(20000));
    EXPECT_TRUE(finish_play());
    EXPECT_EQ(sample_rate, rate);
    EXPECT_EQ(play_ctx().task.load(), task_audio);
    EXPECT_EQ(soxi("-r", path), "44100");
    EXPECT_EQ(soxi("-c", path), "2");
    EXPECT_EQ(soxi("-s", path), std::to_string(ref.size() / 2));
    std::vector<int16_t> got = read_shorts(path, 44);
    ASSERT_EQ(got.size(), ref.size());
    EXPECT_EQ(std::memcmp(got.data(), ref.data(), ref.size() * 2), 0);
    std::vector<float> l, r;
    for (size_t i = 0; i + 1 < got.size(); i += 2) l.push_back(got[i]), r.push_back(got[i + 1]);
    sample_rate = 44100;
    set_rate_consts();
    expect_sides(l, r, 0, "wave");
  }
}

TEST_F(Player, FailedWaveWriteEndsThePlayAndIsReported) {
  TempDir dir;
  ASSERT_TRUE(wave_dump().create(dir.file("out.wav").c_str()));
  // Files may not grow past three periods: a later append fails.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 44 + 3 * 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  play_ctx().task = task_wave;
  MessageCapture msgs;
  ASSERT_EQ(start_play(0, 0), PlayStart::started);
  bool done = wait_done(5000);
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_TRUE(done);
  EXPECT_LT(play_ctx().periods.load(), 30);  // the play ended at the failure
  // The messages name the file and the reason.
  const std::string why = dir.file("out.wav") + ": File too large";
  EXPECT_TRUE(msgs.has("dump wave problem: " + why));
  EXPECT_FALSE(finish_play());
  EXPECT_TRUE(msgs.has("wave file closing problem: " + why));
  EXPECT_EQ(play_ctx().task.load(), task_audio);
}

TEST_F(Player, FailedFillDropsTheWaveExport) {
  TempDir dir;
  std::string path = dir.file("out.wav");
  write_file(path, "the earlier export");
  ASSERT_TRUE(wave_dump().create(path.c_str()));
  play_ctx().task = task_wave;
  MessageCapture msgs;
  EXPECT_EQ(start_play(40, 0), PlayStart::failed);  // beyond the score
  EXPECT_TRUE(msgs.has("empty score"));
  EXPECT_FALSE(wave_dump().open);
  EXPECT_EQ(read_file(path), "the earlier export");
  EXPECT_EQ(play_ctx().task.load(), task_audio);
  EXPECT_FALSE(play_ctx().is_playing.load());
}

// A sampled tone whose sides sum to just below or just above the clipping
// level (1.5, 30000 in the frames) clips alike in every output: JACK, ALSA
// and the WAVE export clip, and post 'clip' for the lamp, only above it, and
// their peaks agree.
class Clipping : public Player {
 protected:
  void SetUp() override {
    Player::SetUp();
    reset_model();
    delete sc;
    sc = new Score("t", tune_len0, kind_tune);
    play_ctx().score = sc;
    // Two colours play the same sample at once, each at the highest wave
    // amplitude (level 0.5) in the middle.
    for (int c : colours) {
      note({22 + c, 0, 1, 0, c, 0, false, true});
      colour_settings[c].sample_mode = sample_wave_file;
      colour_settings[c].sampled_loc = 0;
      colour_settings[c].wave_ampl = 7;
      col2instr(c)->location = 0;  // no delayed copy on the other side
    }
  }
  void TearDown() override {
    for (int c : colours) wave_samples().bufs[c].clear();
    Player::TearDown();
  }
  // A sine of amplitude a: the sides sum to 2 x 1.5 x 0.5 x a / 20000.
  // Its largest sample is top.
  void tone(int a) {
    top = 0;
    for (int c : colours) {
      SampleData* d = new_sample_data(44100);
      for (int i = 0; i < 44100; ++i) {
        d->samples[i] = int16_t(std::lround(a * std::sin(i * 0.05)));
        top = std::max(top, std::abs(int(d->samples[i])));
      }
      wave_samples().bufs[c].set(d, true);
      wave_samples().use(c, &wave_samples().bufs[c]);
    }
  }
  static constexpr int colours[2] = {0, 3};
  int top = 0;
  // Plays through output; the largest sample that arrived in frame units.
  double play_peak(const std::string& output) {
    clip_posts = 0;
    done_posts = 0;
    double peak = 0;
    auto take = [&](double v) { peak = std::max(peak, std::fabs(v)); };
    if (output == "jack") {
      JackServer server(44100, 1024);
      EXPECT_TRUE(server.ready);
      std::unique_ptr<JackOut> out = open_test_player_jack();
      if (!out) return -1;
      set_player_jack(out.get());
      JackRecorder rec(44100 * 4);
      EXPECT_EQ(jack_connect(rec.client, "Lirn:out-left", "recorder:in_1"), 0);
      play_ctx().output_port = output_port_jack;
      EXPECT_EQ(start_play(0, 0), PlayStart::started);
      EXPECT_TRUE(wait_done(10000));
      EXPECT_TRUE(finish_play());
      set_player_jack(nullptr);
      for (int i = 0; i < rec.frames.load(); ++i) take(rec.in[0][size_t(i)] * 32768.0);
    } else if (output == "alsa") {
      for (int16_t v : alsa_play()) take(v);
    } else {
      TempDir dir;
      std::string path = dir.file("out.wav");
      EXPECT_TRUE(wave_dump().create(path.c_str()));
      play_ctx().task = task_wave;
      EXPECT_EQ(start_play(0, 0), PlayStart::started);
      EXPECT_TRUE(wait_done(20000));
      EXPECT_TRUE(finish_play());
      for (int16_t v : read_shorts(path, 44)) take(v);
    }
    return peak;
  }
};

TEST_F(Clipping, AtTheSameLevelInJackAlsaAndTheWaveExport) {
  struct {
    int amplitude;
    bool clips;
  } levels[] = {{19500, false}, {20500, true}};
  for (const auto& l : levels) {
    tone(l.amplitude);
    const double want = l.clips ? 30000 : 1.5 * top;  // in frame units
    for (const char* output : {"jack", "alsa", "wave"}) {
      SCOPED_TRACE(std::string(output) + " " + std::to_string(l.amplitude));
      double peak = play_peak(output);
      EXPECT_NEAR(peak, want, 2);
      EXPECT_EQ(play_ctx().clipped.load(), l.clips);
      EXPECT_EQ(clip_posts.load() > 0, l.clips);
    }
  }
}

}  // namespace
