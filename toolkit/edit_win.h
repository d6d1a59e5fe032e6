// Multi-line plain-text editor window in the monospace font.
#pragma once

#include <cstdio>

#include "toolkit/edit_text.h"
#include "toolkit/winbase.h"
#include "toolkit/xwindows.h"

// Called with the Ctrl key held (0 for BackSpace and Return) and the keysym.
using EditKeyCmd = void (*)(int id1, int id2, int ctrl_keysym, int keysym);

struct EditWin : WinBase {
  EditText text;
  EditKeyCmd cmd;
  long lines_drawn = 0;  // lines that reached the window so far

  EditWin(Window parent, Rect r, int resize_mode, bool editable, EditKeyCmd cmd, Id id);
  ~EditWin();
  void reset();
  void read_file(FILE* f);
  void write_text(FILE* f) { text.write_text(f); }
  char* get_text(char* buf, int size) { return text.get_text(buf, size); }
  void get_info(int* lines, int* cur_line, int* cur_len) { text.get_info(lines, cur_line, cur_len); }
  void insert_line(const char* t, int index);
  void set_line(const char* t, int index);
  void set_y_off(int off);

  void press(const XButtonEvent& ev);
  void key(KeySym ks);
  void paste(const char* p, int n);
  void unfocus();
  void draw_line(int i);
  void draw_lines(int lo, int hi);  // those of lo..hi that lie in view
  void draw();  // every line in view
  void draw_dirty();  // the lines the last change touched
};

// Draws text in font_mono, black, from baseline point (x, y): of its n bytes
// (-1: to the NUL) those that lie left of x = right.
void draw_mono(XftDraw* xft, int x, int y, const char* text, int n = -1, int right = text_px_max);
