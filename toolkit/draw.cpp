/*
 * Wraps Xlib drawing on the global display with two shared graphics contexts, gc and mask_gc.
 * Color, line width and dash style stay in gc after a call, so code that depends on one of them
 * sets it first. Boxes and shaded bars are put together from the simple fills and lines defined
 * here.
 */
#include "toolkit/draw.h"

#include "toolkit/intops.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

void set_color(unsigned long pixel) { XSetForeground(dpy, gc, pixel); }

void set_width_color(int width, unsigned long pixel) {
  set_line_width(width);
  XSetForeground(dpy, gc, pixel);
}

void set_line_width(int width) {
  XGCValues gv;
  gv.line_width = width;
  // The GCLineWidth mask makes Xlib read that field alone, so the rest of gv can stay unset.
  XChangeGC(dpy, gc, GCLineWidth, &gv);
}

void set_dashed(void*, bool on, unsigned long bg) {
  XGCValues gv;
  if (on) {
    // Double dash also paints the gaps, in bg; with a dash length of 1 the two colors alternate
    // pixel by pixel.
    gv.line_style = LineDoubleDash;
    gv.background = bg;
    XChangeGC(dpy, gc, GCLineStyle | GCBackground, &gv);
    char dash = 1;
    XSetDashes(dpy, gc, 0, &dash, 1);
  } else {
    gv.line_style = LineSolid;
    XChangeGC(dpy, gc, GCLineStyle, &gv);
  }
}

void draw_color_line(Window win, int width, unsigned long pixel, Point a, Point b) {
  set_width_color(width, pixel);
  XDrawLine(dpy, win, gc, a.x, a.y, b.x, b.y);
}

void draw_circle(Window win, int width, unsigned long pixel, Point c, int r) {
  set_width_color(width, pixel);
  // Xlib takes the bounding box and angles in 1/64 degree: centre 50 and radius 10 give a box
  // starting at 40, 20 wide.
  XDrawArc(dpy, win, gc, c.x - r, c.y - r, 2 * r, 2 * r, 0, 360 * 64);
}

void fill_circle(Window win, int, unsigned long pixel, Point c, int r) {
  set_color(pixel);
  XFillArc(dpy, win, gc, c.x - r, c.y - r, 2 * r, 2 * r, 0, 360 * 64);
}

void fill_color_triangle(Window win, unsigned long pixel, Point a, Point b, Point c) {
  set_color(pixel);
  XPoint p[3] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
  XFillPolygon(dpy, win, gc, p, 3, Convex, CoordModeOrigin);
}

void fill_color_rect(Window win, unsigned long pixel, Rect r) {
  set_color(pixel);
  XFillRectangle(dpy, win, gc, r.x, r.y, r.width, r.height);
}

void fill_color_polygon(Window win, unsigned long pixel, const Point* pts, int n) {
  if (n <= 0) return;
  set_color(pixel);
  auto* p = new XPoint[n];
  for (int i = 0; i < n; ++i) p[i] = XPoint{pts[i].x, pts[i].y};
  // Complex allows an outline that is concave or crosses itself, whereas a triangle can always be
  // declared Convex.
  XFillPolygon(dpy, win, gc, p, n, Complex, CoordModeOrigin);
  delete[] p;
}

void draw_box3d(Window win, Rect r, unsigned long fill, int line_width, bool raised) {
  fill_color_rect(win, fill, r);
  unsigned long tl = raised ? col_white : col_border, br = raised ? col_border : col_white;
  int x2 = r.x + r.width - 1, y2 = r.y + r.height - 1;
  draw_color_line(win, line_width, tl, Point(r.x, r.y), Point(x2, r.y));
  draw_color_line(win, line_width, tl, Point(r.x, r.y), Point(r.x, y2));
  // These two edges come last, so the top right and bottom left corners take their color.
  draw_color_line(win, line_width, br, Point(r.x, y2), Point(x2, y2));
  draw_color_line(win, line_width, br, Point(x2, r.y), Point(x2, y2));
}

void fill_shaded(Window win, Rect r, const unsigned long* scheme, bool reversed) {
  for (int i = 0; i < 5; ++i) {
    // Height 14 gives the borders 0, 2, 5, 8, 11, 14. Neighbouring bands share a border, so no gap
    // appears; at heights below 5 some bands are empty and are skipped.
    int top = shade_border(r.height, i), bottom = shade_border(r.height, i + 1);
    if (bottom > top)
      fill_color_rect(win, scheme[reversed ? 4 - i : i], Rect(r.x, r.y + top, r.width, bottom - top));
  }
  set_width_color(1, col_border);
  // XDrawRectangle covers one pixel more than the size it is given, hence the - 1. imax keeps a
  // zero size from turning into a huge unsigned number.
  XDrawRectangle(dpy, win, gc, r.x, r.y, imax(0, r.width - 1), imax(0, r.height - 1));
}

void copy_pixmap(Window win, Point pt, Pixmap pm, int width, int height) {
  XCopyArea(dpy, pm, win, gc, 0, 0, width, height, pt.x, pt.y);
}

void copy_pixmap_masked(Window win, Point pt, Pixmap pm, Pixmap mask, int width, int height) {
  XSetClipMask(dpy, mask_gc, mask);
  // The clip origin has to be the target point, or the mask would not line up with the copied
  // pixmap.
  XSetClipOrigin(dpy, mask_gc, pt.x, pt.y);
  XCopyArea(dpy, pm, win, mask_gc, 0, 0, width, height, pt.x, pt.y);
}

void clear_win_area(Window win, Rect r) {
  // False means that no Expose events follow. By Xlib's rule a width or height of 0 reaches to the
  // window's edge.
  XClearArea(dpy, win, r.x, r.y, r.width, r.height, False);
}
void clear_window(Window win) { XClearWindow(dpy, win); }
void map_window(Window win) { XMapWindow(dpy, win); }
void unmap_window(Window win) { XUnmapWindow(dpy, win); }
void flush_x() { XFlush(dpy); }
