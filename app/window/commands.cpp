// Callbacks and dispatchers of the main window's widgets, handing each
// command to the part of lirn that serves it.
#include "app/window/commands.h"

#include "app/app.h"
#include "app/config.h"
#include "toolkit/button.h"
#include "app/window/chords_window.h"
#include "app/window/keyboard_glue.h"
#include "app/window/main_window.h"
#include "app/window/parts.h"
#include "score/intfuncs.h"
#include "score/msg.h"
#include "score/pitch.h"
#include "score/score.h"
#include "sound/live_voices.h"
#include "app/panels/ctrl_base.h"
#include "app/panels/panel_model.h"
#include "app/panels/panels.h"
#include "app/views/score_view.h"
#include "app/views/tools.h"
#include "app/views/view_registry.h"
#include "toolkit/relaxed.h"
#include "toolkit/settext.h"
#include "toolkit/slider.h"

void mod_times_cmd(int, int) {
  if (app) app->mod_times_cmd();
}
void run_script_cmd(int, int) {
  if (app) app->run_script_cmd();
}
void button_cmd(int id, int id2) {
  // Without a main window there is no shift slider to read, and 6 semitones are used.
  int semis = main_window ? relaxed_load(main_window->tools.shift->value) : 6;
  // The selection commands get the first chance at an id; what neither they nor 'revc' take goes
  // on to the panels.
  if (selection_button_cmd(id, semis)) return;
  if (id == 'revc' && main_window) {
    // The reverb moves on to the next colour's instrument.
    ReverbPanel& r = main_window->reverb;
    // Colours run from 0 to 5, so 5 is followed by 0.
    r.colour = (r.colour + 1) % 6;
    // The slider is relabelled with the new colour, and its present position is then applied to
    // that colour at once.
    r.slider->id.id2 = r.colour;
    Int2 v = relaxed_load(r.slider->value);
    set_reverb(r.colour, v.x, v.y);
    draw_reverb_mark(r.panel, r.colour);
    return;
  }
  panel_button_cmd(id, id2);
}
void slider_cmd(int id, int id2, int value, int fire, char** text, bool release) {
  if (id == 'semt') {
    set_text(text, "%2d semi t.", value);
    // Formats the label and stores nothing: 3 gives " 3 semi t.".
    return;
  }
  panel_slider_cmd(id, id2, value, fire, text, release);
}
void hvslider_cmd(int id, int id2, int x, int y, char** x_text, char** y_text, bool release) {
  panel_hvslider_cmd(id, id2, x, y, x_text, y_text, release);
}
void rbutwin_cmd(int id, int id2, int nr, int fire) {
  if (id == 'grnr') {
    // A number without a score view is ignored and is not passed on to the panels.
    if (ScoreView* v = score_view(id2)) v->group_cmd(nr);
    return;
  }
  panel_rbutwin_cmd(id, id2, nr, fire);
}
void chords_cmd(int, int) { chords_window_cmd(); }

void colour_cmd(int, int, int nr, int) {
  if (!app || nr < 0 || nr >= 6) return;
  app->cur_colour = nr;
  live_voices().colour = nr;
  colors_cmd(nr);
  // Read after colors_cmd, so that a panel change made by that call is taken into account.
  app->act_instr_ctrl = panels().current;
}

void sampled_notes_cmd(int, int, bool on) {
  if (!app) return;
  app->sampled_notes = on;
  set_sampled_notes(on);
  app->act_instr_ctrl = panels().current;
}

void connect_midi_cmd(int, int, bool on) { midi_keyboard_cmd(on); }

void active_view_cmd(int, int view, bool on) {
  if (!app) return;
  // The app's meter is the fallback. With 4 there and 3 in the view's score, 3 is shown; a score
  // meter of 0 leaves 4.
  int m = app->meter;
  if (on) {
    app->active_view = view;
    Score* sc = app->hooks.view_score ? app->hooks.view_score(view) : nullptr;
    // A view without a score still becomes active, but the meter display stays as it was.
    if (!sc) return;
    if (sc->meter > 0) m = sc->meter;
  } else {
    app->active_view = no_view;
  }
  show_meter(m);
}
