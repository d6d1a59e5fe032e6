/*
 * Implements two menus that open a popup beneath or beside their own window. A press on the menu
 * window calls fill, which supplies the entries, and open_popup then sizes the popup to them. A
 * choice menu takes a second press on a row and stays open until reset; a command menu is dragged
 * through with the button held, and its release runs the entry and closes it. Both find their
 * events through menu_owns, which tells the menu window (area 0) from the popup (area 1).
 */
#include "toolkit/menu.h"

#include <cstring>

#include "toolkit/alert.h"
#include "toolkit/child_win.h"
#include "toolkit/draw.h"
#include "toolkit/intops.h"
#include "toolkit/popup.h"
#include "toolkit/registry.h"
#include "toolkit/xwindows.h"

namespace {
bool menu_owns(void* w, Window win, Hit* hit) {
  auto* wb = static_cast<WinBase*>(w);
  // The kind decides the cast, as the two menu types keep popup at different places. A popup of 0
  // means closed and must not match a window.
  Window pop = hit->kind == reg_chmenu ? static_cast<ChMenu*>(w)->popup
                                       : static_cast<CmdMenu*>(w)->popup;
  hit->area = win == wb->win ? 0 : 1;
  return win == wb->win || (pop && win == pop);
}

void chmenu_handle(const Hit& hit, XEvent* ev) {
  auto* m = static_cast<ChMenu*>(hit.widget);
  if (ev->type == Expose) {
    if (hit.area == 0) m->draw();
    else m->draw_items();
  } else if (ev->type == ButtonPress) {
    if (hit.area == 0) {
      if (m->popup) {
        m->reset();
      } else if (m->fill) {
        m->fill(m->id.id1, m->id.id2);
        m->open_popup();
      }
    } else {
      // Rows are 14 px high, so y = 30 gives row 2. Division truncates toward zero and would turn
      // y = -1 into row 0, hence the separate test of y.
      int row = ev->xbutton.y / 14;
      // Border clicks and a shared list refilled meanwhile give rows outside the list.
      if (ev->xbutton.y >= 0 && row <= m->list->lst_ind && m->cmd)
        m->cmd(m->id.id1, m->id.id2, &m->list->items[row]);
    }
  }
}

void cmdmenu_handle(const Hit& hit, XEvent* ev) {
  auto* m = static_cast<CmdMenu*>(hit.widget);
  switch (ev->type) {
    case Expose:
      m->draw(m->popup != 0);
      if (hit.area == 1)
        for (int i = 0; i <= m->lst_ind; ++i) m->draw_button(i);
      break;
    case ButtonPress:
      if (hit.area == 0) {
        if (m->fill) m->fill();
        m->open_popup();
      }
      break;
    case ButtonRelease:
      if (hit.area == 1) {
        int i = m->button_at(ev->xbutton.y);
        if (i >= 0) {
          // Works on a copy, since the command may change the buttons. It runs before close, which
          // empties the list.
          MenuButton b = m->buttons[i];
          if (b.cmd) b.cmd(b.a, b.b);
        }
      }
      m->close();
      break;
    case MotionNotify:
      if (hit.area == 1) {
        int i = m->button_at(ev->xmotion.y);
        if (i >= 0 && i != m->hilited) {
          int old = m->hilited;
          // Set before both redraws, because draw_button compares its row with hilited to pick the
          // colours.
          m->hilited = i;
          if (old >= 0) m->draw_button(old);
          m->draw_button(i);
        }
      }
      break;
    case EnterNotify:
      if (ev->xcrossing.mode == NotifyNormal && hit.area == 0) m->draw(true);
      break;
    case LeaveNotify:
      if (ev->xcrossing.mode != NotifyNormal) break;
      if (hit.area == 1) m->close();
      else if (m->popup && ev->xcrossing.y >= m->height) XUngrabPointer(dpy, CurrentTime);
      else m->close();
      break;
  }
}

}  // namespace

