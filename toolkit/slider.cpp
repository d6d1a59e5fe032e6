/*
 * Implements a horizontal, a vertical and a two-axis slider that share one pattern. A drag turns
 * the pointer position into a value, stores it, calls the command and repaints; the release calls
 * the command once more with its last argument true. Commands receive the address of the slider's
 * text and may fill it, which is why they run before the drawing. Values are read and written
 * through relaxed atomics because the mixer sets them too, and its redraws are posted to the GUI
 * thread.
 */
#include "toolkit/slider.h"

#include <cstdlib>

#include "toolkit/child_win.h"
#include "toolkit/draw.h"
#include "toolkit/loop.h"
#include "toolkit/registry.h"
#include "toolkit/relaxed.h"
#include "toolkit/xwindows.h"

namespace {

constexpr long slider_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask;

template <class S>
void handle_slider(const Hit& hit, XEvent* ev) {
  auto* s = static_cast<S*>(hit.widget);
  switch (ev->type) {
    case Expose: s->draw(); break;
    case MotionNotify: s->motion(ev->xmotion.x, ev->xmotion.y); break;
    case ButtonRelease: s->release(); break;
    default: break;
  }
}

template <class S>
void draw_of(void* w) {
  static_cast<S*>(w)->draw();
}

// Lets the set functions be called from any thread: the GUI thread paints at once, others leave a
// request that calls the same draw later.
template <class S>
void show(S* s) {
  if (on_gui_thread()) s->draw();
  else post_redraw(s, draw_of<S>);
}

// A white box with a border outline.
void plain_box(Window win, Rect r) {
  fill_color_rect(win, col_white, r);
  set_width_color(1, col_border);
  XDrawRectangle(dpy, win, gc, r.x, r.y, r.width, r.height);
}

// The mixer sets slider values while the GUI thread drags and draws them.
Int2 load2(const Int2& v) { return Int2(relaxed_load(v.x), relaxed_load(v.y)); }
void store2(Int2& v, Int2 n) {
  relaxed_store(v.x, n.x);
  relaxed_store(v.y, n.y);
}

void line(Window win, unsigned long pixel, int x1, int y1, int x2, int y2) {
  draw_color_line(win, 1, pixel, Point(x1, y1), Point(x2, y2));
}

}  // namespace

HSlider::HSlider(WinBase* pw, Rect r, int rm, int mn, int mx, const char* title, const char* low,
                 const char* high, SliderCmd c, unsigned long bg, Id i)
    : WinBase(pw->win, title, r.x, r.y, r.width, 23, rm, i), min(mn), max(mx > mn ? mx : mn + 1),
      own(mn), value(&own), low_text(low), high_text(high), style(slider_style), cmd(c) {
  // A lambda without captures converts to the plain function pointer that the registry holds. Each
  // new slider of the kind stores the same one again.
  registry(reg_hslider).kind.handle = [](const Hit& hit, XEvent* ev) {
    auto* s = static_cast<HSlider*>(hit.widget);
    if (ev->type == Expose) s->draw();
    else if (ev->type == MotionNotify) s->motion(ev->xmotion.x);
    else if (ev->type == ButtonRelease) s->release();
  };
  register_widget(reg_hslider, this);
  make_child_window(*this, 0, bg, slider_mask);
  if (title) {
    titled_in = pw;
    pw->add_child(this);
  }
}

HSlider::~HSlider() {
  drop_child(titled_in, this);
  unlist_widget(reg_hslider, this);
  destroy_child_window(*this);
  // The text comes from the command, which is expected to allocate it with the C allocator, as
  // set_text does.
  std::free(text);
}

void HSlider::set_hsval(int v, int fire, bool redraw) {
  relaxed_store(value->value, v);
  // The command runs before the repaint so that a text it writes is shown with the new value. It
  // runs on the calling thread, which may not be the GUI thread.
  if (fire && cmd) cmd(id.id1, id.id2, v, fire, &text, true);
  if (redraw) show(this);
}

void HSlider::motion(int x) {
  int v = axis_value_h(axis(), x);
  // Stored before the test below, so a value set by the mixer during a drag is overwritten even
  // when the pointer has not reached a new value.
  relaxed_store(value->value, v);
  if (!take_new_value(v, value->last)) return;
  if (cmd) cmd(id.id1, id.id2, v, 1, &text, false);
  draw();
}

void HSlider::release() {
  if (cmd) cmd(id.id1, id.id2, relaxed_load(value->value), 1, &text, true);
  // Only the text can differ from what the last drag step painted, so without one there is nothing
  // to redraw.
  if (text) draw();
}

