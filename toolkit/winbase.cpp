/*
 * Implements what widgets share: geometry, titles, resizing and simple drawing. A title is painted
 * on the parent's window, not the widget's own, so add_child records the child with the parent and
 * computes the title's rectangle there. The parent's expose handling then calls draw_label on its
 * children. The drawing methods use the shared gc, so colour and line width must be set before the
 * call.
 */
#include "toolkit/winbase.h"

#include "toolkit/alert.h"
#include "toolkit/draw.h"
#include "toolkit/intops.h"
#include "toolkit/xwindows.h"

WinBase::WinBase(Window pw, const char* title, int x1, int y1, int w, int h, int rm, Id i)
    : parent(pw), x(x1), y(y1), width(w), height(h), id(i), resize_mode(rm), label(title) {}

// Frees only the array of pointers; the children themselves, win and xft are left to their owners.
WinBase::~WinBase() { delete[] children; }

void WinBase::add_child(WinBase* child) {
  if (!children) {
    child_capacity = 5;
    // child_top is the index of the last child, -1 for none, hence the comparison with child_top +
    // 1 below.
    children = new WinBase*[child_capacity]();
  } else if (child_top + 1 == child_capacity) {
    children = re_alloc<WinBase*>(children, child_capacity, nullptr);
  }
  children[++child_top] = child;
  if (child->label)
    child->label_rect = Rect(child->x + 2, child->y - 12, text_width(child->label, font_bold), 12);
}

void add_child(WinBase* parent, WinBase* child) { parent->add_child(child); }

void WinBase::draw_label(XftDraw* parent_xft, Rect exposed) {
  if (!label || !rect_overlap(label_rect, exposed)) return;
  // XClearArea reads a zero width or height as reaching to the window's edge, so an empty
  // rectangle must not get there.
  if (label_rect.width > 0 && label_rect.height > 0)
    XClearArea(dpy, parent, label_rect.x, label_rect.y, label_rect.width, label_rect.height, False);
  xft_draw_string(parent_xft, xft_black, Point(x + 2, y - 4), label, 1);
}

void WinBase::adjust_width(Window parent_win, int delta) {
  if (parent != parent_win) return;
  switch (resize_mode) {
    case 0: break;
    case 1:
      x += delta;
      // Keeps the title's rectangle over its new place, as draw_label clears and tests that area.
      label_rect.x = static_cast<int16_t>(x + 2);
      if (win) XMoveWindow(dpy, win, x, y);
      break;
    case 2:
      // Never narrower than one pixel: X refuses a zero width.
      width = imax(1, width + delta);
      if (win) XResizeWindow(dpy, win, width, height);
      break;
    default: alert("unknown resize mode %d", resize_mode);
  }
}

void WinBase::map() { XMapWindow(dpy, win); }
void WinBase::unmap() { XUnmapWindow(dpy, win); }
void WinBase::clear() { XClearWindow(dpy, win); }
void WinBase::clear_area(Rect r) { XClearArea(dpy, win, r.x, r.y, r.width, r.height, False); }

bool WinBase::reparent(Window new_parent) {
  if (parent == new_parent) return false;
  XReparentWindow(dpy, win, new_parent, x, y);
  parent = new_parent;
  return true;
}

bool WinBase::is_hidden() {
  XWindowAttributes attr;
  // A failed query counts as hidden. IsViewable also needs every ancestor mapped, so a mapped
  // widget in an unmapped parent is hidden too.
  if (!XGetWindowAttributes(dpy, win, &attr)) return true;
  return attr.map_state != IsViewable;
}

// Returns buf when the points fit, otherwise a new array; callers compare the result with buf to
// know whether to delete it.
static XPoint* to_xpoints(const Point* pts, int n, XPoint* buf, int buf_len) {
  XPoint* out = n <= buf_len ? buf : new XPoint[n];
  for (int i = 0; i < n; ++i) out[i] = XPoint{pts[i].x, pts[i].y};
  return out;
}

void WinBase::draw_line(Point a, Point b) { XDrawLine(dpy, win, gc, a.x, a.y, b.x, b.y); }

void WinBase::fill_triangle(Point a, Point b, Point c) {
  XPoint p[3] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
  XFillPolygon(dpy, win, gc, p, 3, Convex, CoordModeOrigin);
}

void WinBase::fill_polygon(const Point* pts, int n) {
  if (n <= 0) return;
  XPoint buf[32];
  XPoint* p = to_xpoints(pts, n, buf, 32);
  // Complex allows any outline, even a self-crossing one, where the triangle above can promise
  // Convex.
  XFillPolygon(dpy, win, gc, p, n, Complex, CoordModeOrigin);
  if (p != buf) delete[] p;
}

void WinBase::fill_rectangle(Rect r) { XFillRectangle(dpy, win, gc, r.x, r.y, r.width, r.height); }

void WinBase::fill_circle(Point c, int r) {
  // X takes the circle's bounding box and angles in 64ths of a degree.
  XFillArc(dpy, win, gc, c.x - r, c.y - r, 2 * r, 2 * r, 0, 360 * 64);
}

void WinBase::draw_lines(const Point* pts, int n) {
  if (n <= 0) return;
  XPoint buf[32];
  XPoint* p = to_xpoints(pts, n, buf, 32);
  XDrawLines(dpy, win, gc, p, n, CoordModeOrigin);
  if (p != buf) delete[] p;
}

void WinBase::draw_segments(const XSegment* segs, int n) {
  XDrawSegments(dpy, win, gc, const_cast<XSegment*>(segs), n);
}

void WinBase::draw_point(Point p) { XDrawPoint(dpy, win, gc, p.x, p.y); }

void WinBase::draw_frame(unsigned long top_left, unsigned long bottom_right) {
  int w = width - 1, h = height - 1;
  draw_color_line(win, 1, top_left, Point(0, 0), Point(w, 0));
  draw_color_line(win, 1, top_left, Point(0, 0), Point(0, h));
  // Drawn after the top and left lines, so the bottom-left and top-right corners end in the
  // bottom_right colour.
  draw_color_line(win, 1, bottom_right, Point(0, h), Point(w, h));
  draw_color_line(win, 1, bottom_right, Point(w, 0), Point(w, h));
}

void WinBase::shift_x(int dx) {
  if (dx == 0 || width <= 0 || height <= 0) return;
  int adx = dx > 0 ? dx : -dx;
  // Nothing of the old picture stays visible, so there is nothing to copy.
  if (adx >= width) {
    XClearArea(dpy, win, 0, 0, width, height, False);
    return;
  }
  if (dx > 0) {
    XCopyArea(dpy, win, win, gc, 0, 0, width - dx, height, dx, 0);
    XClearArea(dpy, win, 0, 0, dx, height, False);
  } else {
    // With width 100 and dx = -30, columns 30 to 99 move to 0 and columns 70 to 99 are cleared for
    // new drawing.
    XCopyArea(dpy, win, win, gc, adx, 0, width - adx, height, 0, 0);
    XClearArea(dpy, win, width - adx, 0, adx, height, False);
  }
}
