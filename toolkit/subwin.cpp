#include "toolkit/subwin.h"

#include "toolkit/registry.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

SubWin::SubWin(const char* title, Rect r, bool map_now, unsigned long bg, SubDisplayFn d,
               SubCloseFn c, Id i)
    : WinBase(0, title, r.x, r.y, r.width, r.height, 0, i), display(d), close(c) {
  label = nullptr;  // the title names the window; it is not drawn by a parent
  win = create_toplevel(title, r, false, bg, false);
  xft = XftDrawCreate(dpy, win, vis, cmap);
  register_widget(reg_subwin, this);
  if (map_now) XMapWindow(dpy, win);
}

SubWin::~SubWin() {
  unlist_widget(reg_subwin, this);
  if (xft) XftDrawDestroy(xft);
  if (win) XDestroyWindow(dpy, win);
}
