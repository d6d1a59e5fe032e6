// lirn as a new user starts it: settings file, command line, window, bad input.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/stat.h>

#include <string>

#include "app/config.h"
#include "tests/support/capture.h"
#include "tests/support/jack_server.h"
#include "tests/support/lirn_session.h"
#include "tests/support/xserver.h"

namespace {
// Runs the built program as a child process and checks what it prints, writes and draws. The
// option test needs no window and compares exit status and text directly. The window tests put
// settings and input files in place first, then start a LirnSession, probe pixels, widgets or
// captured output, and end with close_window, which has to give 0. Whatever the program reads at
// startup must therefore be written before start().
const std::string lirn = LIRN_BIN_DIR "/lirn";
const std::string alsa_conf = "conf_version = 1.7-A\noutput_port = alsa\n";

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// The X server is checked once for the whole suite, while every test gets its own session in s.
struct E2e : testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(test_xserver().ok()) << "Xvfb did not start"; }
  LirnSession s;
};

// Some text drawn in the area.
bool dark_pixels(LirnSession& s, int x0, int y0, int w, int h) {
  for (int x = x0; x < x0 + w; ++x)
    for (int y = y0; y < y0 + h; ++y) {
      unsigned long p = s.pixel(x, y);
      // All three channels must be below 0x60 (96), so black counts as text but pure blue,
      // 0x0000FF, does not. One such pixel settles the answer.
      if (((p >> 16) & 0xff) < 0x60 && ((p >> 8) & 0xff) < 0x60 && (p & 0xff) < 0x60) return true;
    }
  return false;
}

// Root geometry of a window.
void root_geometry(Display* d, Window w, int* x, int* y, unsigned* width, unsigned* height) {
  Window root, child;
  int gx, gy;
  unsigned border, depth;
  XGetGeometry(d, w, &root, &gx, &gy, width, height, &border, &depth);
  // XGetGeometry gives a position relative to the parent, which need not be the root. gx and gy
  // are therefore dropped and the window's own corner 0,0 is translated into root coordinates.
  XTranslateCoordinates(d, w, root, 0, 0, x, y, &child);
}
}  // namespace

TEST(LirnCommandLine, HelpVersionAndUnexpectedOptions) {
  TempDir dir;
  RunResult h = run_program(dir.path, {lirn, "-h"});
  EXPECT_EQ(h.status, 0);
  // rfind with position 0 can only match at the very start, so a result of 0 means the output
  // begins with this text, whatever follows it.
  EXPECT_EQ(h.out.rfind("Lirn - the Gastmoor Music Composer\nUsage:\n  lirn [options...] [file.sco | file.scr]\n", 0), 0u);
  EXPECT_TRUE(has(h.out, "  -V    : print version and exit\n"));
  EXPECT_FALSE(has(h.out, "Xlog"));
  RunResult v = run_program(dir.path, {lirn, "-V"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "lirn - the Gastmoor Music Composer, version 1.7 (dec 2, 2008)\n");
  // The valid -db comes first, so the message has to name the second option. -dbx shows that an
  // option is not accepted just because it begins with a known one.
  for (const char* opt : {"-x", "-dbx"}) {
    RunResult x = run_program(dir.path, {lirn, "-db", opt});
    EXPECT_EQ(x.status, 1);
    EXPECT_EQ(x.out, std::string("Error: Unexpected option ") + opt + " (use -h for help)\n");
  }
  // Nothing was read or written before the options were checked.
  struct stat st;
  EXPECT_NE(stat(dir.file(".lirnrc").c_str(), &st), 0);
}

TEST_F(E2e, FirstStartWritesTheSettingsAndMapsTheWindow) {
  ASSERT_TRUE(s.start({"-db"}));
  // The alert may arrive after the window is up, so wait for it before taking the copy of the
  // output that is searched below.
  ASSERT_TRUE(s.wait_output("alert: " + s.home.file(".lirnrc")));
  std::string out = s.output();
  EXPECT_TRUE(has(out, "alert: A default configuration file has been created:\nalert: " + s.home.file(".lirnrc")));
  EXPECT_EQ(read_file(s.home.file(".lirnrc")), default_conf_text);
  EXPECT_NE(find_top_window(s.dpy, "Alert"), 0u);
  int x, y;
  unsigned w, h;
  root_geometry(s.dpy, s.top, &x, &y, &w, &h);
  // Joined into one geometry string, so that a failure shows size and position together.
  EXPECT_EQ(std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y),
            "650x676+100+0");
  // Widgets where they belong: the prompt entry, the script editor, the tempo slider.
  struct Place {
    int x, y, wx, wy, w, h;
  };
  // Each entry is a probe point followed by the expected x, y, width and height. The point must
  // lie inside that rectangle: 440,236 is within 427..643 by 217..246.
  for (Place p : {Place{440, 236, 427, 217, 217, 30}, Place{500, 600, 439, 534, 209, 124},
                  Place{520, 80, 508, 75, 66, 23}}) {
    int wx, wy, ww, wh;
    // An assertion, because the four values have no initial value to compare if the lookup fails.
    ASSERT_TRUE(s.widget_rect(p.x, p.y, &wx, &wy, &ww, &wh));
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(wx, p.wx);
    EXPECT_EQ(wy, p.wy);
    EXPECT_EQ(ww, p.w);
    EXPECT_EQ(wh, p.h);
  }
  EXPECT_EQ(s.close_window(), 0);
  EXPECT_TRUE(has(s.output(), "Goodbye!"));
  EXPECT_TRUE(has(s.output(), "uev_queue: queue_len = "));
}

