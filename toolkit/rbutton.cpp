/*
 * Keeps two kinds of radio group, each with at most one active button in act. RButWin paints rows
 * in a single window; its act may be set from another thread, so drawing requested there is queued
 * for the GUI thread, and drawn_act records the row last painted as active. ExtRButCtrl owns
 * buttons with windows of their own and routes presses to them. In both groups the setters change
 * the state, repaint what changed and call the command if asked to.
 */
#include "toolkit/rbutton.h"

#include "toolkit/alert.h"
#include "toolkit/child_win.h"
#include "toolkit/draw.h"
#include "toolkit/intops.h"
#include "toolkit/loop.h"
#include "toolkit/registry.h"
#include "toolkit/relaxed.h"
#include "toolkit/row_rules.h"
#include "toolkit/xwindows.h"

namespace {

void handle_rbutwin(const Hit& hit, XEvent* ev) {
  auto* rw = static_cast<RButWin*>(hit.widget);
  if (ev->type == Expose) rw->draw();
  else if (ev->type == ButtonPress) rw->press(ev->xbutton.y);
}

void draw_act_of(void* w) { static_cast<RButWin*>(w)->draw_act(); }
void draw_all_of(void* w) { static_cast<RButWin*>(w)->draw(); }
void draw_ext(void* w) { static_cast<RExtButton*>(w)->draw(); }

bool ctrl_owns(void* w, Window win, Hit* hit) {
  auto* c = static_cast<ExtRButCtrl*>(w);
  for (int i = 0; i <= c->last; ++i)
    if (c->buts[i]->win == win) {
      // Passes the button found on to handle_ctrl, which need not search again.
      hit->part = c->buts[i];
      return true;
    }
  return false;
}

void handle_ctrl(const Hit& hit, XEvent* ev) {
  auto* b = static_cast<RExtButton*>(hit.part);
  if (ev->type == Expose) b->draw();
  else if (ev->type == ButtonPress) static_cast<ExtRButCtrl*>(hit.widget)->press(b);
}

}  // namespace

RButWin::RButWin(WinBase* pw, Rect r, int rm, const char* title, bool reclick, RButCmd c, unsigned long,
                 Id i)
    : WinBase(pw->win, title, r.x, r.y, r.width, r.height, rm, i),
      reclick_deselects(reclick), cmd(c) {
  registry(reg_rbutwin).kind.handle = handle_rbutwin;
  register_widget(reg_rbutwin, this);
  make_child_window(*this, 1, col_rbutwin_bg, ExposureMask | ButtonPressMask);
  if (title) {
    titled_in = pw;
    pw->add_child(this);
  }
}

RButWin::~RButWin() {
  // titled_in is null for a window without title, which was never added to a parent.
  drop_child(titled_in, this);
  for (int i = 0; i <= buts.lst_ind; ++i) delete row(i);
  unlist_widget(reg_rbutwin, this);
  destroy_child_window(*this);
}

RButton* RButWin::add_rbut(Label lab, XftColor* col) {
  auto* rb = new RButton(buts.lst_ind + 1, lab, col, cmd);
  buts.add(rb);
  // With no active button the new one takes the role, so the first row starts active, and so does
  // a row added after reset_act.
  if (!relaxed_load(act)) {
    relaxed_store(act, rb);
    drawn_act = rb;
  }
  // Before the loop runs, the row is left for an Expose to paint.
  if (loop_running()) post_redraw(this, draw_all_of);
  return rb;
}

void RButWin::press(int y) {
  int nr = row_at(y, y_off, rbut_row_height, buts.lst_ind);
  if (nr < 0) return;
  RButton* rb = row(nr);
  if (rb != relaxed_load(act)) {
    relaxed_store(act, rb);
    draw_act();
  } else if (reclick_deselects) {
    relaxed_store(act, nullptr);
    draw_act();
  }
  // Runs for a press on the active row too, whether or not that deselected it; the arguments are
  // the same, so the command must ask act_rbutnr to tell.
  if (cmd) cmd(id.id1, id.id2, rb->nr, 1);
}

void RButWin::draw_rbut(RButton* rb) {
  int top = rb->nr * rbut_row_height - y_off;
  unsigned long bg = rb == relaxed_load(act) ? col_active : col_rbutwin_bg;
  fill_color_rect(win, bg, Rect(1, top, width - 2, rbut_row_height));
  if (rb->label.text)
    xft_draw_string(xft, rb->text_col, Point(4, top + 11), rb->label.text, 0, width);
  else if (rb->label.draw)
    rb->label.draw(win, xft, id, rb->nr, y_off);
}

