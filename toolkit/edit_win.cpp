/*
 * Binds an EditText buffer to an X window. The loop calls the hooks stored in the registry kind;
 * they change the buffer, then repaint just the lines it reports as dirty. A click moves the text
 * focus, which the loop shares through focus_edit. A full repaint also takes the dirty range, so
 * those lines are not painted twice.
 */
#include "toolkit/edit_win.h"

#include <X11/keysym.h>

#include <cstring>

#include "toolkit/child_win.h"
#include "toolkit/draw.h"
#include "toolkit/intops.h"
#include "toolkit/loop.h"
#include "toolkit/registry.h"
#include "toolkit/xwindows.h"

namespace {

void handle_edit(const Hit& hit, XEvent* ev) {
  auto* e = static_cast<EditWin*>(hit.widget);
  if (ev->type == Expose) e->draw();
  else if (ev->type == ButtonPress) e->press(ev->xbutton);
}

void edit_key(void* w, KeySym ks) { static_cast<EditWin*>(w)->key(ks); }
void edit_paste(void* w, const char* p, int n) { static_cast<EditWin*>(w)->paste(p, n); }
void edit_unfocus(void* w) { static_cast<EditWin*>(w)->unfocus(); }
void edit_adjust(void* w, Window parent, int delta) {
  auto* e = static_cast<EditWin*>(w);
  // The text keeps its own copy of the width, which must follow the window's.
  e->WinBase::adjust_width(parent, delta);
  e->text.width = e->width;
}

void report_return(void* w) {
  auto* e = static_cast<EditWin*>(w);
  if (e->cmd) e->cmd(e->id.id1, e->id.id2, 0, XK_Return);
}

}  // namespace

void draw_mono(XftDraw* xft, int x, int y, const char* t, int n, int right) {
  if (!t || right <= x) return;
  // One character more than fits whole is let through, so that a partly visible one is drawn: x =
  // 2, right = 100 and char_width 7 give 98 / 7 + 1 = 15. The bound also stops strnlen early on
  // long lines.
  int fit = imin((right - x) / imax(1, char_width) + 1, text_chars_max);
  n = n < 0 ? int(strnlen(t, size_t(fit))) : imin(n, fit);
  if (n > 0) XftDrawString8(xft, xft_black, font_mono, x, y, reinterpret_cast<const FcChar8*>(t), n);
}

EditWin::EditWin(Window pw, Rect r, int rm, bool editable, EditKeyCmd c, Id i)
    : WinBase(pw, nullptr, r.x, r.y, r.width, r.height, rm, i), cmd(c) {
  WidgetKind& k = registry(reg_editwin).kind;
  k.handle = handle_edit;
  k.key = edit_key;
  k.paste = edit_paste;
  k.unfocus = edit_unfocus;
  k.adjust_width = edit_adjust;
  k.keeps_focus = true;
  register_widget(reg_editwin, this);
  make_child_window(*this, 1, col_white, ExposureMask | ButtonPressMask | PropertyChangeMask);
  text.editable = editable;
  text.width = width;
  text.height = height;
  text.char_width = char_width > 0 ? char_width : 1;
}

EditWin::~EditWin() {
  if (focus_edit == this) focus_edit = nullptr;
  unlist_widget(reg_editwin, this);
  destroy_child_window(*this);
}

void EditWin::reset() {
  text.reset();
  clear();
  int lo, hi;
  text.take_dirty(lo, hi);
}

void EditWin::read_file(FILE* f) {
  text.read_file(f);
  clear();
  // Before the loop runs nothing is painted here: the dirty range is dropped and a later Expose
  // paints the view.
  if (loop_running()) draw_dirty();
  else {
    int lo, hi;
    text.take_dirty(lo, hi);
  }
}

void EditWin::insert_line(const char* t, int index) {
  text.insert_line(t, index);
  draw_dirty();
}

void EditWin::set_line(const char* t, int index) {
  text.set_line(t, index);
  draw_dirty();
}

void EditWin::set_y_off(int off) {
  if (!text.set_y_off(off)) return;
  // The space below the last line belongs to no line, so line repaints would leave old pixels
  // there after scrolling.
  int y = edit_line_height * text.last - off + 10;
  if (y < 0) y = 0;
  if (y < height) clear_area(Rect(0, y, width, height - y));
  draw_dirty();
}

void EditWin::draw_line(int i) {
  EditLineView v = text.view(i);
  if (!v.visible) return;
  ++lines_drawn;
  clear_area(Rect(0, v.top, width, edit_line_height + 1));
  if (v.cursor_x >= 0) draw_color_line(win, 2, col_black, Point(v.cursor_x, v.top + 1), Point(v.cursor_x, v.top + 13));
  if (v.text) draw_mono(xft, 2, v.top + 10, v.text, v.len, width);
}

void EditWin::draw_lines(int lo, int hi) {
  int first = imax(lo, text.y_off / edit_line_height);
  // The range is inclusive and takes in a row cut by the bottom edge; draw_line skips lines that
  // are not visible.
  int end = imin(hi, (text.y_off + height) / edit_line_height + 1);
  for (int i = first; i <= end; ++i) draw_line(i);
}

void EditWin::draw() {
  draw_lines(0, text.last);
  int lo, hi;
  text.take_dirty(lo, hi);
}

void EditWin::draw_dirty() {
  int lo, hi;
  if (text.take_dirty(lo, hi)) draw_lines(lo, hi);
}

void EditWin::press(const XButtonEvent& ev) {
  if (ev.button == Button2) {
    request_paste(win);
    return;
  }
  if (ev.button != Button1 || !text.editable) return;
  // Must come first: it runs unfocus on the old holder, perhaps this window, which would undo a
  // cursor and focus set earlier.
  drop_text_focus();
  text.click(ev.x, ev.y);
  focus_edit = this;
  draw_dirty();
}

void EditWin::unfocus() {
  text.drop_cursor();
  if (focus_edit == this) focus_edit = nullptr;
  draw_dirty();
}

void EditWin::key(KeySym ks) {
  if (!text.editable || text.line < 0) return;
  // The command runs before text.key, so it still finds the text as it was before the key.
  switch (ks) {
    case XK_Left:
    case XK_Right:
    case XK_Up:
    case XK_Down:
    case XK_Control_L: break;
    case XK_BackSpace:
    case XK_Return:
      if (cmd) cmd(id.id1, id.id2, 0, int(ks));
      break;
    default:
      if (cmd) cmd(id.id1, id.id2, int(ctrl_key), int(ks));
      break;
  }
  text.key(int(ks), ctrl_key != 0);
  draw_dirty();
}

void EditWin::paste(const char* p, int n) {
  text.paste(p, n, report_return, this);
  draw_dirty();
}
