#include "tests/toolkit/widgets/widget_fixture.h"

#include "toolkit/draw.h"
#include "toolkit/loop.h"

// Placed clear of the Alert window, which opens at the top left.
TopWin* test_top_win() {
  static TopWin* top = nullptr;
  if (!top) {
    top = create_top_win("widgets", Rect(420, 150, 600, 500), false, nullptr, col_cream);
    map_top_win();
    pump();
  }
  return top;
}

Window test_top() { return test_top_win()->win; }

void focus_top() {
  move_pointer(dpy, test_top(), 590, 490);
  pump();
}

std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

void clear_calls() { calls().clear(); }
