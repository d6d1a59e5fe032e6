// The file-info panel: names, working directory, measure and three lamps.
#include "app/app.h"
#include "app/look.h"
#include "app/options.h"
#include "app/views/x_view.h"
#include "app/window/commands.h"
#include "app/window/main_window.h"
#include "app/window/parts.h"
#include "toolkit/alert.h"
#include "toolkit/bgrwin.h"
#include "toolkit/lamp.h"
#include "toolkit/rbutton.h"
#include "toolkit/textwin.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {
void info_display(int, int) {
  FileInfo& fi = main_window->info;
  // Clearing wipes the whole panel, so the captions and lamps have to be drawn after it.
  fi.panel->clear();
  XftDraw* x = fi.panel->xft;
  xft_draw_string(x, xft_black, Point(2, 12), "current dir:");
  xft_draw_string(x, xft_black, Point(2, 29), "score file:");
  xft_draw_string(x, xft_black, Point(2, 46), "script file:");
  xft_draw_string(x, xft_black, Point(2, 63), "measure:");
  xft_draw_string(x, xft_black, Point(110, 63), "clipping?");
  fi.score_lamp->draw();
  fi.script_lamp->draw();
  fi.clip_lamp->draw();
}

// Replaces the whole content with one line. Pass draw as false while the panel is being built and
// true for later changes.
void set_line(TextWin* tw, const std::string& text, bool draw) {
  tw->reset();
  tw->add_line(text.c_str(), xft_black);
  if (draw) tw->draw();
}

// Null before the main window exists; the setters below then skip the display.
FileInfo* info() { return main_window ? &main_window->info : nullptr; }
}  // namespace

void build_file_info(MainWindow& mw) {
  FileInfo& fi = mw.info;
  fi.panel = new BgrWin(top_win->win, Rect(403, 456, 245, 76), 0, info_display, col_cream, 0, 'finf');
  Window p = fi.panel->win;
  fi.score_file = new TextWin(p, Rect(62, 18, 110, 0), 0, 1, 'scof');
  fi.script_file = new TextWin(p, Rect(62, 35, 110, 0), 0, 1, 'scrf');
  fi.measure = new TextWin(p, Rect(62, 52, 35, 0), 0, 1, 'meas');
  // Takes the width left over: in a panel 245 wide, 181 pixels from x = 62, which leaves 2 free at
  // the right.
  fi.cur_dir = new TextWin(p, Rect(62, 1, fi.panel->width - 64, 0), 0, 1, 'cdir');
  std::string cwd = cwd_tail();
  if (cwd.empty()) alert("getcwd problem");
  else set_line(fi.cur_dir, cwd, false);
  fi.score_lamp = new Lamp(p, Rect(177, 20, 0, 0), col_bg);
  fi.script_lamp = new Lamp(p, Rect(177, 37, 0, 0), col_bg);
  fi.clip_lamp = new Lamp(p, Rect(165, 54, 0, 0), col_bg);
  // All three start green, which stands for saved scores, a saved script and no clipping.
  fi.score_lamp->col = fi.script_lamp->col = fi.clip_lamp->col = col_bright_green;
  // Kept in the MainWindow and not in FileInfo, although it sits in this panel; it controls the
  // music view.
  mw.display = new RButWin(fi.panel, Rect(196, 32, 47, 42), 0, "display", false, music_display_cmd, col_cream,
                           'disp');
  for (const char* l : {"instr", "timing", "w.keys"}) mw.display->add_rbut(Label(l), xft_black);
}

void score_lamp(bool saved) {
  // The saved state is recorded in app even when there is no window to show it. script_lamp keeps
  // no such record.
  if (app) app->tunes_saved = saved;
  if (FileInfo* fi = info()) fi->score_lamp->set_color(saved ? col_bright_green : col_red);
}
void script_lamp(bool saved) {
  if (FileInfo* fi = info()) fi->script_lamp->set_color(saved ? col_bright_green : col_red);
}
void clip_lamp(bool clipped) {
  // The sense is reversed here: true turns the lamp red.
  if (FileInfo* fi = info()) fi->clip_lamp->set_color(clipped ? col_red : col_bright_green);
}

void show_score_file(const std::string& name) {
  if (FileInfo* fi = info()) set_line(fi->score_file, name, true);
}
void show_script_file(const std::string& name) {
  if (FileInfo* fi = info()) set_line(fi->script_file, name, true);
}
// The text must not be null, because it is converted to a std::string.
void show_measure_text(const char* text) {
  if (FileInfo* fi = info()) set_line(fi->measure, text, true);
}

// Has to be called after a change of directory, since the panel holds a copy of the text. If the
// directory cannot be found out, the old text stays and an alert appears.
void show_cur_dir() {
  FileInfo* fi = info();
  if (!fi) return;
  std::string cwd = cwd_tail();
  if (cwd.empty()) alert("getcwd problem");
  else set_line(fi->cur_dir, cwd, true);
}
