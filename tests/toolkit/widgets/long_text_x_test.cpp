// Texts of any length in every widget that shows outside text: only the part
// that can be seen goes to the server, so a 300,000-character line draws its
// start and the program lives on. The edit window draws only lines in view.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <functional>
#include <string>

#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/button.h"
#include "toolkit/dialog_win.h"
#include "toolkit/edit_win.h"
#include "toolkit/loop.h"
#include "toolkit/menu.h"
#include "toolkit/rbutton.h"
#include "toolkit/textwin.h"
#include "toolkit/xwindows.h"

namespace {

const std::string& huge() {
  static const std::string t = "begin " + std::string(300000, 'W') + " end";
  return t;
}

// Pixels of r in win that differ from bg: the drawn text.
int ink(Window win, Rect r, unsigned long bg) {
  XSync(dpy, False);
  int n = 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x)
      if (pixel_at(dpy, win, x, y) != bg) ++n;
  return n;
}

// A round trip: the server still talks to us.
bool alive(Window win) {
  XWindowAttributes a;
  return XGetWindowAttributes(dpy, win, &a) != 0;
}

void noop_cmd(int, int) {}
void noop_rbut(int, int, int, int) {}
void noop_fill(int, int) {}
void noop_item(int, int, MenuItem*) {}
void noop_fill0() {}
void noop_action(const char*) {}

TEST(LongText, ShownCharsStopAtTheEdge) {
  std::string w(1000, 'W');
  int one = text_width("W");
  ASSERT_GT(one, 0);
  struct Case {
    int avail, expect;
  } cases[] = {{0, 0}, {1, 1}, {one, 1}, {one + 1, 2}, {10 * one, 10}, {10 * one + 1, 11}, {100000, 1000}};
  for (const Case& c : cases) EXPECT_EQ(shown_chars(font_normal, w.c_str(), 1000, c.avail), c.expect) << c.avail;
  // However wide the room, one request never carries more than the cap.
  EXPECT_EQ(shown_chars(font_normal, huge().c_str(), int(huge().size()), 1 << 30), text_chars_max);
  EXPECT_LE(text_width(huge().c_str()), text_px_max + one);
}

TEST(LongText, EditWindowDrawsTheStartOfAHugeLineAndStaysEditable) {
  focus_top();
  EditWin e(test_top(), Rect(10, 10, 300, 60), 0, true, nullptr, Id('lt'));
  e.set_line(huge().c_str(), 0);
  e.set_line("second", 1);
  e.draw();
  EXPECT_GT(ink(e.win, Rect(0, 0, 80, 14), col_white), 0);
  EXPECT_TRUE(alive(e.win));
  // Typing goes into the huge line where the click put the cursor.
  click(dpy, e.win, 15 * char_width + 1, 3);
  pump();
  tap_key(dpy, XK_x);
  pump();
  EXPECT_EQ(e.text.length(0), int(huge().size()) + 1);
  EXPECT_EQ(std::string(e.text.text(0), 20), "begin WWWWWWWWWxWWWW");
  EXPECT_STREQ(e.text.text(1), "second");
  // With the cursor at the line's end the view scrolls there and the end shows.
  e.text.col = e.text.length(0);
  e.draw();
  EXPECT_TRUE(alive(e.win));
  EXPECT_GT(ink(e.win, Rect(150, 0, 140, 14), col_white), 20);
  drop_text_focus();
  pump();
}

TEST(LongText, EditWindowDrawsOnlyLinesInView) {
  EditWin e(test_top(), Rect(10, 80, 200, 70), 0, false, nullptr, Id('lv'));  // five lines
  for (int i = 0; i < 2000; ++i) e.set_line("12", i);
  long before = e.lines_drawn;
  e.draw();
  EXPECT_LE(e.lines_drawn - before, 7);
  // A line far below the view changes: nothing is drawn.
  before = e.lines_drawn;
  e.set_line("99", 1500);
  EXPECT_EQ(e.lines_drawn, before);
  // After scrolling there it is drawn, with its neighbours only.
  e.set_y_off(1498 * edit_line_height);
  EXPECT_LE(e.lines_drawn - before, 7);
  EXPECT_GT(e.lines_drawn, before);
}

