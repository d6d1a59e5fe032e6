// The play thread against a file PCM: HOME points at a temporary folder whose
// .asoundrc routes "default" into a raw file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/capture.h"
#include "tonescan/player.h"
#include "tonescan/view_geometry.h"

namespace {

// One message from the player; for a position message a is the column to erase (-1 at first) and b
// the one to draw.
struct Post {
  int tag, a, b;
};
// Guards posts, which the play thread fills while the test thread reads.
std::mutex posts_mutex;
std::vector<Post> posts;
// Stands in for the window's message sender; a PlayJob carries it as its callback.
void record_post(int tag, int a, int b) {
  std::lock_guard<std::mutex> g(posts_mutex);
  posts.push_back({tag, a, b});
}
// Hands over the collected messages and leaves the list empty, so a later call sees only new ones.
std::vector<Post> taken_posts() {
  std::lock_guard<std::mutex> g(posts_mutex);
  std::vector<Post> p;
  p.swap(posts);
  return p;
}

// Shares one temporary home among its tests. The null slave discards the sound while the file
// plugin keeps the samples, so no sound card is needed.
class PlayToFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = new TempDir;
    raw = home->file("out.raw");
    write_file(home->file(".asoundrc"),
               "pcm.!default {\n type file\n slave.pcm \"null\"\n file \"" + raw +
                   "\"\n format \"raw\"\n}\n");
    // ALSA finds .asoundrc through HOME, so this has to be set before a test opens the device.
    setenv("HOME", home->path.c_str(), 1);
  }
  static void TearDownTestSuite() { delete home; }
  void SetUp() override {
    std::remove(raw.c_str());
    // Drops messages left by an earlier test, just as the line above drops its sound file.
    taken_posts();
  }
  static std::vector<int16_t> played() {
    std::string bytes = read_file(raw);
    std::vector<int16_t> s(bytes.size() / 2);
    if (!s.empty()) memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
  }
  static TempDir* home;
  static std::string raw;
};
TempDir* PlayToFile::home = nullptr;
std::string PlayToFile::raw;

// Values run from -15000 to 14999 and then start again, so they fit 16 bits at any length used
// here.
std::vector<int16_t> ramp(size_t n, int step) {
  std::vector<int16_t> d(n);
  for (size_t i = 0; i < n; ++i) d[i] = int16_t((int(i) * step) % 30000 - 15000);
  return d;
}

TEST_F(PlayToFile, MonoFromTheSelectedFrameOnBothOutputs) {
  std::vector<int16_t> d = ramp(20000, 3);
  PlayState st;
  // Calling play_wave directly skips toggle_play, so the test sets the playing flag itself.
  st.playing = true;
  st.selected_column = frame_to_column(10, 20);
  PlayJob job{{d.data(), int64_t(d.size()), false, 0}, 10, 20, "default", record_post};
  play_wave(job, st);
  EXPECT_FALSE(st.playing);
  std::vector<int16_t> out = played();
  const size_t start = 10000;  // frame 10 of 20: half of S
  // Mono is sent to both outputs, two values per sample; the last period may be padded, so the
  // file can be longer.
  ASSERT_GE(out.size(), 2 * (d.size() - start));
  for (size_t i = 0; i < d.size() - start; ++i) {
    ASSERT_EQ(out[2 * i], d[start + i]) << i;
    ASSERT_EQ(out[2 * i + 1], d[start + i]) << i;
  }
  for (size_t i = 2 * (d.size() - start); i < out.size(); ++i) ASSERT_EQ(out[i], 0);  // padding

  std::vector<Post> p = taken_posts();
  ASSERT_GE(p.size(), 2u);
  EXPECT_EQ(p.back().tag, uev_play_ended);
  int last = -1;
  // The positions form a chain: each message erases the column the previous one drew. Playing
  // starts in column 400, which is the selected one (10 * 800 / 20), so the first mark lies beyond
  // it.
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    EXPECT_EQ(p[i].tag, uev_play_position);
    EXPECT_EQ(p[i].a, last);
    EXPECT_GT(p[i].b, last);
    EXPECT_NE(p[i].b, 400);  // the selected frame's column is never marked
    last = p[i].b;
  }
  EXPECT_GT(last, 400);
  // The state keeps the last drawn column, so the window can still erase it after the end.
  EXPECT_EQ(st.play_column, last);
}

