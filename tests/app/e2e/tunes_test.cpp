// The tune commands through the real program's buttons and prompt.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/lirn_session.h"
#include "tests/support/xserver.h"

namespace {
constexpr int new_x = 612, new_y = 32, copy_x = 612, copy_y = 50, rename_x = 612, rename_y = 68,
              cross_x = 631, cross_y = 86, up_x = 587, up_y = 86, down_x = 609, down_y = 86,
              entry_x = 500, entry_y = 240;
// The tunes list's rows: their text starts at x 408 with its baseline 11
// below the row's top; the list shows 110 pixels.
constexpr int list_text_x = 408, list_top = 39, row_h = 14, list_h = 110;
// The upper and lower views' name labels: text at x 322, baseline y 15 (+209).
constexpr int label_text_x = 322, label_base_y = 15, lower_dy = 209;
constexpr int upper_active_x = 373, upper_active_y = 182;
// The prompt: its bar and its entry line.
constexpr int bar_x = 430, bar_y = 220, entry_area_x = 428, entry_area_y = 233;

// A line of black text as the fraction of each pixel its glyphs cover,
// read from the red channel, so that the same text on another background
// (the active row, a white label) compares equal.
struct Text {
  std::vector<double> cover;
  bool inked() const {
    for (double c : cover)
      if (c > 0.5) return true;
    return false;
  }
  bool operator==(const Text& o) const {
    if (cover.size() != o.cover.size() || !inked()) return false;
    for (size_t i = 0; i < cover.size(); ++i)
      if (std::fabs(cover[i] - o.cover[i]) > 0.15) return false;
    return true;
  }
};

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

  // The text whose origin is at x and whose baseline is at base; bg_x is a
  // place of plain background on the same row.
  Text text_at(int x, int base, int bg_x) {
    constexpr int w = 70, above = 11, below = 2;
    std::vector<unsigned long> px = s.area(x - 2, base - above, w, above + below);
    double bg = static_cast<double>((s.pixel(bg_x, base - above) >> 16) & 0xff);
    Text t;
    for (unsigned long p : px) t.cover.push_back((bg - static_cast<double>((p >> 16) & 0xff)) / bg);
    return t;
  }
  Text row_text(int row) { return text_at(list_text_x, list_top + row_h * row + 11, list_text_x - 3); }
  Text label_text(int view) {
    return text_at(label_text_x, label_base_y + lower_dy * view, label_text_x - 3);
  }
  // The prompt's entry after "rename...": the name of the current tune.
  std::vector<unsigned long> current_name() {
    s.click_at(rename_x, rename_y);
    return s.area(entry_area_x, entry_area_y, 120, 14);
  }
  void choose_row(int row) { s.click_at(430, list_top + row_h * row + 7); }

  std::map<std::string, Text> row_ref;
  std::map<std::string, std::vector<unsigned long>> name_ref;
  // What the rows show and select at start, when the names are known.
  void learn(const std::vector<std::string>& names) {
    for (size_t r = 0; r < names.size(); ++r) {
      row_ref[names[r]] = row_text(static_cast<int>(r));
      choose_row(static_cast<int>(r));
      name_ref[names[r]] = current_name();
    }
  }
  // Each row is labelled with the name of the tune it selects, in this order;
  // the row below the last is empty.
  void expect_rows(const std::vector<std::string>& names) {
    for (size_t r = 0; r < names.size(); ++r) {
      int row = static_cast<int>(r);
      EXPECT_TRUE(row_text(row) == row_ref[names[r]]) << "row " << r << " should read " << names[r];
      choose_row(row);
      EXPECT_EQ(current_name(), name_ref[names[r]]) << "row " << r << " should select " << names[r];
    }
    EXPECT_FALSE(row_text(static_cast<int>(names.size())).inked());
  }
};

// A score file with the tunes of these names, each with one note.
std::string tunes_file(const std::vector<std::string>& names) {
  std::string f = "4m8\n";
  for (size_t i = 0; i < names.size(); ++i)
    f += "7m0e0g0k0 \"" + names[i] + "\" 2L" + std::to_string(10 + i) + "N2d3i0s0c1g0\n";
  return f;
}

