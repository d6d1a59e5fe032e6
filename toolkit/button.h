// Push buttons and check boxes.
#pragma once

#include "toolkit/winbase.h"

using ButtonCmd = void (*)(int id1, int id2);
using CheckBoxCmd = void (*)(int id1, int id2, bool value);

struct Button : WinBase {
  bool pressed = false;
  XftColor* text_col;
  Style style;  // st 0 face, 1 square and text; param: background (st 1); param2: scheme
  Label label_of;
  ButtonCmd cmd;

  Button(Window parent, Rect r, int resize_mode, Label lab, ButtonCmd cmd, Id id);
  ~Button();
  void draw();
  void press();
  void release();
};

// The colour scheme numbered n: 0 cyan, 1 grey, 2 green, 3 beige, others cyan.
const unsigned long* scheme_nr(int n);

struct CheckBox : WinBase {
  bool value = false;  // through toolkit/relaxed.h: the MIDI thread sets it
  const char* text;  // not copied
  Style style;       // st 0 tick only, 1 tick in a sunken box
  CheckBoxCmd cmd;

  CheckBox(Window parent, Rect r, int resize_mode, unsigned long bg, const char* text, CheckBoxCmd cmd, Id id);
  ~CheckBox();
  void draw();
  void press();
  // Any thread; off the GUI thread the drawing is left to the event loop.
  void set_cbval(bool v, int fire, bool redraw);
};