// The window starts 14 px above r.y to make room for the label: r.y = 100 gives a window from 86
// to 116 with its box starting at 100. The height is fixed and r.height is not read.
ChMenu::ChMenu(Window pw, Rect r, int rm, ChMenuFillFn f, ChMenuCmdFn c, const char* title,
               Style placement, unsigned long bg, Id i)
    : WinBase(pw, title, r.x, r.y - 14, imax(1, r.width), 30, rm, i), side(placement.st),
      unused(placement.param), vplace(placement.param2), fill(f), cmd(c), list(&own_list) {
  WidgetKind& k = registry(reg_chmenu).kind;
  k.owns = menu_owns;
  k.handle = chmenu_handle;
  register_widget(reg_chmenu, this);
  make_child_window(*this, 0, bg, ExposureMask | ButtonPressMask);
}

ChMenu::~ChMenu() {
  if (popup) {
    XftDrawDestroy(popup_xft);
    XDestroyWindow(dpy, popup);
  }
  delete[] const_cast<char*>(choice.text);
  unlist_widget(reg_chmenu, this);
  destroy_child_window(*this);
}

void ChMenu::add_item(const char* text, XftColor* col) { list->add(text, col ? col : xft_black); }

// Empties the list in use, even a shared one, so the other menus on it lose their items too. Does
// nothing more when no popup is open.
void ChMenu::reset() {
  list->reset();
  if (popup) {
    XftDrawDestroy(popup_xft);
    XDestroyWindow(dpy, popup);
    popup = 0;
    popup_xft = nullptr;
  }
}

void ChMenu::set_choice(int nr, const char* text) {
  choice.nr = nr;
  choice.col = xft_black;
  // Number and colour are already updated here. Equal text needs no new copy, and this return also
  // covers a caller passing choice.text itself, which would otherwise be freed before it is
  // copied.
  if (text && choice.text && std::strcmp(text, choice.text) == 0) return;
  delete[] const_cast<char*>(choice.text);
  choice.text = nullptr;
  if (text) {
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    choice.text = copy;
  }
}

void ChMenu::draw() {
  XClearWindow(dpy, win);
  fill_color_rect(win, col_white, Rect(0, 14, width, height - 14));
  xft_draw_string(xft, xft_black, Point(4, height - 4), choice.text, 0, width - 14);
  fill_color_rect(win, scheme_grey[3], Rect(width - 14, 14, 14, height));
  fill_color_triangle(win, col_black, Point(width - 7, 24), Point(width - 11, 18),
                      Point(width - 3, 18));
  set_width_color(1, col_border);
  // XDrawRectangle takes unsigned sizes, so a negative one would wrap to a huge value.
  XDrawRectangle(dpy, win, gc, 0, 14, imax(0, width - 1), imax(0, height - 15));
  xft_draw_string(xft, xft_black, Point(1, 10), label, 1);
}

Point ChMenu::popup_offset(int W, int H) const {
  // With H = 84 the popup starts 42 px (centred) or 28 px (a third) above the menu's top. The
  // shift applies to the side placements only.
  int v = vplace == 1 ? -H / 2 : vplace == 2 ? -H / 3 : 0;
  switch (side) {
    case 1: return Point(-W - 3, v);
    case 3: return Point(width + 2, v);
    default: return Point(0, height + 2);
  }
}

void ChMenu::open_popup() {
  if (list->lst_ind < 0 || popup) return;
  int W = 0;
  for (int i = 0; i <= list->lst_ind; ++i) {
    // Items are numbered on opening, so the command can read its row from item->nr.
    list->items[i].nr = i;
    W = imax(W, text_width(list->items[i].text));
  }
  W += 6;
  int H = 14 * (list->lst_ind + 1);
  popup_width = W;
  Point off = popup_offset(W, H);
  popup = create_popup(win, off.x, off.y, H, W, ExposureMask | ButtonPressMask, &popup_pos);
  popup_xft = XftDrawCreate(dpy, popup, vis, cmap);
  draw_items();
}

