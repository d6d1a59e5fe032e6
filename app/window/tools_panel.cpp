// The note-edit tools column on the left.
#include "app/look.h"
#include "app/views/tools.h"
#include "app/window/commands.h"
#include "app/window/main_window.h"
#include "app/window/parts.h"
#include "toolkit/button.h"
#include "toolkit/draw.h"
#include "toolkit/rbutton.h"
#include "toolkit/settext.h"
#include "toolkit/slider.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {
// Window y grows downward, so the tip at y 3 over a base at y 10 points up.
void draw_up_small(Window win, XftDraw*, Id, int, int) {
  fill_color_triangle(win, col_black, Point(7, 3), Point(3, 10), Point(11, 10));
}
// In the button's square, before its text.
void draw_down_small(Window win, XftDraw*, Id, int, int) {
  fill_color_triangle(win, col_black, Point(7, 10), Point(3, 4), Point(11, 4));
}

// One button of the column: label and undersc together make its Label, width goes into its Rect,
// and id is the tag it is created with.
struct ToolDef {
  const char* label;
  int undersc;
  int width;
  int id;
};
// The order is tied to slots in build_tools_panel: row i becomes the button stored through
// slots[i]. A row added or moved here needs the same change there, and the loop's count of 12 must
// fit both arrays.
const ToolDef tools[] = {
    {"select", 0, 42, 'sel'},     {"sel color", -1, 55, 'scol'}, {"sel all \xbb", 4, 55, 'all'},
    {"sel col \xbb", -1, 55, 'allc'}, {"move", 0, 42, 'move'},  {"copy", 0, 42, 'copy'},
    {"portando", 0, 55, 'prta'},  {"multinote", 5, 55, 'muln'}, {"sharp", -1, 42, 'up'},
    {"flat", -1, 42, 'do'},       {"normal", -1, 45, 'left'},   {"note info", 5, 55, 'ninf'},
};
}  // namespace

void build_tools_panel(MainWindow& mw) {
  ToolsPanel& t = mw.tools;
  Window top = top_win->win;
  t.ctrl = new ExtRButCtrl(exp_rbutton_cmd);
  RExtButton** slots[] = {&t.sel, &t.sel_color, &t.sel_all, &t.sel_col, &t.move, &t.copy,
                          &t.portando, &t.multinote, &t.sharp, &t.flat, &t.normal, &t.note_info};
  // Rows are 18 pixels apart, so the twelve buttons start at 4, 22 and so on to 202, and the loop
  // leaves y at 220 for "unselect".
  int y = 4;
  for (int i = 0; i < 12; ++i, y += 18) {
    const ToolDef& d = tools[i];
    *slots[i] = t.ctrl->add_extbut(top, Rect(2, y, d.width, 0), 0, Label(d.label, d.undersc), d.id);
  }
  t.unselect = new Button(top, Rect(2, y, 55, 0), 0, "unselect", button_cmd, 'uns');
  // y advances inside the argument, so "re-color" lands at 238 and "delete" at 256; the 38 added
  // afterwards puts the slider at 294.
  t.recolor = new Button(top, Rect(2, y += 18, 55, 0), 0, "re-color", button_cmd, 'rcol');
  t.del = new Button(top, Rect(2, y += 18, 42, 0), 0, "delete", button_cmd, 'del ');
  y += 38;
  t.shift = new VSlider(top_win, Rect(2, y, 55, 74), 0, 1, 12, "shift/cp", " 1", "12", slider_cmd,
                        col_cream, 'semt');
  t.shift->set_vsval(6, 0, false);
  // The text repeats the slider's starting value of 6, so the two must be changed together.
  set_text(&t.shift->text, "%2d semi t.", 6);
  // button_style is a global, changed for the four arrow buttons only and put back at the end so
  // that buttons built later do not pick it up.
  button_style = Style(1, static_cast<int>(col_cream), 0);
  // With the slider at 294 this pair sits at 372 and the copy pair at 390. The up button covers x
  // 1 to 15, where its partner begins, so the two touch.
  t.shift_up = new Button(top, Rect(1, y + 78, 14, 0), 0, Label(draw_up_small), button_cmd, 'shmu');
  t.shift_down = new Button(top, Rect(15, y + 78, 40, 0), 0, Label("shift", draw_down_small), button_cmd, 'shmd');
  t.copy_up = new Button(top, Rect(1, y + 96, 14, 0), 0, Label(draw_up_small), button_cmd, 'shcu');
  t.copy_down = new Button(top, Rect(15, y + 96, 40, 0), 0, Label("copy", draw_down_small), button_cmd, 'shcd');
  button_style = app_button_style;
}
