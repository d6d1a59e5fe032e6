#include <gtest/gtest.h>

#include "tests/toolkit/base/x_env.h"

#include "tests/support/xserver.h"
#include "toolkit/loop.h"
#include "toolkit/xwindows.h"

std::vector<Uev> received_uevs;
void (*on_uev)(int, int, int) = nullptr;

void handle_uev(int tag, int p1, int p2) {
  received_uevs.push_back(Uev{tag, p1, p2});
  if (on_uev) on_uev(tag, p1, p2);
}
void exit_hook() {}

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

namespace {
struct XEnv : ::testing::Environment {
  void SetUp() override {
    ASSERT_TRUE(test_xserver().ok()) << "Xvfb did not start";
    init_xwindows();
    start_xwindows();
  }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new XEnv);
}  // namespace
