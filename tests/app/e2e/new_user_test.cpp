// lirn run from the build tree in an empty folder, as the quick start does:
// it finds its shared data beside its own folder (the scales of the chords
// window, the synth patches) and says what to change when no help browser is
// installed.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

#include "tests/support/capture.h"
#include "tests/support/lirn_session.h"
#include "tests/support/xserver.h"

namespace {
constexpr unsigned long active_row = 0xE7E760;

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

std::string build_share(const std::string& rel) {
  char buf[PATH_MAX];
  std::string p = std::string(LIRN_BIN_DIR) + "/../share/" + rel;
  return realpath(p.c_str(), buf) ? buf : p;
}

struct NewUser : testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(test_xserver().ok()) << "Xvfb did not start"; }
  LirnSession s;
  void SetUp() override { s.settings("conf_version = 1.7-A\noutput_port = alsa\nhelp_browser = no-such-browser\n"); }
  Window wait_window(const char* name) {
    Window w = 0;
    wait_until([&] { return (w = find_top_window(s.dpy, name)) != 0; }, 5000);
    LirnSession::settle(200);
    return w;
  }
};
}  // namespace

TEST_F(NewUser, ChordsWindowReadsTheScalesBesideTheProgram) {
  ASSERT_TRUE(s.start({"-db"}));
  s.click_at(403 + 10, 152 + 7);  // "chords window"
  Window chords = wait_window("keys, chords, scales");
  ASSERT_NE(chords, 0u);
  EXPECT_NE(pixel_at(s.dpy, chords, 120 + 80, 14 + 7), active_row);  // no scales yet
  click(s.dpy, chords, 120 + 20, 212 + 7);  // "read scales"
  LirnSession::settle(300);
  EXPECT_FALSE(has(s.output(), "not found")) << s.output();
  EXPECT_EQ(pixel_at(s.dpy, chords, 120 + 80, 14 + 7), active_row);  // the first entry, chosen
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(NewUser, SynthEditorListsTheSharedPatches) {
  ASSERT_TRUE(s.start({"-db"}));
  s.click_at(403 + 4 + 20, 255 + 96 + 21);  // the black panel's mode: "msynth"
  Window editor = wait_window("Mono Synth");
  ASSERT_NE(editor, 0u);
  // Blue text (entries of the shared file) in the list's first row.
  auto blue_entry = [&] {
    for (int x = 472; x < 560; ++x)
      for (int y = 392; y < 404; ++y) {
        unsigned long p = pixel_at(s.dpy, editor, x, y);
        if ((p & 0xff) > 0xc0 && (p >> 8 & 0xff) < 0x80 && (p >> 16 & 0xff) < 0x80) return true;
      }
    return false;
  };
  EXPECT_FALSE(blue_entry());
  click(s.dpy, editor, 375 + 20, 385 + 7);  // "load patches"
  LirnSession::settle(300);
  EXPECT_FALSE(has(s.output(), "not found")) << s.output();
  EXPECT_TRUE(blue_entry());
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(NewUser, HelpWithoutBrowserNamesTheKeyAndTheManual) {
  ASSERT_TRUE(s.start({"-db"}));
  s.choose_menu(585, 0);  // Help -> manual
  ASSERT_TRUE(s.wait_output("alert: the manual: ")) << s.output();
  EXPECT_TRUE(has(s.output(), "alert: Browser for help-page not available (hint: modify .lirnrc)\n"));
  EXPECT_TRUE(has(s.output(), "alert: help_browser = no-such-browser (in ~/.lirnrc): no such program\n"))
      << s.output();
  EXPECT_TRUE(has(s.output(), "alert: the manual: " + build_share("doc/lirn/lirn-man.html") + "\n")) << s.output();
  EXPECT_EQ(s.close_window(), 0);
}
