/*
 * Runs JackOut against private JACK servers, or with none, and checks port choice, rate and period
 * adoption, start and stop, and server shutdown. The client calls tone_fill for each period while
 * the running flag is set; when the fill returns false it clears the flag and posts 'done', which
 * count_posts counts. The test thread follows this by polling atomics. Engine settings are globals
 * that opening a client overwrites, so reset_engine() comes before each client is created.
 */
#include "sound/jack_out.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sound/instruments.h"
#include "sound/rate.h"
#include "sound/uev_post.h"
#include "tests/support/capture.h"
#include "tests/support/jack_server.h"

namespace {

// Events posted by the client, counted per tag.
std::atomic<int> done_posts{0};
// Installed by reset_engine(). The counter is atomic because the test thread polls it while the
// client is posting.
void count_posts(int tag, int, int) {
  if (tag == 'done') done_posts++;
}

// The fill: a 1000 Hz sine of amplitude 0.5 on the first port, silence on the
// second, for a fixed number of periods.
std::atomic<int> fill_calls{0};
// A plain int, so set it before running becomes true or the client exists, not during a play.
// reset_engine() leaves it alone.
int fill_limit = 0;
double tone_phase = 0;
// The call that reaches fill_limit still renders a full period and then returns false: with a
// limit of 60, the 60th call ends the play. The phase carries over between calls, so the tone has
// no jump at period borders, even when period_size changes.
bool tone_fill(float* first, float* second) {
  for (int i = 0; i < period_size; ++i) {
    first[i] = static_cast<float>(0.5 * std::sin(tone_phase));
    second[i] = 0;
    tone_phase += 2 * M_PI * 1000.0 / sample_rate;
  }
  return ++fill_calls < fill_limit;
}

// Polls about once a millisecond. The last load decides, so a value reached during the final sleep
// still counts.
bool wait_for(const std::atomic<int>& v, int at_least, int ms) {
  for (int i = 0; i < ms && v.load() < at_least; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return v.load() >= at_least;
}

std::string joined(const MessageCapture& alerts) {
  std::string s;
  for (const auto& l : alerts.copy()) s += l + "\n";
  return s;
}

// set_rate_consts() must follow the assignment of sample_rate, since it derives its constants from
// it.
void reset_engine() {
  sample_rate = 44100;
  period_size = 1024;
  set_rate_consts();
  done_posts = 0;
  fill_calls = 0;
  tone_phase = 0;
  set_uev_post(count_posts);
}

TEST(JackOut, NoServerMeansNoClient) {
  reset_engine();
  NoJackServer none;
  MessageCapture alerts;
  std::atomic<bool> running{false};
  // running is declared before out, so it outlives the client that was given its address.
  JackOut out("Lirn", tone_fill, 'done', &running);
  EXPECT_FALSE(out.is_open());
  EXPECT_EQ(out.client, nullptr);
  EXPECT_TRUE(alerts.has("Jack server not running?"));
  EXPECT_EQ(open_player_jack(tone_fill, &running, true), nullptr);
  EXPECT_TRUE(alerts.has("Please start jackd and restart lirn"));
  // A failed open must leave the engine's rate and period as they were.
  EXPECT_EQ(sample_rate, 44100);
  EXPECT_EQ(period_size, 1024);
}

TEST(JackOut, PicksTheFirstPlaybackPorts) {
  struct Case {
    std::vector<const char*> ports;
    bool found;
    const char* first;
    const char* second;
  };
  // The port name decides the side, not the place in the list: b:playback_2 comes first yet
  // becomes the second port. Among several playback_1 ports the earliest wins, so a: beats c:.
  const std::vector<Case> cases = {
      {{"system:capture_1", "system:playback_1", "system:playback_2", nullptr}, true,
       "system:playback_1", "system:playback_2"},
      {{"b:playback_2", "a:playback_1", "c:playback_1", nullptr}, true, "a:playback_1",
       "b:playback_2"},
      {{"system:playback_1", nullptr}, false, "system:playback_1", nullptr},
      {{"Lirn:out-left", "Lirn:out-right", nullptr}, false, nullptr, nullptr},
      {{nullptr}, false, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // The non-null start values show that a port which isn't found is overwritten with null.
    const char* a = "x";
    const char* b = "x";
    EXPECT_EQ(pick_playback_ports(c.ports.data(), &a, &b, false), c.found);
    EXPECT_STREQ(a, c.first);
    EXPECT_STREQ(b, c.second);
  }
  const char* a;
  const char* b;
  // jack_get_ports() returns null when nothing matches, so a null list must be accepted.
  EXPECT_FALSE(pick_playback_ports(nullptr, &a, &b, false));
}

// The player client on a private 48000 Hz / 256-frame server.
class JackPlayer : public testing::Test {
 protected:
  // Members are destroyed in reverse order, so out closes while the server, the flag and the
  // message capture still exist.
  JackServer server{48000, 256};
  std::atomic<bool> running{false};
  MessageCapture alerts;
  std::unique_ptr<JackOut> out;
  std::string printed;  // standard output while opening

  // An ASSERT in here leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop the test as well.
  void open(bool auto_connect) {
    reset_engine();
    ASSERT_TRUE(server.ready) << "jackd did not start";
    testing::internal::CaptureStdout();
    out.reset(open_player_jack(tone_fill, &running, auto_connect));
    printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(out, nullptr) << joined(alerts);
  }
};

TEST_F(JackPlayer, PlaysThroughADummyServerAndAdoptsItsRate) {
  reset_engine();
  instruments().black.set_detune(4);  // 10 Hz, set before the server's rate is known
  ASSERT_NO_FATAL_FAILURE(open(true));
  EXPECT_NE(printed.find("Sample rate 44100 set to 48000\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Buffer size 1024 set to 256\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("=system:playback_1\n"), std::string::npos) << printed;
  EXPECT_EQ(sample_rate, 48000);
  EXPECT_EQ(period_size, 256);
  EXPECT_FLOAT_EQ(rate_consts.incr_per_hz, 256.0f / 48000);
  EXPECT_EQ(rate_consts.half, 24000);
  // 10 x 256 / 48000 = 0.0533. At 44100 the same product is 0.0580, so this shows that the detune
  // follows the new rate.
  EXPECT_FLOAT_EQ(instruments().black.detune, 10.0f * 256 / 48000);
  EXPECT_TRUE(out->connected);
  EXPECT_TRUE(jack_port_connected_to(out->left, "system:playback_1"));
  EXPECT_TRUE(jack_port_connected_to(out->right, "system:playback_2"));

  JackRecorder rec;
  ASSERT_NE(rec.client, nullptr);
  ASSERT_EQ(jack_connect(rec.client, "Lirn:out-left", "recorder:in_1"), 0);
  ASSERT_EQ(jack_connect(rec.client, "Lirn:out-right", "recorder:in_2"), 0);

  // Silence while not running.
  ASSERT_TRUE(wait_for(rec.frames, 2048, 3000));
  EXPECT_EQ(fill_calls.load(), 0);
  // Restarting the count keeps the silence recorded so far out of the frames examined below.
  rec.frames = 0;

  fill_limit = 60;  // 60 periods of 256 frames
  running = true;
  ASSERT_TRUE(wait_for(done_posts, 1, 5000));
  // Read without waiting, so the client has to clear the flag before it posts 'done'.
  EXPECT_FALSE(running.load());
  // Later periods neither render nor repeat the end event.
  int frames_at_end = rec.frames.load();
  ASSERT_TRUE(wait_for(rec.frames, frames_at_end + 2048, 3000));
  EXPECT_EQ(done_posts.load(), 1);
  EXPECT_EQ(fill_calls.load(), 60);

  // The recorded tone: 1000 Hz at 0.5 on the first side only. Without real-time
  // scheduling a loaded machine may drop a period now and then, never more.
  int n = rec.frames.load();
  int tone_frames = 0, crossings = 0;
  double peak = 0, other = 0;
  for (int at = 0; at + 256 <= n; at += 256) {
    bool sounds = false;
    // One sample above the threshold marks the whole period as sounding, so the sine's zero
    // crossings don't lower the count.
    for (int i = at; i < at + 256; ++i) sounds = sounds || std::fabs(rec.in[0][i]) > 1e-3;
    tone_frames += sounds ? 256 : 0;
  }
  for (int i = 0; i < n; ++i) {
    float v = rec.in[0][i];
    peak = std::max(peak, double(std::fabs(v)));
    other = std::max(other, double(std::fabs(rec.in[1][i])));
    // Counts upward crossings only, one per cycle.
    if (i > 0 && rec.in[0][i - 1] < 0 && v >= 0) crossings++;
  }
  EXPECT_LE(tone_frames, 60 * 256);
  EXPECT_GE(tone_frames, 45 * 256);
  EXPECT_NEAR(peak, 0.5, 0.001);
  EXPECT_EQ(other, 0.0);
  // All 60 periods are 15360 frames, or 0.32 s, with about 320 crossings: 320 x 48000 / 15360 =
  // 1000. Dividing by tone_frames instead of n leaves silence and dropped periods out of the
  // frequency.
  EXPECT_NEAR(crossings * 48000.0 / tone_frames, 1000.0, 25.0);
}

TEST_F(JackPlayer, StaysUnconnectedWithoutAutoConnectAndStopsOnRequest) {
  ASSERT_NO_FATAL_FAILURE(open(false));
  EXPECT_EQ(printed.find("port["), std::string::npos) << printed;
  // connected is true even with neither port linked; the port counts below tell whether there are
  // links.
  EXPECT_TRUE(out->connected);
  EXPECT_EQ(jack_port_connected(out->left), 0);
  EXPECT_EQ(jack_port_connected(out->right), 0);

  // Too high to be reached here, so only clearing running ends the play.
  fill_limit = 1 << 30;
  running = true;
  ASSERT_TRUE(wait_for(fill_calls, 5, 3000));
  running = false;
  // A period already under way may still call the fill, so the count is read only after the client
  // is idle. The 50 ms that follow span about nine periods.
  out->wait_idle();
  int calls = fill_calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(fill_calls.load(), calls);
  // A stop on request posts no end event.
  EXPECT_EQ(done_posts.load(), 0);
}

// A later change of the server's buffer size becomes the period.
TEST_F(JackPlayer, FollowsABufferSizeChange) {
  ASSERT_NO_FATAL_FAILURE(open(false));
  fill_limit = 1 << 30;
  running = true;
  ASSERT_TRUE(wait_for(fill_calls, 3, 3000));
  ASSERT_EQ(jack_set_buffer_size(out->client, 512), 0);
  EXPECT_EQ(jack_get_buffer_size(out->client), 512u);
  EXPECT_EQ(period_size, 512);
  // Taken after the change, so the three further calls show that rendering goes on at the new
  // size.
  int calls = fill_calls.load();
  EXPECT_TRUE(wait_for(fill_calls, calls + 3, 3000));
  running = false;
  out->wait_idle();
}

// A server with a single playback port: the client stays up, unconnected,
// and says which targets it found.
TEST(JackOut, SinglePlaybackPortLeavesThePortsUnconnected) {
  reset_engine();
  JackServer server(48000, 256, 1);
  ASSERT_TRUE(server.ready) << "jackd did not start";
  MessageCapture alerts;
  std::atomic<bool> running{false};
  testing::internal::CaptureStdout();
  JackOut out("Lirn", tone_fill, 'done', &running);
  std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(out.is_open()) << joined(alerts);
  EXPECT_TRUE(out.connected);
  EXPECT_NE(printed.find("=system:playback_1\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("=Lirn:out-right\n"), std::string::npos) << printed;  // the whole list
  EXPECT_TRUE(alerts.has("No alsa ports")) << joined(alerts);
  std::vector<std::string> lines = alerts.copy();
  // rfind with position 0 is a prefix test; what follows the comma is left open.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("Expected: system:playback_1, ", 0) == 0;
  })) << joined(alerts);
  // With one target missing, no connection may even be tried, so no connect error appears.
  EXPECT_FALSE(alerts.has("Cannot connect output ports"));
  EXPECT_EQ(jack_port_connected(out.left), 0);
  EXPECT_EQ(jack_port_connected(out.right), 0);
}

// The server going away is reported and the client no longer counts as open.
TEST(JackOut, ServerShutdownIsReported) {
  reset_engine();
  auto server = std::make_unique<JackServer>(48000, 256);
  ASSERT_TRUE(server->ready) << "jackd did not start";
  MessageCapture alerts;
  std::atomic<bool> running{true};
  fill_limit = 1 << 30;
  testing::internal::CaptureStdout();
  JackOut out("Lirn", tone_fill, 'done', &running, false);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(out.is_open()) << joined(alerts);
  // Ends the server while the client is still alive and running is set.
  server.reset();
  // The client learns of the shutdown asynchronously, so its state is polled for about three
  // seconds.
  for (int i = 0; i < 3000 && out.is_open(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(out.is_open());
  EXPECT_TRUE(alerts.has("jack shutdown")) << joined(alerts);
  // Must return although the server can start no further period; otherwise the test would hang
  // here.
  out.wait_idle();
}

}  // namespace
