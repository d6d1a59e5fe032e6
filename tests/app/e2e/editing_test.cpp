// Editing through the real program's window: the mono-synth editor following
// script settings, shifting a selection up and down, the music view's names.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/lirn_session.h"
#include "tests/support/xserver.h"

namespace {
// Places in the main window.
constexpr int black_native_x = 420, black_native_y = 358;  // the black panel's mode radio
constexpr int black_msynth_x = 420, black_msynth_y = 372;
constexpr int cmd_x = 590, cmd_y = 138;                       // "cmd..."
constexpr int sel_all_x = 20, sel_all_y = 46;                 // tools: "sel all »"
constexpr int shift_up_x = 7, shift_down_x = 30, shift_y = 379;
constexpr int view0_x = 74, view0_y = 12;                     // upper view's note area
enum Menu { file_menu = 420 };
constexpr int save_score_row = 2;

// Every pixel of a window as shown.
void grab_into(Display* d, Window w, std::vector<unsigned long>& px) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return;
  XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                          ZPixmap);
  if (!img) return;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) px.push_back(XGetPixel(img, x, y));
  XDestroyImage(img);
}

// The pixels of the editor's widgets (its child windows), each in its own
// list, and of its left edge, where the colour mark is.
using Picture = std::vector<std::vector<unsigned long>>;
Picture grab(Display* d, Window w) {
  Picture pic;
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return pic;
  for (unsigned i = 0; i < n; ++i) grab_into(d, kids[i], pic.emplace_back());
  if (kids) XFree(kids);
  std::vector<unsigned long>& edge = pic.emplace_back();
  for (int y = 0; y < 490; ++y) edge.push_back(pixel_at(d, w, 1, y));
  return pic;
}

// Widgets that differ in more than a few pixels (the edges of a clipped
// label's smoothing may differ after it was drawn twice).
int changed_widgets(const Picture& a, const Picture& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (size_t w = 0; w < a.size(); ++w) {
    if (a[w].size() != b[w].size()) return -1;
    int px = 0;
    for (size_t i = 0; i < a[w].size(); ++i) px += a[w][i] != b[w][i];
    n += px > 4;
  }
  return n;
}

// The words of a text, sorted.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  for (std::string word; in >> word;) w.push_back(word);
  std::sort(w.begin(), w.end());
  return w;
}

struct EditingE2e : testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(test_xserver().ok()) << "Xvfb did not start"; }
  LirnSession s;
  void SetUp() override { s.settings("conf_version = 1.7-A\noutput_port = alsa\n"); }
  void command(const std::string& line) {
    s.click_at(cmd_x, cmd_y);
    s.answer_prompt(line);
  }
  Window open_editor() {
    s.click_at(black_msynth_x, black_msynth_y);
    Window ed = 0;
    wait_until([&] { return (ed = find_top_window(s.dpy, "Mono Synth")) != 0; }, 5000);
    LirnSession::settle(400);
    return ed;
  }
  // The editor's picture after it was closed and opened again.
  Picture reopened(Window& ed) {
    s.click_at(black_native_x, black_native_y);
    LirnSession::settle(300);
    ed = open_editor();
    return ed ? grab(s.dpy, ed) : Picture();
  }
};

