// The application's colours, styles, cursors and icon, made after X start-up.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xft/Xft.h>

#include "toolkit/types.h"

constexpr int nr_lines = 45;  // score lines, B7 (0) down to G1 (44)

extern unsigned long col_bright_green, col_light_grey, col_strip, col_view_bg, col_light_cyan,
    col_scope_bg, col_purple, col_green, col_brown;
extern XftColor *xft_purple, *xft_green, *xft_brown;
extern unsigned long line_colors[nr_lines];
extern Style app_button_style, active_button_style;
extern Cursor cursor_up_arrow, cursor_square, cursor_cross, cursor_text;
extern const char* const app_icon[];

// Which guide colour line nr of a score view has.
enum class LineLook { white, grey, staff, bass };
LineLook line_look(int nr);

// Colours, line_colors, styles and cursors (X must be open).
void init_look();
// The pixel and Xft colour of a note colour (black .. brown).
unsigned long note_pixel(int colour);
XftColor* note_xft(int colour);