TEST_F(PlayToFile, StereoChannelsAsChosen) {
  std::vector<int16_t> d(2 * 3000);
  for (int f = 0; f < 3000; ++f) {
    d[2 * f] = int16_t(f);
    d[2 * f + 1] = int16_t(-f);
  }
  // The signs tell the channels apart: left holds f and right -f, so choosing R must give -f on
  // both outputs.
  struct { char ch; int left_sign, right_sign; } cases[] = {{0, 1, -1}, {'L', 1, 1}, {'R', -1, -1}};
  for (auto c : cases) {
    std::remove(raw.c_str());
    PlayState st;
    st.playing = true;
    PlayJob job{{d.data(), 3000, true, c.ch}, 0, 5, "default", record_post};
    play_wave(job, st);
    std::vector<int16_t> out = played();
    ASSERT_GE(out.size(), 6000u);
    for (int f = 0; f < 3000; ++f) {
      ASSERT_EQ(out[2 * f], c.left_sign * f) << c.ch << f;
      ASSERT_EQ(out[2 * f + 1], c.right_sign * f) << c.ch << f;
    }
  }
}

TEST_F(PlayToFile, StopRequestEndsAtTheNextPeriod) {
  std::vector<int16_t> d = ramp(441000, 1);
  PlayState st;
  st.playing = true;
  st.stop_request = true;  // asked before the first period
  PlayJob job{{d.data(), int64_t(d.size()), false, 0}, 0, 400, "default", record_post};
  play_wave(job, st);
  // The request is seen before anything is written, yet the end message is still sent.
  EXPECT_TRUE(played().empty());
  std::vector<Post> p = taken_posts();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].tag, uev_play_ended);
}

TEST_F(PlayToFile, ToggleStartsAndStopsTheThread) {
  std::vector<int16_t> d = ramp(44100 * 60, 1);  // a minute: far longer than two presses
  PlayState st;
  PlayJob job{{d.data(), int64_t(d.size()), false, 0}, 0, 1000, "default", record_post};
  EXPECT_TRUE(toggle_play(job, st));
  EXPECT_TRUE(st.playing);
  EXPECT_FALSE(toggle_play(job, st));  // second press: stop
  // The second press only asks for the stop, so wait up to 500 * 10 ms = 5 s. The thread uses st
  // and the samples, which live in this function and must not go away first.
  for (int i = 0; i < 500 && st.playing; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(st.playing);
  std::vector<Post> p = taken_posts();
  ASSERT_FALSE(p.empty());
  // The messages are taken once playing is false, so this relies on the end being posted before
  // the flag clears.
  EXPECT_EQ(p.back().tag, uev_play_ended);
  // Fewer values than the whole minute shows that the stop cut the playing short.
  EXPECT_LT(played().size(), 2 * d.size());
}

TEST_F(PlayToFile, MissingDeviceEndsAtOnceWithAMessage) {
  MessageCapture alerts;
  std::vector<int16_t> d = ramp(5000, 1);
  PlayState st;
  st.playing = true;
  PlayJob job{{d.data(), int64_t(d.size()), false, 0}, 0, 3, "no_such_device", record_post};
  play_wave(job, st);
  EXPECT_FALSE(st.playing);
  std::vector<Post> p = taken_posts();
  // No position message may appear, but the end message must, since the window waits for it to
  // bring the play icon back.
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].tag, uev_play_ended);
  EXPECT_TRUE(alerts.has("Error opening PCM device no_such_device (maybe it's busy)"));
}

}  // namespace
