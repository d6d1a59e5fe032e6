/*
 * Plays known samples through the wave listening code and compares the sound with the input, first
 * by calling play_wfile period by period, then through a JACK client and through the ALSA thread.
 * A test creates a ListenSetup, loads the shared listen buffer and only then sets is_listening or
 * starts the thread. The end of the sample, the stop flag or a wrong port ends the listening.
 * Progress is seen in the buffer position, the posted events and the scope values, which are all
 * global.
 */
#include "sound/wave_listen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/jack_out.h"
#include "sound/rate.h"
#include "sound/uev_post.h"
#include "tests/support/capture.h"
#include "tests/support/jack_server.h"

namespace {

// Events are also posted from the audio threads, so the list is touched only under this lock.
std::mutex events_mutex;
std::vector<int> events;
void record_event(int tag, int, int) {
  std::lock_guard<std::mutex> g(events_mutex);
  events.push_back(tag);
}
int count_events(int tag) {
  std::lock_guard<std::mutex> g(events_mutex);
  int n = 0;
  for (int t : events) n += t == tag;
  return n;
}

std::vector<int> scope_values;
void record_scope(int v) { scope_values.push_back(v); }

// A ramp from -15000 to 14700 in steps of 300, repeated every 100 frames, so the value expected at
// a frame is easy to compute.
std::vector<int16_t> tone(int n) {
  std::vector<int16_t> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[size_t(i)] = int16_t((i % 100) * 300 - 15000);
  return v;
}

void load_listen_buf(const std::vector<int16_t>& samples) {
  SampleData* d = new_sample_data(int(samples.size()));
  // An empty vector may return a null pointer, which memcpy must not get even for zero bytes.
  if (!samples.empty()) std::memcpy(d->samples, samples.data(), samples.size() * 2);
  listen_buf().set(d, true);
}

// The shared configuration points at the two flags in this object, so listening has to be over
// before it is destroyed. The destructor puts rate and period size back for the tests that follow.
struct ListenSetup {
  std::atomic<bool> playing{false}, stop{false};
  ListenSetup(int port) {
    ListenConfig& c = listen_config();
    c.output_port = port;
    c.is_playing = &playing;
    c.stop = &stop;
    c.scope = record_scope;
    set_uev_post(record_event);
    std::lock_guard<std::mutex> g(events_mutex);
    events.clear();
    scope_values.clear();
  }
  ~ListenSetup() {
    set_uev_post(nullptr);
    sample_rate = 44100;
    period_size = 1024;
    set_rate_consts();
  }
};

TEST(PlayWfile, PlaysTheSampleOnBothOutputsUntilItsEnd) {
  ListenSetup setup(output_port_jack);
  period_size = 256;
  std::vector<int16_t> s = tone(1000);
  load_listen_buf(s);
  is_listening = true;
  std::vector<float> first(256), second(256), heard;
  int periods = 0;
  while (play_wfile(first.data(), second.data())) {
    ++periods;
    EXPECT_EQ(first, second);
    heard.insert(heard.end(), first.begin(), first.end());
  }
  // 1000 frames hold three whole periods, 768 frames. The call for the fourth plays the remaining
  // 232 and returns false.
  EXPECT_EQ(periods, 3);  // the fourth period runs past the end
  EXPECT_FALSE(is_listening.load());
  ASSERT_EQ(heard.size(), 768u);
  for (size_t i = 0; i < heard.size(); ++i) ASSERT_FLOAT_EQ(heard[i], s[i] / 30000.0f) << i;
  EXPECT_EQ(listen_buf().position.load(), 1000);
  // The final call, which returns false, posts its event too.
  EXPECT_EQ(count_events('scop'), 4);
  ASSERT_EQ(scope_values.size(), 125u);  // every 8th of the 1000 frames played
  // s[8] is -12600; times 20000 / 30000 it is -8400, and divided by 700 the scope value is -12.
  EXPECT_EQ(scope_values[1], s[8] * 20000 / 30000 / 700);
}

TEST(PlayWfile, PeriodThatReachesTheEndIsSilentAfterIt) {
  // The port buffers hold an earlier period: nothing of it may stay behind.
  struct Case {
    // sounding is the number of frames in the final period that still carry the sample: 232 for
    // 1000 frames, none for an empty sample or for a port that play_wfile does not serve.
    int port, samples, sounding;
  } cases[] = {{output_port_jack, 1000, 1000 - 768}, {output_port_jack, 0, 0}, {output_port_alsa, 1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    ListenSetup setup(c.port);
    MessageCapture alerts;
    period_size = 256;
    std::vector<int16_t> s = tone(c.samples);
    load_listen_buf(s);
    is_listening = true;
    std::vector<float> first(256), second(256);
    int periods = 0;
    for (;;) {
      // 9.0 lies far outside the range of the samples, so a frame left unwritten is noticed.
      std::fill(first.begin(), first.end(), 9.0f);
      std::fill(second.begin(), second.end(), 9.0f);
      if (!play_wfile(first.data(), second.data())) break;
      ++periods;
    }
    // Index of the sample frame with which the final period begins.
    const size_t at = size_t(periods) * 256;
    for (int i = 0; i < 256; ++i) {
      float want = i < c.sounding ? s[at + size_t(i)] / 30000.0f : 0.0f;
      ASSERT_FLOAT_EQ(first[size_t(i)], want) << i;
      ASSERT_FLOAT_EQ(second[size_t(i)], want) << i;
    }
  }
}

TEST(PlayWfile, OtherRatesStepThroughTheSampleAtItsOwnSpeed) {
  ListenSetup setup(output_port_jack);
  sample_rate = 48000;
  set_rate_consts();
  period_size = 256;
  load_listen_buf(tone(44100));
  is_listening = true;
  std::vector<float> first(256), second(256);
  int periods = 0;
  while (play_wfile(first.data(), second.data())) ++periods;
  // One second of sound takes one second at 48000 Hz: 187.5 periods of 256.
  EXPECT_EQ(periods, 187);
}

TEST(PlayWfile, StopsOnTheStopFlagAndOnAnotherPort) {
  {
    ListenSetup setup(output_port_jack);
    period_size = 256;
    load_listen_buf(tone(5000));
    is_listening = true;
    std::vector<float> first(256), second(256);
    EXPECT_TRUE(play_wfile(first.data(), second.data()));
    // The next call sees the flag, returns false and also clears is_listening, although most of
    // the sample is still unplayed.
    setup.stop = true;
    EXPECT_FALSE(play_wfile(first.data(), second.data()));
    EXPECT_FALSE(is_listening.load());
  }
  ListenSetup setup(output_port_alsa);
  MessageCapture alerts;
  is_listening = true;
  // The first setup has put the period size back to 1024 on leaving its block, which is the room
  // this buffer offers.
  float buf[1024];
  EXPECT_FALSE(play_wfile(buf, buf));
  EXPECT_TRUE(alerts.has("play_wfile: output_port?"));
  EXPECT_FALSE(is_listening.load());
}

TEST(ListenJack, LirnPlayClientPlaysTheSampleToItsEnd) {
  ListenSetup setup(output_port_jack);
  JackServer server(48000, 256);
  ASSERT_TRUE(server.ready) << "jackd did not start";
  MessageCapture alerts;
  testing::internal::CaptureStdout();
  JackOut* out = open_listen_jack(true);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(out, nullptr);
  sample_rate = 48000;
  period_size = 256;
  set_rate_consts();
  load_listen_buf(tone(4410));  // 0.1 s
  // The client is already open and may ask for a period at any moment, so the flag is set last,
  // after the rate, period size and buffer are ready.
  is_listening = true;
  // Waits at most 3 s for the event that marks the end of the sample.
  for (int i = 0; i < 300 && count_events('wfd') == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(count_events('wfd'), 1);
  EXPECT_FALSE(is_listening.load());
  EXPECT_GE(listen_buf().position.load(), 4410);
  // 4410 frames at 44100 Hz become 4800 at 48000 Hz, which is 18.75 periods of 256, so at least 18
  // events are due.
  EXPECT_GE(count_events('scop'), 18);
  delete out;
}

TEST(ListenAlsa, ThreadPlaysHalfTheSampleOnBothChannels) {
  AlsaHome& home = alsa_home();
  ListenSetup setup(output_port_alsa);
  listen_config().alsa_device = "lirncap";
  std::vector<int16_t> s = tone(1500);
  load_listen_buf(s);
  setup.playing = true;  // something plays: no listening
  EXPECT_FALSE(start_wave_listen());
  setup.playing = false;
  ASSERT_TRUE(start_wave_listen());
  join_wave_listen();
  EXPECT_FALSE(setup.playing.load());
  std::string bytes = read_file(home.capture);
  // Periods of 512 frames until the one that reached the end.
  ASSERT_EQ(bytes.size(), 3u * 512 * 4);
  const auto* f = reinterpret_cast<const int16_t*>(bytes.data());
  for (size_t i = 0; i < 3 * 512; ++i) {
    // Each channel gets half the sample value. The 36 frames after the sample's end are silence.
    int16_t want = i < s.size() ? int16_t(s[i] / 2) : 0;
    ASSERT_EQ(f[2 * i], want) << i;
    ASSERT_EQ(f[2 * i + 1], want) << i;
  }
  EXPECT_EQ(count_events('scop'), 3);
}

TEST(ListenAlsa, MissingDeviceEndsTheListening) {
  alsa_home();
  ListenSetup setup(output_port_alsa);
  listen_config().alsa_device = "lirn_no_such_device";
  load_listen_buf(tone(100));
  MessageCapture alerts;
  // The start itself succeeds; the missing device is met on the thread, which must then clear
  // playing without having posted a period.
  ASSERT_TRUE(start_wave_listen());
  join_wave_listen();
  EXPECT_FALSE(setup.playing.load());
  EXPECT_EQ(count_events('scop'), 0);
}

}  // namespace
