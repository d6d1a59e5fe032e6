// The main window built in this process under Xvfb: widget places, widening,
// the meter slider, the lamps, the script editor's Ctrl-s, the redraw events
// and the music view's info strip.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/config.h"
#include "app/look.h"
#include "app/panels/ctrl_base.h"
#include "app/panels/panels.h"
#include "app/uev_handlers.h"
#include "app/views/score_view.h"
#include "app/views/view_registry.h"
#include "app/window/main_window.h"
#include "app/window/script_editor.h"
#include "score/score.h"
#include "score/scores.h"
#include "sound/colour_settings.h"
#include "tests/support/alert_capture.h"
#include "tests/support/capture.h"
#include "tests/support/xserver.h"
#include "toolkit/bgrwin.h"
#include "toolkit/button.h"
#include "toolkit/edit_win.h"
#include "toolkit/lamp.h"
#include "toolkit/loop.h"
#include "toolkit/rbutton.h"
#include "toolkit/scrollbar.h"
#include "toolkit/slider.h"
#include "toolkit/textwin.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {
TempDir* dir = nullptr;
AlertCapture* alerts = nullptr;
App* the_app = nullptr;

// Place of a child window of the top window (its border's corner), and its size.
Rect place(Window w) {
  Window root;
  int x, y;
  unsigned width, height, border, depth;
  XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &border, &depth);
  return Rect(x, y, static_cast<int>(width), static_cast<int>(height));
}

std::string text_of(TextWin* tw) { return tw->lst_line < 0 ? "" : tw->text[tw->lst_line % tw->nlines]; }

struct Env : testing::Environment {
  void SetUp() override {
    ASSERT_TRUE(test_xserver().ok());
    dir = new TempDir;
    ASSERT_EQ(chdir(dir->path.c_str()), 0);
    // A meter of 7 is no standard meter.
    write_file(dir->file("m7.sco"), "4m7\n7m0e0g0k0 \"one\" \n7m0e0g0k0 \"two\" \n");
    init_xwindows();
    init_look();
    alerts = new AlertCapture;
    create_top_win("Lirn", Rect(100, 0, main_width, main_height), true, nullptr, col_cream);
    the_app = new App(dir->file("m7.sco").c_str());
    map_top_win();
    pump_for(200);
  }
};
const testing::Environment* env = testing::AddGlobalTestEnvironment(new Env);
}  // namespace

TEST(MainWindow, StartStateAndNonStandardMeter) {
  EXPECT_TRUE(alerts->has("warning: non-standard meter value 7"));
  EXPECT_STREQ(main_window->meter->text, "7");
  EXPECT_EQ(the_app->cur_tune, scores.items[0]);
  EXPECT_EQ(the_app->cur_colour, 0);
  EXPECT_EQ(text_of(main_window->info.score_file), "m7.sco");
  EXPECT_EQ(text_of(main_window->info.script_file), "");
  EXPECT_STREQ(main_window->tempo->text, "110");
}

TEST(MainWindow, WideningMovesTheRightColumnAndWidensTheEditor) {
  struct Probe {
    const char* name;
    Window win;
    Rect at;
    int dx, dw;  // expected change of x and width for 100 pixels more
  };
  MainWindow& mw = *main_window;
  Probe probes[] = {
      {"tunes list", mw.tunes.buttons->win, Rect(403, 38, 92, 110), 100, 0},
      {"play", mw.play->win, Rect(578, 168, 36, 16), 100, 0},
      {"script text", mw.script.text->win, Rect(439, 534, 209, 124), 0, 100},
      {"script measures", mw.script.measures->win, Rect(403, 534, 26, 124), 0, 0},
      {"file info", mw.info.panel->win, Rect(403, 456, 245, 76), 0, 0},
      {"tool 'select'", mw.tools.sel->win, Rect(2, 4, 42, 16), 0, 0},
  };
  for (Probe& p : probes) {
    SCOPED_TRACE(p.name);
    Rect r = place(p.win);
    EXPECT_EQ(r.x, p.at.x);
    EXPECT_EQ(r.y, p.at.y);
    EXPECT_EQ(r.width, p.at.width);
    EXPECT_EQ(r.height, p.at.height);
  }
  XResizeWindow(dpy, top_win->win, main_width + 100, main_height);
  pump_for(300);
  for (Probe& p : probes) {
    SCOPED_TRACE(p.name);
    Rect r = place(p.win);
    EXPECT_EQ(r.x, p.at.x + p.dx);
    EXPECT_EQ(r.width, p.at.width + p.dw);
  }
  XResizeWindow(dpy, top_win->win, main_width, main_height);
  pump_for(300);
}

