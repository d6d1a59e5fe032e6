/*
 * Creates drawing areas as X windows and passes their events to callbacks. Graph and background
 * areas are listed in separate registries but share one handler, which tells them apart by the
 * graph flag. Text goes through an XftDraw made with the window, while cairo drawing uses a
 * surface that is made when first asked for.
 */
#include "toolkit/bgrwin.h"

#include <cairo/cairo-xlib.h>

#include "toolkit/alert.h"
#include "toolkit/intops.h"
#include "toolkit/loop.h"
#include "toolkit/registry.h"
#include "toolkit/xwindows.h"

namespace {
void bgr_handle(const Hit& hit, XEvent* ev) {
  auto* bw = static_cast<BgrWin*>(hit.widget);
  int id1 = bw->id.id1, id2 = bw->id.id2;
  switch (ev->type) {
    case Expose:
      // The display callback runs first, so that the children's labels land on top of what it
      // paints.
      if (bw->display) bw->display(id1, id2);
      if (!bw->graph) {
        Rect r(ev->xexpose.x, ev->xexpose.y, ev->xexpose.width, ev->xexpose.height);
        // child_top is the index of the last child, not a count, hence the inclusive bound.
        for (int i = 0; i <= bw->child_top; ++i) bw->children[i]->draw_label(bw->xft, r);
      }
      break;
    case ButtonPress:
      if (bw->graph && bw->down) bw->down(id1, id2, ev->xbutton.x, ev->xbutton.y, ev->xbutton.button);
      break;
    case MotionNotify:
      // X motion events carry no button number, so the last pressed one is passed on.
      if (bw->graph && bw->moved)
        bw->moved(id1, id2, ev->xmotion.x, ev->xmotion.y, last_pressed_button());
      break;
    case ButtonRelease:
      if (bw->graph && bw->up) bw->up(id1, id2, ev->xbutton.x, ev->xbutton.y, last_pressed_button());
      break;
  }
}

Window make_child(Window parent, const WinBase& wb, int border, unsigned long bg, long mask) {
  XSetWindowAttributes attr;
  attr.background_pixel = bg;
  attr.border_pixel = col_border;
  attr.event_mask = mask;
  // X refuses windows of zero width or height. The clamp is not written back to wb, which is why
  // cai_surface() clamps again.
  return XCreateWindow(dpy, parent, wb.x, wb.y, imax(1, wb.width), imax(1, wb.height), border,
                       CopyFromParent, InputOutput, CopyFromParent,
                       CWBackPixel | CWBorderPixel | CWEventMask, &attr);
}
}  // namespace



BgrWin::BgrWin(Window pw, Rect r, int rm, BgrDisplayFn d, BgrMouseFn dn, BgrMouseFn mv,
               BgrMouseFn u, unsigned long b, Id i)
    : WinBase(pw, nullptr, r.x, r.y, r.width, r.height, rm, i), bg(b), display(d), down(dn),
      moved(mv), up(u), graph(true) {
  win = make_child(pw, *this, 1, bg,
                   ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask);
  xft = XftDrawCreate(dpy, win, vis, cmap);
  registry(reg_bgr_graph).kind.handle = bgr_handle;
  register_widget(reg_bgr_graph, this);
  XMapWindow(dpy, win);
}

BgrWin::BgrWin(Window pw, Rect r, int rm, BgrDisplayFn d, unsigned long b, int border, Id i)
    : WinBase(pw, nullptr, r.x, r.y, r.width, r.height, rm, i), bg(b), display(d), graph(false) {
  // Presses are selected although bgr_handle ignores them for this kind; X therefore delivers them
  // here instead of passing them up to the parent window.
  win = make_child(pw, *this, border, bg, ExposureMask | ButtonPressMask);
  xft = XftDrawCreate(dpy, win, vis, cmap);
  registry(reg_bgr_backgr).kind.handle = bgr_handle;
  register_widget(reg_bgr_backgr, this);
  XMapWindow(dpy, win);
}

BgrWin::~BgrWin() {
  // Must name the same list as the constructor. The surface and the XftDraw both refer to the
  // window, so they are released before it.
  unlist_widget(graph ? reg_bgr_graph : reg_bgr_backgr, this);
  if (surface) cairo_surface_destroy(surface);
  if (xft) XftDrawDestroy(xft);
  if (win) XDestroyWindow(dpy, win);
}

// The surface stays owned by the widget, so callers must not destroy it. Cairo does not notice
// that an X window was resized, so a changed size has to be told to it before drawing, or output
// would be clipped to the old area.
cairo_surface_t* BgrWin::cai_surface() {
  int w = imax(1, width), h = imax(1, height);
  if (!surface) {
    surface = cairo_xlib_surface_create(dpy, win, vis, w, h);
  } else if (w != surface_width || h != surface_height) {
    cairo_xlib_surface_set_size(surface, w, h);
  }
  surface_width = w;
  surface_height = h;
  return surface;
}

void cai_draw_lines(BgrWin* bw, const Point* pts, int n, double line_width,
                    cairo_pattern_t* source) {
  // The first point is read unconditionally below. A single point makes a path without segments,
  // so nothing is stroked.
  if (n <= 0) return;
  cairo_t* cr = cairo_create(bw->cai_surface());
  cairo_set_source(cr, source);
  cairo_set_line_width(cr, line_width);
  // Cairo's whole coordinates lie on pixel edges; the half shift centres a one-pixel line on its
  // pixels instead of smearing it over two.
  cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
  for (int i = 1; i < n; ++i) cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
  cairo_stroke(cr);
  // A cairo context keeps its first error, so one look at the end covers the steps above, but it
  // must come before the context is destroyed.
  cairo_status_t st = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_flush(bw->cai_surface());
  if (st != CAIRO_STATUS_SUCCESS) alert("cai_draw_lines: status=%d", static_cast<int>(st));
}
