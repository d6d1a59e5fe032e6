/*
 * Maps pointer positions to rows and picks scroll offsets with plain integer arithmetic.
 */
#include "toolkit/row_rules.h"

#include <cstdlib>

int row_at(int y, int y_off, int h, int last) {
  int p = y + y_off;
  if (p < 0 || h <= 0) return -1;
  int row = p / h;
  return row <= last ? row : -1;
}

bool rbut_y_off_redraws(int cur, int next) { return !(std::abs(next - cur) <= 9 && next > 14); }

int offset_showing(int off, int row, int h, int view_h) {
  int top = row * h, bottom = top + h;
  if (top < off) return top;
  // A row taller than the view shows its top, not its bottom.
  if (bottom > off + view_h) return bottom - view_h > top ? top : bottom - view_h;
  return off;
}
