/*
 * Tests the colour panels in a real X window: clicks and drags must reach the settings and the
 * instruments, and changes in the model must reach the widgets. The panels are shared by the
 * PanelsX tests, and values left changed stay changed, so most tests put back what they alter.
 * Several tests change settings from a second thread and then let the main thread draw, as the
 * audio thread and the GUI do. The last test runs only in a child process, where no main panels
 * are registered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "app/panels/colours.h"
#include "app/panels/instr_panels.h"
#include "app/panels/msynth_editor.h"
#include "app/panels/panel_model.h"
#include "app/panels/panels.h"
#include "app/panels/phm_ctrl.h"
#include "app/panels/set_line.h"
#include "sound/instruments.h"
#include "sound/phm_samples.h"
#include "sound/wave_listen.h"
#include "sound/wave_samples.h"
#include "app/panels/panel_tags.h"
#include "tests/app/panels/panel_x_env.h"
#include "tests/sound/samples/wave_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/xserver.h"
#include "toolkit/loop.h"
#include "toolkit/relaxed.h"
#include "toolkit/xwindows.h"

namespace {

// X reports a window as viewable only if its ancestors are mapped too, so a widget inside a hidden
// panel counts as not shown.
bool viewable(Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

int knob_x(const SliderAxis& a, int v) { return axis_offset(a, v) + 4; }

void drag(HSlider* s, int to) {
  SliderAxis a = s->axis();
  press_button(dpy, s->win, knob_x(a, relaxed_load(s->value->value)), 5);
  pump();
  // The pointer stops halfway first, so the slider sees a real drag with motion in between and not
  // a single jump.
  move_pointer(dpy, s->win, (knob_x(a, relaxed_load(s->value->value)) + knob_x(a, to)) / 2, 5);
  pump();
  move_pointer(dpy, s->win, knob_x(a, to), 5);
  pump();
  release_button(dpy);
  pump();
}

// Frames of a note's release, rendered as the mixer does: the instrument's
// value times the decay envelope, until it stays silent.
int release_frames(Instrument& in) {
  // Integer division gives 2004 frames per third, so a decay of 2 thirds lasts 4008 frames.
  const int64_t units_per_third = 44100 / 2 / 11;
  const int64_t len = in.decay * units_per_third;
  float ph[3] = {0, 0, 0};
  // Starting at -1 makes the result 0 for an instrument that gives no sound at all.
  int last = -1;
  // The limit is far above the longest release measured here, 20 * 2004 = 40080 frames.
  for (int t = 0; t < 200000; ++t) {
    in.next_sample(4.0f, ph);
    if (std::fabs(in.sustain_value() * in.decay_value(t, len)) > 0) last = t;
  }
  return last + 1;
}

// Only the visible panel and the sampled mode are reset here. Instrument settings carry over from
// test to test.
struct PanelsX : ::testing::Test {
  void SetUp() override {
    ensure_panels();
    colors_cmd(0);
    set_sampled_notes(false);
    pump();
  }
};

// Reads the start values, which SetUp does not restore, so it has to run before tests that leave
// other values behind.
TEST_F(PanelsX, StartStateAgreesWithTheInstruments) {
  InstrumentSet& in = instruments();
  EXPECT_EQ(in.black.decay, 2);        // "decay" at 1
  EXPECT_FLOAT_EQ(in.green.ratio, 2.002f);
  EXPECT_EQ(in.green.decay, 10);       // "decay" at 3
  EXPECT_EQ(in.blue.decay, 5);
  EXPECT_EQ(in.red.attack, 2);         // "startup" at 2
  EXPECT_EQ(in.blue.width, 10);
  char buf[200];
  ASSERT_TRUE(col2ctrl(1)->dump_settings(buf, sizeof buf));
  // The slider positions in this line are not the displayed values: a:5 is shown as 0.25 and dl:0
  // as no limit.
  EXPECT_STREQ(buf, "set red m:nat stw:4,3 suw:3,3 sa:2 su:2 dc:1 dl:0 tone:0 a:5");
  auto* red = static_cast<RedCtrl*>(col2ctrl(1));
  EXPECT_STREQ(red->dur_limit_sl->text, "no limit");
  EXPECT_STREQ(red->ampl_slider->text, "0.25");
  auto* green = static_cast<GreenCtrl*>(col2ctrl(3));
  EXPECT_STREQ(green->freq_ratio_sl->text, "2.0");
  auto* black = col2FMctrl(0);
  EXPECT_STREQ(black->fm_sl->x_text, "3.0");
  EXPECT_STREQ(black->fm_sl->y_text, "2.0");
  EXPECT_STREQ(col2phm_ctrl(2)->wave_ampl->text, "0.12");
}

TEST_F(PanelsX, ColourChoiceShowsOnePanel) {
  for (bool sampled : {false, true}) {
    set_sampled_notes(sampled);
    for (int col = 0; col < 6; ++col) {
      SCOPED_TRACE(std::to_string(col) + (sampled ? " sampled" : ""));
      colors_cmd(col);
      pump();
      for (int c = 0; c < 6; ++c) {
        // Of the twelve windows exactly one may be visible in each of the twelve combinations of
        // colour and mode.
        EXPECT_EQ(viewable(col2ctrl(c)->win), !sampled && c == col);
        EXPECT_EQ(viewable(col2phm_ctrl(c)->win), sampled && c == col);
      }
      std::string name = std::string("panel-") + colour_word(col) + (sampled ? "-sampled" : "") + ".png";
      screenshot(panels().current->win, name);
    }
  }
  set_sampled_notes(false);
}

TEST_F(PanelsX, DraggingDecayChangesTheRenderedRelease) {
  auto* red = static_cast<RedCtrl*>(col2ctrl(1));
  colors_cmd(1);
  pump();
  const int before = release_frames(instruments().red);
  drag(red->decay_sl, 4);
  EXPECT_EQ(relaxed_load(red->decay_sl->value->value), 4);
  EXPECT_EQ(instruments().red.decay, 20);
  EXPECT_EQ(panel_positions().red.decay, 4);
  const int after = release_frames(instruments().red);
  // Slider position 1 stands for 2 thirds and position 4 for 20, so the release grows from 4008 to
  // 40080 frames.
  EXPECT_EQ(after, 10 * before);  // 2 thirds before, 20 now
  drag(red->decay_sl, 1);
  EXPECT_EQ(release_frames(instruments().red), before);
}

// The ratio is the sum of both sliders: the frequency ratio plus 0.002 for each chorus step.
// Chorus 3 gives 2 + 0.006, and moving the other slider to 1.0 must keep that 0.006.
TEST_F(PanelsX, EitherGreenRatioSliderSetsTheRatio) {
  auto* green = static_cast<GreenCtrl*>(col2ctrl(3));
  colors_cmd(3);
  pump();
  drag(green->chorus_sl, 3);
  EXPECT_FLOAT_EQ(instruments().green.ratio, 2.006f);
  drag(green->freq_ratio_sl, 0);
  EXPECT_FLOAT_EQ(instruments().green.ratio, 1.006f);
  EXPECT_STREQ(green->freq_ratio_sl->text, "1.0");
  drag(green->chorus_sl, 1);
  drag(green->freq_ratio_sl, 2);
  EXPECT_FLOAT_EQ(instruments().green.ratio, 2.002f);
}

TEST_F(PanelsX, EqButtonHandsTheNotesToTheNextColour) {
  CtrlBase* red = col2ctrl(1);
  colors_cmd(1);
  pump();
  click(dpy, red->eq_button->win, 5, 5);
  pump();
  for (int g = 0; g < 3; ++g) EXPECT_EQ(red->settings().eq[g], 2);
  EXPECT_EQ(pixel_at(dpy, red->win, 1, 60), 0x0000FFul);  // blue along the left edge
  // Five more clicks go through 3, 4, 5 and 0 back to 1, which is red itself, and the edge gets
  // its plain colour again.
  for (int k = 0; k < 5; ++k) click(dpy, red->eq_button->win, 5, 5), pump();
  EXPECT_EQ(red->settings().eq[0], 1);
  EXPECT_EQ(pixel_at(dpy, red->win, 1, 60), 0xCDBA96ul);
}

TEST_F(PanelsX, GroupRadioChoosesWhichLevelTheSliderEdits) {
  CtrlBase* blue = col2ctrl(2);
  colors_cmd(2);
  blue->make_group_radio();
  extended_syntax = true;
  pump();
  // Kept to show that moving the level slider leaves the instrument's decay alone.
  const float decay = float(instruments().blue.decay);
  blue->group_radio->set_rbutnr(1, 1, true);
  drag(blue->ampl_slider, 8);
  EXPECT_EQ(blue->settings().ampl[1], 8);
  EXPECT_EQ(blue->settings().ampl[0], 5);
  EXPECT_EQ(get_ampl(2, false, 1), &blue->settings().ampl[1]);
  // Going back to group 0 must load its own level 5 into the slider, not keep the 8 just set for
  // group 1.
  blue->group_radio->set_rbutnr(0, 1, true);
  EXPECT_EQ(relaxed_load(blue->ampl_slider->value->value), 5);
  EXPECT_STREQ(blue->ampl_slider->text, "0.25");
  EXPECT_EQ(float(instruments().blue.decay), decay);
  char buf[200];
  ASSERT_TRUE(blue->dump_settings(buf, sizeof buf));
  // With extended syntax on, the line lists one level per group in place of a single a: value.
  EXPECT_NE(std::string(buf).find(" a-0:5 a-1:8 a-2:5"), std::string::npos) << buf;
  extended_syntax = false;
  blue->group_radio->set_rbutnr(0, 1, false);
}

TEST_F(PanelsX, ModeRadioOpensTheEditor) {
  CtrlBase* purple = col2ctrl(4);
  colors_cmd(4);
  pump();
  ASSERT_NE(purple->editor, nullptr);
  purple->mode_radio->set_rbutnr(1, 1, true);
  pump_for(100);
  EXPECT_EQ(purple->settings().mode, mode_msynth);
  EXPECT_TRUE(viewable(purple->editor->sw->win));
  colors_cmd(0);  // hiding the panel hides its editor
  pump_for(100);
  EXPECT_FALSE(viewable(purple->editor->sw->win));
  // Back to native mode, so later tests find purple's own instrument in use.
  purple->mode_radio->set_rbutnr(0, 1, true);
  EXPECT_EQ(purple->settings().mode, mode_native);
}

TEST_F(PanelsX, SampleModeMovesTheSharedWidgetsWithTheirTitles) {
  PhmCtrl* p = col2phm_ctrl(5);
  set_sampled_notes(true);
  colors_cmd(5);
  pump();
  // The y of 21 falls on the second radio button.
  click(dpy, p->mode_radio->win, 10, 14 + 7);  // "wave file"
  pump();
  EXPECT_EQ(p->settings().sample_mode, sample_wave_file);
  EXPECT_TRUE(viewable(p->wave_win->win));
  EXPECT_FALSE(viewable(p->phys_win->win));
  // Both modes use the same widgets, so a switch must move them completely: the X parent, the
  // window that draws their title and the parent's list of children have to agree.
  EXPECT_EQ(p->mode_radio->parent, p->wave_win->win);
  EXPECT_EQ(p->wave_ampl->titled_in, p->wave_win);
  bool listed = false;
  // child_top is the index of the last child, so the loop includes it.
  for (int i = 0; i <= p->wave_win->child_top; ++i) listed = listed || p->wave_win->children[i] == p->mode_radio;
  EXPECT_TRUE(listed);
  screenshot(p->win, "panel-brown-wave-file.png");
  // show_mode returns whether it changed anything, so asking for the mode already shown gives
  // false.
  EXPECT_FALSE(p->show_mode(sample_wave_file));  // already there
  EXPECT_TRUE(p->show_mode(sample_phys_model));
  p->mode_radio->set_rbutnr(0, 1, true);
  EXPECT_EQ(p->settings().sample_mode, sample_phys_model);
  set_sampled_notes(false);
}

TEST_F(PanelsX, DirtyBoxRendersTheStringAgain) {
  PhmCtrl* p = col2phm_ctrl(0);
  set_sampled_notes(true);
  pump();
  const SampleData* before = phm_samples().current(0)->data();
  click(dpy, p->dirty->win, 5, 5);
  pump();
  EXPECT_TRUE(p->settings().phm_dirty);
  // A new data pointer shows that the string was rendered again and the old sample is no longer
  // current.
  EXPECT_NE(phm_samples().current(0)->data(), before);
  char buf[200];
  ASSERT_TRUE(p->dump_settings(buf, sizeof buf));
  // The fourth phm number is the dirty flag, 1 while the box is checked.
  EXPECT_STREQ(buf, "set black phm:1,3,4,1 wa:3 cpit:off");
  // The second click clears the box again for later tests.
  click(dpy, p->dirty->win, 5, 5);
  pump();
  set_sampled_notes(false);
}

// What a script's set line does: the positions change in the model (here
// from another thread, as the timed settings do), the instrument follows and
// the widgets show the same values, so the panel writes the same line back.
TEST_F(PanelsX, WidgetsFollowTheModelAndWriteTheSameLine) {
  struct Case {
    int col;
    bool sampled;
    // A plain function pointer is enough because the lambdas capture nothing and change only
    // global state.
    void (*change)();
    const char* line;
  } cases[] = {
      {0, false, [] { panel_positions().fm[fm_black] = FMPositions{-1, 5, 3, 2, 4, 1, 2}; },
       "set black m:nat fm:-1,5 dt:3 at:2 dc:4 mm:1,2 bf:off a:5"},
      {1, false, [] { panel_positions().red = RedPositions{2, 2, 5, 4, 0, 3, 5, 4, 1}; },
       "set red m:nat stw:2,2 suw:5,4 sa:0 su:3 dc:5 dl:4 tone:1 a:5"},
      {3, false, [] { panel_positions().green = GreenPositions{4, 4, 1, 2, 0, 3, 5, 0}; },
       "set green m:nat w1:4,4 w2:1,2 fr:0 ch:3 at:5 dc:0 a:5"},
      {2, false,
       [] {
         panel_positions().blue = BluePositions{1, 1, 2, 3};
         colour_settings[2].blue_chorus = true;
       },
       "set blue m:nat rich:off ch:on at:1 dc:1 dl:2 lp:3 a:5"},
      {4, false, [] { panel_positions().purple = PurplePositions{{1, 1, 1, 1, 1}, {0, 0, 0, 0, 3}, 0, 2, 5}; },
       "set purple m:nat sth:1,1,1,1,1 suh:0,0,0,0,3 su:0 snd:2 dc:5 a:5"},
      {4, true,
       [] {
         const int phm[4] = {5, 1, 2, 1};
         // This call sets the sample mode and its values through the panel, so the sampled case
         // needs no apply_panel below.
         col2phm_ctrl(4)->set_sample_mode(sample_phys_model, phm);
         colour_settings[4].wave_ampl = 7;
       },
       "set purple phm:5,1,2,1 wa:7 cpit:off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The second thread may set values but not draw. Changing the model, applying it to the
    // instrument and syncing the widgets happen there; redrawing waits for this thread.
    std::thread audio([&] {
      c.change();
      if (!c.sampled) apply_panel(c.col);
      sync_panel_widgets(c.col, c.sampled);
    });
    // The join comes before the redraw, so the drawing sees all the new values.
    audio.join();
    redraw_panel_widgets(c.col, c.sampled);
    pump();
    char buf[200];
    CtrlBase* panel = c.sampled ? static_cast<CtrlBase*>(col2phm_ctrl(c.col)) : col2ctrl(c.col);
    ASSERT_TRUE(panel->dump_settings(buf, sizeof buf));
    EXPECT_STREQ(buf, c.line);
  }
  auto* red = static_cast<RedCtrl*>(col2ctrl(1));
  EXPECT_EQ(relaxed_load(red->decay_sl->value->value), 5);
  EXPECT_EQ(red->tone->act_rbutnr(), 1);
  // Limit position 4 is shown as 8, and the instrument must use the same 8.
  EXPECT_STREQ(red->dur_limit_sl->text, "8");
  EXPECT_EQ(instruments().red.note_limit, 8);
  auto* purple = static_cast<PurpleCtrl*>(col2ctrl(4));
  EXPECT_EQ(relaxed_load(purple->sustain_harm[4]->value), 3);
  EXPECT_EQ(instruments().purple.sound, 2);
  // A widget moved by hand afterwards writes its new position: the model
  // and the widgets agree.
  colors_cmd(1);
  pump();
  drag(red->decay_sl, 2);
  EXPECT_EQ(panel_positions().red.decay, 2);
  EXPECT_EQ(relaxed_load(col2phm_ctrl(4)->wave_ampl->value->value), 7);
  EXPECT_STREQ(col2phm_ctrl(4)->wave_ampl->text, "0.50");
}

TEST_F(PanelsX, WaveMenuScansFirstThenChoosesOrListens) {
  TempDir dir;
  WaveFields w;
  w.samples = ramp(500, 11);
  write_file(dir.file("4tom.wav"), wave_bytes(w));
  sample_dirs().clear();
  ASSERT_TRUE(sample_dirs().add_dir(dir.path.c_str()));
  // With last at -1 no scan has been done, so filling the menu has to scan the folder itself.
  wave_samples().last = -1;
  PhmCtrl* p = col2phm_ctrl(1);
  wavef_fill(tag_wave_file, 1);  // opening the menu before any scan
  ASSERT_EQ(wave_samples().last, 0);
  ASSERT_EQ(p->wave_menu->list->count(), 1);
  EXPECT_STREQ(p->wave_menu->list->items[0].text, "4tom.wav");

  std::atomic<bool> playing{true};
  listen_config().is_playing = &playing;
  // With the listen box on, choosing a file would only play it. As the score counts as playing,
  // neither the listen buffer nor red's sample buffer may be filled.
  p->just_listen_box->set_cbval(true, 0, false);
  MenuItem item;
  item.nr = 0;
  wavef_menu_cmd(tag_wave_file, 1, &item);  // listening while playing: nothing
  EXPECT_EQ(listen_buf().length(), 0);
  EXPECT_EQ(wave_samples().bufs[1].length(), 0);
  p->just_listen_box->set_cbval(false, 0, false);
  // With the box off the same choice loads the 500 samples for red and becomes the menu's choice,
  // even while playing.
  wavef_menu_cmd(tag_wave_file, 1, &item);
  EXPECT_EQ(wave_samples().bufs[1].length(), 500);
  EXPECT_EQ(p->wave_menu->choice.nr, 0);
  EXPECT_STREQ(p->wave_menu->choice.text, "4tom.wav");
  colour_settings[1].sample_mode = sample_wave_file;
  char buf[200];
  ASSERT_TRUE(p->dump_settings(buf, sizeof buf));
  // The line names the wave file by the number at the start of its name: 4tom.wav gives wf:4.
  EXPECT_STREQ(buf, "set red wf:4 wa:3 cpit:off");
  colour_settings[1].sample_mode = sample_phys_model;
  // The pointer refers to a local variable, so it must be cleared before the test returns.
  listen_config().is_playing = nullptr;
  wave_samples().bufs[1].clear();
  wave_samples().reset();
  sample_dirs().clear();
}

// Timed settings run in the audio thread: they set values and post events,
// and the GUI thread draws.
TEST_F(PanelsX, SettingsFromTheAudioThreadAreDrawnByTheGuiThread) {
  CtrlBase* green = col2ctrl(3);
  colors_cmd(3);
  pump();
  std::thread audio([&] {
    green->set_eq(4);
    green->set_mode('m', true);
  });
  audio.join();
  // The thread has only posted events; they are handled and drawn here.
  pump_for(50);
  EXPECT_EQ(pixel_at(dpy, green->win, 1, 60), 0xC000C0ul);  // purple plays green's notes
  EXPECT_EQ(green->mode_radio->act_rbutnr(), 1);
  EXPECT_EQ(green->settings().mode, mode_msynth);
  EXPECT_FALSE(viewable(green->editor->sw->win));  // a timed setting does not open the editor
  // A letter that names no mode is refused with false.
  EXPECT_FALSE(green->set_mode('x', true));
  green->set_mode('n', true);
  green->set_eq(3);
  pump_for(50);
  EXPECT_EQ(pixel_at(dpy, green->win, 1, 60), 0xCDBA96ul);
}

// Each panel kind is made on its own in a window and deleted again; done in
// a program of its own so that the main window's panels stay registered.
TEST_F(PanelsX, PanelsStandAloneAndGoAway) {
  setenv("LIRN_STANDALONE_PANELS", "1", 1);
  // The same program is run again with only the Standalone test selected, and the variable lets
  // that test run.
  RunResult r = run_program(".", {"/proc/self/exe", "--gtest_filter=Standalone.*"});
  unsetenv("LIRN_STANDALONE_PANELS");
  EXPECT_EQ(r.status, 0) << r.out;
  // A skip would also give status 0, so the pass line is checked too.
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

TEST(Standalone, EachPanelKindMadeAndDeleted) {
  if (!getenv("LIRN_STANDALONE_PANELS")) GTEST_SKIP() << "started by PanelsX.PanelsStandAloneAndGoAway";
  // Only the top window is made, not the usual panels, so the panels built below are the ones
  // registered for their colours.
  TopWin* top = panel_top();
  const Rect place(10, 30, 245, 126);
  for (int col = 0; col < 6; ++col) {
    SCOPED_TRACE(col);
    CtrlBase* c = nullptr;
    switch (col) {
      case 0:
      case 5: c = new FMCtrl(top->win, place, col); break;
      case 1: c = new RedCtrl(top->win, place); break;
      case 2: c = new BlueCtrl(top->win, place); break;
      case 3: c = new GreenCtrl(top->win, place); break;
      default: c = new PurpleCtrl(top->win, place); break;
    }
    auto* p = new PhmCtrl(top->win, Rect(260, 30, 245, 126), col);
    // The constructors register each panel under its colour, so the lookups must return these very
    // objects.
    EXPECT_EQ(col2ctrl(col), c);
    EXPECT_EQ(col2phm_ctrl(col), p);
    pump();
    EXPECT_TRUE(viewable(c->win));
    p->show_mode(sample_wave_file);
    pump();
    char buf[200];
    EXPECT_TRUE(c->dump_settings(buf, sizeof buf));
    // In wave file mode a panel may have no line to write when no wave files have been listed, so
    // false is accepted in that case only.
    EXPECT_TRUE(p->dump_settings(buf, sizeof buf) || wave_samples().last < 0);
    delete p;
    delete c;
    pump();
    // Deleting a panel must clear its entry, or a later lookup would return a pointer to a deleted
    // object.
    EXPECT_EQ(panels().ctrl[col], nullptr);
    EXPECT_EQ(panels().phm[col], nullptr);
  }
}

}  // namespace
