// Drawing on the shared graphics context; each call sets only what it names.
#pragma once

#include "toolkit/types.h"

// Declares the drawing calls for windows: lines and fills, boxes with light and dark edges, shaded
// bars, pixmap copies and clearing. Pixel arguments are X color values, and coordinates are
// relative to the window.
void set_color(unsigned long pixel);
void set_width_color(int width, unsigned long pixel);
void set_line_width(int width);
// The style stays in the shared context and affects later lines until a call with on false.
void set_dashed(void* widget, bool on, unsigned long bg);
void draw_color_line(Window win, int width, unsigned long pixel, Point a, Point b);
void draw_circle(Window win, int width, unsigned long pixel, Point centre, int radius);
void fill_circle(Window win, int unused, unsigned long pixel, Point centre, int radius);
void fill_color_triangle(Window win, unsigned long pixel, Point a, Point b, Point c);
void fill_color_rect(Window win, unsigned long pixel, Rect r);
void fill_color_polygon(Window win, unsigned long pixel, const Point* pts, int n);
void draw_box3d(Window win, Rect r, unsigned long fill, int line_width, bool raised);
// scheme must hold at least five pixels, one for each band; reversed takes them from last to
// first.
void fill_shaded(Window win, Rect r, const unsigned long* scheme, bool reversed);
// Band borders of fill_shaded: k x height / 5 for k = 0..5.
inline int shade_border(int height, int k) { return k * height / 5; }
void copy_pixmap(Window win, Point pt, Pixmap pm, int width, int height);
void copy_pixmap_masked(Window win, Point pt, Pixmap pm, Pixmap mask, int width, int height);
void clear_win_area(Window win, Rect r);
void clear_window(Window win);

void map_window(Window win);
void unmap_window(Window win);
void flush_x();
