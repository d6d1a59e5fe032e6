// Finds the widget that owns an X event's window and acts by event type.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>

#include "toolkit/loop.h"
#include "toolkit/menu.h"
#include "toolkit/registry.h"
#include "toolkit/subwin.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

// The key last pressed other than Ctrl, and the Ctrl key held; both are 0 after a release.
KeySym last_key = 0;
KeySym ctrl_key = 0;
// The widgets with text focus. key_press asks focus_dialog first and gives focus_edit the key only
// when no dialog has the focus.
void* focus_dialog = nullptr;
void* focus_edit = nullptr;

namespace {
int last_button = 0;
// Compared for equality only, so wrapping round does no harm.
unsigned focus_takes = 0;  // counts note_focus_taken

// Search order of the owners of a window.
constexpr RegistryNr search_order[] = {
    reg_dialog,   reg_bgr_graph, reg_editwin,    reg_subwin,     reg_bgr_backgr, reg_rbutwin,
    reg_chmenu,   reg_cmdmenu,   reg_extrbutctrl, reg_hslider,   reg_vslider,    reg_hvslider,
    reg_hscrollbar, reg_vscrollbar, reg_checkbox, reg_button,    reg_textwin};

// Visited in this order when the top window's width changes.
constexpr RegistryNr width_order[] = {
    reg_dialog,  reg_button,  reg_bgr_graph, reg_editwin,  reg_bgr_backgr, reg_hscrollbar,
    reg_vscrollbar, reg_rbutwin, reg_hslider, reg_vslider, reg_hvslider,   reg_checkbox,
    reg_chmenu};

// The first match in search_order wins. hit is filled in before each test so that an owns hook can
// refine part and area; after a false result it holds the last candidate tried and must not be
// used.
bool find_owner(Window win, Hit* hit) {
  for (RegistryNr nr : search_order) {
    WidgetList& list = registry(nr);
    for (int i = 0; i <= list.last; ++i) {
      void* w = list.items[i];
      if (!w) continue;
      hit->kind = nr;
      hit->widget = w;
      hit->part = nullptr;
      hit->area = 0;
      if (list.kind.owns ? list.kind.owns(w, win, hit) : static_cast<WinBase*>(w)->win == win)
        return true;
    }
  }
  return false;
}

void draw_child_labels(WinBase* wb, Rect exposed) {
  for (int i = 0; i <= wb->child_top; ++i) wb->children[i]->draw_label(wb->xft, exposed);
}

void top_expose(XExposeEvent& ev) {
  Rect r(ev.x, ev.y, ev.width, ev.height);
  // The display callback paints first, so the child labels end up on top of it.
  if (top_win->display) top_win->display(top_win->xft, r);
  draw_child_labels(top_win, r);
}

void key_press(XKeyEvent& ev) {
  char buf[10];
  KeySym ks = 0;
  XLookupString(&ev, buf, sizeof buf, &ks, nullptr);
  // Recorded before the key is passed on, because the focused widget's handler reads ctrl_key. The
  // Ctrl key itself is passed on too.
  if (ks == XK_Control_L || ks == XK_Control_R) ctrl_key = ks;
  else last_key = ks;
  if (focus_dialog) {
    if (auto key = registry(reg_dialog).kind.key) key(focus_dialog, ks);
  } else if (focus_edit) {
    if (auto key = registry(reg_editwin).kind.key) key(focus_edit, ks);
  }
}

void key_release(XKeyEvent& ev) {
  char buf[10];
  KeySym ks = 0;
  XLookupString(&ev, buf, sizeof buf, &ks, nullptr);
  if (ks == XK_Control_L || ks == XK_Control_R) ctrl_key = 0;
  else last_key = 0;
}

void width_change(XConfigureEvent& ev) {
  // ConfigureNotify also reports moves and height changes; without a new width there is nothing to
  // do. Going from 800 to 900 hands each listed widget a delta of 100.
  if (ev.window != top_win->win || ev.width == top_win->width) return;
  int delta = ev.width - top_win->width;
  top_win->width = ev.width;
  for (RegistryNr nr : width_order) {
    WidgetList& list = registry(nr);
    for (int i = 0; i <= list.last; ++i) {
      if (!list.items[i]) continue;
      // A kind with its own hook replaces the plain WinBase resize, as the dialog does to keep its
      // entry in step.
      if (list.kind.adjust_width) list.kind.adjust_width(list.items[i], ev.window, delta);
      else list.at(i)->adjust_width(ev.window, delta);
    }
  }
}

// Reads the pasted text from the CLIPBOARD property in pieces of 1024 32-bit
// units; an INCR transfer delivers its chunks as later new values.
void read_paste(Window win, void* widget, void (*paste)(void*, const char*, int)) {
  static Atom incr = XInternAtom(dpy, "INCR", False);
  long offset = 0;
  for (;;) {
    Atom type;
    int format;
    unsigned long nitems = 0, bytes_after = 0;
    unsigned char* data = nullptr;
    // True deletes the property once its end has been read, which is also the signal for an INCR
    // sender to supply the next chunk.
    if (XGetWindowProperty(dpy, win, CLIPBOARD, offset, 1024, True, AnyPropertyType, &type,
                           &format, &nitems, &bytes_after, &data) != Success)
      break;
    // An INCR value only announces a transfer and holds no text, so it is skipped here but still
    // freed and deleted.
    bool text = data && nitems > 0 && format == 8 && type != incr;
    if (text) paste(widget, reinterpret_cast<const char*>(data), static_cast<int>(nitems));
    if (data) XFree(data);
    if (!text || bytes_after == 0) break;
    // A piece that leaves bytes behind is a full 4096 bytes, so the division is exact: 10000 bytes
    // are read at offsets 0, 1024 and 2048.
    offset += static_cast<long>(nitems / 4);  // offsets count 32-bit units
  }
}

void client_message(XClientMessageEvent& ev, bool found, const Hit& hit) {
  if (!ev.send_event || ev.message_type != WM_PROTOCOLS || ev.format != 32 ||
      static_cast<Atom>(ev.data.l[0]) != WM_DELETE_WINDOW)
    return;
  // A subwindow's close request goes to its callback, and is ignored if it has none. A request for
  // another window ends the program.
  if (found && hit.kind == reg_subwin) {
    auto* sw = static_cast<SubWin*>(hit.widget);
    if (sw->close) sw->close(sw->id.id1, sw->id.id2);
    return;
  }
  std::puts("Goodbye!");
  std::fflush(stdout);
  std::exit(0);
}
}  // namespace

