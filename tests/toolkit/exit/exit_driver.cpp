// Small program whose ways of ending are checked by toolkit_exit_tests.
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tests/support/xserver.h"
#include "toolkit/alert.h"
#include "toolkit/loop.h"
#include "toolkit/topwin.h"
#include "toolkit/uev.h"
#include "toolkit/xwindows.h"

void handle_uev(int tag, int, int) {
  // The signal is sent while the loop delivers the event, so this mode tests SIGINT with
  // run_xwindows active, unlike sigint-early.
  if (tag == 'intr') kill(getpid(), SIGINT);
}
void exit_hook() { std::puts("exit hook"); }


int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (!std::strcmp(mode, "alert-early")) {
    // Runs before init_xwindows, so the text must come out without any display connection.
    alert("early %d", 42);
    return 0;
  }
  init_xwindows();
  if (!std::strcmp(mode, "sigint-early")) {
    raise(SIGINT);
    std::puts("not reached");
    return 2;
  }
  create_top_win("Driver", Rect(0, 0, 100, 80), false, nullptr, col_bg);
  map_top_win();
  // Waits until the server has handled the requests so far, so the modes below act on a window
  // that exists.
  XSync(dpy, False);
  if (!std::strcmp(mode, "goodbye")) send_wm_close(top_win->win);
  else if (!std::strcmp(mode, "sigint")) send_uev('intr', 0, 0);
  else if (!std::strcmp(mode, "lost")) close(ConnectionNumber(dpy));
  else if (!std::strcmp(mode, "xerror")) XMapWindow(dpy, 12345);
  else return 2;
  run_xwindows();
}