void ChMenu::draw_items() {
  if (!popup) return;
  XClearWindow(dpy, popup);
  for (int i = 0; i <= list->lst_ind; ++i) {
    MenuItem& it = list->items[i];
    xft_draw_string(popup_xft, it.col ? it.col : xft_black, Point(4, i * 14 + 11), it.text, 0, popup_width);
  }
}

void reset_choice_menus() {
  WidgetList& l = registry(reg_chmenu);
  for (int i = 0; i <= l.last; ++i) static_cast<ChMenu*>(l.items[i])->reset();
}

CmdMenu::CmdMenu(Window pw, Rect r, int rm, void (*f)(), const char* title, unsigned long bg)
    : WinBase(pw, title, r.x, r.y, r.width, 14, rm, Id(0, 0)), fill(f) {
  // A width of 0 or less asks for a fit to the title. X refuses windows of zero width, hence the
  // minimum of 1.
  if (width <= 0) width = text_width(title, font_bold) + 2;
  width = imax(1, width);
  WidgetKind& k = registry(reg_cmdmenu).kind;
  k.owns = menu_owns;
  k.handle = cmdmenu_handle;
  register_widget(reg_cmdmenu, this);
  make_child_window(*this, 0, bg,
                    ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask);
}

void CmdMenu::add_mbut(const char* text, MenuButtonFn c, int a, int b) {
  if (lst_ind + 1 >= cmdmenu_max) {
    alert("menu buttons > %d", cmdmenu_max);
    return;
  }
  // Only the pointer to the text is kept, so the text must outlive the open menu.
  buttons[++lst_ind] = MenuButton{a, b, text, c};
}

void CmdMenu::draw(bool highlighted) {
  if (highlighted) fill_color_rect(win, col_menu_hilite, Rect(0, 0, width, height));
  else XClearWindow(dpy, win);
  xft_draw_string(xft, highlighted ? xft_white : xft_black, Point(1, height - 3), label, 1);
}

void CmdMenu::draw_button(int i) {
  if (!popup || i < 0 || i > lst_ind) return;
  bool hi = i == hilited;
  fill_color_rect(popup, hi ? col_menu_hilite : col_pale[0], Rect(0, 18 * i, popup_width, 18));
  xft_draw_string(popup_xft, hi ? xft_white : xft_black, Point(4, 18 * i + 14), buttons[i].text, 0, popup_width);
}

int CmdMenu::button_at(int y) const {
  // The clamp below needs at least one button. With four buttons y = 40 gives row 2, and y = 100
  // gives 5, cut to 3.
  if (lst_ind < 0) return -1;
  return minmax(0, y / 18, lst_ind);
}

void CmdMenu::open_popup() {
  if (lst_ind < 0 || popup) return;
  int W = 0;
  for (int i = 0; i <= lst_ind; ++i) W = imax(W, text_width(buttons[i].text) + 5);
  popup_width = imax(width, W);
  // The popup asks for motion events only while button 1 is held, as the menu is used by dragging.
  popup = create_popup(win, 0, height + 2, 18 * (lst_ind + 1), popup_width,
                       ExposureMask | ButtonReleaseMask | LeaveWindowMask | Button1MotionMask,
                       &popup_pos);
  popup_xft = XftDrawCreate(dpy, popup, vis, cmap);
  for (int i = 0; i <= lst_ind; ++i) draw_button(i);
}

// Also runs when the pointer merely passes over the menu, with no popup open. The buttons are
// dropped each time, so fill has to add them again at the next press.
void CmdMenu::close() {
  lst_ind = -1;
  hilited = -1;
  draw(false);
  if (popup) {
    XftDrawDestroy(popup_xft);
    XDestroyWindow(dpy, popup);
    popup = 0;
    popup_xft = nullptr;
  }
}
