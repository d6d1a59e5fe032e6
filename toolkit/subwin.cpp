/*
 * Creates secondary top-level windows and routes their Expose events through the registry to the
 * display callback. Titles of child widgets are drawn by the same handler, from the children array
 * kept in WinBase.
 */
#include "toolkit/subwin.h"

#include "toolkit/registry.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {
void subwin_handle(const Hit& hit, XEvent* ev) {
  if (ev->type != Expose) return;
  auto* sw = static_cast<SubWin*>(hit.widget);
  Rect r(ev->xexpose.x, ev->xexpose.y, ev->xexpose.width, ev->xexpose.height);
  if (sw->display) sw->display(r, sw->id.id1, sw->id.id2);
  // Titles come after the callback, so its painting cannot cover them.
  for (int i = 0; i <= sw->child_top; ++i) sw->children[i]->draw_label(sw->xft, r);
}
}  // namespace

SubWin::SubWin(const char* title, Rect r, bool map_now, unsigned long bg, SubDisplayFn d,
               SubCloseFn c, Id i)
    : WinBase(0, title, r.x, r.y, r.width, r.height, 0, i), display(d), close(c) {
  label = nullptr;  // the title names the window; it is not drawn by a parent
  win = create_toplevel(title, r, false, bg, false);
  xft = XftDrawCreate(dpy, win, vis, cmap);
  registry(reg_subwin).kind.handle = subwin_handle;
  register_widget(reg_subwin, this);
  if (map_now) XMapWindow(dpy, win);
}

SubWin::~SubWin() {
  // Leaves the registry's list first, while the window and its XftDraw still exist.
  unlist_widget(reg_subwin, this);
  if (xft) XftDrawDestroy(xft);
  if (win) XDestroyWindow(dpy, win);
}
