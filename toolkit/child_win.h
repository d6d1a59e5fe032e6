// Creation of a widget's own child window with its XftDraw.
#pragma once

#include "toolkit/winbase.h"

// Creates w's window inside w.parent at (x, y, width, height) with the given
// border, background and event mask, gives it an XftDraw and maps it.
void make_child_window(WinBase& w, int border, unsigned long bg, long mask);
// Destroys the XftDraw and the window made above.
void destroy_child_window(WinBase& w);
// Removes a titled child from the parent's list of children (null: nothing).
void drop_child(WinBase* parent, WinBase* child);
