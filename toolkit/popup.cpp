/*
 * Creates popups as children of the widget's top-level window, because a child of the small widget
 * window would be clipped to it. toplevel_of climbs the window tree to find that parent, and
 * create_popup translates the widget's coordinates into it.
 */
#include "toolkit/popup.h"

#include <X11/Xutil.h>

#include "toolkit/intops.h"
#include "toolkit/registry.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {
// The main window and the sub-windows; a window manager may have put any of
// them into a frame of its own, which is no place for our popups.
bool own_toplevel(Window w) {
  if (top_win && w == top_win->win) return true;
  WidgetList& subs = registry(reg_subwin);
  for (int i = 0; i <= subs.last; ++i)
    if (subs.items[i] && subs.at(i)->win == w) return true;
  return false;
}
}  // namespace

Window toplevel_of(Window win) {
  Window w = win;
  // The climb is bounded at 64 levels. Each round tests for one of our own windows before asking
  // the server for the parent, so it stops below any window manager frame.
  for (int depth = 0; depth < 64; ++depth) {
    if (own_toplevel(w)) return w;
    Window root, parent, *kids = nullptr;
    unsigned int n;
    // If the query fails, the window reached so far is returned.
    if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) break;
    if (kids) XFree(kids);
    // For a window in neither list, the ancestor directly below the root is the answer.
    if (parent == root || parent == 0) return w;
    w = parent;
  }
  return w;
}

Window create_popup(Window widget_win, int x, int y, int height, int width, long event_mask,
                    Point* placed) {
  Window top = toplevel_of(widget_win);
  int tx = x, ty = y;
  Window child;
  // For a widget at (100, 50) in the top-level window, the point (0, 16) becomes (100, 66).
  XTranslateCoordinates(dpy, widget_win, top, x, y, &tx, &ty, &child);
  XSetWindowAttributes attr;
  attr.background_pixel = col_white;
  attr.border_pixel = col_border;
  attr.event_mask = event_mask;
  // X refuses windows of zero width or height, hence the minimum of 1. The caller owns the result
  // and has to destroy it.
  Window pop = XCreateWindow(dpy, top, tx, ty, imax(1, width), imax(1, height), 1,
                             CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWBorderPixel | CWEventMask, &attr);
  XSetTransientForHint(dpy, pop, top);
  XMapRaised(dpy, pop);
  if (placed) *placed = Point(tx, ty);
  return pop;
}