TEST_F(EditingE2e, SynthEditorShowsThePatchAScriptLineSets) {
  ASSERT_TRUE(s.start({}));
  Window ed = open_editor();
  ASSERT_NE(ed, 0u);
  XMoveWindow(s.dpy, ed, 610, 520);  // wholly on the screen, clear of the main window
  LirnSession::settle(400);
  const Picture start = grab(s.dpy, ed);
  ASSERT_GT(start.size(), 40u);

  // Every slider, choice and box changes from the default patch.
  command("set black msynth:F5,21211,223,132,3112302,311,32351,1,142512,32121,7");
  LirnSession::settle(300);
  const Picture set = grab(s.dpy, ed);
  EXPECT_GT(changed_widgets(set, start), 30);
  // Shown anew (closed and opened), the editor looks the same: nothing was stale.
  EXPECT_EQ(changed_widgets(reopened(ed), set), 0);

  // Sharing the red synth's settings marks the editor's left edge in red.
  command("set black ms-eq:red");
  LirnSession::settle(300);
  unsigned long mark = pixel_at(s.dpy, ed, 1, 200);
  EXPECT_GT((mark >> 16) & 0xff, 0xc0u) << std::hex << mark;
  EXPECT_LT((mark >> 8) & 0xff, 0x40u) << std::hex << mark;
  const Picture shared = grab(s.dpy, ed);
  EXPECT_EQ(changed_widgets(reopened(ed), shared), 0);
  // And back to its own: the mark is erased.
  command("set black ms-eq:black");
  LirnSession::settle(300);
  EXPECT_NE(pixel_at(s.dpy, ed, 1, 200), mark);

  EXPECT_EQ(s.close_window(), 0);
  // Without -db nothing but the goodbye reaches standard output (the
  // sanitizers' report may follow it).
  EXPECT_EQ(s.output().rfind("Goodbye!\n", 0), 0u) << s.output();
}

TEST_F(EditingE2e, ShiftingASelectionUpAndDownGivesBackItsNotes) {
  // D sharp and C flat (spellings a shift back must keep), E gliding to G, a
  // chord of F and F sharp in two colours.
  write_file(s.work.file("t.sco"),
             "4m8\n7m0e32g0k0 \"t\" 2L12N0d2i1s0c0g0 2L13N2d2i2s0c0g0 2L11N4d2i0s0c2g0p-2,1 2L9N7d2i0s0c2g0 "
             "2L10N10d2i0s0c1g0 2L10N10d2i1s0c3g0 \n");
  ASSERT_TRUE(s.start({"-db", "t.sco"}));
  s.choose_menu(file_menu, save_score_row);
  s.answer_prompt("before.sco");
  ASSERT_TRUE(wait_until([&] { return access(s.work.file("before.sco").c_str(), F_OK) == 0; }, 5000));

  s.click_at(sel_all_x, sel_all_y);
  s.click_at(view0_x + 2, view0_y + 4 * 20 + 2);  // from column 0
  s.click_at(shift_up_x, shift_y);                 // 6 semitones up
  s.click_at(shift_down_x, shift_y);               // and down
  s.choose_menu(file_menu, save_score_row);
  s.answer_prompt("after.sco");
  ASSERT_TRUE(wait_until([&] { return access(s.work.file("after.sco").c_str(), F_OK) == 0; }, 5000));
  // The same notes; the notes of one cell may come back in another order.
  EXPECT_EQ(words(read_file(s.work.file("after.sco"))), words(read_file(s.work.file("before.sco"))));
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(EditingE2e, MusicViewShowsFourTuneNamesOfAColumn) {
  write_file(s.work.file("four.sco"),
             "4m8\n7m0e8g0k0 \"one\" 2L20N0d2i0s0c0g0 \n7m0e8g0k0 \"two\" 2L22N0d2i0s0c0g0 \n"
             "7m0e8g0k0 \"three\" 2L24N0d2i0s0c0g0 \n7m0e8g0k0 \"four\" 2L26N0d2i0s0c0g0 \n");
  write_file(s.work.file("four.scr"), "add one time:0,8\nadd two time:0,8\nadd three time:0,8\nadd four time:0,8\n");
  ASSERT_TRUE(s.start({"four.scr"}));
  LirnSession::settle(300);
  // The info strip starts at y 626; rows of names at 12, 22, 32 and 42 below.
  for (int row = 0; row < 4; ++row) {
    int ink = 0;
    for (int x = 2; x < 40; ++x)
      for (int y = 626 + 4 + 10 * row; y <= 626 + 12 + 10 * row; ++y) ink += (s.pixel(x, y) & 0xff) < 0x60;
    EXPECT_GT(ink, 5) << "row " << row;
  }
  s.screenshot(s.work.file("four.png"));
  EXPECT_EQ(s.close_window(), 0);
}
}  // namespace
