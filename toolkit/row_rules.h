// Row arithmetic of radio-button columns and popups, free of X.
#pragma once

constexpr int rbut_row_height = 14;

// Index of the row of height h under pointer y (after a scroll offset),
// -1 when it lies outside rows 0..last.
int row_at(int y, int y_off, int h, int last);

// Whether a radio-button column redraws when its offset goes from cur to next:
// small moves away from the top are left to the next full redraw.
bool rbut_y_off_redraws(int cur, int next);
