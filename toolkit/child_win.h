// Creation of a widget's own child window with its XftDraw.
#pragma once

#include "toolkit/winbase.h"

// Creates w's window inside w.parent at (x, y, width, height) with the given
// border, background and event mask, gives it an XftDraw and maps it.
void make_child_window(WinBase& w, int border, unsigned long bg, long mask);
// Destroys the XftDraw and the window made above.
void destroy_child_window(WinBase& w);
// The top-level window that holds win (win itself when it is one).
Window toplevel_of(Window win);
