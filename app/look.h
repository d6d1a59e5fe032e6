// The application's colours, styles, cursors and icon, made after X start-up.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xft/Xft.h>

#include "toolkit/types.h"

extern unsigned long col_bright_green, col_light_grey, col_strip, col_view_bg, col_light_cyan,
    col_scope_bg, col_purple, col_green, col_brown;
extern XftColor *xft_purple, *xft_green, *xft_brown;
extern Style app_button_style, active_button_style;
extern Cursor cursor_up_arrow, cursor_square, cursor_cross, cursor_text;
extern const char* const app_icon[];

// Colours, styles and cursors (X must be open); the views' line colours are app/views/view_colors.h.
void init_look();
// The pixel and Xft colour of a note colour (black .. brown).
unsigned long note_pixel(int colour);
XftColor* note_xft(int colour);
