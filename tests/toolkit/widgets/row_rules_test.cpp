/*
 * Checks the arithmetic of three row helpers against tables of inputs and expected results,
 * without opening a display.
 */
#include "toolkit/row_rules.h"

#include <gtest/gtest.h>

namespace {

// At height 14, y 55 is still row 3, while 56 would be row 4, past last, and gives -1; height 0
// gives -1 too.
TEST(RowRules, RowUnderPointerIsBoundsChecked) {
  const int cases[][5] = {
      // y, offset, height, last, row
      {0, 0, 14, 3, 0},  {13, 0, 14, 3, 0}, {14, 0, 14, 3, 1},  {55, 0, 14, 3, 3},  {56, 0, 14, 3, -1},
      {-1, 0, 14, 3, -1}, {0, 28, 14, 3, 2}, {10, 14, 14, 0, -1}, {0, 0, 14, -1, -1}, {5, 0, 0, 3, -1},
  };
  for (auto [y, off, h, last, row] : cases) EXPECT_EQ(row_at(y, off, h, last), row) << y << " " << off;
}

// 30 to 39 needs no redraw, 30 to 40 does; 20 to 14 redraws although it moves only 6.
TEST(RowRules, OffsetRedrawsForLargeMovesAndNearTop) {
  const int cases[][3] = {
      {0, 9, 1}, {30, 38, 0}, {30, 39, 0}, {30, 40, 1}, {30, 21, 0}, {20, 14, 1}, {0, 0, 1}, {100, 100, 0},
  };
  for (auto [cur, next, redraw] : cases) EXPECT_EQ(rbut_y_off_redraws(cur, next), bool(redraw)) << cur << "->" << next;
}

// Row 7 ends at 112, 2 below a view of 110, hence offset 2.
TEST(RowRules, OffsetShowingARowMovesOnlyWhenTheRowIsCut) {
  const int cases[][5] = {
      // offset, row, height, view height, new offset
      {0, 0, 14, 110, 0},   {0, 6, 14, 110, 0},   {0, 7, 14, 110, 2},  {0, 8, 14, 110, 16},
      {20, 8, 14, 110, 20}, {20, 1, 14, 110, 14}, {50, 0, 14, 110, 0}, {0, 3, 14, 10, 42},
  };
  for (auto [off, row, h, view, want] : cases) EXPECT_EQ(offset_showing(off, row, h, view), want) << off << " " << row;
}

}  // namespace
