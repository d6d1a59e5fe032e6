/*
 * Gives tests a private Xvfb, fakes user input through XTest, and steps the toolkit's event loop
 * by hand. test_xserver() starts the server at its first call and sets DISPLAY, so it has to run
 * before anything opens the default display. The input helpers turn window coordinates into root
 * coordinates and flush at once, but do not wait for the program's reaction; pump(), pump_for()
 * and wait_until() are there for that. LoopWatchdog uses a second thread to wake a loop that would
 * otherwise hang a test.
 */
#include "tests/support/xserver.h"

#include <X11/extensions/XTest.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "toolkit/loop.h"
#include "toolkit/wake.h"
#include "toolkit/xwindows.h"

XServer::XServer(int dpi) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    // The write end of the pipe survives exec under the same number, so Xvfb can be told to report
    // its display there.
    std::string fd = std::to_string(fds[1]), res = std::to_string(dpi);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-dpi",
           res.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, read() returns 0 as soon as Xvfb dies, and the loop below ends
  // without waiting out the 20 seconds.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  pid_ = pid;
  // Xvfb writes the display number once it accepts connections.
  std::string num;
  pollfd p{fds[0], POLLIN, 0};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (poll(&p, 1, 200) <= 0) continue;
    // The digits arrive one at a time up to the newline: "12\n" leaves "12" in num, and so display
    // 12.
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) break;
    if (c == '\n') break;
    num += c;
  }
  close(fds[0]);
  // The environment stays untouched on failure, while pid_ is already set, so the destructor still
  // stops a server that never answered.
  if (num.empty()) return;
  display_nr_ = std::atoi(num.c_str());
  setenv("DISPLAY", display_name().c_str(), 1);
  setenv("FONTCONFIG_FILE", LIRN_SOURCE_DIR "/toolkit/fonts.conf", 1);
}

XServer::~XServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

XServer& test_xserver() {
  static XServer server;
  return server;
}

unsigned long pixel_at(Display* d, Window win, int x, int y) {
  XSync(d, False);
  XImage* img = XGetImage(d, win, x, y, 1, 1, AllPlanes, ZPixmap);
  // All bits set cannot be mistaken for a colour, since real results are masked to 24 bits.
  if (!img) return ~0ul;
  unsigned long px = XGetPixel(img, 0, 0) & 0xffffff;
  XDestroyImage(img);
  return px;
}

static void to_root(Display* d, Window win, int x, int y, int* rx, int* ry) {
  Window child;
  XTranslateCoordinates(d, win, DefaultRootWindow(d), x, y, rx, ry, &child);
}

void move_pointer(Display* d, Window win, int x, int y) {
  int rx, ry;
  to_root(d, win, x, y, &rx, &ry);
  // XTest takes root coordinates; -1 means the screen the pointer is on.
  XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
  XFlush(d);
}

void press_button(Display* d, Window win, int x, int y, unsigned button) {
  move_pointer(d, win, x, y);
  XTestFakeButtonEvent(d, button, True, CurrentTime);
  XFlush(d);
}

void release_button(Display* d, unsigned button) {
  XTestFakeButtonEvent(d, button, False, CurrentTime);
  XFlush(d);
}

void click(Display* d, Window win, int x, int y, unsigned button) {
  press_button(d, win, x, y, button);
  release_button(d, button);
}

void key_down(Display* d, unsigned long keysym) {
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), True, CurrentTime);
  XFlush(d);
}

void key_up(Display* d, unsigned long keysym) {
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), False, CurrentTime);
  XFlush(d);
}

void tap_key(Display* d, unsigned long keysym) {
  key_down(d, keysym);
  key_up(d, keysym);
}

void send_wm_close(Window win) {
  // A connection of its own, opened from DISPLAY, makes this independent of the toolkit's. Closing
  // it also flushes the event.
  Display* other = XOpenDisplay(nullptr);
  if (!other) return;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = win;
  ev.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
  // With an empty event mask, X delivers the event to the client that created the window.
  XSendEvent(other, win, False, NoEventMask, &ev);
  XCloseDisplay(other);
}

void pump() {
  // Handling events can send requests that cause new events, so each round syncs again before it
  // drains the queue.
  for (int round = 0; round < 3; ++round) {
    XSync(dpy, False);
    while (xw_step(0)) {
    }
  }
}

void pump_for(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    XSync(dpy, False);
    xw_step(5);
  }
  pump();
}

LoopWatchdog::LoopWatchdog(int after_s)
    : thread_([this, after_s] {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(after_s);
        while (!done_.load() && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Wakes the loop again and again until finish() is called, as a loop woken once could go
        // back to waiting.
        while (!done_.load()) {
          rescued_.store(true);
          wake_loop();
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }) {}

LoopWatchdog::~LoopWatchdog() { finish(); }

bool LoopWatchdog::finish() {
  done_.store(true);
  // The joinable() test lets the destructor call finish() again after a test has done so.
  if (thread_.joinable()) thread_.join();
  return rescued_.load();
}

bool wait_until(const std::function<bool()>& ok, int ms) {
  // Counts only the sleeps, not the time spent in ok(). With ms = 50 it checks at t = 0, 20 and
  // 40, then once more at the end; with 0 it checks once.
  for (int t = 0; t < ms; t += 20) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ok();
}

Window find_top_window(Display* dpy, const char* name) {
  Window root = DefaultRootWindow(dpy), r, p, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (!XQueryTree(dpy, root, &r, &p, &kids, &n)) return 0;
  // Looks only at direct children of the root and stops at the first viewable window whose title
  // matches exactly.
  for (unsigned i = 0; i < n && !found; ++i) {
    char* title = nullptr;
    XWindowAttributes at;
    if (XFetchName(dpy, kids[i], &title) && title) {
      if (!std::strcmp(title, name) && XGetWindowAttributes(dpy, kids[i], &at) &&
          at.map_state == IsViewable)
        found = kids[i];
      XFree(title);
    }
  }
  if (kids) XFree(kids);
  return found;
}

int stacking_place(Display* d, Window win) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  int place = -1;
  // XQueryTree lists children from bottom to top, so a larger place is nearer the front; -1 means
  // win is no child of the root.
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n))
    for (unsigned i = 0; i < n; ++i)
      if (kids[i] == win) place = static_cast<int>(i);
  if (kids) XFree(kids);
  return place;
}
