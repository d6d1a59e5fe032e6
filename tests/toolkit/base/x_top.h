// The main window of the base tests.
#pragma once

#include <vector>

#include "toolkit/topwin.h"

// 400 x 300 at 500, 0, resizable, made on first use; its display callback
// records the exposed rectangles.
TopWin* test_top_win();
extern std::vector<Rect> top_exposes;
