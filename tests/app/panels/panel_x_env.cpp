/*
 * Builds the window and panels that the GUI tests share, each made once on first use and kept for
 * the rest of the process. Event hooks are set before make_panels, so that events posted from then
 * on reach panel_uev.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "app/panels/panels.h"
#include "score/msg.h"
#include "sound/uev_post.h"
#include "tests/app/panels/panel_x_env.h"
#include "tests/support/xserver.h"
#include "tests/toolkit/base/x_env.h"
#include "toolkit/alert.h"
#include "toolkit/loop.h"
#include "toolkit/uev.h"
#include "toolkit/xwindows.h"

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
  on_uev = [](int tag, int p1, int p2) { panel_uev(tag, p1, p2); };
  set_uev_post(send_uev);
  set_msg_sink([](const char* text) { alert("%s", text); });  // as lirn does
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
  // Another program takes the picture, so the server must first have carried out our pending
  // drawing requests. A failed screenshot is only printed and fails no test.
  XSync(dpy, False);
  char cmd[512];
  std::snprintf(cmd, sizeof cmd, "import -display %s -window 0x%lx %s/%s 2>/dev/null", getenv("DISPLAY"), win,
                screenshot_dir().c_str(), name.c_str());
  if (std::system(cmd) != 0) std::printf("screenshot %s not made\n", name.c_str());
}
