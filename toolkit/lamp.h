// A small round indicator lamp in a colour.
#pragma once

#include "toolkit/types.h"

struct Lamp {
  Window win;
  Rect rect;  // x, y: top-left of the lamp
  static PixmapMask picture;  // read on the first construction
  unsigned long col;
  Lamp(Window win, Rect r, unsigned long bg);
  void draw();
  void set_color(unsigned long pixel);
};

// The lamp picture as XPM lines.
extern const char* const lamp_xpm[];
