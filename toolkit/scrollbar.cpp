/*
 * Connects X events and program calls to a ScrollTrack, which does the arithmetic, and repaints
 * and reports when the thumb has moved. A press only records where the drag starts; the motion
 * events after it move the thumb. The horizontal bar can also have arrows at its ends, whose
 * presses are repeated by the event loop until the button is released. The set_range methods
 * redraw without calling the command.
 */
#include "toolkit/scrollbar.h"

#include "toolkit/child_win.h"
#include "toolkit/draw.h"
#include "toolkit/loop.h"
#include "toolkit/registry.h"
#include "toolkit/xwindows.h"

namespace {

void handle_vscroll(const Hit& hit, XEvent* ev) {
  auto* s = static_cast<VScrollbar*>(hit.widget);
  switch (ev->type) {
    case Expose: s->draw(); break;
    case ButtonPress: s->press(ev->xbutton.y); break;
    case MotionNotify: s->motion(ev->xmotion.y); break;
    default: break;
  }
}

void handle_hscroll(const Hit& hit, XEvent* ev) {
  auto* s = static_cast<HScrollbar*>(hit.widget);
  switch (ev->type) {
    case Expose: s->draw(); break;
    case ButtonPress: s->press(*ev); break;
    case MotionNotify: s->motion(ev->xmotion.x); break;
    case ButtonRelease: s->release(); break;
    default: break;
  }
}

void adjust_hscroll(void* w, Window parent, int delta) { static_cast<HScrollbar*>(w)->adjust_width(parent, delta); }

}  // namespace

VScrollbar::VScrollbar(Window pw, Rect r, int rm, int range, ScrollCmd c, Id i)
    : WinBase(pw, nullptr, r.x, r.y, r.width ? r.width : 8, r.height, rm, i), cmd(c) {
  registry(reg_vscrollbar).kind.handle = handle_vscroll;
  register_widget(reg_vscrollbar, this);
  // The track needs a valid size before the first Expose, as draw takes the thumb's place and
  // length from it.
  t.set_size(height, range);
  make_child_window(*this, 1, col_white, ExposureMask | ButtonPressMask | Button1MotionMask);
}

VScrollbar::~VScrollbar() {
  unlist_widget(reg_vscrollbar, this);
  destroy_child_window(*this);
}

void VScrollbar::set_range(int range) {
  t.set_range(height, range);
  draw();
}

void VScrollbar::set_ypos(int value) {
  // A value that lands on the same pixel changes nothing and calls no command, which also ends the
  // loop when a callback sets the position it was just given.
  if (!t.set_value(value)) return;
  draw();
  if (cmd) cmd(id.id1, id.id2, t.value, t.range, false);
}

void VScrollbar::motion(int y) {
  if (!t.drag(y)) return;
  draw();
  if (cmd) cmd(id.id1, id.id2, t.value, t.range, false);
}

void VScrollbar::draw() {
  // Paints only above and below the thumb; with the box itself that covers the full height, so no
  // clear is needed.
  fill_color_rect(win, col_white, Rect(0, 0, width, t.pos));
  fill_color_rect(win, col_white, Rect(0, t.pos + t.thumb, width, height - t.pos - t.thumb));
  draw_box3d(win, Rect(0, t.pos, width, t.thumb), col_thumb, 1, true);
}

HScrollbar::HScrollbar(Window pw, Rect r, Style st, int rm, int range, ScrollCmd c, Id i)
    : WinBase(pw, nullptr, r.x, r.y, r.width, r.height ? r.height : 8, rm, i), style(st.st),
      arrow_step(st.param2), arrow_w(st.st == 1 ? 8 : 0), asked_range(range), cmd(c) {
  WidgetKind& k = registry(reg_hscrollbar).kind;
  k.handle = handle_hscroll;
  k.adjust_width = adjust_hscroll;
  register_widget(reg_hscrollbar, this);
  // The arrows take their width from the track and from the range alike, so the part of the range
  // beyond the track is the same with and without them.
  t.set_size(track(), range - 2 * arrow_w);
  make_child_window(*this, 1, col_white, ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask);
}

HScrollbar::~HScrollbar() {
  // A repeat still running would have the loop replay a press into a deleted bar.
  if (repeating()) stop_repeat();
  unlist_widget(reg_hscrollbar, this);
  destroy_child_window(*this);
}

void HScrollbar::set_range(int range) {
  asked_range = range;
  t.set_range(track(), range - 2 * arrow_w);
  draw();
}

void HScrollbar::set_xpos(int value) {
  if (!t.set_value(value)) return;
  draw();
  if (cmd) cmd(id.id1, id.id2, t.value, t.range, false);
}

// An arrow press passes through here more than once. The first call finds no repeat running and
// just starts one; the replays find it running and do the steps. With width 100 and arrows of 8, x
// 0 to 8 is the left arrow and x 92 and up the right one.
void HScrollbar::press(const XEvent& ev) {
  int x = ev.xbutton.x;
  bool left = style == 1 && x <= arrow_w;
  bool right = style == 1 && x >= width - arrow_w;
  if (!left && !right) {
    t.press(x);
    return;
  }
  if (!repeating()) {
    start_repeat(ev);  // the loop replays the press while the button is held
    return;
  }
  bool moved;
  // A step refused at either end calls no command. An accepted one calls it even when the thumb
  // stays on its pixel, since the value has changed.
  if (!t.step(left ? -arrow_step : arrow_step, moved)) return;
  if (cmd) cmd(id.id1, id.id2, t.value, t.range, true);
  if (moved) draw();
}

void HScrollbar::motion(int x) {
  // While an arrow is held, pointer movement must not drag the thumb: that press set no drag
  // reference.
  if (repeating() || !t.drag(x)) return;
  draw();
  if (cmd) cmd(id.id1, id.id2, t.value, t.range, false);
}

void HScrollbar::release() { stop_repeat(); }

void HScrollbar::adjust_width(Window parent_win, int delta) {
  if (resize_mode != 2) {
    WinBase::adjust_width(parent_win, delta);
    return;
  }
  if (parent != parent_win) return;
  width = width + delta < 1 ? 1 : width + delta;
  XResizeWindow(dpy, win, unsigned(width), unsigned(height));
  // Bar and range shrink or grow together, so the hidden part stays the same: without arrows,
  // width 200 of range 500 with delta -50 becomes 150 of 450, 300 hidden in both cases.
  asked_range += delta;
  t.set_size(track(), asked_range - 2 * arrow_w);
}

void HScrollbar::draw() {
  clear();
  draw_box3d(win, Rect(t.pos + arrow_w, 0, t.thumb, height), col_thumb, 1, true);
  if (style != 1) return;
  draw_box3d(win, Rect(0, 0, arrow_w, height), col_arrow, 1, true);
  draw_box3d(win, Rect(width - arrow_w, 0, arrow_w, height), col_arrow, 1, true);
  fill_color_triangle(win, col_black, Point(5, 0), Point(5, 7), Point(1, 3));
  fill_color_triangle(win, col_black, Point(width - 5, 0), Point(width - 2, 3), Point(width - 5, 7));
}
