// Row arithmetic of radio-button columns and popups, free of X.
#pragma once

constexpr int rbut_row_height = 14;

// Index of the row of height h under pointer y (after a scroll offset),
// -1 when it lies outside rows 0..last.
int row_at(int y, int y_off, int h, int last);

// Whether a radio-button column redraws when its offset goes from cur to next:
// small moves away from the top are left to the next full redraw.
bool rbut_y_off_redraws(int cur, int next);

// Scroll offset of a column of rows (h pixels each, view_h pixels shown) that
// shows row fully: the offset off when it does already, else the nearest one.
int offset_showing(int off, int row, int h, int view_h);
