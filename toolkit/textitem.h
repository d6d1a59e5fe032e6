// A text placed once on a window and redrawn on request.
#pragma once

#include "toolkit/types.h"

struct TextItem {
  Window win;
  int style;  // 0 normal, 1 bold, 2 small
  XftDraw* xft;
  const char* text;
  Point pt;   // baseline
  Rect rect;  // bounding box
  TextItem(Window win, XftDraw* xft, const char* text, Point pt, int style);
  void draw();
};
