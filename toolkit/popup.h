// Popup windows of menus and dialogs.
#pragma once

#include "toolkit/types.h"

// The main window or sub-window that contains win (win itself when it is one).
Window toplevel_of(Window win);
// A child of the widget's top-level window at the point (x, y) of the widget's
// window, width x height, border 1 in col_border, background col_white, with
// the given event mask; mapped. The translated position goes to *placed.
Window create_popup(Window widget_win, int x, int y, int height, int width, long event_mask,
                    Point* placed);
