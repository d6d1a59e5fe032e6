// A separate top-level window with display and close callbacks.
#pragma once

#include "toolkit/winbase.h"

using SubDisplayFn = void (*)(Rect exposed, int id1, int id2);
using SubCloseFn = void (*)(int id1, int id2);

struct SubWin : WinBase {
  SubDisplayFn display;
  SubCloseFn close;
  SubWin(const char* title, Rect r, bool map_now, unsigned long bg, SubDisplayFn display,
         SubCloseFn close, Id id);
  ~SubWin();
};