void RButWin::draw_act() {
  if (!on_gui_thread()) {
    post_redraw(this, draw_act_of);
    return;
  }
  // Read once, as another thread may change act meanwhile. Just two rows are repainted: the one
  // last shown active and the present one. A queued call reads act when it runs, so several quick
  // changes end in the latest.
  RButton* now = relaxed_load(act);
  if (drawn_act && drawn_act != now) draw_rbut(drawn_act);
  drawn_act = now;
  if (now) draw_rbut(now);
}

void RButWin::draw() {
  if (!on_gui_thread()) {
    post_redraw(this, draw_all_of);
    return;
  }
  for (int i = 0; i <= buts.lst_ind; ++i) draw_rbut(row(i));
  drawn_act = relaxed_load(act);
}

void RButWin::set_act_rbut(RButton* rb, int fire) {
  relaxed_store(act, rb);
  // The command runs before the repaint, so if it picks another button, that one is drawn. A null
  // rb deselects and calls no command.
  if (fire && cmd && rb) cmd(id.id1, id.id2, rb->nr, fire);
  draw_act();
}

void RButWin::reset_act() {
  relaxed_store(act, nullptr);
  draw_act();
}

void RButWin::set_rbutnr(int nr, int fire, bool redraw) {
  if (nr < 0 || nr > buts.lst_ind) {
    alert("set_rbutnr: bad index %d", nr);
    return;
  }
  relaxed_store(act, row(nr));
  // Without redraw, drawn_act still names the old row, so a later draw_act repaints both rows
  // correctly.
  if (redraw) draw_act();
  if (fire && cmd) cmd(id.id1, id.id2, nr, fire);
}

int RButWin::act_rbutnr() {
  RButton* now = relaxed_load(act);
  if (!now) return -1;
  // The pointer is looked up by comparison and not dereferenced, so an act outside the list ends
  // in the alert and 0.
  for (int i = 0; i <= buts.lst_ind; ++i)
    if (row(i) == now) return i;
  alert("act_rbutnr: act button unknown");
  return 0;
}

RButton* RButWin::nr2rb(int nr) {
  if (nr < 0 || nr > buts.lst_ind) {
    alert("nr2rb: bad index %d", nr);
    return nullptr;
  }
  return row(nr);
}

void RButWin::re_label(RButton* rb, const char* text) {
  rb->label = Label(text);
  if (on_gui_thread()) draw_rbut(rb);
  else post_redraw(this, draw_all_of);
}

// Removes and frees a button, then moves the later rows up. It paints directly, without the queue
// that draw uses, so it belongs on the GUI thread.
void RButWin::del_rbut(RButton* rb) {
  int at = -1;
  for (int i = 0; i <= buts.lst_ind; ++i)
    if (row(i) == rb) at = i;
  if (at < 0) {
    alert("del_rbut: rbutton unknown");
    return;
  }
  if (rb == relaxed_load(act)) {
    relaxed_store(act, nullptr);
    drawn_act = nullptr;
  }
  if (rb == drawn_act) drawn_act = nullptr;  // a redraw still pending elsewhere
  int last = buts.lst_ind;
  // The last row's place falls vacant whichever button goes. Deleting row 1 of 5 clears row 4,
  // then the old rows 2 to 4 are renumbered 1 to 3 and painted over their new places.
  fill_color_rect(win, col_rbutwin_bg, Rect(1, last * rbut_row_height - y_off, width - 2, rbut_row_height));
  for (int i = at; i < last; ++i) {
    buts.buf[i] = buts.buf[i + 1];
    --row(i)->nr;
    draw_rbut(row(i));
  }
  buts.buf[buts.lst_ind--] = nullptr;
  delete rb;
}

void RButWin::set_y_off(int off) {
  // When no redraw is called for, the old offset stays in force.
  if (!rbut_y_off_redraws(y_off, off)) return;
  y_off = off;
  clear();
  draw();
}

void RButWin::empty() {
  for (int i = 0; i <= buts.lst_ind; ++i) {
    delete row(i);
    buts.buf[i] = nullptr;
  }
  buts.lst_ind = -1;
  // Both pointers named buttons that are now freed; the next add_rbut makes its button active
  // again.
  relaxed_store(act, nullptr);
  drawn_act = nullptr;
  y_off = 0;
  clear();
}

// The global style is copied, so a later change of ext_rbut_style affects only buttons made
// afterwards. A height of 0 stands for 16.
RExtButton::RExtButton(Window pw, Rect r, int rm, Label lab, ExtRButCmd c, Id i)
    : WinBase(pw, nullptr, r.x, r.y, r.width, r.height ? r.height : 16, rm, i),
      style(ext_rbut_style), label_of(lab), cmd(c) {
  make_child_window(*this, 0, static_cast<unsigned long>(style.param), ExposureMask | ButtonPressMask);
}

