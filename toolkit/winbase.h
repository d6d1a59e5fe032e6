// The first part of every widget: windows, geometry, identity and title.
#pragma once

#include "toolkit/types.h"

struct WinBase {
  Window parent = 0;
  Window win = 0;               // own window, 0 until created
  WinBase** children = nullptr; // titled children whose titles this window draws
  XftDraw* xft = nullptr;
  int x, y, width, height;
  int child_top = -1;
  int child_capacity = 0;
  Id id;
  int resize_mode;  // 0 fixed, 1 move with the parent's right edge, 2 widen with it
  Rect label_rect;
  const char* label;  // title, not copied

  WinBase(Window parent, const char* title, int x, int y, int width, int height, int resize_mode,
          Id id);
  WinBase(const WinBase&) = delete;
  WinBase& operator=(const WinBase&) = delete;
  ~WinBase();

  void add_child(WinBase* child);
  // Redraws the title on the parent when its rectangle meets the exposed one.
  void draw_label(XftDraw* parent_xft, Rect exposed);
  // Follows a width change of the parent window by delta pixels.
  void adjust_width(Window parent_win, int delta);

  void map();
  void unmap();
  void clear();
  void clear_area(Rect r);
  bool reparent(Window new_parent);
  bool is_hidden();

  // Drawing in the shared GC's current colour and line width.
  void draw_line(Point a, Point b);
  void fill_triangle(Point a, Point b, Point c);
  void fill_polygon(const Point* pts, int n);
  void fill_rectangle(Rect r);
  void fill_circle(Point centre, int radius);
  void draw_lines(const Point* pts, int n);
  void draw_segments(const XSegment* segs, int n);
  void draw_point(Point p);
  void draw_frame(unsigned long top_left, unsigned long bottom_right);
  void shift_x(int dx);
};

void add_child(WinBase* parent, WinBase* child);
