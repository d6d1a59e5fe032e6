// Pixels drawn by the toolkit's drawing operations, read back from Xvfb.
#include <gtest/gtest.h>

#include "tests/support/xserver.h"
#include "tests/toolkit/base/x_env.h"
#include "tests/toolkit/base/x_top.h"
#include "toolkit/bgrwin.h"
#include "toolkit/draw.h"
#include "toolkit/lamp.h"
#include "toolkit/topwin.h"
#include "toolkit/xpm.h"
#include "toolkit/xwindows.h"

namespace {
// A fresh mapped graph area on the main window to draw on.
BgrWin* canvas(int w = 60, int h = 40) {
  // The caller owns the area and deletes it at the end of its test, since each canvas takes the
  // same place on the main window.
  auto* bw = new BgrWin(test_top_win()->win, Rect(10, 10, w, h), 0, nullptr, nullptr, nullptr, nullptr,
                        col_white, Id(1, 2));
  // X drops what is drawn into a window that is not mapped yet, so the mapping has to be through
  // before a test draws.
  pump();
  return bw;
}
}  // namespace

TEST(Fonts, ResolveToTheProjectFonts) {
  struct {
    XftFont* font;
    const char* family;
    double size;
  } cases[] = {{font_normal, "FreeSans", 10}, {font_bold, "FreeSans", 10},
               {font_small, "FreeSans", 8}, {font_mono, "DejaVu Sans Mono", 9}};
  for (auto& c : cases) {
    FcChar8* family = nullptr;
    // The pattern of an opened font names the font that was really found, so a substitute for a
    // missing family fails here.
    ASSERT_EQ(FcPatternGetString(c.font->pattern, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_STREQ(reinterpret_cast<char*>(family), c.family);
    double size = 0;
    FcPatternGetDouble(c.font->pattern, FC_SIZE, 0, &size);
    EXPECT_DOUBLE_EQ(size, c.size);
    // The pixel size of a 75 dpi screen, though the test server has 96 dpi.
    double pixels = 0;
    FcPatternGetDouble(c.font->pattern, FC_PIXEL_SIZE, 0, &pixels);
    // A point is 1/72 inch: size 10 gives 10 x 75 / 72 = 10.42 pixels, where 96 dpi would give
    // 13.33.
    EXPECT_NEAR(pixels, c.size * 75 / 72, 0.01);
  }
  int weight = 0;
  FcPatternGetInteger(font_bold->pattern, FC_WEIGHT, 0, &weight);
  EXPECT_GE(weight, FC_WEIGHT_DEMIBOLD);
  EXPECT_EQ(char_width, 6);
  EXPECT_GT(text_width("Alert"), 20);
  EXPECT_EQ(text_width(nullptr), 0);
}

TEST(XftColor, AsksForEightBitValuesTimes256) {
  XftColor* c = xft_color(255, 0, 0);
  // 255 x 256 = 65280, a little below the full 65535 that alpha gets.
  EXPECT_EQ(c->color.red, 65280);
  EXPECT_EQ(c->color.green, 0);
  EXPECT_EQ(c->color.alpha, 65535);
  delete c;
}

// With true the top and left edges are light and the bottom and right ones dark; false swaps them.
// The boxes lie side by side, so x = 29 is the right edge of the first and x = 30 the left edge of
// the second.
TEST(Draw, Box3dEdges) {
  BgrWin* bw = canvas();
  draw_box3d(bw->win, Rect(0, 0, 30, 20), col_cream, 1, true);
  draw_box3d(bw->win, Rect(30, 0, 30, 20), col_cream, 1, false);
  struct {
    int x, y;
    unsigned long rgb;
  } probes[] = {{10, 0, 0xFFFFFF}, {0, 10, 0xFFFFFF}, {10, 19, 0x707070}, {29, 10, 0x707070},
                {10, 10, 0xEEE8CD}, {40, 30 - 30, 0x707070}, {30, 10, 0x707070},
                {40, 19, 0xFFFFFF}, {59, 10, 0xFFFFFF}};
  for (auto& p : probes) EXPECT_EQ(pixel_at(dpy, bw->win, p.x, p.y), p.rgb) << p.x << "," << p.y;
  delete bw;
}

TEST(Draw, FillShadedBands) {
  BgrWin* bw = canvas();
  // Borders are whole-number fifths of the height: 16 x 1 / 5 = 3 and 16 x 4 / 5 = 12.
  EXPECT_EQ(shade_border(16, 1), 3);
  EXPECT_EQ(shade_border(16, 4), 12);
  fill_shaded(bw->win, Rect(0, 0, 20, 16), scheme_green, false);
  fill_shaded(bw->win, Rect(20, 0, 20, 16), scheme_green, true);
  // Band i covers rows 3i .. 3i+2 (the last one 12..15), inside the outline.
  const unsigned long green[5] = {0xE0FFE0, 0xB7F0B7, 0xB0E0B0, 0x84D084, 0x77C077};
  // The outline takes rows 0 and 15, so the first band shows only two of its rows and the last
  // three of its four.
  int rows[5][2] = {{1, 2}, {3, 5}, {6, 8}, {9, 11}, {12, 14}};
  for (int i = 0; i < 5; ++i)
    for (int y : rows[i]) {
      EXPECT_EQ(pixel_at(dpy, bw->win, 5, y), green[i]) << "band " << i << " row " << y;
      // The reversed area uses the same borders with the colours from the other end: its top band
      // has green[4].
      EXPECT_EQ(pixel_at(dpy, bw->win, 25, y), green[4 - i]) << "reversed band " << i;
    }
  EXPECT_EQ(pixel_at(dpy, bw->win, 5, 0), 0x707070u);
  EXPECT_EQ(pixel_at(dpy, bw->win, 5, 15), 0x707070u);
  EXPECT_EQ(pixel_at(dpy, bw->win, 19, 8), 0x707070u);
  delete bw;
}

TEST(Draw, ShiftXMovesContentsAndClearsTheStrip) {
  BgrWin* bw = canvas(40, 10);
  // Red fills x 20 to 39. The shift by -10 moves it to 10 to 29, and the one by 5 then to 15 to
  // 34; the probes sit at or near those edges.
  fill_color_rect(bw->win, col_red, Rect(20, 0, 20, 10));
  bw->shift_x(-10);
  EXPECT_EQ(pixel_at(dpy, bw->win, 15, 5), 0xFF0000u);
  EXPECT_EQ(pixel_at(dpy, bw->win, 9, 5), 0xFFFFFFu);
  EXPECT_EQ(pixel_at(dpy, bw->win, 35, 5), 0xFFFFFFu);  // uncovered strip
  bw->shift_x(5);
  EXPECT_EQ(pixel_at(dpy, bw->win, 2, 5), 0xFFFFFFu);  // uncovered strip
  EXPECT_EQ(pixel_at(dpy, bw->win, 13, 5), 0xFFFFFFu);
  EXPECT_EQ(pixel_at(dpy, bw->win, 15, 5), 0xFF0000u);
  EXPECT_EQ(pixel_at(dpy, bw->win, 34, 5), 0xFF0000u);
  delete bw;
}

// The mask has one bit per pixel, each row filled up to whole bytes: 8 pixels need one byte, 9
// need two.
TEST(Xpm, MaskRowsAndPointsPerColour) {
  struct {
    int width, stride;
  } cases[] = {{16, 2}, {12, 2}, {5, 1}, {8, 1}, {9, 2}};
  for (auto& c : cases) {
    std::string header = std::to_string(c.width) + " 2 2 1";
    std::string row(c.width, '#');
    // Only the first pixel of each row is transparent.
    row[0] = '.';
    const char* lines[] = {header.c_str(), "# c #000000", ". c #ffffff", row.c_str(), row.c_str()};
    XpmPicture pic;
    ASSERT_TRUE(parse_xpm(lines, &pic));
    EXPECT_EQ(pic.mask_stride(), c.stride);
    ASSERT_EQ(pic.mask.size(), static_cast<size_t>(2 * c.stride));
    // The lowest bit is the leftmost pixel: bit 0 is clear for the '.', bit 1 set for the '#'
    // beside it.
    EXPECT_EQ(pic.mask[0] & 1, 0);
    EXPECT_EQ(pic.mask[0] & 2, c.width > 1 ? 2 : 0);
    // Points are gathered over both rows: at width 16 that is 2 x 15 = 30 for '#'. The '.' pixels
    // are listed under their own colour too, although the mask hides them.
    EXPECT_EQ(pic.colors[0].points.size(), static_cast<size_t>(2 * (c.width - 1)));
    EXPECT_EQ(pic.colors[1].points.size(), 2u);
  }
}

TEST(Xpm, OpaqueWithoutDotAndRejectsBadInput) {
  const char* opaque[] = {"2 1 1 1", "x c #123456", "xx"};
  XpmPicture pic;
  ASSERT_TRUE(parse_xpm(opaque, &pic));
  EXPECT_TRUE(pic.mask.empty());
  const char* short_row[] = {"4 1 1 1", "x c #123456", "x"};
  ASSERT_TRUE(parse_xpm(short_row, &pic));
  // A row shorter than the header says is accepted and its lacking pixels get no point. The count
  // of 1 also shows that the two points of the picture before are gone from the reused pic.
  EXPECT_EQ(pic.colors[0].points.size(), 1u);
  const char* bad_header[] = {"a b c"};
  EXPECT_FALSE(parse_xpm(bad_header, &pic));
  // There are no lines after this header, so the size must be refused before any colour or row is
  // read.
  const char* huge[] = {"100000 100000 1 1"};
  EXPECT_FALSE(parse_xpm(huge, &pic));
  const char* bad_colour[] = {"1 1 1 1", "x"};
  EXPECT_FALSE(parse_xpm(bad_colour, &pic));
}

TEST(Lamp, DrawsPictureAndColouredCircle) {
  BgrWin* bw = canvas(30, 20);
  Lamp lamp(bw->win, Rect(4, 4, 0, 0), col_bg);
  // The picture is shared by all lamps, so making a second one must leave the pixmap as it is.
  Pixmap first = Lamp::picture.pm;
  Lamp second(bw->win, Rect(16, 4, 0, 0), col_bg);
  EXPECT_EQ(Lamp::picture.pm, first);  // read once
  lamp.set_color(col_red);
  // Probes are written as the lamp's corner, 4, plus the place within the picture.
  EXPECT_EQ(pixel_at(dpy, bw->win, 4 + 6, 4 + 6), 0xFF0000u);   // inside the circle
  EXPECT_EQ(pixel_at(dpy, bw->win, 4 + 0, 4 + 6), 0x606060u);   // '#' at the left edge
  EXPECT_EQ(pixel_at(dpy, bw->win, 4 + 11, 4 + 7), 0xE0E0E0u);  // 'b'
  EXPECT_EQ(pixel_at(dpy, bw->win, 4 + 0, 4 + 0), 0xFFFFFFu);   // '.' stays transparent
  delete bw;
}

TEST(Cairo, LinesOnADrawingArea) {
  BgrWin* bw = canvas(40, 20);
  Point pts[] = {Point(0, 5), Point(39, 5)};
  cai_draw_lines(bw, pts, 2, 1.0, cai_red);
  // Full red means the line of width 1 fills row 5 alone and is not blended over two rows.
  EXPECT_EQ(pixel_at(dpy, bw->win, 20, 5), 0xFF0000u);
  EXPECT_EQ(pixel_at(dpy, bw->win, 20, 7), 0xFFFFFFu);
  // A wider area: the surface follows the new size.
  bw->width = 80;
  XResizeWindow(dpy, bw->win, 80, 20);
  // Both ends lie beyond the old width of 40, so a surface kept at that size would show nothing
  // here.
  Point far[] = {Point(60, 10), Point(79, 10)};
  cai_draw_lines(bw, far, 2, 1.0, cai_blue);
  EXPECT_EQ(pixel_at(dpy, bw->win, 70, 10), 0x0000FFu);
  delete bw;
}
