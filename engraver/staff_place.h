// Vertical placement of the staves of one system from the extents of the
// line's symbols.
#pragma once

#include <array>

#include "engraver/abc_symbols.h"

struct FormatParams;
struct MusicLine;

// Sets each staff's y (its bottom line, going down from 0) and returns the
// system's height.
float place_staves(const MusicLine& line, int staves, const FormatParams& fmt,
                   std::array<float, max_staves>& staff_y);