void HSlider::draw() {
  SliderAxis a = axis();
  int L = a.len;
  clear();
  if (style.st == 0) {
    plain_box(win, Rect(0, 0, L + 7, height - 1));
    line(win, col_grey, 4, 6, L + 4, 6);
    for (int i = 0; i <= a.range(); ++i) {
      // The axis starts 4 pixels inside the window, hence the 4 added to every tick.
      int t = axis_tick(a, i) + 4;
      line(win, col_grey, t, 4, t, 10);
    }
  } else {
    draw_box3d(win, Rect(4, 3, L, 8), col_track, 1, false);
    // The raised style leaves out the ticks at both ends, where the track has its edges: a range
    // of 10 gives ticks 1 to 9.
    for (int i = 1; i < a.range(); ++i) {
      int t = axis_tick(a, i) + 4;
      line(win, col_white, t, 4, t, 9);
    }
  }
  // The knob is 6 wide and starts at offset + 1, so its centre lies at offset + 4, in line with
  // the ticks.
  draw_box3d(win, Rect(axis_offset(a, relaxed_load(value->value)) + 1, 1, 6, 11), col_knob, 1, true);
  if (text) xft_draw_string(xft, xft_blue, Point((L - text_width(text, font_small) + 8) / 2, height - 2), text, 2);
  xft_draw_string(xft, xft_black, Point(1, height - 2), low_text);
  if (high_text) xft_draw_string(xft, xft_black, Point(L - text_width(high_text) + 6, height - 2), high_text);
}

VSlider::VSlider(WinBase* pw, Rect r, int rm, int mn, int mx, const char* title, const char* low,
                 const char* high, SliderCmd c, unsigned long bg, Id i)
    : WinBase(pw->win, title, r.x, r.y, r.width, r.height, rm, i), min(mn), max(mx > mn ? mx : mn + 1),
      value(mn), last(mn), high_text(high), low_text(low), style(slider_style), cmd(c) {
  registry(reg_vslider).kind.handle = [](const Hit& hit, XEvent* ev) {
    auto* s = static_cast<VSlider*>(hit.widget);
    if (ev->type == Expose) s->draw();
    else if (ev->type == MotionNotify) s->motion(ev->xmotion.y);
    else if (ev->type == ButtonRelease) s->release();
  };
  register_widget(reg_vslider, this);
  make_child_window(*this, 0, bg, slider_mask);
  if (title) {
    titled_in = pw;
    pw->add_child(this);
  }
}

VSlider::~VSlider() {
  drop_child(titled_in, this);
  unlist_widget(reg_vslider, this);
  destroy_child_window(*this);
  std::free(text);
}

void VSlider::set_vsval(int v, int fire, bool redraw) {
  // Stored before the command, so a callback that reads the slider sees the new value.
  relaxed_store(value, v);
  if (fire && cmd) cmd(id.id1, id.id2, v, 1, &text, true);
  if (redraw) show(this);
}

void VSlider::motion(int y) {
  int v = axis_value_v(axis(), y);
  relaxed_store(value, v);
  // The pointer can move several pixels within one value; those events end here, without a command
  // or a repaint.
  if (!take_new_value(v, last)) return;
  if (cmd) cmd(id.id1, id.id2, v, 1, &text, false);
  draw();
}

void VSlider::release() {
  if (cmd) cmd(id.id1, id.id2, relaxed_load(value), 1, &text, true);
  if (text) draw();
}

void VSlider::draw() {
  SliderAxis a = axis();
  int L = a.len;
  clear();
  if (style.st == 0) {
    plain_box(win, Rect(0, 0, width - 1, height - 1));
    line(win, col_grey, 5, 4, 5, height - 4);
    for (int i = 0; i <= a.range(); ++i) {
      // Window y grows downwards, so the tick is subtracted from the length: the minimum sits at
      // the bottom, at L + 3, and larger values lie higher.
      int t = L - axis_tick(a, i) + 3;
      line(win, col_grey, 2, t, 8, t);
    }
  } else {
    draw_box3d(win, Rect(3, 3, 8, L), col_track, 1, false);
    for (int i = 1; i < a.range(); ++i) {
      int t = L - axis_tick(a, i) + 3;
      line(win, col_white, 4, t, 8, t);
    }
  }
  // Turned round like the ticks, so the knob rises as the value grows.
  draw_box3d(win, Rect(1, L - axis_offset(a, relaxed_load(value)) + 2, 11, 6), col_knob, 1, true);
  if (text) xft_draw_string(xft, xft_blue, Point(13, height / 2 + 5), text, 2);
  xft_draw_string(xft, xft_black, Point(12, 11), high_text);
  xft_draw_string(xft, xft_black, Point(12, height - 3), low_text);
}

