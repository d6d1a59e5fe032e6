// lirn: the music workstation.
#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/config.h"
#include "app/look.h"
#include "app/options.h"
#include "app/uev_handlers.h"
#include "app/window/main_window.h"
#include "score/msg.h"
#include "score/score_hooks.h"
#include "sound/play_context.h"
#include "sound/uev_post.h"
#include "sound/wave_listen.h"
#include "toolkit/alert.h"
#include "toolkit/cursor.h"
#include "toolkit/loop.h"
#include "toolkit/topwin.h"
#include "toolkit/uev.h"
#include "toolkit/wake.h"
#include "toolkit/xpm.h"
#include "toolkit/xwindows.h"

namespace {
// The text goes through "%s", so a percent sign inside a message is shown as it is and not read as
// a format directive.
void to_alert(const char* text) { alert("%s", text); }
}  // namespace

void handle_uev(int tag, int param1, int param2) { dispatch_uev(tag, param1, param2); }
void exit_hook() { app_exit_cleanup(); }

int main(int argc, char** argv) {
  set_msg_sink(to_alert);
  Options o = parse_options(argc, argv);
  switch (o.action) {
    case OptAction::usage: print_usage(); return 0;
    case OptAction::version: print_version(); return 0;
    case OptAction::error: err("%s", o.error.c_str());
    case OptAction::run: break;
  }
  debug = o.debug;
  verbose = o.verbose;
  no_def_tunes = o.no_def_tunes;
  no_jack_connect = o.no_jack_connect;
  print_midi = o.print_midi;
  score_hooks.debug = debug;

  std::string msgs[4];
  int n = read_conf(msgs, 4);
  font_size = conf.font_size;
  init_xwindows();
  if (debug) {
    set_alert_echo(true);
    set_event_trace(true);
  }
  for (int i = 0; i < n; ++i) alert("%s", msgs[i].c_str());
  init_look();
  set_uev_post(send_uev);
  set_ring_wake(wake_loop);
  set_uev_feeder(drain_mixer_ring);
  PlayContext& pc = play_ctx();
  pc.output_port = conf.output_port;
  pc.alsa_device = conf.pcm_dev_name.c_str();
  pc.verbose = verbose;
  ListenConfig& lc = listen_config();
  lc.output_port = conf.output_port;
  lc.is_playing = &pc.is_playing;
  lc.stop = &pc.stop;
  lc.alsa_device = conf.pcm_dev_name.c_str();

  create_top_win("Lirn", Rect(100, 0, main_width, main_height), true, nullptr, col_cream);
  set_icon(top_win->win, read_xpm(app_icon).pm);
  App a(o.file.empty() ? nullptr : o.file.c_str());
  map_top_win();
  run_xwindows();
}
