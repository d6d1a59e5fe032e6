/*
 * Creates and destroys the X window of a widget together with its XftDraw, and keeps a parent's
 * child list dense.
 */
#include "toolkit/child_win.h"

#include "score/intfuncs.h"
#include "toolkit/xwindows.h"

void make_child_window(WinBase& w, int border, unsigned long bg, long mask) {
  // Written back to the widget, so its later drawing uses the size the window really has; X
  // rejects 0.
  w.width = imax(w.width, 1);
  w.height = imax(w.height, 1);
  w.win = XCreateSimpleWindow(dpy, w.parent, w.x, w.y, unsigned(w.width), unsigned(w.height),
                              unsigned(border), col_border, bg);
  // Selected before mapping, or the first Expose could be missed.
  XSelectInput(dpy, w.win, mask);
  w.xft = XftDrawCreate(dpy, w.win, vis, cmap);
  XMapWindow(dpy, w.win);
}

void destroy_child_window(WinBase& w) {
  if (w.xft) XftDrawDestroy(w.xft);
  if (w.win) XDestroyWindow(dpy, w.win);
  // Clearing both handles makes a second call do nothing.
  w.xft = nullptr;
  w.win = 0;
}

void drop_child(WinBase* parent, WinBase* child) {
  if (!parent) return;
  for (int i = 0; i <= parent->child_top; ++i)
    if (parent->children[i] == child) {
      // Closes the gap and keeps the order: dropping B from A, B, C leaves A, C with child_top 1.
      // The child itself is not deleted.
      for (int j = i; j < parent->child_top; ++j) parent->children[j] = parent->children[j + 1];
      parent->children[parent->child_top--] = nullptr;
      return;
    }
}
