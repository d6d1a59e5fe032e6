/*
 * Maps a note colour index to an X pixel or an Xft colour from one shared RGB table. Each table of
 * results is filled on the first call and then reused, so the display must be open by then.
 */
#include "app/panels/colours.h"

#include "toolkit/alert.h"
#include "toolkit/xwindows.h"

namespace {
struct Rgb {
  int r, g, b;
};
constexpr Rgb rgb[7] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 192, 0}, {192, 0, 192}, {160, 112, 32}, {0xC0, 0xC0, 0xC0}};

unsigned long pixel_of(const Rgb& c) {
  XColor xc;
  // X wants 16-bit intensities; 257 stretches the full 8-bit range, as 255 * 257 = 65535.
  xc.red = static_cast<unsigned short>(c.r * 257);
  xc.green = static_cast<unsigned short>(c.g * 257);
  xc.blue = static_cast<unsigned short>(c.b * 257);
  xc.flags = DoRed | DoGreen | DoBlue;
  return XAllocColor(dpy, cmap, &xc) ? xc.pixel : col_black;
}
}  // namespace

unsigned long col2color(int index) {
  static unsigned long pixels[7];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < 7; ++i) pixels[i] = pixel_of(rgb[i]);
    made = true;
  }
  if (index < 0 || index > colour_multi) {
    alert("col2color: %d?", index);
    index = 0;
  }
  return pixels[index];
}

XftColor* xft_col2color(int index) {
  static XftColor* cols[6];
  // The first entry doubles as the "already built" mark.
  if (!cols[0])
    for (int i = 0; i < 6; ++i) cols[i] = xft_color(rgb[i].r, rgb[i].g, rgb[i].b);
  if (index < 0 || index > 5) {
    alert("xft_col2color: %d?", index);
    index = 0;
  }
  return cols[index];
}
