#include "app/panels/colours.h"

#include "app/views/view_colors.h"
#include "toolkit/alert.h"
#include "toolkit/xwindows.h"

namespace {
// The note colours' RGB values come from the views' one table.
int red_of(uint32_t c) { return (c >> 16) & 0xFF; }
int green_of(uint32_t c) { return (c >> 8) & 0xFF; }
int blue_of(uint32_t c) { return c & 0xFF; }

unsigned long pixel_of(uint32_t c) {
  XColor xc;
  xc.red = static_cast<unsigned short>(red_of(c) * 257);
  xc.green = static_cast<unsigned short>(green_of(c) * 257);
  xc.blue = static_cast<unsigned short>(blue_of(c) * 257);
  xc.flags = DoRed | DoGreen | DoBlue;
  return XAllocColor(dpy, cmap, &xc) ? xc.pixel : col_black;
}
}  // namespace

unsigned long col2color(int index) {
  static unsigned long pixels[7];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < 7; ++i) pixels[i] = pixel_of(note_rgb(i));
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
  if (!cols[0])
    for (int i = 0; i < 6; ++i) {
      uint32_t c = note_rgb(i);
      cols[i] = xft_color(red_of(c), green_of(c), blue_of(c));
    }
  if (index < 0 || index > 5) {
    alert("xft_col2color: %d?", index);
    index = 0;
  }
  return cols[index];
}
