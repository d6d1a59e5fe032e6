// Colours of the score views as 0xRRGGBB.
#pragma once

#include <cstdint>

#include "score/pitch.h"

namespace rgb {
constexpr uint32_t black = 0x000000, white = 0xFFFFFF, red = 0xFF0000, blue = 0x0000FF;
constexpr uint32_t grey = 0xC0C0C0, dark_grey = 0x7F7F7F, strip_grey = 0xF0F0F0;
constexpr uint32_t light_grey = 0xE5E5E5, bright_green = 0x00F000;
constexpr uint32_t name_strip = 0xEEE8CD, side_panel = 0xCDBA96;
}  // namespace rgb

constexpr int chain_colour = 6;  // colour index of a cell with further chain notes

// Guide line colour of each score line; white means no line.
extern const uint32_t line_colors[sclin_max];

// Note colour index 0..6 to its colour; another value logs "col2color: %d?" and gives black.
uint32_t note_rgb(int colour);
