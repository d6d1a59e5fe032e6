/*
 * Creates top-level windows and sets the properties a window manager reads. create_toplevel does
 * the X work for any such window, while create_top_win wraps it for the main one, adds the Xft
 * drawing context and publishes the result in top_win. The main window stays invisible until
 * map_top_win is called.
 */
#include "toolkit/topwin.h"

#include <X11/Xutil.h>

#include "toolkit/draw.h"
#include "toolkit/intops.h"
#include "toolkit/xwindows.h"

TopWin* top_win = nullptr;

TopWin::TopWin() : WinBase(0, nullptr, 0, 0, 0, 0, 0, Id(0, -1)) {}

Window create_toplevel(const char* title, Rect r, bool resizable, unsigned long bg,
                       bool class_hint) {
  int w = imax(1, r.width), h = imax(1, r.height);
  XSetWindowAttributes attr;
  attr.background_pixel = bg;
  attr.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask;
  // Size changes arrive as ConfigureNotify, which this mask selects.
  if (resizable) attr.event_mask |= StructureNotifyMask;
  Window win = XCreateWindow(dpy, root_window, r.x, r.y, w, h, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel | CWEventMask, &attr);
  XSizeHints* hints = XAllocSizeHints();
  hints->x = r.x;
  hints->y = r.y;
  hints->width = hints->min_width = w;
  hints->height = hints->min_height = h;
  if (resizable) {
    hints->flags = PPosition | PSize | PMinSize | PResizeInc;
    // Without a base size, steps count from the minimum: a window made 300 wide goes to 310, 320
    // and so on.
    hints->width_inc = hints->height_inc = 10;
  } else {
    // Equal minimum and maximum sizes ask the window manager to keep the size fixed.
    hints->flags = PPosition | PSize | PMinSize | PMaxSize;
    hints->max_width = w;
    hints->max_height = h;
  }
  XSetWMNormalHints(dpy, win, hints);
  XFree(hints);
  XStoreName(dpy, win, title);
  XSetIconName(dpy, win, title);
  if (class_hint) {
    XClassHint* ch = XAllocClassHint();
    ch->res_name = const_cast<char*>(title);
    ch->res_class = const_cast<char*>(title);
    XSetClassHint(dpy, win, ch);
    XFree(ch);
  }
  // With this protocol a close request arrives as a ClientMessage, instead of the window manager
  // cutting the X connection.
  XSetWMProtocols(dpy, win, &WM_DELETE_WINDOW, 1);
  return win;
}

TopWin* create_top_win(const char* title, Rect r, bool resizable, TopDisplayFn display,
                       unsigned long bg) {
  auto* tw = new TopWin;
  tw->x = r.x;
  tw->y = r.y;
  tw->width = imax(1, r.width);
  tw->height = imax(1, r.height);
  tw->win = create_toplevel(title, r, resizable, bg, true);
  tw->xft = XftDrawCreate(dpy, tw->win, vis, cmap);
  root_depth = DefaultDepth(dpy, screen);
  tw->display = display;
  top_win = tw;
  return tw;
}

void map_top_win() {
  if (top_win) XMapWindow(dpy, top_win->win);
}
