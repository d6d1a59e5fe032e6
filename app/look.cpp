/*
 * Sets up the colours, button styles and cursors that the drawing code shares, and turns a note's
 * colour number into a pixel value or an Xft colour. The colour and cursor globals hold zero or
 * null until init_look has run, so it must run before anything draws with them. It relies in turn
 * on col_white and col_black being set already.
 */
#include "app/look.h"

#include "score/section.h"
#include "toolkit/cursor.h"
#include "toolkit/xwindows.h"

unsigned long col_bright_green, col_light_grey, col_strip, col_view_bg, col_light_cyan,
    col_scope_bg, col_purple, col_green, col_brown;
XftColor *xft_purple, *xft_green, *xft_brown;
unsigned long line_colors[nr_lines];
// init_look later puts a computed colour into active_button_style.param, then copies both styles
// to the toolkit.
Style app_button_style(0, 0, 0), active_button_style(1, 0, 0);
Cursor cursor_up_arrow, cursor_square, cursor_cross, cursor_text;

// XPM data: the first string says 16 columns, 18 rows, 3 colours and 1 character per pixel. An
// edit must keep the colour lines and rows in step with these counts.
const char* const app_icon[] = {
    "16 18 3 1",
    "r c #ff0000",
    "w c #ffffff",
    "b c #000000",
    "bbbbbbbbbbbbbbbb",
    "bwwwwwwwwwwwwwwb",
    "bwwwwwwwwwwwwwwb",
    "bwwwwwrrrrrrrwwb",
    "bwwwwwrrrrrrrwwb",
    "bwwwwwrwwwwwrwwb",
    "bwwwwwrwwwwwrwwb",
    "bwwwwwrwwwwwrwwb",
    "bwwwwwrwwwwwrwwb",
    "bwwwwwrwwwwwrwwb",
    "bwwwwwrwwwwwrwwb",
    "bwwwrrrwwwrrrwwb",
    "bwwrrrrwwrrrrwwb",
    "bwwrrrrwwrrrrwwb",
    "bwwwrrwwwwrrwwwb",
    "bwwwwwwwwwwwwwwb",
    "bwwwwwwwwwwwwwwb",
    "bbbbbbbbbbbbbbbb",
};

LineLook line_look(int nr) {
  if (nr % 2 == 0) return LineLook::white;
  if (nr >= 17 && nr <= 25) return LineLook::staff;
  if (nr >= 29 && nr <= 37) return LineLook::bass;
  return LineLook::grey;
}

