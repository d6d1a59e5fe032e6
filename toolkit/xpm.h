// XPM pictures given as arrays of text lines.
#pragma once

#include <vector>

#include "toolkit/types.h"

struct XpmColor {
  char ch;
  char name[8];            // such as "#606060"
  std::vector<Point> points;  // pixels of this colour
};

struct XpmPicture {
  int width = 0, height = 0;
  std::vector<XpmColor> colors;
  // Set bit (least significant first) for every pixel that is not '.'; empty
  // when the picture has no '.' colour. (width + 7) / 8 bytes per row.
  std::vector<unsigned char> mask;
  int mask_stride() const { return (width + 7) / 8; }
};

// Parses the header, colour lines and picture rows; false (with a message)
// for a malformed picture. Rows shorter than the width leave their pixels unset.
bool parse_xpm(const char* const* lines, XpmPicture* pic);
// Parses and uploads: a pixmap of the root depth and a mask bitmap (0 when opaque).
PixmapMask read_xpm(const char* const* lines);
