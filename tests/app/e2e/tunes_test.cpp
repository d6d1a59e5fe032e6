// The tune commands through the real program's buttons and prompt.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>

#include "tests/support/lirn_session.h"
#include "tests/support/xserver.h"

namespace {
constexpr int copy_x = 612, copy_y = 50, rename_x = 612, rename_y = 68, cross_x = 631, cross_y = 86,
              up_x = 587, up_y = 86, entry_x = 500, entry_y = 240;

struct TunesE2e : testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(test_xserver().ok()) << "Xvfb did not start"; }
  LirnSession s;
  void SetUp() override {
    s.settings("conf_version = 1.7-A\noutput_port = alsa\n");
    ASSERT_TRUE(s.start({"-db"}));
  }
  // Answers the prompt that a button opened.
  void answer(const std::string& text) {
    s.click_at(entry_x, entry_y);
    s.key(XK_End);
    for (int i = 0; i < 12; ++i) s.key(XK_BackSpace);
    s.type(text);
    s.key(XK_Return);
  }
  // Rows of the tunes list that show a name.
  int rows() {
    int n = 0;
    for (int row = 0; row < 7; ++row) {
      bool text = false;
      for (int x = 406; x < 450 && !text; ++x)
        for (int y = 40 + 14 * row; y < 52 + 14 * row && !text; ++y) {
          unsigned long p = s.pixel(x, y);
          text = ((p >> 16) & 0xff) < 0x60 && ((p >> 8) & 0xff) < 0x60 && (p & 0xff) < 0x60;
        }
      n += text;
    }
    return n;
  }
  bool said(const std::string& alert) { return s.wait_output("alert: " + alert, 2000); }
};
}  // namespace

TEST_F(TunesE2e, CopyRenameMoveDelete) {
  EXPECT_EQ(rows(), 2);
  s.click_at(copy_x, copy_y);
  answer("tune1");  // onto itself: refused, the notes stay
  EXPECT_TRUE(said("copy: 'tune1' is the tune itself"));
  s.click_at(copy_x, copy_y);
  answer("cp");
  EXPECT_EQ(rows(), 3);
  s.click_at(rename_x, rename_y);
  answer("a\"b");
  EXPECT_TRUE(said("no '\"' in tune names, please"));
  s.click_at(430, 45 + 14);  // tune2 becomes current
  s.click_at(up_x, up_y);
  s.click_at(cross_x, cross_y);  // deletes tune2, now first
  EXPECT_EQ(rows(), 2);
  s.click_at(copy_x, copy_y);
  EXPECT_TRUE(said("copy: no tune selected"));
  s.click_at(rename_x, rename_y);
  EXPECT_TRUE(said("rename: no tune selected"));
  EXPECT_EQ(s.close_window(), 0);
}

// The name labels of both views hold the same text exactly when their pixels agree.
TEST_F(TunesE2e, ActiveViewShowsTheChosenTune) {
  auto same_labels = [&] {
    for (int x = 318; x < 390; ++x)
      for (int y = 3; y < 15; ++y)
        if (s.pixel(x, y) != s.pixel(x, y + 209)) return false;
    return true;
  };
  EXPECT_FALSE(same_labels());  // tune1 above, tune2 below
  s.click_at(373, 391);         // the lower view's "active"
  s.click_at(430, 45);          // tune1 in the list
  EXPECT_TRUE(same_labels());
  s.click_at(430, 59);          // not active any more: the view keeps tune1
  EXPECT_TRUE(same_labels());
  EXPECT_EQ(s.close_window(), 0);
}
