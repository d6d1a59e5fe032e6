// The Alert window, text windows and the set_text family.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/xserver.h"
#include "tests/toolkit/base/x_env.h"
#include "tests/toolkit/base/x_top.h"
#include "toolkit/alert.h"
#include "toolkit/alert_window.h"
#include "toolkit/settext.h"
#include "toolkit/subwin.h"
#include "toolkit/textwin.h"
#include "toolkit/xwindows.h"

namespace {
// Sends the close request a window manager would send and pumps until the loop has handled it, so
// alert_record() is null afterwards. With no window open it does nothing, so a test can call it
// first whatever earlier tests left behind.
void close_alert_window() {
  if (!alert_record()) return;
  send_wm_close(alert_record()->sub->win);
  pump();
}

// Text of the line shown in row k of the Alert window.
std::string shown(int k) {
  TextWin* tw = alert_record()->text;
  int first = tw->lst_line - tw->nlines + 1;
  // While the window is not yet full the oldest line is 0; with one message the sum above gives
  // -7.
  if (first < 0) first = 0;
  return tw->text[(first + k) % tw->nlines];
}
}  // namespace

TEST(Alert, NinthMessageScrollsAndCloseStartsAfresh) {
  close_alert_window();
  ASSERT_EQ(alert_record(), nullptr);
  // One more than the eight rows, so "message 1" has to make way.
  for (int i = 1; i <= 9; ++i) alert("message %d", i);
  pump();
  ASSERT_NE(alert_record(), nullptr);
  SubWin* sub = alert_record()->sub;
  EXPECT_EQ(sub->width, 404);
  EXPECT_EQ(sub->height, 126);
  EXPECT_FALSE(sub->is_hidden());
  EXPECT_EQ(pixel_at(dpy, sub->win, 1, 1), 0xFFC6BEu);
  EXPECT_EQ(shown(0), "message 2");
  EXPECT_EQ(shown(7), "message 9");
  close_alert_window();
  EXPECT_EQ(alert_record(), nullptr);
  alert("message %d", 10);
  pump();
  ASSERT_NE(alert_record(), nullptr);
  // Line numbers count from 0, so a fresh window has its first message at 0, not 9.
  EXPECT_EQ(alert_record()->text->lst_line, 0);
  EXPECT_EQ(shown(0), "message 10");
}

TEST(Alert, LongMessageIsCutTo99Characters) {
  std::string longtext(150, 'x');
  alert("%s", longtext.c_str());
  pump();
  TextWin* tw = alert_record()->text;
  EXPECT_EQ(std::string(tw->text[tw->lst_line % tw->nlines]), std::string(99, 'x'));
}

// A bad file's bytes quoted in a message: shown as '?', the text around kept.
TEST(Alert, ControlBytesAreShownAsQuestionMarks) {
  // The literal is split after \xe9 because a hex escape would take the following e as another
  // digit.
  alert("bad byte %s in 'f\xe9" "e'", "\x01\x1b[2J\x7f");
  pump();
  TextWin* tw = alert_record()->text;
  // The bytes 01, 1b and 7f each become one '?', while the printable "[2J" and the byte e9 stay as
  // they are.
  EXPECT_EQ(std::string(tw->text[tw->lst_line % tw->nlines]), "bad byte ?\?[2J? in 'f\xe9" "e'");
}

TEST(Alert, LinesAreDrawnInTheWindow) {
  // A new window puts the message in the top row, where the pixels are counted.
  close_alert_window();
  alert("WWWWWWWW");
  pump();
  TextWin* tw = alert_record()->text;
  int dark = 0;
  for (int x = 4; x < 60; ++x)
    for (int y = 2; y < 14; ++y) dark += pixel_at(dpy, tw->win, x, y) < 0x808080;
  EXPECT_GT(dark, 20);
  EXPECT_EQ(pixel_at(dpy, tw->win, 300, 60), 0xFFFFFFu);
}

