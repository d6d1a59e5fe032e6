// Radio buttons: a column of rows in one window (RButWin), and groups of ext
// buttons in windows of their own (ExtRButCtrl).
#pragma once

#include "toolkit/lists.h"
#include "toolkit/winbase.h"

using RButCmd = void (*)(int id1, int id2, int nr, int fire);
using ExtRButCmd = void (*)(int id1, int id2, bool on);

struct RButton {
  int nr;
  Label label;
  XftColor* text_col;
  RButCmd cmd;
  RButton(int n, Label l, XftColor* c, RButCmd cm) : nr(n), label(l), text_col(c), cmd(cm) {}
};

struct RButWin : WinBase {
  WinBase* titled_in = nullptr;  // the parent that draws the title
  int y_off = 0;
  bool reclick_deselects;
  RButCmd cmd;
  RButton* act = nullptr;  // through toolkit/relaxed.h: the audio thread sets it
  RButton* drawn_act = nullptr;
  PtrArray buts;  // its rbuttons, in row order

  RButWin(WinBase* parent, Rect r, int resize_mode, const char* title, bool reclick_deselects, RButCmd cmd,
          unsigned long bg, Id id);
  ~RButWin();
  RButton* add_rbut(Label lab, XftColor* col);
  void press(int y);
  void draw_rbut(RButton* rb);
  void draw_act();
  void draw();  // every row, the active one recorded as drawn
  void set_act_rbut(RButton* rb, int fire);
  void reset_act();
  void set_rbutnr(int nr, int fire, bool redraw);
  int act_rbutnr();
  RButton* nr2rb(int nr);
  void re_label(RButton* rb, const char* text);
  void del_rbut(RButton* rb);
  void set_y_off(int off);
  void empty();

 private:
  RButton* row(int i) const { return static_cast<RButton*>(buts.buf[i]); }
};

struct RExtButton : WinBase {
  Style style;  // st 0 mark and text, 1 shaded face with frame; param: background
  bool on = false;
  Label label_of;
  ExtRButCmd cmd;

  RExtButton(Window parent, Rect r, int resize_mode, Label lab, ExtRButCmd cmd, Id id);
  ~RExtButton();
  void draw();
};

struct ExtRButCtrl {
  int last = -1;
  int capacity = 20;
  RExtButton** buts;
  RExtButton* act = nullptr;
  ExtRButCmd cmd;

  explicit ExtRButCtrl(ExtRButCmd cmd);
  ~ExtRButCtrl();
  ExtRButCtrl(const ExtRButCtrl&) = delete;
  ExtRButCtrl& operator=(const ExtRButCtrl&) = delete;
  RExtButton* add_extbut(Window parent, Rect r, int resize_mode, Label lab, Id id);
  void press(RExtButton* b);
  void set_rbut(RExtButton* b, int fire);
  void reset();
};
