/*
 * Builds the controls of the main window and connects them to their commands. The constructor
 * publishes itself in main_window and then runs the builders in a fixed order, because later ones
 * use what earlier ones made: the panels need the "ignore set cmd's" box, and the scope's area is
 * taken from the finished scope. Widgets are kept in MainWindow or, for the prompt, the check
 * boxes and the scope, in App. Redraw events then come back through handlers registered at the
 * end.
 */
#include "app/window/main_window.h"

#include "app/app.h"
#include "app/look.h"
#include "app/uev_handlers.h"
#include "app/views/x_view.h"
#include "app/window/commands.h"
#include "app/window/parts.h"
#include "score/colour_name.h"
#include "app/window/scope.h"
#include "app/panels/ctrl_base.h"
#include "score/pitch.h"
#include "score/scores.h"
#include "toolkit/alert.h"
#include "toolkit/bgrwin.h"
#include "toolkit/button.h"
#include "toolkit/cursor.h"
#include "toolkit/dialog_win.h"
#include "toolkit/draw.h"
#include "toolkit/menu.h"
#include "toolkit/rbutton.h"
#include "toolkit/settext.h"
#include "toolkit/slider.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

// Null until the constructor's first statement; show_meter tests for that, while the reverb
// callbacks here use it unchecked.
MainWindow* main_window = nullptr;

