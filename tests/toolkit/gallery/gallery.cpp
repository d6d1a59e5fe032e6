// Opens one window with every widget kind of the toolkit.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/bgrwin.h"
#include "toolkit/button.h"
#include "toolkit/dialog_win.h"
#include "toolkit/draw.h"
#include "toolkit/edit_win.h"
#include "toolkit/lamp.h"
#include "toolkit/loop.h"
#include "toolkit/menu.h"
#include "toolkit/rbutton.h"
#include "toolkit/scrollbar.h"
#include "toolkit/slider.h"
#include "toolkit/textwin.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

void handle_uev(int, int, int) {}
void exit_hook() {}

namespace {

// Allocates 20 bytes on the first call and reuses them afterwards, so *text must start as null or
// point to at least 20 bytes. Longer output is cut to 19 characters and the closing zero.
void fill(char** text, const char* fmt, int v) {
  if (!*text) *text = static_cast<char*>(std::calloc(20, 1));
  std::snprintf(*text, 20, fmt, v);
}

void slider_cmd(int, int, int v, int, char** text, bool) { fill(text, "%d", v); }
void hv_cmd(int, int, int x, int y, char** xt, char** yt, bool) {
  fill(xt, "x %d", x);
  fill(yt, "y %d", y);
}
void quiet(int, int) {}
void dialog_action(const char*) {}

// Stays null until main has built the lamp; top_display tests for that before drawing it.
Lamp* lamp = nullptr;
// area_display uses this without a null test, so main must set it before the window is first
// drawn.
BgrWin* area = nullptr;

void top_display(XftDraw* xft, Rect) {
  xft_draw_string(xft, xft_black, Point(10, 16), "Toolkit gallery", 1);
  if (lamp) lamp->draw();
}

void area_display(int, int) {
  // The points stay inside the 120 by 36 window that main creates for this drawing.
  Point pts[] = {Point(4, 30), Point(30, 6), Point(60, 26), Point(90, 8), Point(116, 30)};
  cai_draw_lines(area, pts, 5, 2, cai_blue);
}

}  // namespace

