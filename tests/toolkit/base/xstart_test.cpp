#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "tests/support/xserver.h"
#include "toolkit/xwindows.h"

TEST(XStart, ColoursArePixelsOfTheirNames) {
  struct Case {
    unsigned long* pixel;
    unsigned long rgb;
  } cases[] = {{&col_bg, 0xCDBA96},   {&col_pink, 0xFFC6BE},        {&col_border, 0x707070},
               {&col_red, 0xFF0000},  {&col_blue, 0x0000FF},        {&col_pale[1], 0xE2E2E2},
               {&scheme_beige[4], 0xC0C0A0}, {&col_thumb, 0x03ABFF}};
  for (const Case& c : cases) EXPECT_EQ(*c.pixel, c.rgb);
}
