// Text model of the edit window, free of X: the line table with its lazily
// created lines, the cursor, the key rules and the lines that need drawing.
#pragma once

#include <cstdio>

#include "toolkit/text_line.h"

constexpr int edit_line_height = 14;

// What drawing line i needs: its top y, whether it lies in view, the cursor
// bar's x (-1 none) and the text shown from the horizontal offset on.
struct EditLineView {
  int top = 0;
  bool visible = false;
  int cursor_x = -1;
  const char* text = nullptr;  // null: nothing to draw
  int len = 0;                 // bytes of text
};

struct EditText {
  int last = -1;     // last line index, -1 when empty
  int slots = 100;   // slot capacity
  TextLine** lines;  // null slot: an empty line without a record
  int y_off = 0;     // vertical offset in pixels
  bool editable = true;
  bool focus = false;
  int col = -1;   // cursor column, -1 none
  int line = -1;  // cursor line, -1 none
  int width = 100;     // window size in pixels
  int height = 100;
  int char_width = 7;  // advance of one character
  // Lines changed since the last take_dirty (a span of indices, may pass last).
  int dirty_lo = 1 << 30;
  int dirty_hi = -1;

  EditText();
  ~EditText();
  EditText(const EditText&) = delete;
  EditText& operator=(const EditText&) = delete;

  TextLine* at(int i) const { return i >= 0 && i < slots ? lines[i] : nullptr; }
  int length(int i) const;
  const char* text(int i) const;  // "" for an empty line

  void reset();  // every line emptied, no lines; cursor and offsets stay
  void read_file(FILE* f);
  void write_text(FILE* f) const;
  // Copies the lines, each followed by a newline, into buf (always NUL-ended);
  // stops with a message when buf is too small.
  char* get_text(char* buf, int size) const;
  void get_info(int* n_lines, int* cur_line, int* cur_len) const;
  void insert_line(const char* text, int index);
  void set_line(const char* text, int index);
  // Stores the offset; true when every line must be redrawn.
  bool set_y_off(int off);

  // Focus click at (x, y); a read-only text takes no focus (false).
  bool click(int x, int y);
  void drop_cursor();
  // Key rules while the text has a cursor line; ctrl: a Ctrl key is held.
  void key(int keysym, bool ctrl);
  // Pasted bytes: newlines act as Return (calling on_return first, if set),
  // characters from ' ' to 127 are inserted, other bytes dropped.
  void paste(const char* p, int n, void (*on_return)(void*), void* ctx);

  EditLineView view(int i);  // may scroll the cursor line into view
  bool take_dirty(int& lo, int& hi);

 private:
  void grow_to(int i);
  // One more line: the lines from at on move down a slot; slot at is empty.
  void open_slot(int at);
  TextLine* record(int i);
  void touch(int lo, int hi);
  void touch(int i) { touch(i, i); }
  void scroll_back(TextLine* t);
  void split();
  void join();
  void insert_char(char c);
};
