// Horizontal scroll bar (optionally with repeating arrow buttons) and
// vertical scroll bar.
#pragma once

#include "toolkit/scroll_track.h"
#include "toolkit/winbase.h"

using ScrollCmd = void (*)(int id1, int id2, int value, int range, bool repeating);

struct VScrollbar : WinBase {
  ScrollTrack t;
  ScrollCmd cmd;

  VScrollbar(Window parent, Rect r, int resize_mode, int range, ScrollCmd cmd, Id id);
  ~VScrollbar();
  void set_range(int range);
  void set_ypos(int value);
  void press(int y) { t.press(y); }
  void motion(int y);
  void draw();
};

struct HScrollbar : WinBase {
  ScrollTrack t;
  int style;       // 1: arrow buttons
  int arrow_step;  // in range units
  int arrow_w;     // 8 with arrows, else 0
  int asked_range; // the range last given, kept whole across width changes
  ScrollCmd cmd;

  HScrollbar(Window parent, Rect r, Style st, int resize_mode, int range, ScrollCmd cmd, Id id);
  ~HScrollbar();
  int track() const { return width - 2 * arrow_w; }
  void set_range(int range);
  void set_xpos(int value);
  // A press (or its replay while an arrow is held).
  void press(const XEvent& ev);
  void motion(int x);
  void release();
  void adjust_width(Window parent_win, int delta);
  void draw();
};
