// X start-up: display, named colours, schemes, Xft colours, cairo sources, atoms and fonts.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xft/Xft.h>
#include <cairo/cairo.h>

#include "toolkit/types.h"

extern Display* dpy;
extern int screen;
extern Visual* vis;
extern Colormap cmap;
extern Window root_window;
extern int root_depth;
extern GC gc, mask_gc;

extern unsigned long col_black, col_white, col_grey, col_rbutwin_bg, col_pale[2], col_pink,
    col_blue, col_red, col_border, col_bg, col_active, col_cream, col_knob, col_track,
    col_menu_hilite, col_thumb, col_arrow;

// Five pixels each, from light to dark.
extern unsigned long *scheme_cyan, *scheme_grey, *scheme_green, *scheme_beige;

extern XftColor *xft_white, *xft_black, *xft_blue, *xft_red;
extern cairo_pattern_t *cai_white, *cai_black, *cai_blue, *cai_red, *cai_grey;

extern Atom WM_DELETE_WINDOW, WM_PROTOCOLS, CLIPBOARD;

extern int font_size;  // 10 unless changed before init_xwindows
extern XftFont *font_normal, *font_bold, *font_small, *font_mono;
extern int char_width;  // advance of a space in font_mono

// Opens DISPLAY and sets up everything above; ends through err when that fails.
void init_xwindows();
bool display_open();
// True on the thread that called init_xwindows.
bool on_gui_thread();

unsigned long calc_color(const char* name);
XftColor* xft_color(int r, int g, int b);
// Prints "say: " and the message on standard output.
void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

XftFont* font_of_style(int style);  // 1 bold, 2 small, else normal

// Texts of any length: measuring and drawing stop where a text passes the
// widest window there can be, so no text makes a request the server refuses.
constexpr int text_px_max = 8192;
constexpr int text_chars_max = 4096;  // characters sent in one request at most
// How many of the n first characters of text reach into avail pixels of font.
int shown_chars(XftFont* font, const char* text, int n, int avail);
int text_width(const char* text);  // at most text_px_max and one character
int text_width(const char* text, XftFont* font);
// Draws the part of text that lies left of x = right.
void xft_draw_string(XftDraw* xft, XftColor* col, Point pt, const char* text, int style = 0,
                     int right = text_px_max);
