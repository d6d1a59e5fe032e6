// Every label and title of lirn's windows fits its widget on a 100 dpi
// screen with font size 10: the main window with each colour's panel (native
// and sampled), the mono-synth editor and the chords window. Pictures of them
// are left in the build's screenshot folder.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/look.h"
#include "app/panels/msynth_editor.h"
#include "app/panels/panel_model.h"
#include "app/panels/panels.h"
#include "app/window/chords_window.h"
#include "app/window/commands.h"
#include "app/window/main_window.h"
#include "tests/support/capture.h"
#include "tests/support/drawn_text.h"
#include "tests/support/xserver.h"
#include "toolkit/button.h"
#include "toolkit/edit_win.h"
#include "toolkit/menu.h"
#include "toolkit/rbutton.h"
#include "toolkit/registry.h"
#include "toolkit/subwin.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {
TempDir* dir = nullptr;
App* the_app = nullptr;

// Runs once, before the first test, and its order matters: the X server must be up before
// init_xwindows, and the working folder and its files must be there before the App opens the
// script. The tests then share this one App and its windows.
struct Env : testing::Environment {
  void SetUp() override {
    static XServer server(100);  // stopped at exit, after the last X call
    ASSERT_TRUE(server.ok());
    dir = new TempDir;
    ASSERT_EQ(chdir(dir->path.c_str()), 0);
    for (const char* f : {"waltz.sco", "waltz.scr"})
      write_file(dir->file(f), read_file(std::string(LIRN_SOURCE_DIR "/examples/") + f));
    write_file(dir->file("chords-and-scales"), read_file(LIRN_SOURCE_DIR "/data/chords-and-scales"));
    // Set ahead of the init calls, so that the fonts are made with it; the font test below counts
    // on size 10.
    font_size = 10;
    init_xwindows();
    init_look();
    create_top_win("Lirn", Rect(100, 0, main_width, main_height), true, nullptr, col_cream);
    the_app = new App(dir->file("waltz.scr").c_str());
    map_top_win();
    pump_for(200);
  }
};
// Registered while the statics are initialised, so before the tests are run. gtest owns the Env
// and deletes it.
const testing::Environment* env = testing::AddGlobalTestEnvironment(new Env);

// Takes the picture with the external program "import". A failure is only printed and fails no
// test, so a machine without that program can still run them. The result of mkdir is ignored
// because the folder may exist already.
void shoot(Window win, const std::string& name) {
  std::string d = std::string(LIRN_BIN_DIR) + "/../screenshots";
  mkdir(d.c_str(), 0755);
  // The picture is taken by another X client, so the server must first have handled all drawing
  // requests sent from here.
  XSync(dpy, False);
  std::string cmd = "import -display " + std::string(getenv("DISPLAY")) + " -window " + std::to_string(win) + " " +
                    d + "/" + name + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) std::printf("screenshot %s not made\n", name.c_str());
}

// Windows of a kind: radio columns scroll, edit windows hold text that runs on.
bool is_kind(RegistryNr kind, Window w) {
  WidgetList& l = registry(kind);
  // last is an index, not a count, so the loop includes it.
  for (int i = 0; i <= l.last; ++i)
    if (l.at(i)->win == w) return true;
  return false;
}

FitOptions fit_options() {
  FitOptions o;
  o.scrolls = [](Window w) { return is_kind(reg_rbutwin, w); };
  o.ignored = [](Window w) { return is_kind(reg_editwin, w); };
  return o;
}

std::vector<std::string> faults_of(Window win) { return faults_after_redraw(dpy, win, fit_options()); }
}  // namespace

TEST(LabelFit, FontsHaveTheirPixelSizesOnA100DpiScreen) {
  // An inch is 25.4 mm, written as 254 / 10 to stay with integers: 1000 pixels on 254 mm give 1000
  // * 254 / 254 / 10 = 100.
  EXPECT_EQ(DisplayWidth(dpy, screen) * 254 / DisplayWidthMM(dpy, screen) / 10, 100);
  double pixels = 0;
  FcPatternGetDouble(font_normal->pattern, FC_PIXEL_SIZE, 0, &pixels);
  // A size of 10 points at 75 dots per inch is 10 * 75 / 72 = 10.42 pixels, although the screen
  // itself reports 100 dpi.
  EXPECT_NEAR(pixels, 10 * 75 / 72.0, 0.01);
}

TEST(LabelFit, MainWindowWithEachPanel) {
  for (int col = 0; col < nr_colours; ++col)
    for (bool sampled : {false, true}) {
      SCOPED_TRACE(std::string(colour_word(col)) + (sampled ? " sampled" : ""));
      main_window->colors->set_rbutnr(col, 1, true);
      the_app->sampled_notes_box->set_cbval(sampled, 1, true);
      std::vector<std::string> f = faults_of(top_win->win);
      EXPECT_TRUE(f.empty()) << fault_text(f);
      // Read only after the colour and the sampled box are set, since both choose the panel. The
      // fit check covers the whole top window, the picture just this panel.
      CtrlBase* shown = panels().current;
      ASSERT_NE(shown, nullptr);
      shoot(shown->win, std::string("label-fit-panel-") + colour_word(col) + (sampled ? "-sampled" : "") + ".png");
    }
  // Back to colour 0 with native sound, so that the last picture and the tests after this one
  // start from a known panel.
  main_window->colors->set_rbutnr(0, 1, true);
  the_app->sampled_notes_box->set_cbval(false, 1, true);
  pump();
  shoot(top_win->win, "label-fit-main-window.png");
}

TEST(LabelFit, CommandMenus) {
  for (CmdMenu* m : {main_window->file_menu, main_window->imp_exp_menu, main_window->help_menu}) {
    SCOPED_TRACE(m->label);
    m->fill();
    m->open_popup();
    pump();
    ASSERT_NE(m->popup, 0u);
    std::vector<std::string> f = faults_of(m->popup);
    EXPECT_TRUE(f.empty()) << fault_text(f);
    // Without this check a popup that drew nothing would pass, as it has no text that could fail
    // to fit.
    EXPECT_GT(drawn_texts().size(), 1u);
    m->close();
    pump();
  }
}

TEST(LabelFit, MonoSynthEditor) {
  MSynthEditor* ed = col2editor(1);
  ASSERT_NE(ed, nullptr);
  ed->show(true);
  XMoveWindow(dpy, ed->sw->win, 20, 20);  // all of it on the screen
  // Gives the window time to be mapped, moved and drawn before its texts are checked.
  pump_for(100);
  std::vector<std::string> f = faults_of(ed->sw->win);
  EXPECT_TRUE(f.empty()) << fault_text(f);
  shoot(ed->sw->win, "label-fit-msynth-editor.png");
  ed->show(false);
}

TEST(LabelFit, ChordsWindowWithItsScales) {
  chords_cmd(0, 0);
  ChordsWindow* c = the_app->chordsw;
  ASSERT_NE(c, nullptr);
  c->read_scales_cmd();
  // Shows that the scales were really read; with an empty list the fit check would say little.
  ASSERT_GT(c->st.entries.size(), 10u);
  c->keys->set_rbutnr(10, 1, true);  // D: degrees and accidentals shown
  std::vector<std::string> f = faults_of(c->subw->win);
  EXPECT_TRUE(f.empty()) << fault_text(f);
  shoot(c->subw->win, "label-fit-chords-window.png");
}
