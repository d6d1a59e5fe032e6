#include "tests/toolkit/base/x_top.h"

#include "tests/support/xserver.h"
#include "toolkit/xwindows.h"

std::vector<Rect> top_exposes;

namespace {
void top_display(XftDraw*, Rect r) { top_exposes.push_back(r); }
}  // namespace

// Away from the Alert window, which opens at 0, 0.
TopWin* test_top_win() {
  if (!top_win) {
    create_top_win("Tests", Rect(500, 0, 400, 300), true, top_display, col_cream);
    map_top_win();
    pump();
  }
  return top_win;
}
