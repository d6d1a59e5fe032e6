// Top-level windows: the program's main window and the toolkit's sub-windows.
#pragma once

#include "toolkit/winbase.h"

using TopDisplayFn = void (*)(XftDraw* xft, Rect exposed);

struct TopWin : WinBase {
  TopDisplayFn display = nullptr;
  TopWin();
};

// The main window, null until create_top_win.
extern TopWin* top_win;

// Creates the main window (not mapped; map_top_win maps it).
TopWin* create_top_win(const char* title, Rect r, bool resizable, TopDisplayFn display,
                       unsigned long bg);

void map_top_win();

// A top-level window with the key, press and expose mask, fixed size unless
// resizable, the title as names and the WM_DELETE_WINDOW protocol.
Window create_toplevel(const char* title, Rect r, bool resizable, unsigned long bg,
                       bool class_hint);
