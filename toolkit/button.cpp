/*
 * Runs push buttons and check boxes, each in a child window of its own. A constructor installs the
 * handler shared by its kind, lists the widget and then creates the window; the destructor unlists
 * it before the window goes. X events reach the handler as a Hit and become draw, press or release
 * calls. Drawing starts from a cleared window and the stored state, so a state change needs just
 * another draw.
 */
#include "toolkit/button.h"

#include "toolkit/child_win.h"
#include "toolkit/draw.h"
#include "toolkit/loop.h"
#include "toolkit/registry.h"
#include "toolkit/relaxed.h"
#include "toolkit/xwindows.h"

namespace {

void handle_button(const Hit& hit, XEvent* ev) {
  auto* b = static_cast<Button*>(hit.widget);
  switch (ev->type) {
    case Expose: b->draw(); break;
    case ButtonPress: b->press(); break;
    case ButtonRelease: b->release(); break;
    default: break;
  }
}

void handle_checkbox(const Hit& hit, XEvent* ev) {
  auto* c = static_cast<CheckBox*>(hit.widget);
  if (ev->type == Expose) c->draw();
  else if (ev->type == ButtonPress) c->press();
}

void draw_checkbox(void* w) { static_cast<CheckBox*>(w)->draw(); }

}  // namespace

const unsigned long* scheme_nr(int n) {
  switch (n) {
    case 1: return scheme_grey;
    case 2: return scheme_green;
    case 3: return scheme_beige;
    default: return scheme_cyan;
  }
}

Button::Button(Window pw, Rect r, int rm, Label lab, ButtonCmd c, Id i)
    : WinBase(pw, nullptr, r.x, r.y, r.width ? r.width : 16, r.height ? r.height : 16, rm, i),
      text_col(xft_black), style(button_style), label_of(lab), cmd(c) {
  registry(reg_button).kind.handle = handle_button;
  register_widget(reg_button, this);
  unsigned long bg = col_white;
  // Style 1 replaces the requested width by one that fits the text, and must do so before
  // make_child_window: a text 40 pixels wide gives 58.
  if (style.st == 1) {
    width = 18 + text_width(label_of.text);
    bg = static_cast<unsigned long>(style.param);
  }
  make_child_window(*this, 0, bg, ExposureMask | ButtonPressMask | ButtonReleaseMask);
}

Button::~Button() {
  unlist_widget(reg_button, this);
  destroy_child_window(*this);
}

void Button::press() {
  pressed = true;
  // The command runs before the redraw, so the button must outlive it, and changes it makes to
  // label or style show at once.
  if (cmd) cmd(id.id1, id.id2);
  draw();
}

void Button::release() {
  pressed = false;
  draw();
}

void Button::draw() {
  clear();
  const unsigned long* scheme = scheme_nr(style.param2);
  if (style.st == 1) {
    // At height 16 the square has a side of 14 and the text starts at x 17.
    Rect sq(1, 1, height - 2, height - 2);
    if (pressed) draw_box3d(win, sq, scheme[2], 1, false);
    else fill_shaded(win, sq, scheme, false);
    if (label_of.draw) label_of.draw(win, xft, id, 0, 0);
    xft_draw_string(xft, xft_black, Point(height + 1, height - 4), label_of.text, 0, width);
    return;
  }
  Rect all(0, 0, width, height);
  if (pressed) draw_box3d(win, all, scheme[2], 1, false);
  else fill_shaded(win, all, scheme, false);
  xft_draw_string(xft, text_col, Point(3, height - 4), label_of.text, 0, width);
  // Drawn after the text here, so it lies on top; in style 1 it comes first and the text goes over
  // it.
  if (label_of.draw) label_of.draw(win, xft, id, 0, 0);
}

CheckBox::CheckBox(Window pw, Rect r, int rm, unsigned long bg, const char* t, CheckBoxCmd c, Id i)
    : WinBase(pw, nullptr, r.x, r.y, 18 + text_width(t), r.height ? r.height : 16, rm, i),
      text(t), style(checkbox_style), cmd(c) {
  registry(reg_checkbox).kind.handle = handle_checkbox;
  register_widget(reg_checkbox, this);
  make_child_window(*this, 0, bg, ExposureMask | ButtonPressMask);
}

CheckBox::~CheckBox() {
  unlist_widget(reg_checkbox, this);
  destroy_child_window(*this);
}

void CheckBox::press() {
  // The new state is stored before draw and the command, so both see it.
  bool v = !relaxed_load(value);
  relaxed_store(value, v);
  draw();
  if (cmd) cmd(id.id1, id.id2, v);
}

void CheckBox::set_cbval(bool v, int fire, bool redraw) {
  relaxed_store(value, v);
  // Posted after the store, so the queued draw finds the new value; the command below runs on the
  // calling thread instead.
  if (redraw) post_redraw(this, draw_checkbox);
  if (fire && cmd) cmd(id.id1, id.id2, v);
}

void CheckBox::draw() {
  clear();
  if (style.st == 1) {
    draw_box3d(win, Rect(2, 2, height - 3, height - 3), col_pale[1], 2, false);
    if (relaxed_load(value)) {
      draw_color_line(win, 2, col_black, Point(4, 6), Point(7, 10));
      draw_color_line(win, 2, col_black, Point(7, 10), Point(10, 4));
    }
    xft_draw_string(xft, xft_black, Point(height + 2, height - 4), text);
    return;
  }
  // Without the box an unset tick is still drawn, in white.
  unsigned long tick = relaxed_load(value) ? col_red : col_white;
  draw_color_line(win, 2, tick, Point(2, 4), Point(5, 10));
  draw_color_line(win, 2, tick, Point(5, 10), Point(10, 1));
  xft_draw_string(xft, xft_black, Point(14, height - 3), text);
}
