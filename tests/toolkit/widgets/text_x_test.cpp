/*
 * Drives edit windows, dialogs and buttons on a real X display: each test builds its widgets in
 * the shared top window, sends clicks and keys, pumps the event loop and then compares text, focus
 * and pixels. Callbacks record into file-wide state (the calls list, the action counter and the
 * last action text), so a test resets what it counts before it acts. The paste test also runs a
 * second X client on its own thread, which serves the selection while the main thread pumps.
 */
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/button.h"
#include "toolkit/dialog_win.h"
#include "toolkit/edit_win.h"
#include "toolkit/loop.h"
#include "toolkit/xwindows.h"

namespace {

using Calls = std::vector<std::string>;

void on_key(int, int, int ctrl, int ks) { calls().push_back("key " + std::to_string(ctrl) + " " + std::to_string(ks)); }

// Returning through c_str() cuts the 64 KB buffer at the first NUL; the buffer must stay larger
// than the longest pasted text.
std::string all_text(EditWin& e) {
  std::string buf(1 << 16, '\0');
  e.get_text(buf.data(), int(buf.size()));
  return buf.c_str();
}

// Printable ASCII characters equal their keysyms, so a cast is enough; only newline and space are
// mapped by name. The events are pumped once, after the last key.
void type(const char* s) {
  for (; *s; ++s) tap_key(dpy, *s == '\n' ? XK_Return : *s == ' ' ? XK_space : KeySym(*s));
  pump();
}

TEST(EditWinX, ClickTypeSplitJoinAndKeyCommand) {
  focus_top();
  clear_calls();
  EditWin e(test_top(), Rect(10, 100, 300, 140), 0, true, on_key, Id('ed'));
  pump();
  click(dpy, e.win, 200, 100);
  pump();
  EXPECT_EQ(focus_edit, &e);
  // The cursor bar of the empty line 0.
  EXPECT_EQ(pixel_at(dpy, e.win, 2, 7), col_black);
  EXPECT_EQ(pixel_at(dpy, e.win, 6, 7), col_white);
  type("ab\n\n");
  EXPECT_EQ(all_text(e), "ab\n\n\n");
  EXPECT_EQ(e.text.line, 2);
  tap_key(dpy, XK_BackSpace);
  tap_key(dpy, XK_BackSpace);
  // The two BackSpaces have joined the empty lines back to "ab"; Left then puts the cursor between
  // a and b, so x gives "axb".
  tap_key(dpy, XK_Left);
  type("x");
  EXPECT_EQ(all_text(e), "axb\n");
  // 65293 is Return and 65288 BackSpace; the Left key leaves no entry.
  EXPECT_EQ(calls(), (Calls{"key 0 97", "key 0 98", "key 0 65293", "key 0 65293", "key 0 65288", "key 0 65288",
                            "key 0 120"}));
  drop_text_focus();
  pump();
  type("z");
  EXPECT_EQ(all_text(e), "axb\n");
}

TEST(EditWinX, ReadOnlyWindowTakesNoFocus) {
  focus_top();
  EditWin e(test_top(), Rect(10, 250, 300, 40), 0, false, nullptr, Id(2));
  e.set_line("fixed", 0);
  pump();
  click(dpy, e.win, 5, 5);
  pump();
  EXPECT_EQ(focus_edit, nullptr);
  type("q");
  EXPECT_EQ(all_text(e), "fixed\n");
}

// A second X client that owns PRIMARY and answers conversions with the text,
// whole or, with a chunk size, through INCR transfers.
struct SelectionOwner {
  Display* d;
  Window w;
  std::string text;
  int chunk;
  std::atomic<bool> stop{false};
  std::thread th;

