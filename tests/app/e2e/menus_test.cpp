// The File, Import/Export and Help menus of the running program, used as a
// new user would: press on the title, move onto the entry, release, then
// answer the prompt.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/midifiles/midi_bytes.h"
#include "tests/support/capture.h"
#include "tests/support/lirn_session.h"
#include "tests/support/xserver.h"

namespace {

bool has(const std::string& out, const std::string& text) {
  return out.find(text) != std::string::npos;
}

enum Menu { file_menu = 420, imp_exp_menu = 490, help_menu = 585 };

struct Menus : testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(test_xserver().ok()) << "Xvfb did not start"; }
  LirnSession s;
  std::string stub, args;
  void SetUp() override {
    stub = s.home.file("browser");
    args = s.home.file("args");
    write_file(stub, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > " + args + ".tmp\nmv " + args +
                         ".tmp " + args + "\n");
    chmod(stub.c_str(), 0755);
    s.settings("conf_version = 1.7-A\noutput_port = alsa\nhelp_browser = " + stub + "\n");
  }
  void choose(Menu m, int row) { s.choose_menu(m, row); }
  void answer(const std::string& text) { s.answer_prompt(text); }
  bool wait_file(const std::string& path) {
    for (int i = 0; i < 100; ++i) {
      if (access(path.c_str(), F_OK) == 0) return true;
      LirnSession::settle(50);
    }
    return false;
  }
};

TEST_F(Menus, FileEntriesSaveLoadAndChangeFolder) {
  write_file(s.work.file("song.sco"), "4m8\n7m0e0g0k0 \"one\" \n");
  ASSERT_TRUE(s.start({"-db", "song.sco"}));
  choose(file_menu, 2);  // save scorefile...
  answer("copy.sco");
  ASSERT_TRUE(wait_file(s.work.file("copy.sco")));
  EXPECT_TRUE(has(read_file(s.work.file("copy.sco")), "\"one\""));
  choose(file_menu, 0);  // load scorefile...
  answer("typo.sco");
  EXPECT_TRUE(s.wait_output("alert: file 'typo.sco' not found")) << s.output();
  ASSERT_EQ(mkdir(s.work.file("sub").c_str(), 0755), 0);
  choose(file_menu, 5);  // set current dir...
  answer("sub");
  choose(file_menu, 2);
  answer("there.sco");
  EXPECT_TRUE(wait_file(s.work.file("sub/there.sco"))) << s.output();
  EXPECT_EQ(s.close_window(), 0);
}

// Line and column of every note of the tune named name in a score file.
std::vector<std::pair<int, int>> notes_of(const std::string& sco, const std::string& name) {
  std::vector<std::pair<int, int>> out;
  size_t at = sco.find("\"" + name + "\"");
  if (at == std::string::npos) return out;
  std::string line = sco.substr(at, sco.find('\n', at) - at);
  std::istringstream words(line);
  for (std::string w; words >> w;) {
    int l, n;
    char d;
    if (std::sscanf(w.c_str(), "2L%dN%d%c", &l, &n, &d) == 3 && d == 'd') out.emplace_back(l, n);
  }
  return out;
}

