// The File, Import/Export and Help menus of the running program, used as a
// new user would: press on the title, move onto the entry, release, then
// answer the prompt.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

// Each value is the x position at which choose presses the menu's title.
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
  // "save script..." as again.scr, which then holds text (not printed when it
  // differs: it may be huge).
  void save_script_as_expected(const std::string& text) {
    choose(file_menu, 4);
    answer("again.scr");
    ASSERT_TRUE(wait_file(s.work.file("again.scr"))) << s.output();
    std::string saved = read_file(s.work.file("again.scr"));
    EXPECT_TRUE(saved == text) << saved.size() << " bytes: " << saved.substr(0, 40) << "|"
                               << s.output().substr(0, 3000);
  }
  // A MIDI file of one violin note in the working folder.
  void violin_midi(const std::string& name) {
    Bytes f = cat(
        {smf_header(1, 96), smf_track({{0, {0xC0, 40}}, {0, {0x90, 60, 90}}, {96, {0x80, 60, 0}}})});
    write_file(s.work.file(name), std::string(f.begin(), f.end()));
  }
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
  // The folder is created first, then entered by its relative name. The next save gives a bare
  // file name, so finding it under sub proves that the program's current folder moved.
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
  // The quotes belong to the search, so "tune1" does not match a tune called "tune10".
  size_t at = sco.find("\"" + name + "\"");
  if (at == std::string::npos) return out;
  // Without a closing newline find gives npos, and the huge length makes substr take the rest of
  // the text.
  std::string line = sco.substr(at, sco.find('\n', at) - at);
  std::istringstream words(line);
  for (std::string w; words >> w;) {
    int l, n;
    char d;
    // A word such as 2L5N3d gives the pair (5, 3). The last letter is read as well, so a word that
    // ends after the number, or goes on with another letter than d, is left out.
    if (std::sscanf(w.c_str(), "2L%dN%d%c", &l, &n, &d) == 3 && d == 'd') out.emplace_back(l, n);
  }
  return out;
}

TEST_F(Menus, DrawnNotesSurviveSaveQuitAndRestart) {
  // Places in the upper view's note area where tune1 is shown.
  const int cells[][2] = {{140, 100}, {170, 108}, {230, 92}};
  // Six neighbouring pixels are taken at each of the three places, 18 values in all, which can be
  // compared as one picture.
  auto look = [&] {
    std::vector<unsigned long> px;
    for (auto& c : cells)
      for (int dx = 0; dx < 6; ++dx) px.push_back(s.pixel(c[0] + dx, c[1]));
    return px;
  };
  ASSERT_TRUE(s.start({"-db"}));
  // Taken before the clicks, to show that they changed the view.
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
  // The clicks went to tune1 alone, so the other tune has to come out without notes.
  EXPECT_TRUE(notes_of(read_file(s.work.file("mine.sco")), "tune2").empty());
  EXPECT_EQ(s.close_window(), 0);
  EXPECT_TRUE(has(s.output(), "Goodbye!")) << s.output();

  // lirn again, with the saved file
  ASSERT_TRUE(s.start({"-db", "mine.sco"}));
  // Same places, same pixels: the reloaded notes are drawn where they were before the restart.
  EXPECT_EQ(look(), drawn);
  choose(file_menu, 2);
  answer("again.sco");
  ASSERT_TRUE(wait_file(s.work.file("again.sco"))) << s.output();
  // Saving once more and comparing the lists also catches a note that was lost or moved on loading
  // but cannot be told from the pixels.
  EXPECT_EQ(notes_of(read_file(s.work.file("again.sco")), "tune1"), saved);
  EXPECT_EQ(s.close_window(), 0);
}

// A script of three lines, the second 300,002 characters long.
const std::string long_line = "# " + std::string(300000, 'x');
const std::string long_script = "add tune1\n" + long_line + "\nset red dc:2\n";

// Clicks the end of line i of the script editor and types text there.
void type_at_line_end(LirnSession& s, int i, const std::string& text) {
  s.click_at(440 + 200, 534 + 14 * i + 7);
  s.type(text);
}

