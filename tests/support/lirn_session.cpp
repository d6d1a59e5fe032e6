/*
 * Runs the lirn binary in a child process and plays the user through a separate X connection.
 * Configuration files go into the temporary HOME, start() forks and finds the top window, and the
 * input and picture methods then work in coordinates of that window. They need a successful
 * start() with wait set, since that is where top gets its value. Printed text goes to a file in
 * the working folder, which output() reads anew at each call. The pid member stays positive until
 * wait_exit() has reaped the child, and the destructor relies on that.
 */
#include "tests/support/lirn_session.h"

#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "tests/support/xserver.h"

LirnSession::LirnSession() {
  if (test_xserver().ok()) dpy = XOpenDisplay(test_xserver().display_name().c_str());
}

LirnSession::~LirnSession() {
  // wait_exit() resets pid once the child is reaped, so this never signals a number the system may
  // have given to another process.
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (dpy) XCloseDisplay(dpy);
}

void LirnSession::settings(const std::string& text) { write_file(home.file(".lirnrc"), text); }

std::string LirnSession::capture_alsa() {
  std::string raw = work.file("out.raw");
  write_file(home.file(".asoundrc"), "pcm.lirntest { type file; slave.pcm \"null\"; file \"" + raw +
                                         "\"; format \"raw\" }\n");
  // This rewrites the whole .lirnrc, so a later settings() call has to repeat these lines to keep
  // the capture.
  settings("conf_version = 1.7-A\noutput_port = alsa\npcm_dev_name = lirntest\n");
  return raw;
}

