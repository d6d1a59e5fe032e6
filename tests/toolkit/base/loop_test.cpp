// The event loop and the dispatcher, driven by synthetic input through xw_step.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/xserver.h"
#include "tests/toolkit/base/x_env.h"
#include "tests/toolkit/base/x_top.h"
#include "toolkit/bgrwin.h"
#include "toolkit/loop.h"
#include "toolkit/registry.h"
#include "toolkit/subwin.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {
// One callback received: 'd' for down, 'm' for moved, 'u' for up, followed by the arguments as
// given. Keeping all three kinds in one list lets the tests check their order.
struct MouseCall {
  char what;
  int id1, id2, x, y, button;
};
std::vector<MouseCall> mouse_calls;
void down(int a, int b, int x, int y, int bt) { mouse_calls.push_back({'d', a, b, x, y, bt}); }
void moved(int a, int b, int x, int y, int bt) { mouse_calls.push_back({'m', a, b, x, y, bt}); }
void up(int a, int b, int x, int y, int bt) { mouse_calls.push_back({'u', a, b, x, y, bt}); }

TopWin* main_window() { return test_top_win(); }

std::vector<std::pair<int, int>> closes;
void on_close(int a, int b) { closes.emplace_back(a, b); }
}  // namespace

TEST(Loop, UserEventsComeBeforeXEvents) {
  TopWin* tw = main_window();
  pump();
  received_uevs.clear();
  top_exposes.clear();
  std::vector<std::string> order;
  // A plain function pointer is stored, so the lambda cannot capture anything.
  on_uev = [](int tag, int, int) {
    if (tag == 'a') send_uev('b', 0, 0);  // posted inside handle_uev
  };
  // The last argument asks the server for an Expose event. XSync then waits until the server has
  // handled the request, so the event is already there when the steps begin.
  XClearArea(dpy, tw->win, 0, 0, 10, 10, True);  // an Expose is now waiting
  XSync(dpy, False);
  send_uev('a', 1, 2);
  EXPECT_TRUE(xw_step(0));
  // 'b' was posted while 'a' was being handled, after the Expose was already waiting, and must
  // still come first.
  EXPECT_TRUE(xw_step(0));
  ASSERT_EQ(received_uevs.size(), 2u);
  EXPECT_EQ(received_uevs[0].tag, 'a');
  EXPECT_EQ(received_uevs[0].param2, 2);
  EXPECT_EQ(received_uevs[1].tag, 'b');
  // An exposure recorded by now was handled too early; its rectangle is printed to show which one
  // it was.
  for (Rect r : top_exposes) ADD_FAILURE() << r.x << "," << r.y << " " << r.width << "x" << r.height;
  pump();
  ASSERT_FALSE(top_exposes.empty());
  EXPECT_EQ(top_exposes[0].width, 10);
  // The hook is global and would otherwise post events in later tests too.
  on_uev = nullptr;
}

TEST(Loop, WaitEndsWhenAnotherThreadPosts) {
  main_window();
  pump();
  received_uevs.clear();
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    send_uev('late', 5, 6);
  });
  auto t0 = std::chrono::steady_clock::now();
  // A step may return for some other event, so the wait is repeated until the post arrives. The 5
  // seconds keep a lost event from hanging the test.
  while (received_uevs.empty() &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5))
    xw_step(2000);
  // The join comes before the assertion, which returns from the test on failure. Destroying a
  // thread that is still joinable ends the program.
  poster.join();
  ASSERT_EQ(received_uevs.size(), 1u);
  // A single step may wait 2000 ms, so finishing within 1 second shows that the post itself woke
  // the loop and not the timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
}

