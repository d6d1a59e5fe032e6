// The App as lirn starts it: tunes, sound output, main window, start script.
#include <cstring>

#include "app/app.h"
#include "app/config.h"
#include "app/options.h"
#include "app/window/commands.h"
#include "app/window/keyboard_glue.h"
#include "app/window/main_window.h"
#include "app/window/parts.h"
#include "score/score.h"
#include "score/scores.h"
#include "sound/jack_out.h"
#include "sound/midi_keyboard.h"
#include "sound/mixer.h"
#include "sound/player.h"
#include "sound/phm_samples.h"
#include "sound/rate.h"
#include "sound/wave_listen.h"
#include "toolkit/alert.h"
#include "toolkit/rbutton.h"
#include "toolkit/uev.h"

App::App(const char* file) : App() {
  if (file) score_name = file;
  active_buttons = new ExtRButCtrl(active_view_cmd);
  bool read = false;
  if (file) {
    if (!chdir_to_file(score_name)) alert("chdir problem");
    if (is_script_name(score_name)) {
      script_name = score_name;
      score_name = with_ext(score_name, ".sco");
    }
    read = read_sco(score_name.c_str(), false);
  } else if (!no_def_tunes) {
    scores.add(new Score("tune1", tune_len0, kind_tune));
    scores.add(new Score("tune2", tune_len0, kind_tune));
  }
  if (conf.output_port == port_jack) {
    jack_out = open_player_jack(fill_jack, &play.jack_run, !no_jack_connect);
    set_player_jack(jack_out);
  }
  set_rate_consts();
  alloc_sound_bufs();
  if (jack_out) jack_out->idle_fill = mix_live_period;  // live keys between plays
  new MainWindow;
  init_keyboard_glue();
  if (read) show_score_file(score_name);
  // The start script's notes play these samples: it runs only when they exist.
  if (init_phm_samples() && !script_name.empty() && read_script(script_name.c_str()))
    show_script_file(script_name);
}

// Without an App only the debug report is left to do. The deleted clients become null, so a second
// call does not delete them twice.
void app_exit_cleanup() {
  if (app) {
    // The audio threads read the sound data freed by the clean-ups that follow.
    stop_play();
    is_listening = false;
    midi_input_on = false;
    join_midi_keyboard();
    // The player lets go of the client before it is deleted, so that it is not left with a
    // dangling pointer.
    set_player_jack(nullptr);
    delete app->jack_out;
    app->jack_out = nullptr;
    delete app->jack_listen;
    app->jack_listen = nullptr;
  }
  if (debug) report_uev_queue();
}