int last_pressed_button() { return last_button; }
void note_focus_taken() { ++focus_takes; }
bool text_focus() { return focus_dialog || focus_edit; }

// Each pointer is cleared before its unfocus hook runs, so the hook already sees the focus gone
// and a nested call finds nothing left to drop.
void drop_text_focus() {
  if (focus_dialog) {
    void* d = focus_dialog;
    focus_dialog = nullptr;
    if (auto f = registry(reg_dialog).kind.unfocus) f(d);
  }
  if (focus_edit) {
    void* e = focus_edit;
    focus_edit = nullptr;
    if (auto f = registry(reg_editwin).kind.unfocus) f(e);
  }
}

void request_paste(Window win) {
  if (XGetSelectionOwner(dpy, XA_PRIMARY) == None) return;
  // Asks for the PRIMARY selection, with CLIPBOARD serving just as the name of the property on
  // win. The answer comes later as a PropertyNotify, which leads to read_paste.
  XConvertSelection(dpy, XA_PRIMARY, XA_STRING, CLIPBOARD, win, CurrentTime);
}

namespace {
bool event_trace = false;
}

void set_event_trace(bool on) { event_trace = on; }

void handle_event(XEvent* ev) {
  // Taken before the wheel filter below, so last_pressed_button also reports wheel turns.
  if (ev->type == ButtonPress) last_button = static_cast<int>(ev->xbutton.button);
  // Done before the owner is looked up, so a repeat stops wherever the pointer is when the button
  // is released.
  if (ev->type == ButtonRelease && ev->xbutton.button <= 3) stop_repeat();
  // Wheel turns (buttons 4 and up) are not clicks; the filter looks at the
  // event's own button so a release of button 1 is never lost.
  if ((ev->type == ButtonPress || ev->type == ButtonRelease) && ev->xbutton.button > 3) return;

  Window win = ev->xany.window;
  bool is_top = top_win && win == top_win->win;
  Hit hit;
  bool found = !is_top && find_owner(win, &hit);
  WidgetKind* kind = found ? &registry(hit.kind).kind : nullptr;

  switch (ev->type) {
    case KeyPress: key_press(ev->xkey); break;
    case KeyRelease: key_release(ev->xkey); break;
    case ButtonPress: {
      // Shows whether the handler took the focus. If a button's command calls
      // DialogWin::take_focus, the count goes from, say, 4 to 5 and the new focus survives the
      // drop below.
      unsigned takes = focus_takes;
      if (found && kind->handle) kind->handle(hit, ev);
      // From here on only the kind is consulted, no longer hit.widget.
      if ((!found || !kind->keeps_focus) && focus_takes == takes) drop_text_focus();
      if (is_top || (found && (hit.kind == reg_subwin || hit.kind == reg_bgr_graph ||
                               hit.kind == reg_bgr_backgr)))
        reset_choice_menus();
      break;
    }
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
      if (found && kind->handle) kind->handle(hit, ev);
      break;
    case Expose:
      if (is_top) top_expose(ev->xexpose);
      else if (found && kind->handle) kind->handle(hit, ev);
      break;
    case ConfigureNotify:
      if (is_top) width_change(ev->xconfigure);
      break;
    case PropertyNotify:
      // read_paste's own deletion of the property raises this event as well, with state
      // PropertyDelete; the test for a new value keeps it out.
      if (found && kind->paste && ev->xproperty.state == PropertyNewValue &&
          ev->xproperty.atom == CLIPBOARD)
        read_paste(win, hit.widget, kind->paste);
      break;
    case ClientMessage: client_message(ev->xclient, found, hit); break;
    // Named so that the trace in default reports only types not handled here.
    case UnmapNotify:
    case MapNotify:
    case ReparentNotify:
    case SelectionNotify:
    case GravityNotify:
    case DestroyNotify:
    case NoExpose:
    case GraphicsExpose:
      break;
    default:
      if (event_trace) std::printf("ev type = %d\n", ev->type);
  }
}
