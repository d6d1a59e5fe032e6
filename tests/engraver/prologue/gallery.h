// Sample calls of the drawing procedures with the box their ink must stay in,
// relative to the call's origin, in points.
#pragma once

#include <string>
#include <vector>

struct GalleryEntry {
  const char* name;  // the procedure shown
  const char* call;  // PostScript drawing it at the origin
  float x0, y0, x1, y1;
};

extern const std::vector<GalleryEntry> gallery;

// A document of the whole setup followed by body (no pages).
std::string prologue_document(const std::string& body);
// The PostScript that draws one entry at the origin, with fonts and LF set.
std::string gallery_call(const GalleryEntry& e);
