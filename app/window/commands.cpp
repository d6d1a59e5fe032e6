// Default widget callbacks: the ones whose commands are not built yet log
// their Id and do nothing else.
#include "app/window/commands.h"

#include "app/app.h"
#include "app/window/main_window.h"
#include "score/intfuncs.h"
#include "score/msg.h"
#include "score/pitch.h"
#include "score/score.h"
#include "app/views/tools.h"
#include "toolkit/relaxed.h"
#include "toolkit/settext.h"
#include "toolkit/slider.h"

namespace {
void unk(const char* where, int id) { report("%s: unk cmd '%s'", where, tag2str(id)); }
}  // namespace

void mod_times_cmd(int id, int) { unk("mod times", id); }
void run_script_cmd(int id, int) { unk("run script", id); }
void button_cmd(int id, int) {
  int semis = main_window ? relaxed_load(main_window->tools.shift->value) : 6;
  if (selection_button_cmd(id, semis)) return;
  unk("button_cmd", id);
}
void slider_cmd(int id, int, int, int, char**, bool) { unk("slider_cmd", id); }
void hvslider_cmd(int id, int, int, int, char**, char**, bool) { unk("hvslider_cmd", id); }
void display_cmd(int id, int, int, int) { unk("display", id); }
void chords_cmd(int id, int) { unk("chords", id); }

void colour_cmd(int, int, int nr, int) {
  if (app && nr >= 0 && nr < 6) app->cur_colour = nr;
}

void sampled_notes_cmd(int, int, bool) {}

void connect_midi_cmd(int, int, bool on) {
  if (!on) midi_input_on = false;
}

void active_view_cmd(int, int view, bool on) {
  if (!app) return;
  int m = app->meter;
  if (on) {
    app->active_view = view;
    Score* sc = app->hooks.view_score ? app->hooks.view_score(view) : nullptr;
    if (!sc) return;
    if (sc->meter > 0) m = sc->meter;
  } else {
    app->active_view = no_view;
  }
  show_meter(m);
}