TEST_F(Menus, DrawnNotesSurviveSaveQuitAndRestart) {
  // Places in the upper view's note area where tune1 is shown.
  const int cells[][2] = {{140, 100}, {170, 108}, {230, 92}};
  auto look = [&] {
    std::vector<unsigned long> px;
    for (auto& c : cells)
      for (int dx = 0; dx < 6; ++dx) px.push_back(s.pixel(c[0] + dx, c[1]));
    return px;
  };
  ASSERT_TRUE(s.start({"-db"}));
  std::vector<unsigned long> empty = look();
  for (auto& c : cells) s.click_at(c[0], c[1]);
  LirnSession::settle(200);
  std::vector<unsigned long> drawn = look();
  EXPECT_NE(drawn, empty);
  choose(file_menu, 2);  // save scorefile...
  answer("mine.sco");
  ASSERT_TRUE(wait_file(s.work.file("mine.sco"))) << s.output();
  auto saved = notes_of(read_file(s.work.file("mine.sco")), "tune1");
  EXPECT_EQ(saved.size(), 3u) << read_file(s.work.file("mine.sco"));
  EXPECT_TRUE(notes_of(read_file(s.work.file("mine.sco")), "tune2").empty());
  EXPECT_EQ(s.close_window(), 0);
  EXPECT_TRUE(has(s.output(), "Goodbye!")) << s.output();

  // lirn again, with the saved file
  ASSERT_TRUE(s.start({"-db", "mine.sco"}));
  EXPECT_EQ(look(), drawn);
  choose(file_menu, 2);
  answer("again.sco");
  ASSERT_TRUE(wait_file(s.work.file("again.sco"))) << s.output();
  EXPECT_EQ(notes_of(read_file(s.work.file("again.sco")), "tune1"), saved);
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(Menus, ReadMidiFileInTwoSteps) {
  Bytes f = cat(
      {smf_header(1, 96), smf_track({{0, {0xC0, 40}}, {0, {0x90, 60, 90}}, {96, {0x80, 60, 0}}})});
  write_file(s.work.file("in.mid"), std::string(f.begin(), f.end()));
  ASSERT_TRUE(s.start({"-db", "-nt"}));
  unsigned long empty_row = s.pixel(430, 45);
  choose(imp_exp_menu, 3);  // read MIDI file...
  answer("in.mid");
  ASSERT_TRUE(wait_file(s.work.file("in.gm-map"))) << s.output();
  EXPECT_TRUE(has(read_file(s.work.file("in.gm-map")), "\"Violin\" (41)"));
  write_file(s.work.file("in.gm-map"),
             "set format:2 key:C acc:flat\nchannel=1 time=0 x (1) red violin 0\n");
  choose(imp_exp_menu, 3);
  answer("in.mid");
  bool drawn = false;
  for (int x = 406; x < 440 && !drawn; ++x)
    for (int y = 38; y < 52 && !drawn; ++y) drawn = s.pixel(x, y) != empty_row;
  EXPECT_TRUE(drawn) << s.output();
  EXPECT_FALSE(has(s.output(), "alert: ")) << s.output();
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(Menus, ExportsOfAnEmptyMusicScoreWriteNothing) {
  write_file(s.work.file("out.mid"), "old");
  ASSERT_TRUE(s.start({"-db"}));
  choose(imp_exp_menu, 1);  // save as MIDI...
  answer("out.mid");
  EXPECT_TRUE(s.wait_output("alert: empty score")) << s.output();
  EXPECT_EQ(read_file(s.work.file("out.mid")), "old");
  choose(imp_exp_menu, 2);  // save as postscript...
  answer("song.abc");
  LirnSession::settle(200);
  EXPECT_NE(access(s.work.file("song.abc").c_str(), F_OK), 0);
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(Menus, HelpStartsTheBrowserAndAboutShowsTheVersion) {
  ASSERT_TRUE(s.start({"-db"}));
  choose(help_menu, 0);  // manual
  ASSERT_TRUE(wait_file(args)) << s.output();
  // The manual beside the program's folder, as in every install.
  char manual[PATH_MAX];
  ASSERT_NE(realpath(LIRN_BIN_DIR "/../share/doc/lirn/lirn-man.html", manual), nullptr);
  EXPECT_EQ(read_file(args), std::string("1|") + manual + "|");
  choose(help_menu, 1);  // about
  EXPECT_TRUE(s.wait_output("alert:       Lirn - the Gastmoor Music Composer")) << s.output();
  EXPECT_TRUE(s.wait_output("alert: version#66: ")) << s.output();
  EXPECT_EQ(s.close_window(), 0);
}

}  // namespace
