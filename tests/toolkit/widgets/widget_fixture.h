// A mapped main window for widget tests, and helpers that record commands.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "tests/support/xserver.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

// The main window every widget test places its widgets in (created once).
Window test_top();
TopWin* test_top_win();
// Moves the pointer over the main window so keys reach it, then pumps.
void focus_top();

// Commands seen by the recording callbacks, as text, in order.
std::vector<std::string>& calls();
void clear_calls();
