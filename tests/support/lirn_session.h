// One run of the real lirn program under the test Xvfb, as a user meets it:
// its own HOME and working folder, standard output kept in a file, input
// through XTest at window coordinates, widgets found by their place.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/xserver.h"

struct LirnSession {
  TempDir home;            // HOME, unless home_env says otherwise
  TempDir work;            // working folder of the program
  std::vector<std::string> env;  // extra NAME=value settings
  bool unset_home = false;
  pid_t pid = -1;
  Window top = 0;
  Display* dpy = nullptr;

  LirnSession();
  ~LirnSession();
  LirnSession(const LirnSession&) = delete;
  LirnSession& operator=(const LirnSession&) = delete;

  // Writes HOME/.lirnrc.
  void settings(const std::string& text);
  // ALSA output into a raw file through HOME/.asoundrc; the .lirnrc selects it.
  std::string capture_alsa();
  // Starts lirn with args; with wait, until its window "Lirn" is mapped.
  bool start(const std::vector<std::string>& args, bool wait = true);
  // Everything the program printed so far.
  std::string output() const;
  bool wait_output(const std::string& text, int ms = 5000) const;
  // Asks the window to close as a window manager would; the exit status, -1 on a crash or timeout.
  int close_window();
  // Waits for the program to end by itself.
  int wait_exit(int ms = 5000);

  void click_at(int x, int y, unsigned button = 1);
  void type(const std::string& text);
  void key(unsigned long keysym);
  // Ctrl-U empties the entry that has the text focus; then text and Return.
  void retype(const std::string& text);
  unsigned long pixel(int x, int y);
  // 0xRRGGBB of the w x h pixels at (x, y), row by row; empty on failure.
  std::vector<unsigned long> area(int x, int y, int w, int h);
  // Place in the top window and size of the innermost widget window under the point.
  bool widget_rect(int x, int y, int* wx, int* wy, int* w, int* h);
  // Chooses entry row of the menu whose title is at x of the menu bar.
  void choose_menu(int x, int row);
  // Replaces the prompt's entry by text and presses Return.
  void answer_prompt(const std::string& text);
  // The top window's picture as PNG (PPM when no converter is found); false on failure.
  bool screenshot(const std::string& path);
  // Pumps nothing: waits for the program to draw.
  static void settle(int ms = 200);
};