RExtButton::~RExtButton() { destroy_child_window(*this); }

void RExtButton::draw() {
  if (!on_gui_thread()) {
    post_redraw(this, draw_ext);
    return;
  }
  clear();
  if (style.st == 0) {
    set_width_color(1, col_border);
    XDrawRectangle(dpy, win, gc, 0, 0, unsigned(width - 1), unsigned(height - 1));
    fill_color_rect(win, on ? col_red : col_bg, Rect(1, 1, 8, height - 2));
    xft_draw_string(xft, xft_black, Point(12, height - 5), label_of.text, 0, width);
    return;
  }
  if (style.st != 1) return;
  fill_shaded(win, Rect(1, 1, width - 2, height - 2), scheme_beige, true);
  if (on) {
    set_width_color(2, col_red);
    XDrawRectangle(dpy, win, gc, 1, 1, unsigned(width - 2), unsigned(height - 2));
  } else {
    set_width_color(1, col_white);
    XDrawRectangle(dpy, win, gc, 0, 0, unsigned(width - 2), unsigned(height - 2));
    set_color(col_border);
    XDrawRectangle(dpy, win, gc, 1, 1, unsigned(width - 2), unsigned(height - 2));
  }
  // The graphics context is shared, so the 2 px width of the active frame is set back.
  set_line_width(1);
  const char* t = label_of.text;
  if (!t) {
    if (label_of.draw) label_of.draw(win, xft, id, 0, 0);
  } else if (label_of.undersc >= 0) {
    xft_draw_string(xft, xft_black, Point(4, height - 5), t, 0, width);
    XGlyphInfo gi;
    // Measures the text before the underscored letter: for "Play" with undersc = 2 the width of
    // "Pl" places a 6 px line under the "a". The count stops at the end of the text, should
    // undersc lie beyond it.
    int n = 0;
    while (n < label_of.undersc && n < text_chars_max && t[n]) ++n;
    XftTextExtents8(dpy, font_normal, reinterpret_cast<const FcChar8*>(t), n, &gi);
    draw_color_line(win, 1, col_black, Point(gi.xOff + 4, height - 4), Point(gi.xOff + 10, height - 4));
  } else {
    xft_draw_string(xft, xft_black, Point(4, height - 4), t, 0, width);
  }
}

// The array length must equal the initial capacity, which add_extbut relies on to know when to
// grow.
ExtRButCtrl::ExtRButCtrl(ExtRButCmd c) : buts(new RExtButton*[20]()), cmd(c) {
  WidgetKind& k = registry(reg_extrbutctrl).kind;
  k.owns = ctrl_owns;
  k.handle = handle_ctrl;
  register_widget(reg_extrbutctrl, this);
}

ExtRButCtrl::~ExtRButCtrl() {
  for (int i = 0; i <= last; ++i) delete buts[i];
  delete[] buts;
  unlist_widget(reg_extrbutctrl, this);
}

RExtButton* ExtRButCtrl::add_extbut(Window pw, Rect r, int rm, Label lab, Id i) {
  // The 21st button doubles the array to 40. Only the pointers move, so buttons handed out earlier
  // stay valid; the group keeps ownership and deletes them.
  if (last + 1 == capacity) buts = re_alloc<RExtButton*>(buts, capacity, nullptr);
  auto* b = new RExtButton(pw, r, rm, lab, cmd, i);
  buts[++last] = b;
  return b;
}

// A press on the active button switches it off and leaves none active. The button switched off by
// a press on another gets no command call of its own.
void ExtRButCtrl::press(RExtButton* b) {
  if (b->on) {
    b->on = false;
    b->draw();
    act = nullptr;
  } else {
    b->on = true;
    if (act && act != b) {
      act->on = false;
      act->draw();
    }
    act = b;
    b->draw();
  }
  if (b->cmd) b->cmd(b->id.id1, b->id.id2, b->on);
}

void ExtRButCtrl::set_rbut(RExtButton* b, int fire) {
  // The old button goes off before b is looked up, so an unknown b leaves the group with none
  // active.
  if (act) {
    act->on = false;
    act->draw();
    act = nullptr;
  }
  bool found = false;
  for (int i = 0; i <= last; ++i) found |= buts[i] == b;
  if (!found) {
    alert("set_rbut: exp button not found");
    return;
  }
  b->on = true;
  act = b;
  b->draw();
  if (fire && b->cmd) b->cmd(b->id.id1, b->id.id2, true);
}

// Switches the active button off without calling its command.
void ExtRButCtrl::reset() {
  if (act) {
    act->on = false;
    act->draw();
  }
  act = nullptr;
}