TEST(Dispatch, GraphAreaGetsDownMovedUp) {
  TopWin* tw = main_window();
  BgrWin bw(tw->win, Rect(20, 20, 100, 60), 0, nullptr, down, moved, up, col_white, Id('gra', 3));
  pump();
  mouse_calls.clear();
  press_button(dpy, bw.win, 10, 12, 1);
  move_pointer(dpy, bw.win, 30, 40);
  release_button(dpy, 1);
  pump();
  // The pointer may be reported more than once on its way, so the count is a minimum and the
  // release is looked for at the end.
  ASSERT_GE(mouse_calls.size(), 3u);
  EXPECT_EQ(mouse_calls.front().what, 'd');
  EXPECT_EQ(mouse_calls.front().id1, 'gra');
  EXPECT_EQ(mouse_calls.front().id2, 3);
  EXPECT_EQ(mouse_calls.front().x, 10);
  EXPECT_EQ(mouse_calls.front().y, 12);
  EXPECT_EQ(mouse_calls[1].what, 'm');
  EXPECT_EQ(mouse_calls[1].x, 30);
  EXPECT_EQ(mouse_calls.back().what, 'u');
  EXPECT_EQ(mouse_calls.back().y, 40);
  EXPECT_EQ(mouse_calls.back().button, 1);
}

TEST(Dispatch, WheelIsIgnoredAndButtonOneWorksRightAfter) {
  TopWin* tw = main_window();
  BgrWin bw(tw->win, Rect(20, 20, 100, 60), 0, nullptr, down, nullptr, up, col_white, Id(1));
  pump();
  mouse_calls.clear();
  // X reports wheel turns as buttons 4 and 5. The callbacks do not see them, but the last pressed
  // button is still noted.
  click(dpy, bw.win, 5, 5, 4);
  click(dpy, bw.win, 5, 5, 5);
  pump();
  EXPECT_TRUE(mouse_calls.empty());
  EXPECT_EQ(last_pressed_button(), 5);
  click(dpy, bw.win, 6, 7, 1);
  pump();
  ASSERT_EQ(mouse_calls.size(), 2u);
  EXPECT_EQ(mouse_calls[0].what, 'd');
  EXPECT_EQ(mouse_calls[1].what, 'u');
}

TEST(Dispatch, ReleaseAlwaysStopsTheRepeat) {
  TopWin* tw = main_window();
  BgrWin bw(tw->win, Rect(20, 20, 100, 60), 0, nullptr, nullptr, nullptr, nullptr, col_white,
            Id(1));
  pump();
  XEvent press{};
  press.type = ButtonPress;
  press.xbutton.window = tw->win;
  press.xbutton.button = 1;
  // The repeat is started from a hand-made press on the main window. The wheel's release leaves it
  // running, and the release of button 1 ends it, even over a different window.
  start_repeat(press);
  click(dpy, bw.win, 5, 5, 4);  // a wheel turn in between
  pump();
  EXPECT_TRUE(repeating());
  click(dpy, bw.win, 5, 5, 1);
  pump();
  EXPECT_FALSE(repeating());
}

TEST(Dispatch, KeysSetLastKeyAndCtrlKey) {
  TopWin* tw = main_window();
  // The pointer is placed over the main window so that the key events reach it.
  move_pointer(dpy, tw->win, 300, 250);
  key_down(dpy, XK_Control_L);
  key_down(dpy, XK_a);
  pump();
  EXPECT_EQ(ctrl_key, static_cast<KeySym>(XK_Control_L));
  EXPECT_EQ(last_key, static_cast<KeySym>(XK_a));
  key_up(dpy, XK_a);
  pump();
  // Releasing the letter clears last_key alone. The control key is held in its own variable until
  // it is released itself.
  EXPECT_EQ(last_key, 0u);
  EXPECT_EQ(ctrl_key, static_cast<KeySym>(XK_Control_L));
  key_up(dpy, XK_Control_L);
  pump();
  EXPECT_EQ(ctrl_key, 0u);
}