TEST_F(E2e, TunesListFollowsTheCommandLine) {
  s.settings(alsa_conf);
  ASSERT_TRUE(s.start({}));
  // The reference colour for the second run, which is started with -nt and has to differ at this
  // same pixel.
  unsigned long with_tunes = s.pixel(420, 45);  // the active first row of "tunes"
  EXPECT_FALSE(dark_pixels(s, 468, 477, 52, 9));  // no score file named
  EXPECT_EQ(s.close_window(), 0);
  LirnSession nt;
  nt.settings(alsa_conf);
  ASSERT_TRUE(nt.start({"-nt"}));
  EXPECT_NE(nt.pixel(420, 45), with_tunes);
  EXPECT_EQ(nt.close_window(), 0);
}

TEST_F(E2e, ScriptArgumentChangesFolderAndReadsTheScore) {
  s.settings(alsa_conf);
  ASSERT_EQ(mkdir(s.work.file("dir").c_str(), 0755), 0);
  write_file(s.work.file("dir/song.sco"), "4m8\n7m0e0g0k0 \"from-dir\" \n");
  // The script adds the tune by the name quoted in song.sco, though the command line names only
  // the script.
  write_file(s.work.file("dir/song.scr"), "add from-dir\n");
  ASSERT_TRUE(s.start({"-db", "dir/song.scr"}));
  s.settle(200);
  std::string out = s.output();
  EXPECT_FALSE(has(out, "not found")) << out;
  EXPECT_FALSE(has(out, "chdir problem")) << out;
  // The score line of the file-info panel has text now.
  EXPECT_TRUE(dark_pixels(s, 468, 477, 52, 9));
  EXPECT_TRUE(dark_pixels(s, 468, 494, 52, 9));  // and the script line
  EXPECT_TRUE(dark_pixels(s, 441, 536, 60, 12));  // the script in the editor
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(E2e, BadInputKeepsTheProgramGoing) {
  struct Case {
    std::string name;
    std::string lirnrc;  // "-" for none
    std::vector<std::string> args;
    std::string expect;
  };
  // Each case pairs settings and arguments with a text that must occur somewhere in the output.
  const Case cases[] = {
      {"missing score", alsa_conf, {"-db", "absent.sco"}, "alert: file 'absent.sco' not found"},
      {"folder as score", alsa_conf, {"-db", "."}, "alert: file '.' not found"},
      {"score with errors", alsa_conf, {"-db", "bad.sco"}, "alert: unknown code 9"},
      {"missing script", alsa_conf, {"-db", "gone.scr"}, "alert: 'gone.scr' unknown"},
      {"bad script", alsa_conf, {"-db", "bad.scr"}, "alert: unknown cmd 'play' in script, line 1"},
      {"empty settings", "", {"-db"}, "Goodbye"},
      {"binary settings", std::string("\x01\x02\x03\xff", 4), {"-db"}, "alert: conf file .lirnrc: unexpected item"},
      {"wrong version", "conf_version = 1.6\n", {"-db"},
       "alert: Warning: wrong version .lirnrc file (expected: conf_version = 1.7-A)"},
      {"jack without server", "conf_version = 1.7-A\noutput_port = jack\n", {"-db"},
       "alert: Please start jackd and restart lirn"},
  };
  // Stays alive to the end of the test, so it spans every run in the loop and the one after it.
  NoJackServer no_jack;  // from tests/support/jack_server.h
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session per case, so settings and files from one case cannot reach the next.
    LirnSession run;
    write_file(run.work.file("bad.sco"), "4m8 7m0e0g0k0 \"a\" 9x");
    write_file(run.work.file("bad.scr"), "play it\n");
    if (c.lirnrc != "-") run.settings(c.lirnrc);
    ASSERT_TRUE(run.start(c.args)) << run.output();
    EXPECT_EQ(run.close_window(), 0);
    // Searched after closing, so messages from startup to exit all count.
    EXPECT_TRUE(has(run.output(), c.expect)) << run.output();
  }
  // Kept out of the table because it changes the environment, not the settings or arguments.
  LirnSession no_home;
  no_home.unset_home = true;
  ASSERT_TRUE(no_home.start({"-db"}));
  EXPECT_EQ(no_home.close_window(), 0);
  EXPECT_TRUE(has(no_home.output(), "alert: HOME not set")) << no_home.output();
}

TEST_F(E2e, NewTuneThroughThePrompt) {
  s.settings(alsa_conf);
  ASSERT_TRUE(s.start({}));
  // Sampled before the new tune exists; any different pixel in that row later counts as drawn
  // text.
  unsigned long empty_row = s.pixel(430, 80);  // third row of "tunes", empty at first
  s.click_at(612, 30);  // "new tune..."
  s.click_at(500, 240);  // the entry
  s.key(XK_End);
  // The offered name "no-name" has seven characters, so eight backspaces from its end empty the
  // entry.
  for (int i = 0; i < 8; ++i) s.key(XK_BackSpace);
  s.type("abc");
  s.key(XK_Return);
  bool drawn = false;
  for (int x = 406; x < 440 && !drawn; ++x)
    for (int y = 72; y < 86 && !drawn; ++y) drawn = s.pixel(x, y) != empty_row;
  EXPECT_TRUE(drawn);
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(E2e, ScreenshotOfTheExampleSong) {
  s.settings(alsa_conf);
  for (const char* ext : {".sco", ".scr"})
    write_file(s.work.file(std::string("waltz") + ext),
               read_file(std::string(LIRN_SOURCE_DIR "/examples/waltz") + ext));
  ASSERT_TRUE(s.start({"waltz.scr"}));
  // The picture goes beside the bin folder, not into the session's work folder. Only the success
  // of taking it is checked, not its content.
  std::string png = std::string(LIRN_BIN_DIR) + "/../lirn-main-window.png";
  EXPECT_TRUE(s.screenshot(png));
  EXPECT_EQ(s.close_window(), 0);
}
