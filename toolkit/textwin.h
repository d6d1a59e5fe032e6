// A read-only window of N text lines kept in a ring.
#pragma once

#include "toolkit/winbase.h"

constexpr int textwin_line_len = 100;  // 99 characters and the NUL

struct TextWin : WinBase {
  int lst_line = -1;  // running number of the last line added
  int nlines;
  XftColor** colors;
  char (*text)[textwin_line_len];

  // A height of 0 gives nlines x 14.
  TextWin(Window parent, Rect r, int resize_mode, int nlines, Id id);
  ~TextWin();
  void add_line(const char* line, XftColor* col);
  void draw();
  void add_text(const char* line, XftColor* col);
  void reset();
};

// One piece of a line with tab marks ("nr#40name"): start and length in the
// line, and the x offset it is drawn at.
struct TabSegment {
  int start, len, offset;
};
// Splits a line at its tab marks; returns the number of segments (at most max).
int tab_segments(const char* line, TabSegment* out, int max);
