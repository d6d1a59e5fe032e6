/*
 * Runs a one-line text entry with a prompt band above it and a history popup that can be opened
 * from an arrow at its right end. The constructor fills the hooks of its widget kind, through
 * which the event dispatcher passes on clicks, keys, pasted text and loss of focus. Text and
 * cursor live in entry; the methods here change it and then repaint. Return hands a copy of the
 * text to the action, while a click on a history row only puts that row into the entry.
 */
#include "toolkit/dialog_win.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

#include "toolkit/alert.h"
#include "toolkit/child_win.h"
#include "toolkit/draw.h"
#include "toolkit/edit_win.h"
#include "toolkit/intops.h"
#include "toolkit/loop.h"
#include "toolkit/popup.h"
#include "toolkit/registry.h"
#include "toolkit/row_rules.h"
#include "toolkit/xwindows.h"

namespace {

bool dialog_owns(void* w, Window win, Hit* hit) {
  auto* d = static_cast<DialogWin*>(w);
  if (win == d->win) return true;
  // popup is 0 while closed, so it must be tested first. Area 1 marks the popup for handle_dialog;
  // the dispatcher has preset area 0 for the main window.
  if (d->popup && win == d->popup) {
    hit->area = 1;
    return true;
  }
  return false;
}

void handle_dialog(const Hit& hit, XEvent* ev) {
  auto* d = static_cast<DialogWin*>(hit.widget);
  if (hit.area == 1) {
    if (ev->type == Expose) {
      // Items drawn before the popup was mapped are lost: draw them again.
      d->draw_popup();
      d->draw();
    } else if (ev->type == ButtonPress) d->popup_press(ev->xbutton.y);
    return;
  }
  if (ev->type == Expose) d->draw();
  else if (ev->type == ButtonPress) d->press(ev->xbutton);
}

void dialog_key(void* w, KeySym ks) { static_cast<DialogWin*>(w)->key(ks); }
void dialog_paste(void* w, const char* p, int n) { static_cast<DialogWin*>(w)->paste(p, n); }
void dialog_unfocus(void* w) { static_cast<DialogWin*>(w)->unfocus(); }
void dialog_adjust(void* w, Window parent, int delta) {
  auto* d = static_cast<DialogWin*>(w);
  d->WinBase::adjust_width(parent, delta);
  // entry keeps its own copy of the width, which has to follow every resize.
  d->entry.width = d->width;
  d->draw_prompt();
}

// A null text gives an empty string. The result comes from malloc, so it must go back through
// std::free.
char* copy_text(const char* t) {
  size_t n = t ? std::strlen(t) : 0;
  char* c = static_cast<char*>(std::malloc(n + 1));
  if (n) std::memcpy(c, t, n);
  c[n] = 0;
  return c;
}

}  // namespace

DialogWin::DialogWin(Window pw, Rect r, int rm, bool copy, unsigned long bg, Id i)
    : WinBase(pw, nullptr, r.x, r.y - 14, r.width, 30, rm, i), copy_hist(copy), prompt_bg(col_white) {
  WidgetKind& k = registry(reg_dialog).kind;
  k.owns = dialog_owns;
  k.handle = handle_dialog;
  k.key = dialog_key;
  k.paste = dialog_paste;
  k.unfocus = dialog_unfocus;
  k.adjust_width = dialog_adjust;
  // Without this the dispatcher would drop the focus right after press has set it.
  k.keeps_focus = true;
  register_widget(reg_dialog, this);
  // Pasted text arrives as a property change on this window, hence PropertyChangeMask.
  make_child_window(*this, 0, bg, ExposureMask | ButtonPressMask | PropertyChangeMask);
  entry.width = width;
  entry.char_width = char_width > 0 ? char_width : 1;
}

DialogWin::~DialogWin() {
  close_popup();
  // Key events go to focus_dialog, so it must not keep pointing here.
  if (focus_dialog == this) focus_dialog = nullptr;
  unlist_widget(reg_dialog, this);
  destroy_child_window(*this);
}

void DialogWin::show_label(const char* text, unsigned long bg) {
  // Only the pointer is kept and later redraws read it, so the text must stay alive.
  prompt = text;
  prompt_bg = bg;
  draw_prompt();
}

void DialogWin::set_entry(const char* text) {
  entry.set(text);
  draw_entry();
}

// hist_flag is set before set_entry because draw_entry paints the arrow by it. The closing
// close_popup also empties the history, so add_hist calls belong after this one.
void DialogWin::ask_hist(const char* text, DialogAction a, bool hist_on, DialogHistCmd c, int arg) {
  hist_flag = hist_on;
  set_entry(text);
  action = a;
  hist_cmd = c;
  hist_arg = arg;
  close_popup();
}

