// Entry line of the dialog window, free of X: text, cursor and key rules.
#pragma once

#include "toolkit/text_line.h"

struct DialogEntry {
  TextLine text;
  int cursor = -1;  // -1: no cursor
  int width = 100;  // window width in pixels
  int char_width = 7;

  void set(const char* t);  // new text, no cursor, offset 0
  // Focus click at x: the cursor goes under the pointer, at most to the end.
  void click(int x);
  // Key rules; returns true for Return, after which the action runs.
  bool key(int keysym, bool ctrl);
  // Pasted bytes: those from ' ' to 127 are inserted at the cursor.
  void paste(const char* p, int n);
  // x of the cursor bar, -1 without a cursor; scrolls the cursor into view.
  int cursor_x();

 private:
  void insert(char c);
  void scroll_back();
};