TEST(MainWindow, LampsFollowClippingAndPlayStarts) {
  Lamp* clip = main_window->info.clip_lamp;
  EXPECT_EQ(clip->col, col_bright_green);
  dispatch_uev('clip', 0, 0);
  pump();
  EXPECT_EQ(clip->col, col_red);
  Rect r = place(main_window->info.panel->win);
  EXPECT_EQ(pixel_at(dpy, top_win->win, r.x + clip->rect.x + 5, r.y + clip->rect.y + 5) & 0xff0000, 0xff0000u);
  the_app->play_music();  // an empty music score: nothing plays, the lamp is green again
  pump();
  EXPECT_EQ(clip->col, col_bright_green);
  dispatch_uev('repm', 24, 0);
  EXPECT_EQ(text_of(main_window->info.measure), "3");  // column 24 at 7 columns a measure
}

TEST(MainWindow, CtrlSPutsThePanelsSetLineIntoTheScript) {
  EditWin* ed = main_window->script.text;
  ed->reset();
  click(dpy, ed->win, 5, 5);  // the cursor into the editor
  pump();
  ctrl_key = XK_Control_L;
  ed->key('s');  // an empty line takes the set line
  ctrl_key = 0;
  char buf[400];
  std::string first = ed->get_text(buf, sizeof buf);
  EXPECT_EQ(first.rfind("set black ", 0), 0u) << first;
  EXPECT_EQ(first.back(), '\n');
  EXPECT_EQ(main_window->info.script_lamp->col, col_red);
  ed->key(XK_Home);
  ctrl_key = XK_Control_L;
  ed->key('s');  // a line with text: the set line comes below it
  ctrl_key = 0;
  std::string both = ed->get_text(buf, sizeof buf);
  EXPECT_EQ(both, first + first) << both;
  ASSERT_TRUE(write_script(dir->file("out.scr").c_str()));
  EXPECT_EQ(read_file(dir->file("out.scr")), both);
  EXPECT_FALSE(write_script("/nonexistent-dir/x.scr"));
  EXPECT_TRUE(alerts->has("'/nonexistent-dir/x.scr' not writable: No such file or directory"));
}

TEST(MainWindow, TimedTempoRedrawsTheSlider) {
  the_app->play.tempo = 14;
  dispatch_uev('dr0', 0, 0);
  EXPECT_STREQ(main_window->tempo->text, "140");
  EXPECT_EQ(main_window->tempo->value->value, 14);
  the_app->play.tempo = 11;
  dispatch_uev('dr0', 0, 0);
}

TEST(MainWindow, AddedTunesAreNamedInTheMusicViewsInfoStrip) {
  ASSERT_TRUE(the_app->run_cmd_line("add one time:0"));
  ASSERT_TRUE(the_app->run_cmd_line("add two time:0"));
  pump();
  MusicView* mv = the_music_view;
  ASSERT_EQ(mv->score, the_app->music);
  mv->draw_info();
  std::vector<std::string> got;
  for (const DrawStep& s : mv->dl.steps)
    if (s.kind == Step::text && s.surf == Surface::info)
      got.push_back(std::to_string(s.a0.x) + "," + std::to_string(s.a0.y) + " " + mv->dl.texts[s.first]);
  mv->flush();
  EXPECT_EQ(got, (std::vector<std::string>{"0,12 one", "0,22 two"}));
  the_app->reset_music();
}

TEST(MainWindow, HeldShiftKeepsTheViewActive) {
  struct K {
    KeySym held;
    int after;
  } ks[] = {{XK_Shift_L, 1}, {XK_Shift_R, 1}, {XK_a, no_view}, {0, no_view}};
  for (const K& k : ks) {
    the_app->active_view = 1;
    last_key = k.held;
    the_app->hooks.unset_active();
    last_key = 0;
    EXPECT_EQ(the_app->active_view, k.after) << k.held;
  }
}

// The mode events set and draw the mode radio alone: the other widgets keep
// what they show until their own event.
TEST(MainWindow, ModeEventsRedrawOnlyTheModeRadio) {
  const int col = note_colour::green;
  CtrlBase* c = panels().ctrl[col];
  ASSERT_NE(c, nullptr);
  int& level = colour_settings[col].ampl[c->shown_group()];
  const int old_level = level, shown = c->ampl_slider->value->value;
  level = shown == 9 ? 1 : 9;  // the model moves, its slider does not yet
  struct Case {
    int tag, param, radio;
  };
  const Case cases[] = {{'dr36', 1, 1}, {'dr36', 0, 0}, {'dr33', 0, 1}, {'dr36', 0, 0}, {'dr36', 7, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.param);
    dispatch_uev(k.tag, col, k.param);
    EXPECT_EQ(c->mode_radio->act_rbutnr(), k.radio);
    EXPECT_EQ(c->ampl_slider->value->value, shown);
  }
  dispatch_uev('dr52', col, 0);  // the amplitude's own event
  EXPECT_EQ(c->ampl_slider->value->value, level);
  level = old_level;
  dispatch_uev('dr52', col, 0);
}
