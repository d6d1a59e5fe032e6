/*
 * Turns a text picture into server-side drawables in two stages. Parsing groups pixel positions by
 * colour and builds a transparency mask in memory; uploading then draws each group with one
 * request. A parse failure stops before the upload, so no pixmap is created for a malformed
 * picture.
 */
#include "toolkit/xpm.h"

#include <cstdio>
#include <cstring>

#include "toolkit/alert.h"
#include "toolkit/xwindows.h"

bool parse_xpm(const char* const* lines, XpmPicture* pic) {
  *pic = XpmPicture();
  int w, h, nc;
  if (!lines || !lines[0] || std::sscanf(lines[0], "%d %d %d", &w, &h, &nc) != 3 || w <= 0 ||
      h <= 0 || nc <= 0 || w > 4096 || h > 4096 || nc > 256) {
    alert("read_xpm: bad header");
    return false;
  }
  pic->width = w;
  pic->height = h;
  pic->colors.resize(nc);
  for (int c = 0; c < nc; ++c) {
    XpmColor& col = pic->colors[c];
    const char* line = lines[1 + c];
    // The limit of 7 leaves room for the terminator in the 8-byte name.
    if (!line || std::sscanf(line, "%c c %7s", &col.ch, col.name) != 2) {
      alert("read_xpm: bad colour line %d", c + 1);
      return false;
    }
  }
  bool has_dot = false;
  for (const XpmColor& col : pic->colors) has_dot |= col.ch == '.';
  if (has_dot) pic->mask.assign(static_cast<size_t>(pic->mask_stride()) * h, 0);
  for (int row = 0; row < h; ++row) {
    const char* line = lines[1 + nc + row];
    if (!line) {
      alert("read_xpm: missing row %d", row + 1);
      return false;
    }
    // Characters beyond the width are ignored, and a short row ends at its terminator.
    int len = static_cast<int>(strnlen(line, static_cast<size_t>(w)));
    for (int col = 0; col < len; ++col) {
      char ch = line[col];
      for (XpmColor& c : pic->colors) {
        if (c.ch != ch) continue;
        c.points.emplace_back(col, row);
        // If two colour lines share a character, the first one gets the pixels.
        break;
      }
      // With width 10 a row takes 2 bytes, and column 9 sets bit 1 of byte 1.
      if (has_dot && ch != '.')
        pic->mask[static_cast<size_t>(row) * pic->mask_stride() + col / 8] |=
            static_cast<unsigned char>(1u << (col % 8));
    }
  }
  return true;
}

PixmapMask read_xpm(const char* const* lines) {
  PixmapMask pm;
  XpmPicture pic;
  if (!parse_xpm(lines, &pic)) return pm;
  pm.pm = XCreatePixmap(dpy, root_window, pic.width, pic.height, root_depth);
  for (const XpmColor& c : pic.colors) {
    // This changes the shared gc, which keeps the last colour afterwards.
    XSetForeground(dpy, gc, calc_color(c.name));
    if (c.points.empty()) continue;
    std::vector<XPoint> pts;
    pts.reserve(c.points.size());
    for (const Point& p : c.points) pts.push_back(XPoint{p.x, p.y});
    XDrawPoints(dpy, pm.pm, gc, pts.data(), static_cast<int>(pts.size()), CoordModeOrigin);
  }
  if (!pic.mask.empty())
    pm.mask = XCreateBitmapFromData(dpy, root_window, reinterpret_cast<const char*>(pic.mask.data()),
                                    pic.width, pic.height);
  return pm;
}
