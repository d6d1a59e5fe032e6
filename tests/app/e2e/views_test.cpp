// The score views and the music view through the real program's widgets:
// the music display radio, a tune's "gr#", clearing a scrolled tune, and the
// play marks when a script is read again.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>

#include "tests/support/capture.h"
#include "tests/support/lirn_session.h"
#include "tests/support/xserver.h"

namespace {
enum Menu { file_menu = 420 };
enum FileRow { save_row = 2, read_script_row = 3 };

// Places in the main window (drawing areas: inside their borders).
constexpr int music_x = 3, music_notes_y = 431, music_strip_y = 419;
constexpr int display_x = 620, display_y = 489;  // the music display radio's first row
constexpr int group_x = 381, group_y = 33;       // the upper view's "gr#" radio, first row
constexpr int upper_notes_x = 75, upper_notes_y = 13, upper_scroll_y = 201;
constexpr int upper_active_x = 373, upper_active_y = 182, clear_x = 612, clear_y = 104;
constexpr int score_lamp_x = 586, score_lamp_y = 482;
constexpr int unselect_x = 6, unselect_w = 50, unselect_y = 222, sel_all_x = 30, sel_all_y = 47;

constexpr unsigned long white = 0xFFFFFF, red = 0xFF0000, timing_grey = 0x7F7F7F, strip_grey = 0xF0F0F0;

struct ViewsE2e : testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(test_xserver().ok()) << "Xvfb did not start"; }
  LirnSession s;
  void SetUp() override { s.settings("conf_version = 1.7-A\noutput_port = alsa\n"); }
  // A red note on line 18 in columns 2 to 4 of tune "one", and a script that adds it.
  void song() {
    write_file(s.work.file("song.sco"), "4m8\n7m0e0g0k0 \"one\" 2L18N2d3i0s0c1g0\n");
    write_file(s.work.file("song.scr"), "add one time:0\n");
  }
  // Column c, line l of the music view's note area in modes instr and timing.
  unsigned long music_cell(int c, int l) { return s.pixel(music_x + 6 * c + 2, music_notes_y + 4 * l + 2); }
  void display(int row) { s.click_at(display_x, display_y + 14 * row + 7); }
};

TEST_F(ViewsE2e, MusicDisplayRadioChangesTheDrawing) {
  song();
  ASSERT_TRUE(s.start({"-db", "song.scr"}));
  EXPECT_EQ(music_cell(3, 18), red);
  display(1);  // timing: a note without offsets is dark grey
  EXPECT_EQ(music_cell(3, 18), timing_grey);
  display(2);  // white keys: the note moves to the row of its MIDI number (E5 = 76)
  int key_y = music_notes_y + 3 * (107 - 76) + 2;
  EXPECT_EQ(s.pixel(music_x + 6 * 3 + 2, key_y), red);
  EXPECT_NE(music_cell(3, 18), red);
  display(0);
  EXPECT_EQ(music_cell(3, 18), red);
  EXPECT_EQ(s.output().find("unk cmd"), std::string::npos) << s.output();
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(ViewsE2e, GroupRadioSetsTheGroupSavedInTheScoreFile) {
  song();
  ASSERT_TRUE(s.start({"-db", "song.sco"}));
  EXPECT_NE(s.pixel(score_lamp_x, score_lamp_y), red);
  s.click_at(group_x, group_y + 14 * 2 + 7);  // "2"
  EXPECT_EQ(s.pixel(score_lamp_x, score_lamp_y), red);
  s.choose_menu(file_menu, save_row);  // proposes song.sco
  s.key(XK_Return);
  ASSERT_TRUE(wait_until([&] { return read_file(s.work.file("song.sco")).find("g2k0") != std::string::npos; }, 3000));
  std::string saved = read_file(s.work.file("song.sco"));
  EXPECT_NE(saved.find("7m0e0g2k0 \"one\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("2L18N2d3i0s0c1g2"), std::string::npos) << saved;
  EXPECT_EQ(s.close_window(), 0);

  // Read again, the view's radio shows the tune's group.
  ASSERT_TRUE(s.start({"-db", "song.sco"}));
  EXPECT_EQ(s.pixel(group_x + 6, group_y + 14 * 2 + 1), 0xE7E760u);  // the active row
  EXPECT_EQ(s.close_window(), 0);
}

// Cleared while scrolled far right, the short empty tune is drawn from its
// first column: guide lines, and no selection left over.
TEST_F(ViewsE2e, ClearedScrolledViewDrawsItsGuideLines) {
  write_file(s.work.file("long.sco"), "4m8\n7m0e0g0k0 \"long\" 2L18N2d3i0s0c1g0 2L20N390d3i0s0c1g0\n");
  ASSERT_TRUE(s.start({"-db", "long.sco"}));
  const int guide_y = upper_notes_y + 4 * 19 + 2;  // line 19 has a black guide line
  EXPECT_EQ(s.pixel(upper_notes_x + 2, guide_y), 0u);
  press_button(s.dpy, s.top, upper_notes_x + 11, upper_scroll_y);  // the thumb
  LirnSession::settle(100);
  move_pointer(s.dpy, s.top, upper_notes_x + 160, upper_scroll_y);
  LirnSession::settle(100);
  release_button(s.dpy);
  LirnSession::settle(200);
  s.click_at(sel_all_x, sel_all_y);              // "sel all »"
  s.click_at(upper_notes_x + 30, guide_y + 20);  // everything right of here
  auto red_text = [&] {  // the "unselect" button's text is red while notes are selected
    int n = 0;
    for (unsigned long p : s.area(unselect_x, unselect_y, unselect_w, 12))
      n += (p >> 16 & 0xff) > 0xE0 && (p >> 8 & 0xff) < 0x40 && (p & 0xff) < 0x40;
    return n;
  };
  ASSERT_GT(red_text(), 0) << "a selection";
  s.click_at(upper_active_x, upper_active_y);
  s.click_at(clear_x, clear_y);
  EXPECT_EQ(s.pixel(upper_notes_x + 2, guide_y), 0u);
  EXPECT_EQ(s.pixel(upper_notes_x + 6 * 39 + 2, guide_y), 0u);  // the last of its 40 columns
  EXPECT_EQ(red_text(), 0);
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(ViewsE2e, ReadingTheSameScriptAgainKeepsThePlayMarks) {
  song();
  write_file(s.work.file("other.scr"), "add one time:0.1\n");
  ASSERT_TRUE(s.start({"-db", "song.scr"}));
  const int mark_x = music_x + 6 * 8 + 1, mark_y = music_strip_y + 5;
  ASSERT_EQ(s.pixel(mark_x, mark_y), strip_grey);
  s.click_at(mark_x, mark_y);  // play start at column 8
  EXPECT_EQ(s.pixel(mark_x + 1, mark_y), red);
  s.choose_menu(file_menu, read_script_row);  // proposes song.scr
  s.key(XK_Return);
  EXPECT_EQ(music_cell(3, 18), red);
  EXPECT_EQ(s.pixel(mark_x + 1, mark_y), red);
  s.choose_menu(file_menu, read_script_row);
  s.retype("other.scr");  // another script over the notes: from the top again
  EXPECT_EQ(music_cell(5, 18), red);
  EXPECT_NE(s.pixel(mark_x + 1, mark_y), red);  // the mark is gone (the measure number stays)
  EXPECT_EQ(s.close_window(), 0);
}

}  // namespace