TEST_F(Menus, AScriptWithAHugeLineIsReadShownAndEditedAndTheWorkSurvives) {
  write_file(s.work.file("long.scr"), long_script);
  write_file(s.work.file("song.sco"), "4m8\n7m0e0g0k0 \"tune1\" \n");
  ASSERT_TRUE(s.start({"-db", "song.sco"}));
  for (int x : {140, 170}) s.click_at(x, 100);  // unsaved notes in tune1
  choose(file_menu, 3);                          // read script...
  answer("long.scr");
  LirnSession::settle(300);
  type_at_line_end(s, 2, " dc:3");
  save_script_as_expected("add tune1\n" + long_line + "\nset red dc:2 dc:3\n");
  choose(file_menu, 2);  // save scorefile...
  answer("work.sco");
  ASSERT_TRUE(wait_file(s.work.file("work.sco"))) << s.output();
  EXPECT_EQ(notes_of(read_file(s.work.file("work.sco")), "tune1").size(), 2u);
  EXPECT_FALSE(has(s.output(), "X error")) << s.output();
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(Menus, AScriptWithAHugeLineNamedAtStartIsShown) {
  write_file(s.work.file("long.scr"), long_script);
  write_file(s.work.file("long.sco"), "4m8\n7m0e8g0k0 \"tune1\" 2L20N0d2i0s0c1g0\n");
  ASSERT_TRUE(s.start({"-db", "long.scr"}));
  type_at_line_end(s, 0, " time:2");
  save_script_as_expected("add tune1 time:2\n" + long_line + "\nset red dc:2\n");
  EXPECT_FALSE(has(s.output(), "X error")) << s.output();
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(Menus, ReadMidiFileInTwoSteps) {
  violin_midi("in.mid");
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

// The second import proposes the file read first: Return alone reads it
// again, now with its edited map.
TEST_F(Menus, MidiImportProposesTheFileJustRead) {
  violin_midi("piece.mid");
  ASSERT_TRUE(s.start({"-db", "-nt"}));
  unsigned long empty_row = s.pixel(430, 45);
  choose(imp_exp_menu, 3);
  s.retype("piece.mid");  // the prompt has the keyboard at once
  ASSERT_TRUE(wait_file(s.work.file("piece.gm-map"))) << s.output();
  write_file(s.work.file("piece.gm-map"), "set format:2 key:C acc:flat\nchannel=1 time=0 x (1) red violin 0\n");
  choose(imp_exp_menu, 3);
  s.key(XK_Return);
  EXPECT_TRUE(wait_until([&] { return s.pixel(430, 45) != empty_row; }, 3000)) << s.output();
  EXPECT_FALSE(has(s.output(), "alert: ")) << s.output();
  EXPECT_EQ(s.close_window(), 0);
}

// abc2midi sets no program; its first voice holds a C that the second plays
// four times. The template as written takes the file; every C starts a note.
TEST_F(Menus, AConvertersFileComesInThroughItsOwnTemplate) {
  if (std::system("command -v abc2midi >/dev/null 2>&1") != 0) GTEST_SKIP() << "no abc2midi";
  write_file(s.work.file("a.abc"), "X:1\nT:t\nM:4/4\nL:1/8\nK:C\nV:1\nC8|\nV:2\nC2 C2 C2 C2|\n");
  ASSERT_EQ(std::system(("abc2midi " + s.work.file("a.abc") + " -o " + s.work.file("in.mid") +
                         " >/dev/null 2>&1")
                            .c_str()),
            0);
  ASSERT_TRUE(s.start({"-db", "-nt"}));
  choose(imp_exp_menu, 3);  // read MIDI file...
  answer("in.mid");
  ASSERT_TRUE(wait_file(s.work.file("in.gm-map"))) << s.output();
  choose(imp_exp_menu, 3);
  answer("in.mid");
  choose(file_menu, 2);  // save scorefile...
  answer("in.sco");
  ASSERT_TRUE(wait_file(s.work.file("in.sco"))) << s.output();
  std::vector<std::pair<int, int>> want = {{27, 0}, {27, 4}, {27, 8}, {27, 12}};  // C4 quarters
  EXPECT_EQ(notes_of(read_file(s.work.file("in.sco")), "midi"), want)
      << read_file(s.work.file("in.gm-map")) << read_file(s.work.file("in.sco"));
  EXPECT_FALSE(has(s.output(), "alert: ")) << s.output();
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(Menus, ANewMessageRaisesTheAlertWindow) {
  ASSERT_TRUE(s.start({"-db"}));
  choose(help_menu, 1);  // about: three lines in the Alert window
  Window alert = 0;
  ASSERT_TRUE(wait_until([&] { return (alert = find_top_window(s.dpy, "Alert")) != 0; }, 3000));
  XRaiseWindow(s.dpy, s.top);  // the user went on in the main window
  XSync(s.dpy, False);
  ASSERT_GT(stacking_place(s.dpy, s.top), stacking_place(s.dpy, alert));
  choose(help_menu, 1);
  EXPECT_TRUE(wait_until([&] { return stacking_place(s.dpy, alert) > stacking_place(s.dpy, s.top); }, 3000));
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(Menus, ExportsOfAnEmptyMusicScoreWriteNothing) {
  // The old content must survive, which shows that the export does not empty its target before it
  // finds the score empty.
  write_file(s.work.file("out.mid"), "old");
  ASSERT_TRUE(s.start({"-db"}));
  choose(imp_exp_menu, 1);  // save as MIDI...
  answer("out.mid");
  EXPECT_TRUE(s.wait_output("alert: empty score")) << s.output();
  EXPECT_EQ(read_file(s.work.file("out.mid")), "old");
  choose(imp_exp_menu, 2);  // save as postscript...
  answer("song.abc");
  // A file that must not appear cannot be waited for, so the program gets some extra time to
  // create it by mistake.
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
