// Cursors and window-manager icons.
#pragma once

#include "toolkit/types.h"

// Declares the calls that build a cursor or a pixmap from bitmap bytes in memory, put a cursor on
// a window or take it off, and give a window its icon.
Cursor make_cursor(const unsigned char* bits, const unsigned char* mask_bits, int width,
                   int height, Point hot, bool black_on_white);
void set_cursor(Window win, Cursor cursor);
void undefine_cursor(Window win);
void set_font_cursor(Window win, unsigned int shape);

void set_icon(Window win, Pixmap pm);
void set_icon_bitmap(Window win, const unsigned char* bits, int width, int height,
                     unsigned long fg);
Pixmap bitmap_pixmap(const unsigned char* bits, int width, int height);
