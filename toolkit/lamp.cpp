/*
 * Draws a lamp by copying a masked 12 x 12 picture into the window and painting a disc in the
 * current colour over its middle. The picture is read once and shared by all lamps.
 */
#include "toolkit/lamp.h"

#include "toolkit/draw.h"
#include "toolkit/xpm.h"
#include "toolkit/xwindows.h"

const char* const lamp_xpm[] = {
    "12 12 4 1",     "# c #606060",  "a c #a0a0a0",  "b c #e0e0e0",  ". c #ffffff",
    "....##aa....",  "..####aaaa..", ".#####aaaaa.", ".#####aaaaa.", "######aaaaaa",
    "######aaaaaa",  "######bbbbbb", "aaaaaabbbbbb", ".aaaaabbbbb.", ".aaaaabbbbb.",
    "..aaaabbbb..",  "....aabb....",
};

PixmapMask Lamp::picture;

Lamp::Lamp(Window w, Rect r, unsigned long) : win(w), rect(r), col(col_white) {
  if (!picture.pm) picture = read_xpm(lamp_xpm);
}

void Lamp::draw() {
  copy_pixmap_masked(win, Point(rect.x, rect.y), picture.pm, picture.mask, 12, 12);
  ::set_color(col);
  // X measures arcs in 1/64 degree, so 360 * 64 is a full circle. Offset 2 and size 8 leave a
  // 2-pixel rim of the picture.
  XFillArc(dpy, win, gc, rect.x + 2, rect.y + 2, 8, 8, 0, 360 * 64);
}

void Lamp::set_color(unsigned long pixel) {
  col = pixel;
  draw();
}
