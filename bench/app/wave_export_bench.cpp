// The WAVE export of a 280-second score of 8,192 notes through lirn's window
// (the main window built under Xvfb, the toolkit's loop handling what the
// player thread posts) beside the same export without it (the player thread
// alone, its events drained now and then). Target: through the window within
// 1.2 times the time without it. Both exports must write the same bytes.
// Usage: bench_wave_export [runs]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/config.h"
#include "app/file_cmds.h"
#include "app/look.h"
#include "app/uev_handlers.h"
#include "sound/play_context.h"
#include "sound/player.h"
#include "sound/uev_post.h"
#include "sound/wave_dump.h"
#include "sound/wave_listen.h"
#include "tests/support/capture.h"
#include "tests/support/xserver.h"
#include "toolkit/loop.h"
#include "toolkit/topwin.h"
#include "toolkit/uev.h"
#include "toolkit/wake.h"
#include "toolkit/xwindows.h"

void handle_uev(int tag, int a, int b) { dispatch_uev(tag, a, b); }
void exit_hook() {}

namespace {
using Clock = std::chrono::steady_clock;

// Four tunes in four colours, a note a column each for 2,048 columns: 8,192
// notes, 279 s at tempo 110.
void write_score(const TempDir& dir) {
  const int cols = 2048;
  std::string sco = "4m8\n", scr;
  char buf[80];
  for (int t = 0; t < 4; ++t) {
    std::snprintf(buf, sizeof buf, "7m0e%dg0k0 \"t%d\" ", cols, t);
    sco += buf;
    for (int c = 0; c < cols; ++c) {
      int line = 14 + 6 * t + (c * (t + 3)) % 6;
      std::snprintf(buf, sizeof buf, "2L%dN%dd1i0s0c%dg0 ", line, c, t);
      sco += buf;
    }
    sco += "\n";
    std::snprintf(buf, sizeof buf, "add t%d time:0\n", t);
    scr += buf;
  }
  write_file(dir.file("big.sco"), sco);
  write_file(dir.file("big.scr"), scr);
}

std::atomic<int> headless_done{0};
std::atomic<int> scope_posts{0};

// Without the window: the player thread renders alone; its ring is emptied
// every 20 ms.
double export_headless(const std::string& path) {
  set_uev_post([](int tag, int, int) {
    if (tag == 'done') headless_done++;
    if (tag == 'scop') scope_posts++;
  });
  set_ring_wake(nullptr);
  headless_done = 0;
  scope_posts = 0;
  auto t0 = Clock::now();
  if (!wave_dump().create(path.c_str())) return -1;
  PlayContext& pc = play_ctx();
  pc.task = task_wave;
  pc.score = app->music;
  if (start_play(0, 0) != PlayStart::started) return -1;
  while (headless_done.load() == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    drain_mixer_ring();
  }
  finish_play();
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  set_uev_post(send_uev);
  set_ring_wake(wake_loop);
  return s;
}

void (*scope_draw)(int, int, int) = nullptr;

// Through the window: "save as WAVE..."'s command, then the event loop until
// the export is finished.
double export_in_window(const std::string& path) {
  scope_posts = 0;
  auto t0 = Clock::now();
  if (!wave_export_cmd(path.c_str())) return -1;
  while (app->play.is_playing.load()) xw_step(100);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}
}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  if (!test_xserver().ok()) {
    std::puts("Xvfb did not start");
    return 1;
  }
  TempDir dir;
  if (chdir(dir.path.c_str()) != 0) return 1;
  write_score(dir);
  init_xwindows();
  init_look();
  set_uev_post(send_uev);
  set_ring_wake(wake_loop);
  set_uev_feeder(drain_mixer_ring);
  conf.output_port = port_alsa;  // no JACK client is opened
  play_ctx().output_port = output_port_alsa;
  create_top_win("Lirn", Rect(100, 0, 650, 660), true, nullptr, col_cream);
  static App a(dir.file("big.scr").c_str());
  map_top_win();
  start_xwindows();
  for (int i = 0; i < 50; ++i) xw_step(10);
  // Scope drawings made during the export.
  scope_draw = uev_handler('scop');
  set_uev_handler('scop', [](int tag, int p1, int p2) {
    scope_posts++;
    if (scope_draw) scope_draw(tag, p1, p2);
  });

  std::vector<double> bare, window;
  int window_scopes = 0, bare_scopes = 0;
  for (int r = 0; r < runs; ++r) {
    bare.push_back(export_headless(dir.file("bare.wav")));
    bare_scopes = scope_posts.load();
    window.push_back(export_in_window(dir.file("window.wav")));
    window_scopes = scope_posts.load();
  }
  if (read_file(dir.file("bare.wav")) != read_file(dir.file("window.wav"))) {
    std::puts("the two exports differ");
    return 1;
  }
  std::sort(bare.begin(), bare.end());
  std::sort(window.begin(), window.end());
  const double audio_s = double(read_file(dir.file("bare.wav")).size() - 44) / 4 / 44100;
  const double b = bare[bare.size() / 2], w = window[window.size() / 2];
  std::printf("WAVE export of %.0f s of audio, 8192 notes (median of %d runs):\n", audio_s, runs);
  std::printf("  without the window: %.2f s (%d scope events posted)\n", b, bare_scopes);
  std::printf("  through the window: %.2f s (%d scope drawings)\n", w, window_scopes);
  std::printf("  ratio %.2f (target <= 1.2)\n", w / b);
  return 0;
}