TEST(Dispatch, WidthChangeMovesAndWidensByResizeMode) {
  TopWin* tw = main_window();
  // The number after the rectangle is the resize mode: 0 stays put, 1 moves with the right edge, 2
  // grows with it. Widening the main window by 30 takes the second from x 100 to 130 and the third
  // from width 50 to 80.
  BgrWin fixed(tw->win, Rect(10, 100, 50, 20), 0, nullptr, col_white, 0, Id(1));
  BgrWin mover(tw->win, Rect(100, 100, 50, 20), 1, nullptr, col_white, 0, Id(2));
  BgrWin widener(tw->win, Rect(200, 100, 50, 20), 2, nullptr, col_white, 0, Id(3));
  pump();
  int w0 = tw->width;
  XResizeWindow(dpy, tw->win, w0 + 30, tw->height);
  pump();
  EXPECT_EQ(tw->width, w0 + 30);
  EXPECT_EQ(fixed.x, 10);
  EXPECT_EQ(mover.x, 130);
  // The title's rectangle has to move along with its widget, at 2 pixels from its left edge.
  EXPECT_EQ(mover.label_rect.x, 132);
  EXPECT_EQ(widener.width, 80);
  // The server is asked as well, since the toolkit's fields could change without the real window
  // following.
  XWindowAttributes attr;
  XGetWindowAttributes(dpy, mover.win, &attr);
  EXPECT_EQ(attr.x, 130);
  XGetWindowAttributes(dpy, widener.win, &attr);
  EXPECT_EQ(attr.width, 80);
  // Only the height changes: nothing moves.
  XResizeWindow(dpy, tw->win, w0 + 30, tw->height + 40);
  pump();
  EXPECT_EQ(mover.x, 130);
  EXPECT_EQ(widener.width, 80);
  // Narrowing far below zero keeps one pixel.
  XResizeWindow(dpy, tw->win, w0 - 60, tw->height);
  pump();
  // The main window shrinks by 90 from w0 + 30, which would make the width 80 - 90 = -10. X does
  // not allow windows without a size, so 1 is the floor.
  EXPECT_EQ(widener.width, 1);
  // The main window is shared between tests, so its width is put back.
  XResizeWindow(dpy, tw->win, w0, tw->height);
  pump();
}

TEST(Dispatch, WmCloseOfSubWindowCallsItsCloseOnly) {
  SubWin with(" with", Rect(0, 400, 100, 50), true, col_white, nullptr, on_close, Id('sub', 9));
  SubWin without("without", Rect(200, 400, 100, 50), true, col_white, nullptr, nullptr, Id(2));
  pump();
  closes.clear();
  send_wm_close(with.win);
  // A window without a close callback ignores the request and stays visible, so just one call is
  // recorded.
  send_wm_close(without.win);
  pump();
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0], std::make_pair(static_cast<int>('sub'), 9));
  EXPECT_FALSE(without.is_hidden());
}

TEST(Dispatch, TitleTouchingTheExposedRectIsRedrawn) {
  TopWin* tw = main_window();
  BgrWin area(tw->win, Rect(20, 150, 200, 80), 0, nullptr, col_cream, 0, Id(5));
  // The title sits above the child, on the parent's surface: x is 10 + 2, and y is 30 - 12 = 18
  // for a height of 12.
  WinBase child(area.win, "Title", 10, 30, 80, 20, 0, Id(6));
  area.add_child(&child);
  EXPECT_EQ(child.label_rect.x, 12);
  EXPECT_EQ(child.label_rect.y, 18);
  EXPECT_EQ(child.label_rect.height, 12);
  EXPECT_EQ(child.label_rect.width, text_width("Title", font_bold));
  pump();
  // XClearWindow wipes the pixels without causing an Expose, so the title stays away until the
  // next step asks for one.
  XClearWindow(dpy, area.win);
  auto dark_pixels = [&] {
    int n = 0;
    for (int yy = 18; yy < 30; ++yy)
      for (int xx = 12; xx < 12 + child.label_rect.width; ++xx)
        if (pixel_at(dpy, area.win, xx, yy) < 0x404040) ++n;
    return n;
  };
  EXPECT_EQ(dark_pixels(), 0);
  // Exposed rectangle whose bottom edge is the title's top edge.
  XClearArea(dpy, area.win, 0, 0, 200, 18, True);
  pump();
  EXPECT_GT(dark_pixels(), 5);
}