struct TunesListE2e : TunesE2e {
  void SetUp() override { s.settings("conf_version = 1.7-A\noutput_port = alsa\n"); }
  void start(const std::vector<std::string>& names) {
    write_file(s.work.file("song.sco"), tunes_file(names));
    ASSERT_TRUE(s.start({"-db", "song.sco"}));
    learn(names);
  }
};
}  // namespace

TEST_F(TunesListE2e, RowsNameTheTunesTheySelectAfterEveryChange) {
  start({"melody", "bass", "drums", "keys"});
  choose_row(3);
  s.click_at(cross_x, cross_y);  // keys
  expect_rows({"melody", "bass", "drums"});
  choose_row(2);
  s.click_at(up_x, up_y);
  expect_rows({"melody", "drums", "bass"});
  choose_row(1);
  s.click_at(up_x, up_y);
  s.click_at(up_x, up_y);  // already first: nothing
  expect_rows({"drums", "melody", "bass"});
  choose_row(0);
  s.click_at(down_x, down_y);
  s.click_at(down_x, down_y);
  s.click_at(down_x, down_y);  // already last: nothing
  expect_rows({"melody", "bass", "drums"});

  // Both views show melody; renamed, every label says its new name.
  s.click_at(upper_active_x, upper_active_y);
  choose_row(0);
  s.click_at(upper_active_x, upper_active_y + lower_dy);
  choose_row(0);
  s.click_at(rename_x, rename_y);
  s.retype("keys");
  EXPECT_TRUE(label_text(0) == row_ref["keys"]);
  EXPECT_TRUE(label_text(1) == row_ref["keys"]);
  expect_rows({"keys", "bass", "drums"});

  choose_row(2);
  s.click_at(copy_x, copy_y);
  s.retype("melody");
  EXPECT_EQ(s.pixel(bar_x, bar_y), 0xCDBA96u);  // "copied"
  expect_rows({"keys", "bass", "drums", "melody"});
  choose_row(2);
  s.click_at(copy_x, copy_y);
  s.retype("drums");  // onto itself: refused, and no "copied"
  EXPECT_TRUE(said("copy: 'drums' is the tune itself"));
  EXPECT_EQ(s.pixel(bar_x, bar_y), 0xFFC6BEu);
  choose_row(3);
  s.click_at(up_x, up_y);
  expect_rows({"keys", "bass", "melody", "drums"});
  choose_row(0);
  s.click_at(cross_x, cross_y);
  expect_rows({"bass", "melody", "drums"});
  EXPECT_EQ(s.close_window(), 0);
}

// A tune added below the shown rows scrolls the list just far enough to show it.
TEST_F(TunesListE2e, AnAddedTuneIsScrolledIntoView) {
  std::vector<std::string> names{"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7"};
  start(names);
  s.click_at(new_x, new_y);
  s.retype("t0");
  // The list now starts 16 pixels down: the new row ends at its bottom.
  int base = list_top + row_h * 8 - 16 + 11;
  EXPECT_TRUE(text_at(list_text_x, base, list_text_x - 3) == row_ref["t0"]);
  EXPECT_TRUE(text_at(list_text_x, base - 2 * row_h, list_text_x - 3) == row_ref["t6"]);
  s.click_at(430, base - 4);
  EXPECT_EQ(current_name(), name_ref["t0"]);
  EXPECT_EQ(s.close_window(), 0);
}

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

// "new tune..." gives the prompt the keyboard: the keys typed next edit its
// entry, without a click there first.
TEST_F(TunesListE2e, TypingAfterNewTuneGoesToThePrompt) {
  start({"tune1", "tune2"});
  s.click_at(new_x, new_y);
  for (int i = 0; i < 7; ++i) tap_key(s.dpy, XK_BackSpace);  // "no-name"
  s.type("tune1");
  s.key(XK_Return);
  expect_rows({"tune1", "tune2", "tune1"});
  EXPECT_EQ(s.close_window(), 0);
}
