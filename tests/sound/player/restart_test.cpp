// Stop, play and repeat in quick succession on JACK and ALSA: the lists are
// never refilled while a mixer reads them (run under ThreadSanitizer too).
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "sound/jack_out.h"
#include "sound/player.h"
#include "sound/uev_post.h"
#include "sound/wave_listen.h"
#include "tests/sound/jack_player.h"
#include "tests/sound/play_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/jack_server.h"

namespace {

std::atomic<int> done_posts{0};
void count_posts(int tag, int, int) {
  if (tag == 'done') done_posts++;
}

using Restart = PlayFixture;

TEST_F(Restart, StopPlayAndRepeatManyTimes) {
  JackServer server(48000, 256);
  ASSERT_TRUE(server.ready);
  alsa_home();
  std::unique_ptr<JackOut> out = open_test_player_jack();
  ASSERT_NE(out, nullptr);
  set_player_jack(out.get());
  alloc_sound_bufs();
  set_uev_post(count_posts);
  for (int c = 0; c < 6; ++c) note({20 + c, c % 3, 2, 0, c, 0});
  sc->end = 3;
  play_ctx().score = sc;
  play_ctx().alsa_device = "lirncap";

  std::mt19937 rng(5);
  int started = 0;
  for (int round = 0; round < 60; ++round) {
    play_ctx().output_port = round % 4 == 3 ? output_port_alsa : output_port_jack;
    play_ctx().repeat = round % 3 == 0;
    play_ctx().stop = false;
    ASSERT_EQ(start_play(0, 0), PlayStart::started) << round;
    ++started;
    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 12));
    drain_mixer_ring();
    switch (rng() % 3) {
      case 0: stop_play(); break;        // stop, then play at once
      case 1: finish_play(); break;      // as after 'done', maybe before the end
      default: break;                    // play again while playing
    }
  }
  stop_play();
  finish_play();
  drain_mixer_ring();
  EXPECT_EQ(started, 60);
  EXPECT_LE(done_posts.load(), 60);
  set_player_jack(nullptr);
  out.reset();
  set_uev_post(nullptr);
  play_ctx().score = nullptr;
  play_ctx().alsa_device = "default";
  sample_rate = 44100;
  period_size = 1024;
  set_rate_consts();
  instruments_rate_changed();
}

}  // namespace