namespace {
void draw_up(Window win, XftDraw*, Id, int, int) {
  fill_color_triangle(win, col_black, Point(8, 3), Point(4, 10), Point(12, 10));
}
void draw_down(Window win, XftDraw*, Id, int, int) {
  fill_color_triangle(win, col_black, Point(8, 10), Point(4, 4), Point(12, 4));
}
void draw_cross(Window win, XftDraw*, Id, int, int) {
  draw_color_line(win, 2, col_black, Point(5, 4), Point(12, 10));
  draw_color_line(win, 2, col_black, Point(5, 10), Point(12, 4));
}

// A timed reverb setting reached during play.
void show_reverb(int, int, int) {
  // Only draws: reverb_slider in the panels code has already stored the new values and colour when
  // this event is handled.
  ReverbPanel& r = main_window->reverb;
  r.slider->draw();
  draw_reverb_mark(r.panel, r.colour);
}

void ok_cmd(int, int) {
  if (app && app->prompt) app->prompt->do_action();
}

void reverb_display(int, int) {
  ReverbPanel& r = main_window->reverb;
  draw_reverb_mark(r.panel, r.colour);
}

void tune_commands(MainWindow& mw) {
  Window top = top_win->win;
  // Most buttons of the column share x 578 and border 1, so only row and width vary. Rows are 18
  // apart, from 24 to 186.
  auto but = [&](int y, int w, Label l, ButtonCmd cmd, Id id) {
    return new Button(top, Rect(578, y, w, 0), 1, l, cmd, id);
  };
  mw.new_tune = but(24, 68, "new tune...", new_tune_cmd, 'newt');
  mw.copy_tune = but(42, 68, "copy tune...", copy_tune_cmd, 'cpyt');
  mw.rename = but(60, 68, "rename...", rename_cmd, 'ren');
  // Up, down and delete share the row at 78: with width 18 and a step of 22 they start at 578, 600
  // and 622, which keeps them within the 68 pixels of the wide buttons.
  mw.up = new Button(top, Rect(578, 78, 18, 0), 1, Label(draw_up), tune_up_cmd, 'up');
  mw.down = new Button(top, Rect(600, 78, 18, 0), 1, Label(draw_down), tune_down_cmd, 'do');
  mw.cross = new Button(top, Rect(622, 78, 18, 0), 1, Label(draw_cross), delete_tune_cmd, 0);
  mw.clear_tune = but(96, 68, "clear tune", clear_tune_cmd, 'clt');
  mw.mod_times = but(114, 68, "mod times", mod_times_cmd, 'modt');
  mw.cmd = but(132, 44, "cmd...", cmd_prompt_cmd, 'cmd');
  mw.run_script = but(150, 68, "run script", run_script_cmd, 'run');
  mw.play = but(168, 36, "play", play_cmd, 'play');
  mw.stop = but(186, 36, "stop", stop_cmd, 'stop');
}

void menus(MainWindow& mw) {
  mw.menu_bar = new BgrWin(top_win->win, Rect(403, 0, 245, 20), 1, nullptr, col_bg, 1, 0);
  Window bar = mw.menu_bar->win;
  // The entries are not added here; each menu gets a fill function that adds them through
  // main_window.
  mw.file_menu = new CmdMenu(bar, Rect(6, 3, 50, 0), 0, fill_file_menu, "File", col_bg);
  mw.imp_exp_menu =
      new CmdMenu(bar, Rect(68, 3, 100, 0), 0, fill_imp_exp_menu, "Import/Export", col_bg);
  mw.help_menu = new CmdMenu(bar, Rect(172, 3, 40, 0), 0, fill_help_menu, "Help", col_bg);
  install_file_cmds();
}

void sliders_and_colours(MainWindow& mw) {
  // The slider's value is an index into the standard meters, not the meter itself, hence the upper
  // limit nr_std_meters - 1.
  mw.meter = new HSlider(top_win, Rect(508, 38, 66, 24), 1, 0, nr_std_meters - 1, "meter", nullptr,
                         nullptr, meter_cmd, col_cream, 'mete');
  // Finds the slider through main_window, so mw.meter must already be assigned; called any earlier
  // it would return without showing anything.
  show_meter(app->meter);
  // The slider counts in tens: 6 to 16 stand for tempos 60 to 160, and the start value 11 is shown
  // as 110, the same factor that tempo_cmd applies.
  mw.tempo = new HSlider(top_win, Rect(508, 75, 66, 24), 1, 6, 16, "tempo", nullptr, nullptr,
                         tempo_cmd, col_cream, 'tmpo');
  mw.tempo->set_hsval(11, 0, false);
  set_text(&mw.tempo->text, "%d", 110);
  mw.colors =
      new RButWin(top_win, Rect(518, 113, 50, 84), 1, "colors", false, colour_cmd, col_cream, 'colr');
  // Buttons are added in colour order, so a button's number is its colour number; the first one is
  // then selected.
  for (int c = 0; c < 6; ++c) mw.colors->add_rbut(Label(colour_names[c]), note_xft(c));
  mw.colors->set_rbutnr(0, 0, false);
}

void boxes_and_prompt(MainWindow& mw) {
  Window top = top_win->win;
  // button_style is a global that is set just for the next button. It must go back to
  // app_button_style afterwards, or later buttons would be made in the chords button's style.
  button_style = Style(1, static_cast<int>(col_cream), 0);
  mw.chords = new Button(top, Rect(403, 152, 0, 15), 1, "chords window", chords_cmd, 'chw');
  button_style = app_button_style;
  app->sampled_notes_box =
      new CheckBox(top, Rect(403, 167, 0, 0), 1, col_cream, "sampled notes", sampled_notes_cmd, 'samn');
  // Has no command of its own: build_panels hands the address of its value to the timed settings,
  // which makes this box a requirement for that call.
  app->no_set = new CheckBox(top, Rect(403, 182, 0, 0), 1, col_cream, "ignore set cmd's", nullptr, 'nset');
  app->connect_midi = new CheckBox(top, Rect(403, 199, 0, 0), 1, col_cream, "connect midi keyboard",
                                   connect_midi_cmd, 'cmk');
  mw.prompt_strip = new BgrWin(top, Rect(403, 217, 245, 34), 1, nullptr, col_bg, 1, 0);
  mw.ok = new Button(mw.prompt_strip->win, Rect(2, 14, 20, 0), 0, "ok", ok_cmd, 'ok');
  app->prompt = new DialogWin(mw.prompt_strip->win, Rect(24, 14, 217, 0), 0, true, col_bg, 'prmt');
  set_cursor(app->prompt->win, cursor_text);
}

void panels_scope_reverb(MainWindow& mw) {
  Window top = top_win->win;
  // Must follow boxes_and_prompt, since build_panels dereferences app->no_set.
  build_panels(mw);
  make_scope();
  mw.scope.area = app->scope->graph;
  ReverbPanel& r = mw.reverb;
  r.panel = new BgrWin(top, Rect(574, 385, 72, 68), 1, reverb_display, col_bg, 1, 'revp');
  // The id carries the panel's colour, 3 at the start; reverb_slider later changes r.colour and
  // this id together.
  r.slider = new HVSlider(r.panel, Rect(4, 14, 66, 38), 12, 0, Int2(0, 0), Int2(4, 2), "reverb/ph",
                          "0", "4", "0", "2", hvslider_cmd, col_bg, Id('rval', r.colour));
  button_style = Style(0, static_cast<int>(col_bg), 1);
  r.instr = new Button(r.panel->win, Rect(5, 51, 38, 0), 0, "instr?", button_cmd, 'revc');
  button_style = app_button_style;
}
}  // namespace

MainWindow::MainWindow() {
  // Comes first because code run by the builders, such as show_meter, reaches the window through
  // this global before the constructor has finished.
  main_window = this;
  build_tools_panel(*this);
  build_views(*this);
  build_music_view(*this);
  tune_commands(*this);
  menus(*this);
  build_tunes_list(*this);
  sliders_and_colours(*this);
  boxes_and_prompt(*this);
  panels_scope_reverb(*this);
  build_file_info(*this);
  build_script_editor(*this);
  set_uev_handler('dr0', show_tempo);
  // Calls the same function directly, without an event; the two zeros are parameters that
  // show_tempo ignores.
  app->hooks.show_tempo = [] { show_tempo('dr0', 0, 0); };
  set_uev_handler('dr40', show_reverb);
}

void show_meter(int meter) {
  HSlider* sl = main_window ? main_window->meter : nullptr;
  if (!sl) return;
  // A negative index means the meter is not a standard one. The warning does not stop the update:
  // the text still shows the real value.
  int pos = std_meter_index(meter);
  if (pos < 0) alert("warning: non-standard meter value %d", meter);
  sl->set_hsval(pos, 0, false);
  set_text(&sl->text, "%d", meter);
  sl->draw();
}