void DialogWin::take_focus() {
  drop_text_focus();
  // Set after drop_text_focus, which would reset the cursor to -1 if this dialog already had the
  // focus.
  entry.cursor = entry.text.len;
  focus_dialog = this;
  note_focus_taken();
  draw_entry();
}

void DialogWin::add_hist(const char* text) { hist.add(copy_hist ? copy_text(text) : text, xft_black); }

void DialogWin::do_action() {
  if (!action) {
    alert("dialog: no action specified");
    return;
  }
  // The action may ask again or set the entry, which replaces the buffer.
  char* t = copy_text(entry.text.buf);
  action(t);
  std::free(t);
}

void DialogWin::press(const XButtonEvent& ev) {
  if (ev.button == Button2) {
    request_paste(win);
    return;
  }
  if (ev.button != Button1) return;
  if (hist_flag) {
    if (popup) {
      close_popup();
      return;
    }
    // The arrow takes the last 13 pixels: at width 100, x from 87 on. The command runs first so
    // that it can fill the history; with an empty list open_popup does nothing.
    if (width - ev.x <= 13) {
      if (hist_cmd) hist_cmd(hist_arg);
      open_popup();
      return;
    }
  }
  drop_text_focus();
  entry.click(ev.x);
  focus_dialog = this;
  draw_entry();
}

void DialogWin::popup_press(int y) {
  int row = row_at(y, 0, 14, hist.lst_ind);
  if (row < 0) return;
  // Must precede close_popup, which frees the row's text when the history holds copies.
  set_entry(hist.items[row].text);
  close_popup();
}

void DialogWin::key(KeySym ks) {
  bool ret = entry.key(int(ks), ctrl_key != 0);
  draw_entry();
  if (ret) do_action();
}

void DialogWin::paste(const char* p, int n) {
  // The paste was requested earlier and the focus may have gone since; its text is then dropped.
  if (entry.cursor < 0) return;
  entry.paste(p, n);
  draw_entry();
}

void DialogWin::unfocus() {
  entry.cursor = -1;
  if (focus_dialog == this) focus_dialog = nullptr;
  draw_entry();
}

void DialogWin::open_popup() {
  if (hist.lst_ind < 0) return;
  int w = 0;
  for (int i = 0; i <= hist.lst_ind; ++i) {
    hist.items[i].nr = i;
    int tw = text_width(hist.items[i].text);
    if (tw > w) w = tw;
  }
  popup_w = w + 6;
  popup = create_popup(win, 0, height + 2, 14 * hist.count(), popup_w, ExposureMask | ButtonPressMask, &popup_pos);
  popup_xft = XftDrawCreate(dpy, popup, vis, cmap);
  draw_popup();
}

void DialogWin::close_popup() {
  // The history is freed and emptied even when no popup is open, as the test for one comes later.
  for (int i = 0; copy_hist && i <= hist.lst_ind; ++i) std::free(const_cast<char*>(hist.items[i].text));
  hist.reset();
  if (!popup) return;
  XftDrawDestroy(popup_xft);
  XDestroyWindow(dpy, popup);
  popup = 0;
  popup_xft = nullptr;
}

void DialogWin::draw_popup() {
  if (!popup) return;
  for (int i = 0; i <= hist.lst_ind; ++i) {
    const MenuItem& it = hist.items[i];
    xft_draw_string(popup_xft, it.col ? it.col : xft_black, Point(4, i * 14 + 11), it.text, 0, popup_w);
  }
}

void DialogWin::draw_prompt() {
  if (!prompt) return;
  clear_area(Rect(0, 0, width, 14));
  fill_color_rect(win, prompt_bg, Rect(0, 0, imin(text_width(prompt) + 4, width), 14));
  xft_draw_string(xft, xft_black, Point(2, 10), prompt, 0, width);
}

void DialogWin::draw_entry() {
  fill_color_rect(win, col_white, Rect(0, 14, width - 1, height - 14));
  // cursor_x may scroll the text, so it has to run before shown is read. With 20 characters and an
  // offset of 5, len becomes 15.
  int cx = entry.cursor_x();
  if (cx >= 0) draw_color_line(win, 2, col_black, Point(cx, 16), Point(cx, 28));
  const char* shown = entry.text.shown();
  int len = entry.text.len - int(shown - entry.text.buf);
  draw_mono(xft, 2, height - 4, shown, len, hist_flag ? width - 14 : width - 1);
  if (hist_flag) {
    fill_color_rect(win, scheme_grey[3], Rect(width - 14, 14, 14, height - 14));
    fill_color_triangle(win, col_black, Point(width - 7, 24), Point(width - 11, 18), Point(width - 3, 18));
  }
  set_width_color(1, col_border);
  // X outlines reach one pixel beyond the given size, so at height 30 the bottom edge falls on the
  // last row, 29.
  XDrawRectangle(dpy, win, gc, 0, 14, unsigned(width - 1), unsigned(height - 15));
}
