/*
 * Drives real button widgets on an X display with simulated mouse presses, then checks their
 * state, the pixels drawn and the callbacks made. The callbacks turn their arguments into strings
 * in the shared list calls(), so order and number of calls are compared in one step. A test
 * empties that list, builds its widgets and calls pump() to let the loop draw them. After a click
 * it must pump again, because the press is handled, and the result drawn, only when the loop runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/alert_capture.h"

#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/button.h"
#include "toolkit/loop.h"
#include "toolkit/rbutton.h"
#include "toolkit/xwindows.h"

namespace {

// Both ids go into the text, so a test can tell which button called and that its Id arrived
// unchanged.
void on_button(int id1, int id2) { calls().push_back("button " + std::to_string(id1) + " " + std::to_string(id2)); }
void on_check(int id1, int, bool v) { calls().push_back("check " + std::to_string(id1) + (v ? " on" : " off")); }
// The fire value is recorded as well, because the set operations hand it through to the callback.
void on_rbut(int, int, int nr, int fire) {
  calls().push_back("rbut " + std::to_string(nr) + " " + std::to_string(fire));
}
void on_ext(int id1, int, bool on) { calls().push_back("ext " + std::to_string(id1) + (on ? " on" : " off")); }

TEST(ButtonX, PressCallsCommandOnceAndDrawsSunkenUntilRelease) {
  clear_calls();
  Button b(test_top(), Rect(10, 10, 60, 20), 0, Label("go"), on_button, Id('go', 3));
  pump();
  EXPECT_EQ(pixel_at(dpy, b.win, 30, 1), scheme_cyan[0]);
  press_button(dpy, b.win, 30, 10);
  pump();
  // The tag is a multi-character constant, which is an int, so it shows up in the text as a
  // number.
  EXPECT_EQ(calls(), (std::vector<std::string>{"button " + std::to_string('go') + " 3"}));
  EXPECT_TRUE(b.pressed);
  EXPECT_EQ(pixel_at(dpy, b.win, 50, 3), scheme_cyan[2]);
  release_button(dpy);
  pump();
  EXPECT_FALSE(b.pressed);
  // Still one call: the command belongs to the press, and the release only redraws the button.
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_EQ(pixel_at(dpy, b.win, 50, 1), scheme_cyan[0]);
}

TEST(ButtonX, SquareStyleIsSizedByItsText) {
  Style keep = button_style;
  button_style = Style(1, int(col_cream), 2);
  Button b(test_top(), Rect(10, 40, 200, 16), 0, Label("square"), nullptr, Id(1));
  // Restored before the first drawing. The green pixel checked below shows that the button kept
  // the style it was built with.
  button_style = keep;
  // The width of 200 passed in is ignored; this style takes the text width plus 18 pixels.
  EXPECT_EQ(b.width, 18 + text_width("square"));
  pump();
  EXPECT_EQ(pixel_at(dpy, b.win, 7, 2), scheme_green[0]);
  EXPECT_EQ(pixel_at(dpy, b.win, b.width - 1, 2), col_cream);
  click(dpy, b.win, 5, 5);
  pump();  // no command: nothing to call
}

TEST(CheckBoxX, ClickTogglesTickAndReportsValue) {
  clear_calls();
  CheckBox c(test_top(), Rect(10, 70, 50, 0), 0, col_cream, "loop", on_check, Id(7));
  // The passed size of 50 by 0 is replaced by the box's own: text width plus 18, and 16 high.
  EXPECT_EQ(c.width, 18 + text_width("loop"));
  EXPECT_EQ(c.height, 16);
  pump();
  EXPECT_EQ(pixel_at(dpy, c.win, 4, 7), col_white);
  click(dpy, c.win, 5, 5);
  pump();
  EXPECT_TRUE(c.value);
  EXPECT_EQ(pixel_at(dpy, c.win, 4, 7), col_red);
  click(dpy, c.win, 5, 5);
  pump();
  EXPECT_FALSE(c.value);
  EXPECT_EQ(calls(), (std::vector<std::string>{"check 7 on", "check 7 off"}));
  // With fire value 0 the tick is set and drawn but not reported, so the list stays at two calls.
  c.set_cbval(true, 0, true);
  pump();
  EXPECT_EQ(pixel_at(dpy, c.win, 4, 7), col_red);
  EXPECT_EQ(calls().size(), 2u);
}

// A column of four rows, each 14 pixels high, already drawn and with the call list emptied. Tests
// that use it therefore see only the calls they cause themselves.
struct RButFixture {
  RButWin rw;
  explicit RButFixture(bool reclick)
      : rw(test_top_win(), Rect(300, 10, 80, 4 * 14), 0, nullptr, reclick, on_rbut, 0, Id('rw')) {
    for (const char* t : {"zero", "one", "two", "three"}) rw.add_rbut(Label(t), xft_black);
    pump();
    clear_calls();
  }
  // Samples a row's background: x 60 lies to the right of the short labels, and y is 2 pixels
  // below the row's top edge. Row 2 is read at y 30.
  int row_pixel(int nr) { return int(pixel_at(dpy, rw.win, 60, nr * 14 + 2)); }
};

TEST(RButWinX, ClicksSelectRowsAndBelowLastDoesNothing) {
  RButFixture f(false);
  // The first row is active from the start, without a click.
  EXPECT_EQ(f.rw.act_rbutnr(), 0);
  EXPECT_EQ(unsigned(f.row_pixel(0)), col_active);
  click(dpy, f.rw.win, 20, 2 * 14 + 5);
  pump();
  EXPECT_EQ(f.rw.act_rbutnr(), 2);
  EXPECT_EQ(unsigned(f.row_pixel(2)), col_active);
  EXPECT_EQ(unsigned(f.row_pixel(0)), col_rbutwin_bg);
  click(dpy, f.rw.win, 20, 2 * 14 + 5);  // again, without deselecting
  pump();
  EXPECT_EQ(f.rw.act_rbutnr(), 2);
  f.rw.set_y_off(0);
  // The second click changed nothing but is reported all the same, while setting the scroll offset
  // reports nothing.
  EXPECT_EQ(calls(), (std::vector<std::string>{"rbut 2 1", "rbut 2 1"}));
}

TEST(RButWinX, ReclickDeselectsAndStillReports) {
  RButFixture f(true);
  click(dpy, f.rw.win, 20, 14 + 3);
  click(dpy, f.rw.win, 20, 14 + 3);
  pump();
  // -1 stands for no active row. The second click turned the row off, yet its report looks just
  // like the first one.
  EXPECT_EQ(f.rw.act_rbutnr(), -1);
  EXPECT_EQ(unsigned(f.row_pixel(1)), col_rbutwin_bg);
  EXPECT_EQ(calls(), (std::vector<std::string>{"rbut 1 1", "rbut 1 1"}));
}

TEST(RButWinX, DeleteRenumbersFollowingRows) {
  RButFixture f(false);
  // The selection belongs to the button, not to the number: with row 3 active, deleting row 1
  // leaves the same button active as row 2.
  f.rw.set_rbutnr(3, 0, true);
  f.rw.del_rbut(f.rw.nr2rb(1));
  pump();
  // lst_ind is the index of the last row, so three remaining rows give 2.
  ASSERT_EQ(f.rw.buts.lst_ind, 2);
  EXPECT_EQ(f.rw.nr2rb(1)->nr, 1);
  EXPECT_STREQ(f.rw.nr2rb(1)->label.text, "two");
  EXPECT_STREQ(f.rw.nr2rb(2)->label.text, "three");
  EXPECT_EQ(f.rw.act_rbutnr(), 2);
  EXPECT_EQ(unsigned(f.row_pixel(2)), col_active);  // moved up one row
  EXPECT_EQ(unsigned(f.row_pixel(3)), col_rbutwin_bg);
  click(dpy, f.rw.win, 20, 3 * 14 + 3);  // the row left empty
  pump();
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(f.rw.nr2rb(3), nullptr);
}

TEST(ExtRButX, GroupKeepsAtMostOneOnAndReclickTurnsItOff) {
  clear_calls();
  ExtRButCtrl group(on_ext);
  RExtButton* b[3];
  for (int i = 0; i < 3; ++i) b[i] = group.add_extbut(test_top(), Rect(400, 100 + 20 * i, 60, 0), 0, Label("ext"), Id(i));
  pump();
  EXPECT_EQ(pixel_at(dpy, b[0]->win, 4, 8), col_bg);
  click(dpy, b[0]->win, 30, 8);
  pump();
  // Button 0 goes off as a side effect. The list below has no "ext 0 off", so only the clicked
  // button is reported.
  click(dpy, b[2]->win, 30, 8);
  pump();
  EXPECT_FALSE(b[0]->on);
  EXPECT_TRUE(b[2]->on);
  EXPECT_EQ(pixel_at(dpy, b[2]->win, 4, 8), col_red);
  EXPECT_EQ(pixel_at(dpy, b[0]->win, 4, 8), col_bg);
  click(dpy, b[2]->win, 30, 8);
  pump();
  EXPECT_EQ(group.act, nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"ext 0 on", "ext 2 on", "ext 2 off"}));
}

TEST(RButWinX, BadIndicesAndStrangersAreReportedInTheirWords) {
  RButFixture f(false);
  RButFixture other(false);
  // Row 2 is made active so that each refused call can be checked to leave both selection and row
  // count as they were.
  f.rw.set_rbutnr(2, 0, false);
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { f.rw.set_rbutnr(4, 1, true); }, "set_rbutnr: bad index 4"},
      {[&] { f.rw.set_rbutnr(-1, 1, true); }, "set_rbutnr: bad index -1"},
      {[&] { EXPECT_EQ(f.rw.nr2rb(7), nullptr); }, "nr2rb: bad index 7"},
      {[&] { f.rw.del_rbut(other.rw.nr2rb(0)); }, "del_rbut: rbutton unknown"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so one message is expected and not the sum of the earlier ones.
    AlertCapture cap;
    c.call();
    pump();
    EXPECT_EQ(cap.copy(), std::vector<std::string>{c.message});
    EXPECT_EQ(f.rw.act_rbutnr(), 2) << c.message;
    EXPECT_EQ(f.rw.buts.lst_ind, 3) << c.message;
  }
  AlertCapture cap;
  // A button of another column is accepted here. act_rbutnr then fails to find it among its own
  // rows, reports that and returns 0, which is not the -1 of an empty selection.
  f.rw.set_act_rbut(other.rw.nr2rb(1), 0);
  EXPECT_EQ(f.rw.act_rbutnr(), 0);
  EXPECT_EQ(cap.copy(), std::vector<std::string>{"act_rbutnr: act button unknown"});
  f.rw.reset_act();
  EXPECT_EQ(f.rw.act_rbutnr(), -1);
  EXPECT_TRUE(calls().empty());
}

TEST(RButWinX, SetOperationsPassTheirFireValueOn) {
  // The second argument of the set operations decides about the callback: 0 keeps it silent, other
  // values reach it unchanged, as 2 and 5 do here.
  RButFixture f(false);
  struct Case {
    std::function<void()> call;
    int active;
    std::vector<std::string> want;
  } cases[] = {
      {[&] { f.rw.set_rbutnr(1, 0, true); }, 1, {}},
      {[&] { f.rw.set_rbutnr(2, 2, false); }, 2, {"rbut 2 2"}},
      {[&] { f.rw.set_act_rbut(f.rw.nr2rb(3), 5); }, 3, {"rbut 3 5"}},
      {[&] { f.rw.set_act_rbut(f.rw.nr2rb(0), 0); }, 0, {}},
  };
  for (const Case& c : cases) {
    clear_calls();
    c.call();
    pump();
    EXPECT_EQ(f.rw.act_rbutnr(), c.active);
    EXPECT_EQ(calls(), c.want);
  }
  f.rw.set_rbutnr(2, 0, false);  // no redraw asked: the old row still shows active
  pump();
  EXPECT_EQ(unsigned(f.row_pixel(0)), col_active);
  EXPECT_EQ(unsigned(f.row_pixel(2)), col_rbutwin_bg);
}

TEST(RButWinX, LongColumnGrowsAndPressesCountFromTheScrollOffset) {
  clear_calls();
  RButWin rw(test_top_win(), Rect(300, 100, 80, 5 * 14), 0, nullptr, false, on_rbut, 0, Id('rw'));
  const int n = 45;
  for (int i = 0; i < n; ++i) rw.add_rbut(Label("row"), xft_black);
  // Scrolls by 30 rows, or 420 pixels. The click at y 17 then lies at 437 in the column, and 437 /
  // 14 gives row 31.
  rw.set_y_off(30 * 14);
  pump();
  EXPECT_EQ(unsigned(pixel_at(dpy, rw.win, 60, 2)), col_rbutwin_bg);  // row 30 on top
  click(dpy, rw.win, 20, 14 + 3);
  pump();
  EXPECT_EQ(rw.act_rbutnr(), 31);
  EXPECT_EQ(unsigned(pixel_at(dpy, rw.win, 60, 14 + 2)), col_active);
  rw.del_rbut(rw.nr2rb(0));
  // Of 45 rows 44 are left, so the last one moves from number 44 to 43, which is n - 2.
  EXPECT_EQ(rw.nr2rb(n - 2)->nr, n - 2);
  EXPECT_EQ(calls(), (std::vector<std::string>{"rbut 31 1"}));
}

TEST(ExtRButX, SetAndResetTurnTheGroupAsTheyShould) {
  clear_calls();
  // Both groups share one callback, so a report from either of them would show up in the list.
  ExtRButCtrl group(on_ext), other(on_ext);
  RExtButton* b[2];
  for (int i = 0; i < 2; ++i) b[i] = group.add_extbut(test_top(), Rect(470, 100 + 20 * i, 60, 0), 0, Label("ext"), Id(i));
  RExtButton* stranger = other.add_extbut(test_top(), Rect(470, 140, 60, 0), 0, Label("ext"), Id(9));
  group.set_rbut(b[0], 0);
  group.set_rbut(b[1], 1);
  EXPECT_FALSE(b[0]->on);
  EXPECT_TRUE(b[1]->on);
  {
    AlertCapture cap;
    group.set_rbut(stranger, 1);  // the group is turned off first
    EXPECT_EQ(cap.copy(), std::vector<std::string>{"set_rbut: exp button not found"});
  }
  EXPECT_FALSE(b[1]->on);
  EXPECT_FALSE(stranger->on);
  EXPECT_EQ(group.act, nullptr);
  group.set_rbut(b[0], 0);
  // reset turns the active button off without a report. The one call in the list comes from
  // set_rbut with fire value 1.
  group.reset();
  pump();
  EXPECT_FALSE(b[0]->on);
  EXPECT_EQ(pixel_at(dpy, b[0]->win, 4, 8), col_bg);
  EXPECT_EQ(calls(), (std::vector<std::string>{"ext 1 on"}));
}

}  // namespace
