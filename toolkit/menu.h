// Choice menus and command menus.
#pragma once

#include "toolkit/lists.h"
#include "toolkit/winbase.h"

using ChMenuFillFn = void (*)(int id1, int id2);
using ChMenuCmdFn = void (*)(int id1, int id2, MenuItem* item);

struct ChMenu : WinBase {
  int popup_width = 0;
  Point popup_pos;
  int side;    // 1 left of the menu, 2 below it, 3 right of it
  int unused;
  int vplace;  // side popups: 1 centred, 2 a third of their height up, else level
  Window popup = 0;
  XftDraw* popup_xft = nullptr;
  ChMenuFillFn fill;
  ChMenuCmdFn cmd;
  ItemList own_list;
  ItemList* list;  // the list in use; may be shared with other menus
  MenuItem choice;  // its text is owned

  ChMenu(Window parent, Rect r, int resize_mode, ChMenuFillFn fill, ChMenuCmdFn cmd,
         const char* title, Style placement, unsigned long bg, Id id);
  ~ChMenu();
  ChMenu(const ChMenu&) = delete;
  ChMenu& operator=(const ChMenu&) = delete;
  void add_item(const char* text, XftColor* col);
  void reset();
  void set_choice(int nr, const char* text);
  void draw();
  void open_popup();
  void draw_items();
  // Position of the popup relative to the menu's window for W x H.
  Point popup_offset(int W, int H) const;
};

// Every choice menu is reset (presses on top-level windows and drawing areas).
void reset_choice_menus();

using MenuButtonFn = void (*)(int a, int b);

struct MenuButton {
  int a = 0, b = 0;
  const char* text = nullptr;
  MenuButtonFn cmd = nullptr;
};

constexpr int cmdmenu_max = 20;

struct CmdMenu : WinBase {
  int popup_width = 0;
  Point popup_pos;
  int lst_ind = -1;
  Window popup = 0;
  XftDraw* popup_xft = nullptr;
  MenuButton buttons[cmdmenu_max];
  int hilited = -1;
  void (*fill)();

  CmdMenu(Window parent, Rect r, int resize_mode, void (*fill)(), const char* title,
          unsigned long bg);
  void add_mbut(const char* text, MenuButtonFn cmd, int a, int b);
  void draw(bool highlighted);
  void draw_button(int i);
  void open_popup();
  void close();
  // Row y / 18 clamped to the buttons there are; -1 without buttons.
  int button_at(int y) const;
};