int main(int argc, char** argv) {
  // Without "-ms" and a number after it the value is -1 and the gallery runs until it is closed.
  // Text that is no number gives 0, which ends the program right after the first drawing.
  int quit_ms = argc > 2 && std::strcmp(argv[1], "-ms") == 0 ? std::atoi(argv[2]) : -1;
  init_xwindows();
  TopWin* top = create_top_win("gallery", Rect(0, 0, 640, 420), false, top_display, col_cream);
  Window w = top->win;

  // The widgets are locals of main, so they live until the final loop has ended, as do the targets
  // of lamp and area.
  Button plain(w, Rect(10, 30, 70, 20), 0, Label("Button"), quiet, Id(1));
  // The style is a global that a button takes up when it is constructed. Each setting must
  // therefore come before its button, and the zero style is put back afterwards so that later
  // buttons are plain.
  button_style = Style(1, int(col_cream), 2);
  Button square(w, Rect(90, 32, 0, 16), 0, Label("square"), quiet, Id(2));
  button_style = Style(0, 0, 3);
  Button beige(w, Rect(180, 30, 70, 20), 0, Label("beige"), quiet, Id(3));
  button_style = Style(0, 0, 0);

  CheckBox tick(w, Rect(10, 60, 0, 0), 0, col_cream, "tick", nullptr, Id(4));
  // The last argument asks for no redraw, as the top window is not mapped yet.
  tick.set_cbval(true, 0, false);
  checkbox_style = Style(1, 0, 0);
  CheckBox boxed(w, Rect(80, 60, 0, 0), 0, col_cream, "boxed", nullptr, Id(5));
  boxed.set_cbval(true, 0, false);
  checkbox_style = Style(0, 0, 0);

  // Rows are 14 pixels high, so 4 * 14 holds exactly the four buttons added next.
  RButWin radios(top, Rect(10, 100, 90, 4 * 14), 0, "radios", false, nullptr, col_cream, Id(6));
  for (const char* t : {"sine", "square", "saw", "noise"}) radios.add_rbut(Label(t), xft_black);
  radios.set_rbutnr(1, 0, false);

  ExtRButCtrl group(nullptr);
  ext_rbut_style = Style(0, int(col_cream), 0);
  // The pointer is kept because set_rbut below selects by button, not by number.
  RExtButton* e1 = group.add_extbut(w, Rect(120, 100, 70, 0), 0, Label("ext on"), Id(7));
  group.add_extbut(w, Rect(120, 120, 70, 0), 0, Label("ext off"), Id(8));
  ext_rbut_style = Style(1, int(col_cream), 0);
  group.add_extbut(w, Rect(200, 100, 70, 18), 0, Label("shaded", 1), Id(9));
  ext_rbut_style = Style(0, 0, 0);
  group.set_rbut(e1, 0);

  HSlider hs(top, Rect(10, 190, 128, 0), 0, 0, 10, "plain", "lo", "hi", slider_cmd, col_cream, Id(10));
  hs.set_hsval(7, 1, false);
  // Covers hs0 and vs0; the next change of slider_style covers vs and hv. It is not put back, so a
  // slider added after those would take the last style.
  slider_style = SliderStyle(0, true);
  HSlider hs0(top, Rect(150, 190, 128, 0), 0, 0, 5, "grid", nullptr, nullptr, slider_cmd, col_cream, Id(11));
  hs0.set_hsval(2, 1, false);
  VSlider vs0(top, Rect(300, 180, 40, 100), 0, 0, 5, "vgrid", "0", "5", slider_cmd, col_cream, Id(12));
  vs0.set_vsval(3, 1, false);
  slider_style = SliderStyle(1, true);
  VSlider vs(top, Rect(350, 180, 40, 100), 0, 0, 8, "vert", "0", "8", slider_cmd, col_cream, Id(13));
  vs.set_vsval(6, 1, false);
  HVSlider hv(top, Rect(410, 180, 150, 100), 40, 0, Int2(0, 0), Int2(4, 4), "xy", "0", "4", "0", "4", hv_cmd,
              col_cream, Id(14));
  hv.set_hvsval(1, 3, 1, false);

  HScrollbar hbar(w, Rect(10, 240, 270, 0), Style(1, 0, 10), 0, 800, nullptr, Id(15));
  hbar.set_xpos(200);
  HScrollbar hbar0(w, Rect(10, 256, 270, 0), Style(0, 0, 0), 0, 400, nullptr, Id(16));
  VScrollbar vbar(w, Rect(600, 30, 0, 130), 0, 400, nullptr, Id(17));
  vbar.set_ypos(100);

  EditWin edit(w, Rect(10, 290, 300, 60), 0, true, nullptr, Id(18));
  edit.set_line("set tempo 110", 0);
  edit.set_line("play tune1 tune2", 1);
  // Puts the cursor on the second line, as lines are 14 pixels high, at column 5, just before
  // "tune1".
  edit.text.click(5 * char_width, 14);
  focus_edit = &edit;

  DialogWin dialog(w, Rect(330, 320, 280, 0), 0, true, col_cream, Id(19));
  dialog.show_label("file name?", col_pink);
  dialog.ask_hist("tune.sco", dialog_action, true, nullptr, 0);

  TextWin text(w, Rect(10, 370, 300, 0), 0, 3, Id(20));
  text.add_line("text window line", xft_black);
  text.add_line("nr#40tabbed", xft_blue);

  ChMenu choice(w, Rect(300, 60, 120, 0), 0, nullptr, nullptr, "choice", Style(2, 0, 0), col_cream, Id(21));
  choice.set_choice(0, "FM synth");
  CmdMenu file(w, Rect(300, 10, 0, 0), 0, [] {}, "File", col_cream);
  BgrWin backgr(w, Rect(330, 370, 120, 36), 0, area_display, col_white, 1, Id(22));
  // Both this pointer and lamp are set before the windows are mapped and the loop starts to draw.
  area = &backgr;
  Lamp lmp(w, Rect(470, 380, 12, 12), col_cream);
  lmp.set_color(col_red);
  lamp = &lmp;

  map_top_win();
  start_xwindows();
  // With quit_ms at -1 this time has already passed, but the loop tests the sign first and so
  // ignores it. The steps are short, so that the deadline is looked at again even when no event
  // arrives.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(quit_ms);
  while (quit_ms < 0 || std::chrono::steady_clock::now() < end) xw_step(10);
  return 0;
}
