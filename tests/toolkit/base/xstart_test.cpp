/*
 * Checks the pixel values that the colour globals hold and how calc_color treats good and bad
 * names. The tables keep pointers to the globals and the loops read them through those pointers,
 * so the colours must be set up before the tests run. Expected values are plain RGB numbers, which
 * match pixels only on a display that lays them out as 0xRRGGBB.
 */
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <ios>
#include <string>

#include "tests/support/xserver.h"
#include "toolkit/alert.h"
#include "toolkit/xwindows.h"

TEST(XStart, ColoursArePixelsOfTheirNames) {
  struct Case {
    unsigned long* pixel;
    unsigned long rgb;
  } cases[] = {{&col_bg, 0xCDBA96},   {&col_pink, 0xFFC6BE},        {&col_border, 0x707070},
               {&col_red, 0xFF0000},  {&col_blue, 0x0000FF},        {&col_pale[1], 0xE2E2E2},
               {&scheme_beige[4], 0xC0C0A0}, {&col_thumb, 0x03ABFF},
               {&col_black, 0x000000}, {&col_white, 0xFFFFFF},      {&col_grey, 0xC0C0C0},
               {&col_rbutwin_bg, 0xF0F0F0}, {&col_pale[0], 0xE2E2E2}, {&col_active, 0xE7E760},
               {&col_cream, 0xEEE8CD}, {&col_knob, 0xFF7D7D},       {&col_track, 0xB0B0B0},
               {&col_menu_hilite, 0x6495ED}, {&col_arrow, 0xC0FFFF}};
  for (const Case& c : cases) EXPECT_EQ(*c.pixel, c.rgb) << std::hex << c.rgb;
}

TEST(XStart, SchemesGoFromLightToDark) {
  struct Case {
    const char* name;
    unsigned long* scheme;
    unsigned long rgb[5];
  } cases[] = {
      {"cyan", scheme_cyan, {0xF0FFFF, 0xD7F7FF, 0xC0F0FF, 0xB0E0E7, 0xA0D0E0}},
      {"grey", scheme_grey, {0xFFFFFF, 0xF0F0F0, 0xE0E0E0, 0xD0D0D0, 0xC7C7C7}},
      {"green", scheme_green, {0xE0FFE0, 0xB7F0B7, 0xB0E0B0, 0x84D084, 0x77C077}},
      {"beige", scheme_beige, {0xFFF0D7, 0xEEE8CD, 0xE0E0C0, 0xD0D0B0, 0xC0C0A0}},
  };
  for (const Case& c : cases)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.scheme[i], c.rgb[i]) << c.name << " " << i;
}

namespace {
std::string last_alert;
void keep_alert(const char* text) { last_alert = text; }
}  // namespace

TEST(XStart, UnknownColourNameGivesBlackAndAMessage) {
  // keep_alert writes to a variable shared by the whole file, so it is emptied first and can then
  // hold only a message from this lookup.
  last_alert.clear();
  set_alert_window(keep_alert);
  unsigned long px = calc_color("no-such-colour");
  // The handler is removed before anything is checked, so a later alert no longer reaches
  // keep_alert.
  set_alert_window(nullptr);
  EXPECT_EQ(px, col_black);
  EXPECT_NE(last_alert.find("no-such-colour"), std::string::npos) << last_alert;
  // A hex string needs no entry in a table of names: its digits come back as the pixel.
  EXPECT_EQ(calc_color("#123456"), 0x123456u);
}