bool LirnSession::start(const std::vector<std::string>& args, bool wait) {
  if (!dpy) return false;
  std::string out = work.file("stdout.txt");
  pid = fork();
  if (pid == 0) {
    if (chdir(work.path.c_str()) != 0) _exit(127);
    if (unset_home) unsetenv("HOME");
    else setenv("HOME", home.path.c_str(), 1);
    // putenv() keeps the pointer it gets, hence the copy. These entries come after HOME is set, so
    // a HOME=... among them wins.
    for (const auto& e : env) putenv(strdup(e.c_str()));
    // O_TRUNC starts each run with an empty file, so wait_output() cannot match text from an
    // earlier run.
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    std::vector<std::string> argv{LIRN_BIN_DIR "/lirn"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    execv(a[0], a.data());
    _exit(127);
  }
  if (!wait) return pid > 0;
  bool ok = wait_until([&] { return (top = find_top_window(dpy, "Lirn")) != 0; }, 10000);
  settle(300);
  return ok;
}

std::string LirnSession::output() const { return read_file(work.file("stdout.txt")); }

bool LirnSession::wait_output(const std::string& text, int ms) const {
  return wait_until([&] { return output().find(text) != std::string::npos; }, ms);
}

int LirnSession::wait_exit(int ms) {
  if (pid <= 0) return -1;
  int st = 0;
  // With WNOHANG, waitpid() returns 0 while the child still runs, and its pid just once, when it
  // has ended. A further call to wait_exit() therefore gives -1.
  bool ended = wait_until([&] { return waitpid(pid, &st, WNOHANG) == pid; }, ms);
  if (!ended) return -1;
  pid = -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

int LirnSession::close_window() {
  if (top) send_wm_close(top);
  return wait_exit();
}

void LirnSession::click_at(int x, int y, unsigned button) {
  click(dpy, top, x, y, button);
  settle(150);
}

void LirnSession::type(const std::string& text) {
  for (char c : text) {
    // Latin-1 keysyms are the characters themselves; shifted ones need Shift held.
    KeySym ks = static_cast<KeySym>(static_cast<unsigned char>(c));
    KeyCode code = XKeysymToKeycode(dpy, ks);
    // For 'A' the key's unshifted keysym is 'a', which differs, so Shift is held; for 'a' they are
    // equal and it is not.
    bool shifted = code && XkbKeycodeToKeysym(dpy, code, 0, 0) != ks;
    if (shifted) key_down(dpy, XK_Shift_L);
    tap_key(dpy, ks);
    if (shifted) key_up(dpy, XK_Shift_L);
  }
  settle(100);
}

void LirnSession::key(unsigned long keysym) {
  tap_key(dpy, keysym);
  settle(150);
}

void LirnSession::retype(const std::string& text) {
  key_down(dpy, XK_Control_L);
  tap_key(dpy, 'u');
  key_up(dpy, XK_Control_L);
  type(text);
  key(XK_Return);
}

unsigned long LirnSession::pixel(int x, int y) { return pixel_at(dpy, top, x, y); }

std::vector<unsigned long> LirnSession::area(int x, int y, int w, int h) {
  XSync(dpy, False);
  XImage* img = XGetImage(dpy, top, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!img) return {};
  std::vector<unsigned long> px;
  px.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) px.push_back(XGetPixel(img, i, j) & 0xffffff);
  XDestroyImage(img);
  return px;
}

bool LirnSession::widget_rect(int x, int y, int* wx, int* wy, int* w, int* h) {
  Window win = top, found = 0;
  int ox = 0, oy = 0;
  unsigned gw = 0, gh = 0;
  // Steps down one child per round, making the point relative to that child and summing the
  // offsets. With a child at (10,20) holding another at (5,6), the point (30,40) becomes (20,20),
  // then (15,14), and the reported place is (15,26). The outputs are written only on success.
  for (;;) {
    Window child = 0;
    int cx, cy;
    if (!XTranslateCoordinates(dpy, win, win, x, y, &cx, &cy, &child) || !child) break;
    Window root;
    int gx, gy;
    unsigned border, depth;
    if (!XGetGeometry(dpy, child, &root, &gx, &gy, &gw, &gh, &border, &depth)) return false;
    x -= gx;
    y -= gy;
    ox += gx;
    oy += gy;
    win = found = child;
  }
  if (!found) return false;
  *wx = ox;
  *wy = oy;
  *w = static_cast<int>(gw);
  *h = static_cast<int>(gh);
  return true;
}

void LirnSession::choose_menu(int x, int row) {
  press_button(dpy, top, x, 8);
  settle(150);
  // The button stays down while the pointer moves to the entry, and the release there chooses it.
  // Rows are 18 pixels apart: row 0 is aimed at y 28, row 2 at y 64.
  move_pointer(dpy, top, x + 5, 28 + 18 * row);
  settle(100);
  release_button(dpy);
  settle(200);
}

void LirnSession::answer_prompt(const std::string& text) {
  click_at(500, 240);
  // BackSpace removes what lies left of the cursor, so the cursor goes to the end first. The 300
  // rounds bound the length of the old text this can clear.
  for (int i = 0; i < 300; ++i) tap_key(dpy, XK_Right);
  for (int i = 0; i < 300; ++i) tap_key(dpy, XK_BackSpace);
  settle(200);
  type(text);
  key(XK_Return);
  settle(300);
}

bool LirnSession::screenshot(const std::string& path) {
  XWindowAttributes at;
  if (!top || !XGetWindowAttributes(dpy, top, &at)) return false;
  XImage* img = XGetImage(dpy, top, 0, 0, static_cast<unsigned>(at.width),
                          static_cast<unsigned>(at.height), AllPlanes, ZPixmap);
  if (!img) return false;
  std::string ppm = path + ".ppm";
  FILE* f = std::fopen(ppm.c_str(), "wb");
  if (!f) {
    XDestroyImage(img);
    return false;
  }
  std::fprintf(f, "P6\n%d %d\n255\n", at.width, at.height);
  for (int y = 0; y < at.height; ++y)
    for (int x = 0; x < at.width; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                              static_cast<unsigned char>(p)};
      std::fwrite(rgb, 1, 3, f);
    }
  XDestroyImage(img);
  bool ok = std::fclose(f) == 0;
  std::string cmd = "convert '" + ppm + "' '" + path + "' 2>/dev/null";
  // When the conversion fails, the PPM takes over the requested name, so the caller finds a
  // picture at path either way.
  if (ok && std::system(cmd.c_str()) == 0) std::remove(ppm.c_str());
  else if (ok) std::rename(ppm.c_str(), path.c_str());
  return ok;
}

void LirnSession::settle(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