// A widget showing the huge text: the window where its start should show.
struct Shown {
  const char* what;
  std::function<Window()> make;
  Rect start;  // a place of the text's first letters in that window
  unsigned long bg;
};

TEST(LongText, EveryWidgetShowsTheStartOfAHugeTextAndTheServerGoesOn) {
  const char* t = huge().c_str();
  const Shown widgets[] = {
      {"prompt bar",
       [&] {
         auto* d = new DialogWin(test_top(), Rect(10, 180, 300, 0), 0, true, col_white, Id('ld'));
         d->show_label(t, col_pink);
         return d->win;
       },
       Rect(2, 0, 40, 13), col_pink},
      {"prompt entry",
       [&] {
         auto* d = new DialogWin(test_top(), Rect(10, 220, 300, 0), 0, true, col_white, Id('le'));
         d->ask(t, noop_action);
         return d->win;
       },
       Rect(2, 16, 40, 13), col_white},
      {"prompt history",
       [&] {
         auto* d = new DialogWin(test_top(), Rect(10, 260, 300, 0), 0, true, col_white, Id('lh'));
         d->ask_hist("x", noop_action, true, nullptr, 0);
         d->add_hist(t);
         d->open_popup();
         pump();
         d->draw_popup();
         return d->popup;
       },
       Rect(4, 0, 40, 13), col_white},
      {"alert lines",
       [&] {
         auto* w = new TextWin(test_top(), Rect(10, 300, 300, 0), 0, 2, Id('lw'));
         w->add_text(t, xft_black);
         w->add_text("far#99999999 off", xft_black);  // a tab mark beyond the edge
         return w->win;
       },
       Rect(4, 0, 40, 13), col_white},
      {"list of radio buttons",
       [&] {
         auto* r = new RButWin(test_top_win(), Rect(320, 10, 120, 60), 0, nullptr, false, noop_rbut, col_white,
                               Id('lr'));
         r->add_rbut(Label(t), xft_black);
         r->draw();
         return r->win;
       },
       Rect(4, 0, 40, 13), col_active},
      {"choice menu",
       [&] {
         auto* m = new ChMenu(test_top(), Rect(320, 100, 120, 0), 0, noop_fill, noop_item, "M", Style(2, 0, 0),
                              col_white, Id('lc'));
         m->set_choice(0, t);
         m->draw();
         return m->win;
       },
       Rect(4, 15, 40, 13), col_white},
      {"choice menu list",
       [&] {
         auto* m = new ChMenu(test_top(), Rect(320, 160, 120, 0), 0, noop_fill, noop_item, "M", Style(2, 0, 0),
                              col_white, Id('lm'));
         m->add_item(t, xft_black);
         m->open_popup();
         pump();
         m->draw_items();
         return m->popup;
       },
       Rect(4, 0, 40, 13), col_white},
      {"command menu list",
       [&] {
         auto* m = new CmdMenu(test_top(), Rect(320, 260, 0, 0), 0, noop_fill0, "C", col_white);
         m->add_mbut(t, noop_cmd, 0, 0);
         m->open_popup();
         pump();
         m->draw_button(0);
         return m->popup;
       },
       Rect(4, 2, 40, 15), col_pale[0]},
      {"button",
       [&] {
         auto* b = new Button(test_top(), Rect(320, 320, 100, 18), 0, Label(t), noop_cmd, Id('lb'));
         b->draw();
         return b->win;
       },
       Rect(3, 2, 40, 14), 0},
  };
  for (const Shown& w : widgets) {
    Window win = w.make();
    pump();
    EXPECT_TRUE(alive(win)) << w.what;
    if (w.bg) {
      EXPECT_GT(ink(win, w.start, w.bg), 20) << w.what;
    }
  }
}

}  // namespace
