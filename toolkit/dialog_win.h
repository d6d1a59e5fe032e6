// One-line entry under a prompt bar, with an optional history popup.
#pragma once

#include "toolkit/dialog_entry.h"
#include "toolkit/lists.h"
#include "toolkit/winbase.h"

using DialogAction = void (*)(const char* text);
using DialogHistCmd = void (*)(int arg);

struct DialogWin : WinBase {
  bool hist_flag = false;
  bool copy_hist;  // history texts are copies, freed with the list
  DialogEntry entry;
  int popup_w = 0;
  Point popup_pos;
  ItemList hist;
  int hist_arg = 0;
  // Only the pointer is kept, so the label text must stay valid as long as it can be redrawn.
  const char* prompt = nullptr;
  unsigned long prompt_bg;
  Window popup = 0;
  XftDraw* popup_xft = nullptr;
  DialogHistCmd hist_cmd = nullptr;
  DialogAction action = nullptr;

  DialogWin(Window parent, Rect r, int resize_mode, bool copy_hist, unsigned long bg, Id id);
  ~DialogWin();
  void show_label(const char* text, unsigned long bg);
  void set_entry(const char* text);
  void ask_hist(const char* text, DialogAction action, bool hist, DialogHistCmd cmd, int arg);
  void ask(const char* text, DialogAction a) { ask_hist(text, a, false, nullptr, 0); }
  // The entry takes the text focus with the cursor behind its text, so that
  // typing goes there at once.
  void take_focus();
  void add_hist(const char* text);
  void do_action();

  void press(const XButtonEvent& ev);
  void popup_press(int y);
  void key(KeySym ks);
  void paste(const char* p, int n);
  void unfocus();
  void open_popup();
  void close_popup();
  void draw_popup();
  void draw_prompt();
  void draw_entry();
  void draw() {
    draw_prompt();
    draw_entry();
  }
};
