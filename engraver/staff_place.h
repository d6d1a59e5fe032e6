// Vertical placement of the staves of one system from the extents of the
// line's symbols and the lyric lines of its voices.
#pragma once

#include <array>

#include "engraver/abc_symbols.h"

struct FormatParams;
struct MusicLine;
class VoiceLayout;

struct SystemPlacement {
  std::array<float, max_staves> staff_y{};  // bottom lines, going down from 0
  std::array<float, max_voices> lyric_y{};  // each voice's first lyric baseline
  float height = 0;                         // of the whole system
};

// tempo_height: the tempo and parts line drawn above the first staff (0 none).
SystemPlacement place_staves(const MusicLine& line, int staves, const VoiceLayout& layout,
                             const FormatParams& fmt, float tempo_height = 0);