  SelectionOwner(std::string t, int chunk_size) : d(XOpenDisplay(nullptr)), text(std::move(t)), chunk(chunk_size) {
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, XA_PRIMARY, w, CurrentTime);
    // The server must know the new owner before a test asks for the selection. From the thread's
    // start until join, only the thread uses this connection, so Xlib needs no locking here.
    XSync(d, False);
    th = std::thread([this] { serve(); });
  }
  ~SelectionOwner() {
    stop = true;
    // The thread must have ended before its window and display connection go away.
    th.join();
    XDestroyWindow(d, w);
    XCloseDisplay(d);
  }
  void serve() {
    Atom incr = XInternAtom(d, "INCR", False);
    Window req_win = 0;
    Atom req_prop = None;
    size_t sent = 0;
    bool incr_on = false;
    while (!stop) {
      // XNextEvent blocks when the queue is empty, and the loop would then never see stop.
      if (!XPending(d)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == SelectionRequest) {
        XSelectionRequestEvent& r = ev.xselectionrequest;
        req_win = r.requestor;
        req_prop = r.property;
        if (chunk > 0) {
          long size = long(text.size());
          // Selected before the property is written, so that the requestor's first delete is
          // reported to this client.
          XSelectInput(d, req_win, PropertyChangeMask);
          // Xlib takes format 32 data as an array of long, whatever the size of long, hence the
          // type of size.
          XChangeProperty(d, req_win, req_prop, incr, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
          incr_on = true;
          sent = 0;
        } else {
          XChangeProperty(d, req_win, req_prop, XA_STRING, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        }
        // The notification goes out only after the property is set, since the requestor reads the
        // property on receiving it.
        XEvent n{};
        n.xselection.type = SelectionNotify;
        n.xselection.requestor = r.requestor;
        n.xselection.selection = r.selection;
        n.xselection.target = r.target;
        n.xselection.property = r.property;
        n.xselection.time = r.time;
        XSendEvent(d, r.requestor, False, 0, &n);
        XFlush(d);
      } else if (ev.type == PropertyNotify && incr_on && ev.xproperty.window == req_win &&
                 ev.xproperty.atom == req_prop && ev.xproperty.state == PropertyDelete) {
        // Every delete by the requestor asks for the next piece. For 10258 bytes and chunk 4000
        // the pieces are 4000, 4000, 2258 and 0; the empty one tells the requestor that the
        // transfer is complete.
        size_t n = std::min(text.size() - sent, size_t(chunk));
        XChangeProperty(d, req_win, req_prop, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data() + sent), int(n));
        sent += n;
        if (n == 0) incr_on = false;
        XFlush(d);
      }
    }
  }
};

// Numbered lines make a lost or swapped piece visible in the comparison. The loop stops at the
// first whole line reaching 10240 bytes: 288 lines, 10258 bytes.
std::string paste_text() {
  std::string t;
  for (int i = 0; t.size() < 10240; ++i) t += "paste line " + std::to_string(i) + ": the quick brown fox\n";
  return t;
}

TEST(EditWinX, PasteOfTenKilobytesFromSecondClientArrivesWhole) {
  const int chunks[] = {0, 4000};
  for (int chunk : chunks) {
    focus_top();
    clear_calls();
    std::string text = paste_text();
    SelectionOwner owner(text, chunk);
    EditWin e(test_top(), Rect(10, 300, 300, 100), 0, true, on_key, Id(3));
    pump();
    click(dpy, e.win, 5, 5);
    pump();
    click(dpy, e.win, 5, 5, 2);
    // The data arrives over several round trips to the other client, so this polls, at most 50
    // times, and stops as soon as the text is complete.
    for (int i = 0; i < 50 && all_text(e) != text + "\n"; ++i) pump_for(20);
    EXPECT_EQ(all_text(e), text + "\n") << "chunk " << chunk;
    size_t newlines = std::count(text.begin(), text.end(), '\n');
    // The key callback runs once per pasted newline, not once per character.
    EXPECT_EQ(calls().size(), newlines) << "chunk " << chunk;
    drop_text_focus();
  }
}

int actions = 0;
std::string last_action;
DialogWin* asking = nullptr;

void on_action(const char* t) {
  ++actions;
  last_action = t;
}

// Asks again on its own dialog, which replaces the entry buffer.
void ask_again(const char* t) {
  ++actions;
  std::string big(400, 'r');
  asking->ask(big.c_str(), on_action);
  asking->set_entry("other");
  // Reading t after ask and set_entry checks that the text handed to an action outlives the
  // replaced entry buffer.
  last_action = t;
}

void fill_history(int) {
  asking->add_hist("first");
  asking->add_hist("second");
  asking->add_hist("third");
}

TEST(DialogWinX, ReturnRunsActionOnceWithTheEntry) {
  focus_top();
  DialogWin d(test_top(), Rect(320, 120, 200, 0), 0, true, col_cream, Id(9));
  d.show_label("name?", col_pink);
  d.ask("tune", on_action);
  pump();
  EXPECT_EQ(pixel_at(dpy, d.win, 1, 2), col_pink);
  actions = 0;
  // x 100 lies to the right of "tune", so the cursor lands at its end and the typed 1 is appended.
  click(dpy, d.win, 100, 22);
  pump();
  EXPECT_EQ(focus_dialog, &d);
  type("1\n");
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(last_action, "tune1");
  type("x");  // no cursor after Return
  // Return still runs the action without a cursor, and the entry is unchanged because x was not
  // inserted.
  tap_key(dpy, XK_Return);
  pump();
  EXPECT_EQ(actions, 2);
  EXPECT_EQ(last_action, "tune1");
  drop_text_focus();
}

TEST(DialogWinX, ActionMayAskAgainOnItsOwnDialog) {
  focus_top();
  DialogWin d(test_top(), Rect(320, 160, 200, 0), 0, false, col_cream, Id(10));
  asking = &d;
  d.ask(std::string(120, 'q').c_str(), ask_again);
  pump();
  click(dpy, d.win, 5, 22);
  pump();
  actions = 0;
  tap_key(dpy, XK_Return);
  pump();
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(last_action, std::string(120, 'q'));
  EXPECT_STREQ(d.entry.text.buf, "other");
  drop_text_focus();
}

TEST(DialogWinX, HistoryPopupEntersTheClickedRowAndEmpties) {
  focus_top();
  DialogWin d(test_top(), Rect(320, 200, 200, 0), 0, true, col_cream, Id(11));
  asking = &d;
  d.ask_hist("", on_action, true, fill_history, 0);
  pump();
  // Ten pixels inside the right edge of the 200 wide dialog, where a click opens the history
  // popup.
  click(dpy, d.win, 200 - 10, 22);
  pump();
  ASSERT_NE(d.popup, 0u);
  // The last of the three entries has index 2; an emptied list has -1.
  EXPECT_EQ(d.hist.lst_ind, 2);
  // Each row shows its text once the popup is on screen.
  for (int row = 0; row < 3; ++row) {
    int dark = 0;
    for (int y = row * 14 + 2; y < row * 14 + 13; ++y)
      for (int x = 4; x < 40; ++x) {
        unsigned long px = pixel_at(dpy, d.popup, x, y);
        // Counts a pixel as dark when its red, green and blue add up to less than 288, which
        // leaves room for smoothed glyph edges.
        dark += (px >> 16 & 0xff) + (px >> 8 & 0xff) + (px & 0xff) < 3 * 0x60;
      }
    EXPECT_GT(dark, 5) << "row " << row;
  }
  // y 19 falls in row 1 (14 to 27), the entry "second".
  click(dpy, d.popup, 10, 14 + 5);
  pump();
  EXPECT_EQ(d.popup, 0u);
  EXPECT_EQ(d.hist.lst_ind, -1);
  EXPECT_STREQ(d.entry.text.buf, "second");
  // A click on the popup's border row picks nothing.
  click(dpy, d.win, 200 - 10, 22);
  pump();
  ASSERT_NE(d.popup, 0u);
  // Three rows of 14 cover y 0 to 41, so 43 lies below them and -1 above; both must leave the
  // popup open.
  d.popup_press(3 * 14 + 1);
  d.popup_press(-1);
  EXPECT_NE(d.popup, 0u);
  d.close_popup();
}

void ask_with_focus(int, int) {
  asking->ask("tune", on_action);
  asking->take_focus();
}

// A button whose command asks gives the entry the keyboard, cursor at its
// end; a button that does not ask takes the focus away as before.
TEST(DialogWinX, AskingButtonGivesTheEntryTheKeyboard) {
  focus_top();
  DialogWin d(test_top(), Rect(320, 280, 200, 0), 0, false, col_cream, Id(14));
  Button ask(test_top(), Rect(320, 320, 40, 0), 0, "ask", ask_with_focus, Id(15));
  Button other(test_top(), Rect(370, 320, 40, 0), 0, "other", nullptr, Id(16));
  asking = &d;
  pump();
  click(dpy, ask.win, 5, 5);
  pump();
  EXPECT_EQ(focus_dialog, &d);
  // "tune" has four characters, so 4 is the position after the last one.
  EXPECT_EQ(d.entry.cursor, 4);
  actions = 0;
  type("1\n");
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(last_action, "tune1");
  click(dpy, ask.win, 5, 5);
  pump();
  click(dpy, other.win, 5, 5);
  pump();
  EXPECT_EQ(focus_dialog, nullptr);
  EXPECT_EQ(d.entry.cursor, -1);
  // With the focus gone, neither the x nor the Return reaches the dialog, and the count stays at
  // 1.
  type("x\n");
  EXPECT_EQ(actions, 1);
}

TEST(DialogWinX, ClickOnEditWindowMovesFocusAway) {
  focus_top();
  DialogWin d(test_top(), Rect(320, 240, 200, 0), 0, false, col_cream, Id(12));
  EditWin e(test_top(), Rect(320, 260, 200, 40), 0, true, nullptr, Id(13));
  d.ask("abc", on_action);
  pump();
  // Two pixels past the third character cell, which puts the cursor after "abc".
  click(dpy, d.win, 3 * char_width + 2, 22);
  pump();
  EXPECT_EQ(d.entry.cursor, 3);
  click(dpy, e.win, 5, 5);
  pump();
  EXPECT_EQ(focus_dialog, nullptr);
  EXPECT_EQ(focus_edit, &e);
  EXPECT_EQ(d.entry.cursor, -1);
  type("k");
  EXPECT_STREQ(d.entry.text.buf, "abc");
  EXPECT_EQ(all_text(e), "k\n");
  drop_text_focus();
}

}  // namespace
