#include <gtest/gtest.h>

#include "tests/app/panels/panel_x_env.h"
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "app/panels/panels.h"
#include "tests/support/xserver.h"
#include "toolkit/loop.h"
#include "toolkit/xwindows.h"

void handle_uev(int, int, int) {}
void exit_hook() {}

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

TopWin* panel_top() {
  static TopWin* top = nullptr;
  if (!top) {
    top = create_top_win("Lirn", Rect(100, 0, 650, 400), false, nullptr, col_bg);
    map_top_win();
    pump();
  }
  return top;
}

void ensure_panels() {
  static bool made = false;
  if (made) return;
  make_panels(panel_top()->win, Rect(403, 255, 245, 126));
  made = true;
  pump();
}

std::string screenshot_dir() {
  std::string d = std::string(LIRN_BIN_DIR) + "/../screenshots";
  mkdir(d.c_str(), 0755);
  return d;
}

void screenshot(Window win, const std::string& name) {
  XSync(dpy, False);
  char cmd[512];
  std::snprintf(cmd, sizeof cmd, "import -display %s -window 0x%lx %s/%s 2>/dev/null", getenv("DISPLAY"), win,
                screenshot_dir().c_str(), name.c_str());
  if (std::system(cmd) != 0) std::printf("screenshot %s not made\n", name.c_str());
}
