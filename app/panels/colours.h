// Pixels and text colours of the note colours.
#pragma once

#include <X11/Xft/Xft.h>

constexpr int colour_multi = 6;  // grey: a cell with a multi-note chain

// 0 black .. 5 brown, 6 grey; another value logs "col2color: %d?" and gives black.
unsigned long col2color(int index);
// 0..5; another value logs "xft_col2color: %d?" and gives black.
XftColor* xft_col2color(int index);