HVSlider::HVSlider(WinBase* pw, Rect r, int tcw, int rm, Int2 mn, Int2 mx, const char* title, const char* xl,
                   const char* xh, const char* yl, const char* yh, HVSliderCmd c, unsigned long bg, Id i)
    : WinBase(pw->win, title, r.x, r.y, r.width, r.height, rm, i), text_col_width(tcw), min(mn),
      max(Int2(mx.x > mn.x ? mx.x : mn.x + 1, mx.y > mn.y ? mx.y : mn.y + 1)), value(mn), last(mn),
      x_low(xl), x_high(xh), y_high(yh), y_low(yl), style(slider_style), cmd(c) {
  registry(reg_hvslider).kind.handle = handle_slider<HVSlider>;
  register_widget(reg_hvslider, this);
  make_child_window(*this, 0, bg, slider_mask);
  if (title) {
    titled_in = pw;
    pw->add_child(this);
  }
}

HVSlider::~HVSlider() {
  drop_child(titled_in, this);
  unlist_widget(reg_hvslider, this);
  destroy_child_window(*this);
  // Both texts are allocated by the command, independently of each other, and either may still be
  // null, which free accepts.
  std::free(x_text);
  std::free(y_text);
}

void HVSlider::set_hvsval(int x, int y, int fire, bool redraw) {
  store2(value, Int2(x, y));
  if (fire && cmd) cmd(id.id1, id.id2, x, y, &x_text, &y_text, true);
  if (redraw) show(this);
}

void HVSlider::motion(int px, int py) {
  Int2 v(axis_value_h(x_axis(), px), axis_value_v(y_axis(), py));
  store2(value, v);
  // The two axes are compared as a pair, so a diagonal move causes one command and one repaint,
  // not two.
  if (!(v != last)) return;
  last = v;
  if (cmd) cmd(id.id1, id.id2, v.x, v.y, &x_text, &y_text, false);
  draw();
}

void HVSlider::release() {
  Int2 v = load2(value);
  if (cmd) cmd(id.id1, id.id2, v.x, v.y, &x_text, &y_text, true);
  if (x_text || y_text) draw();
}

void HVSlider::draw() {
  SliderAxis ax = x_axis(), ay = y_axis();
  int AW = ax.len, AH = ay.len;
  // One copy serves the whole drawing. The knob and the lines through it then agree even if the
  // mixer stores a new value meanwhile.
  Int2 v = load2(value);
  int kx = axis_offset(ax, v.x) + 4;
  // The y axis is turned round: its minimum is at AH + 4, the lower edge of the field, and its
  // maximum at 4.
  int ky = AH - axis_offset(ay, v.y) + 4;
  clear();
  if (style.st == 0) {
    plain_box(win, Rect(0, 0, width - 1, height - 1));
    for (int i = 0; i <= ax.range(); ++i) {
      // Without the grid only the first and last lines remain, which frame the field: for a range
      // of 4, i 0 and 4.
      if (!style.grid && i != 0 && i != ax.range()) continue;
      int t = axis_tick(ax, i) + 4;
      line(win, col_grey, t, 4, t, AH + 4);
    }
    for (int i = 0; i <= ay.range(); ++i) {
      if (!style.grid && i != 0 && i != ay.range()) continue;
      int t = AH + 4 - axis_tick(ay, i);
      line(win, col_grey, 4, t, AW + 4, t);
    }
  } else {
    draw_box3d(win, Rect(4, 4, AW, AH), col_track, 1, false);
    if (style.grid) {
      for (int i = 1; i < ax.range(); ++i) {
        int t = axis_tick(ax, i) + 4;
        line(win, col_white, t, AH, t, AH + 3);
      }
      for (int i = 1; i < ay.range(); ++i) {
        int t = AH + 4 - axis_tick(ay, i);
        line(win, col_white, AW, t, AW + 3, t);
      }
      // The lines through the knob are left out when the value is at an end of its axis, where
      // they would run along the edge of the track.
      if (min.x < v.x && v.x < max.x) line(win, col_white, kx, 5, kx, AH + 2);
      if (min.y < v.y && v.y < max.y) line(win, col_white, 5, ky, AW + 2, ky);
    }
  }
  // kx and ky are the centre of the 8 by 8 knob, so its corner lies 4 pixels up and to the left.
  // It is drawn after the grid to cover the lines beneath it.
  draw_box3d(win, Rect(kx - 4, ky - 4, 8, 8), col_knob, 1, true);
  if (x_text) xft_draw_string(xft, xft_blue, Point((AW - text_width(x_text)) / 2 + 8, height - 2), x_text, 2);
  xft_draw_string(xft, xft_black, Point(1, height - 2), x_low);
  // Centred under the right end of the field, at AW + 4, by going back half the text's width. The
  // null test comes first because the width is measured from the text.
  if (x_high) xft_draw_string(xft, xft_black, Point(AW - text_width(x_high) / 2 + 4, height - 2), x_high);
  if (y_text) xft_draw_string(xft, xft_blue, Point(AW + 8, AH / 2 + 8), y_text, 2);
  xft_draw_string(xft, xft_black, Point(AW + 8, 11), y_high);
  xft_draw_string(xft, xft_black, Point(AW + 8, AH + 5), y_low);
}