namespace {
// 16 x 16 cursor bitmaps, least significant bit first.
const unsigned char up_arrow_bits[] = {
    0x80, 0x00, 0xc0, 0x01, 0xe0, 0x03, 0xf0, 0x07, 0xf8, 0x0f, 0xc0, 0x01, 0xc0, 0x01, 0xc0, 0x01,
    0xc0, 0x01, 0xc0, 0x01, 0xc0, 0x01, 0xc0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// In an X cursor the mask says which pixels are drawn, and the bits which of two colours they get.
// Each 16 x 16 table needs 16 rows of 2 bytes, 32 in all.
const unsigned char up_arrow_mask[] = {
    0xc0, 0x01, 0xe0, 0x03, 0xf0, 0x07, 0xf8, 0x0f, 0xfc, 0x1f, 0xfc, 0x1f, 0xe0, 0x03, 0xe0, 0x03,
    0xe0, 0x03, 0xe0, 0x03, 0xe0, 0x03, 0xe0, 0x03, 0xe0, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const unsigned char square_bits[] = {
    0x00, 0x00, 0x00, 0x00, 0xfc, 0x3f, 0x04, 0x20, 0x04, 0x20, 0x04, 0x20, 0x04, 0x20, 0x84, 0x21,
    0x84, 0x21, 0x04, 0x20, 0x04, 0x20, 0x04, 0x20, 0x04, 0x20, 0xfc, 0x3f, 0x00, 0x00, 0x00, 0x00};
const unsigned char square_mask[] = {
    0x00, 0x00, 0xfe, 0x7f, 0xfe, 0x7f, 0x0e, 0x70, 0x0e, 0x70, 0x0e, 0x70, 0xce, 0x73, 0xce, 0x73,
    0xce, 0x73, 0xce, 0x73, 0x0e, 0x70, 0x0e, 0x70, 0x0e, 0x70, 0xfe, 0x7f, 0xfe, 0x7f, 0x00, 0x00};
const unsigned char cross_bits[] = {
    0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0xff, 0x7f,
    0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00};
const unsigned char text_bits[] = {
    0x07, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00,
    0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x07, 0x00, 0x00, 0x00};
const unsigned char text_mask[] = {
    0x0f, 0x00, 0x0f, 0x00, 0x07, 0x00, 0x07, 0x00, 0x07, 0x00, 0x07, 0x00, 0x07, 0x00, 0x07, 0x00,
    0x07, 0x00, 0x07, 0x00, 0x07, 0x00, 0x07, 0x00, 0x07, 0x00, 0x0f, 0x00, 0x0f, 0x00, 0x00, 0x00};
}  // namespace

void init_look() {
  // Purple, green and brown exist twice, for Xft and as plain pixels, and must agree: 192 is hex
  // C0, and 160, 112, 32 are A0, 70, 20.
  xft_purple = xft_color(192, 0, 192);
  xft_green = xft_color(0, 192, 0);
  xft_brown = xft_color(160, 112, 32);
  col_purple = calc_color("#C000C0");
  col_green = calc_color("#00C000");
  col_brown = calc_color("#A07020");
  col_bright_green = calc_color("#00F000");
  col_light_grey = calc_color("#E5E5E5");
  col_strip = calc_color("#F0F0F0");
  col_view_bg = calc_color("#7F7F7F");
  col_light_cyan = calc_color("#C0FFFF");
  col_scope_bg = calc_color("#D0E7FF");
  active_button_style.param = static_cast<int>(calc_color("#F2F2F2"));
  // Must come after the calc_color calls, since the table copies col_light_grey and
  // col_bright_green by value.
  for (int i = 0; i < nr_lines; ++i) {
    switch (line_look(i)) {
      case LineLook::white: line_colors[i] = col_white; break;
      case LineLook::grey: line_colors[i] = col_light_grey; break;
      case LineLook::staff: line_colors[i] = col_black; break;
      case LineLook::bass: line_colors[i] = col_bright_green; break;
    }
  }
  button_style = app_button_style;
  // This too is a copy, so param has to be set before it.
  ext_rbut_style = active_button_style;
  checkbox_style = Style(1, 0, 0);
  slider_style = SliderStyle(1, true);
  // The Point is the hot spot: (7, 0) lies in the top row, (7, 7) next to the centre of the
  // bitmap.
  cursor_up_arrow = make_cursor(up_arrow_bits, up_arrow_mask, 16, 16, Point(7, 0), false);
  cursor_square = make_cursor(square_bits, square_mask, 16, 16, Point(7, 7), true);
  // The cross serves as its own mask, so only its set pixels are drawn.
  cursor_cross = make_cursor(cross_bits, cross_bits, 16, 16, Point(7, 7), true);
  cursor_text = make_cursor(text_bits, text_mask, 16, 16, Point(2, 7), true);
}

unsigned long note_pixel(int colour) {
  using namespace note_colour;
  switch (colour) {
    case red: return col_red;
    case blue: return col_blue;
    case green: return col_green;
    case purple: return col_purple;
    case brown: return col_brown;
    // Black and any number without a case end here.
    default: return col_black;
  }
}

// Has to cover the same colours as note_pixel, or the two would draw one note colour differently.
XftColor* note_xft(int colour) {
  using namespace note_colour;
  switch (colour) {
    case red: return xft_red;
    case blue: return xft_blue;
    case green: return xft_green;
    case purple: return xft_purple;
    case brown: return xft_brown;
    default: return xft_black;
  }
}
