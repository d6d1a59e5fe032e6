// Drawing areas: graph areas that get the mouse, background areas that host titled widgets.
#pragma once

#include <cairo/cairo.h>

#include "toolkit/winbase.h"

using BgrDisplayFn = void (*)(int id1, int id2);
using BgrMouseFn = void (*)(int id1, int id2, int x, int y, int button);

struct BgrWin : WinBase {
  unsigned long bg;
  BgrDisplayFn display;
  BgrMouseFn down = nullptr, moved = nullptr, up = nullptr;
  bool graph;
  cairo_surface_t* surface = nullptr;
  int surface_width = 0, surface_height = 0;

  // Graph kind: presses, button-1 motion and releases.
  BgrWin(Window parent, Rect r, int resize_mode, BgrDisplayFn display, BgrMouseFn down,
         BgrMouseFn moved, BgrMouseFn up, unsigned long bg, Id id);
  // Background kind: draws only; its titled children are drawn by it.
  BgrWin(Window parent, Rect r, int resize_mode, BgrDisplayFn display, unsigned long bg,
         int border, Id id);
  ~BgrWin();
  // The window's cairo surface, made on the first call; follows width changes.
  cairo_surface_t* cai_surface();
};

// Strokes a poly-line through the points (shifted by +0.5) in the source.
void cai_draw_lines(BgrWin* bw, const Point* pts, int n, double line_width,
                    cairo_pattern_t* source);