TEST(Alert, NewMessageRaisesTheWindow) {
  alert("first");
  pump();
  ASSERT_NE(alert_record(), nullptr);
  Window alert_win = alert_record()->sub->win;
  Window top = test_top_win()->win;
  XRaiseWindow(dpy, top);  // the user went on in the main window
  pump();
  // Without this the last check could pass although the second alert raised nothing.
  ASSERT_GT(stacking_place(dpy, top), stacking_place(dpy, alert_win));
  alert("second");
  pump();
  EXPECT_GT(stacking_place(dpy, alert_win), stacking_place(dpy, top));
}

TEST(TextWin, HeightFromLinesAndTabMarksDrawnAtOffsets) {
  TopWin* top = test_top_win();
  // A height of 0 lets the window work it out from its lines: 8 x 14 = 112.
  TextWin tw(top->win, Rect(10, 10, 200, 0), 0, 8, Id(1));
  EXPECT_EQ(tw.height, 112);
  pump();
  tw.add_text("W#100W", xft_black);
  auto dark_in = [&](int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 2; y < 14; ++y) n += pixel_at(dpy, tw.win, x, y) < 0x808080;
    return n;
  };
  EXPECT_GT(dark_in(4, 16), 5);
  EXPECT_EQ(dark_in(20, 100), 0);  // the mark itself is not drawn
  // Tab 100 is counted from the 4 pixel left margin, so the second W starts near x = 104.
  EXPECT_GT(dark_in(104, 116), 5);
  tw.reset();
  EXPECT_EQ(tw.lst_line, -1);
  EXPECT_EQ(dark_in(4, 16), 0);
}

TEST(TextWin, FieldPastItsTabStartsOneBlankAfterTheTextBefore) {
  TopWin* top = test_top_win();
  TextWin tw(top->win, Rect(10, 10, 300, 0), 0, 2, Id(1));
  pump();
  // "group=0" at tab 20 and "sign=sharp" at tab 30 come after wider text, as
  // at a larger font: each is drawn where a blank after the text before it puts it.
  tw.add_line("WWWW#20group=0 #30sign=sharp", xft_black);
  // The same text with plain blanks goes one row lower, 14 pixels down, as the pattern to compare
  // with.
  tw.add_text("WWWW group=0 sign=sharp", xft_black);
  int ink = 0;
  for (int x = 0; x < 300; ++x)
    for (int y = 3; y <= 12; ++y) {  // from the tops of the letters to the baseline
      unsigned long tabbed = pixel_at(dpy, tw.win, x, y), plain = pixel_at(dpy, tw.win, x, y + 14);
      ASSERT_EQ(tabbed, plain) << x << "," << y;
      ink += tabbed < 0x808080;
    }
  // Two empty rows would also be equal, so some text must really have been drawn.
  EXPECT_GT(ink, 50);
}

// Zeros are trimmed only after a decimal point: "3.00" becomes "3", but "100" keeps its zeros.
TEST(SetText, FormsAndTrimming) {
  struct {
    const char* fmt;
    float value;
    const char* text;
  } cases[] = {{"%.2f", 2.5f, "2.5"},     {"%.2f", 3.0f, "3"},         {"%.2f", 0.05f, "0.05"},
               {"%.0f%%", 50.0f, "50%"},  {"%.1f", 10.0f, "10"},       {"%.0f", 100.0f, "100"},
               {"+/- %.3f", 0.25f, "+/- 0.25"}, {"%.1f", 0.0f, "0"}};
  for (auto& c : cases) {
    char* t = nullptr;
    set_text(&t, c.fmt, c.value);
    EXPECT_STREQ(t, c.text) << c.fmt << " " << c.value;
    std::free(t);
  }
  // One pointer goes through all the calls below, so each must replace the text of the one before;
  // the caller frees the last.
  char* t = nullptr;
  set_text(&t, "%d..%d", 3, 4);
  EXPECT_STREQ(t, "3..4");
  set_text(&t, "%d", 123456789);
  EXPECT_STREQ(t, "123456789");
  set_text(&t, "a very long text that does not fit");
  EXPECT_EQ(std::string(t).size(), 19u);
  // A null format gives an empty string, not a null pointer or the old text.
  set_text(&t, static_cast<const char*>(nullptr));
  EXPECT_STREQ(t, "");
  std::free(t);
}
