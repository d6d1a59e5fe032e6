/*
 * Makes cursors and icons from bitmap data and attaches them to windows. Cursors built from bits
 * are handed to the caller, while font cursors are created, attached and released in one step. The
 * icon functions share one hints structure that is refilled on each call.
 */
#include "toolkit/cursor.h"

#include <X11/Xutil.h>

#include "toolkit/xwindows.h"

namespace {
XWMHints wm_hints{};

Pixmap bitmap(const unsigned char* bits, int w, int h) {
  // Null bits give 0, which is None in X; as a mask it means that all source pixels are shown.
  if (!bits) return 0;
  return XCreateBitmapFromData(dpy, root_window, reinterpret_cast<const char*>(bits), w, h);
}
}  // namespace

Cursor make_cursor(const unsigned char* bits, const unsigned char* mask_bits, int w, int h,
                   Point hot, bool black_on_white) {
  static XColor black, white;
  static bool parsed = false;
  // The two colours are looked up on the first call only, so the display and colour map must exist
  // by then.
  if (!parsed) {
    XParseColor(dpy, cmap, "black", &black);
    XParseColor(dpy, cmap, "white", &white);
    parsed = true;
  }
  Pixmap src = bitmap(bits, w, h), mask = bitmap(mask_bits, w, h);
  // Set bits take the first colour, clear bits the second. The hot spot must lie inside the
  // bitmap.
  Cursor c = XCreatePixmapCursor(dpy, src, mask, black_on_white ? &black : &white,
                                 black_on_white ? &white : &black, hot.x, hot.y);
  // The server may drop its use of the pixmaps once the cursor exists, so they can go at once; the
  // caller owns the cursor.
  if (src) XFreePixmap(dpy, src);
  if (mask) XFreePixmap(dpy, mask);
  return c;
}

void set_cursor(Window win, Cursor cursor) { XDefineCursor(dpy, win, cursor); }
void undefine_cursor(Window win) { XUndefineCursor(dpy, win); }

void set_font_cursor(Window win, unsigned int shape) {
  Cursor c = XCreateFontCursor(dpy, shape);
  XDefineCursor(dpy, win, c);
  // Frees only the id; the server keeps the cursor as long as the window uses it.
  XFreeCursor(dpy, c);
}

void set_icon(Window win, Pixmap pm) {
  // Setting the hints replaces the window's whole property, so it then holds the icon pixmap and
  // nothing else.
  wm_hints.flags = IconPixmapHint;
  wm_hints.icon_pixmap = pm;
  XSetWMHints(dpy, win, &wm_hints);
}

void set_icon_bitmap(Window win, const unsigned char* bits, int w, int h, unsigned long fg) {
  // Xlib's prototype lacks const, hence the cast. The pixmap is not freed here, because the hints
  // refer to it by id.
  Pixmap pm = XCreatePixmapFromBitmapData(dpy, root_window,
                                          reinterpret_cast<char*>(const_cast<unsigned char*>(bits)),
                                          w, h, fg, col_grey, root_depth);
  set_icon(win, pm);
}

// Expands one-bit data to the root depth, black on white; the caller owns the pixmap.
Pixmap bitmap_pixmap(const unsigned char* bits, int w, int h) {
  return XCreatePixmapFromBitmapData(dpy, root_window,
                                     reinterpret_cast<char*>(const_cast<unsigned char*>(bits)), w,
                                     h, col_black, col_white, root_depth);
}
