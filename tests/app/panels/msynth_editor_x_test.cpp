/*
 * Drives the red synth editor with real pointer events and button commands, and checks that its
 * sliders, its patch text, the patch list and the sound agree. The fixture works on panels and a
 * patch list that outlive a test, so it puts both back to defaults before and after each one.
 * Edits travel from a slider into the synth's settings, from there as text into the list and the
 * patch file, and back again when an entry is selected. Sound is compared sample by sample, which
 * works because each rendering starts with a reset. One test runs this same program again to show
 * that the file alone carries the sound.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <cstring>
#include <string>
#include <vector>

#include "app/panels/msynth_editor.h"
#include "app/panels/panel_model.h"
#include "app/panels/panels.h"
#include "sound/msynth.h"
#include "sound/msynth_patch_file.h"
#include "sound/uev_post.h"
#include "tests/app/panels/panel_x_env.h"
#include "tests/support/alert_capture.h"
#include "tests/support/capture.h"
#include "tests/support/xserver.h"
#include "toolkit/relaxed.h"
#include "toolkit/uev.h"
#include "toolkit/xwindows.h"

namespace {

// Renders 8 blocks of 1024 samples: six with the note held and two after its release, so changes
// to the release count too. The reset makes the result depend on the patch alone, not on the note
// before.
std::vector<float> render_note(MSynth* s) {
  s->reset(true);
  s->note_on(57, 110.0f);
  std::vector<float> out(8192, 0.0f);
  for (int k = 0; k < 6; ++k) s->render(out.data() + 1024 * k, 1024, 1.0f);
  s->note_off();
  for (int k = 6; k < 8; ++k) s->render(out.data() + 1024 * k, 1024, 1.0f);
  return out;
}

// Presses on the thumb where the slider's value puts it now, then moves to where the wanted value
// would put it. The same 4 pixels are added both times, so the grip inside the thumb cancels out.
// Events are pumped after each step so that the slider handles press, move and release in turn.
void drag(HSlider* s, int to) {
  SliderAxis a = s->axis();
  press_button(dpy, s->win, axis_offset(a, relaxed_load(s->value->value)) + 4, 5);
  pump();
  move_pointer(dpy, s->win, axis_offset(a, to) + 4, 5);
  pump();
  release_button(dpy);
  pump();
}

// Works in a temporary folder, where the patch file is written and read.
struct EditorX : ::testing::Test {
  TempDir dir;
  char old_dir[4096] = {};
  MSynthEditor* ed = nullptr;
  void SetUp() override {
    ensure_panels();
    ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    // -1 means an empty list. The list is shared by all tests, so entries from an earlier one
    // would shift the indexes.
    patch_list().last = -1;
    ed = col2editor(1);
    ASSERT_NE(ed, nullptr);
    ed->apply_patch(default_msynth_patch(), true);
    ed->selected = -1;
    ed->show(true);
    // The editor opens at x 700; the test screen is 1280 wide.
    XMoveWindow(dpy, ed->sw->win, 20, 200);
    pump_for(50);
  }
  void TearDown() override {
    ed->apply_patch(default_msynth_patch(), true);
    // Back to its own settings, in case a test left the editor on another colour's.
    ed->share_colour(1);
    ed->show(false);
    patch_list().last = -1;
    pump();
    ASSERT_EQ(chdir(old_dir), 0);
  }
};

TEST_F(EditorX, StartsWithTheDefaultPatch) {
  EXPECT_TRUE(ed->patch() == default_msynth_patch());
  // The patch exists twice, in the editor's controls and in the synth's settings; both must start
  // alike.
  EXPECT_TRUE(ed->synth->own.get().patch == default_msynth_patch());
  char buf[120];
  ASSERT_TRUE(ed->write_patch_line(buf, sizeof buf, "red"));
  EXPECT_STREQ(buf, "set red msynth:F5,32300,314,346,5000021,500,17680,0,065703,64010,5");
  EXPECT_NE(ed->sliders[28]->text, nullptr);
  screenshot(ed->sw->win, "msynth-editor.png");
}

TEST_F(EditorX, EditedPatchIsStoredSavedAndReadBackWithTheSameSound) {
  const std::vector<float> plain = render_note(ed->synth);
  drag(ed->sliders[28], 12);  // cutoff
  drag(ed->sliders[8], 9);    // LFO frequency
  ed->choices[0]->set_rbutnr(2, 1, true);  // VCO1 pulse
  // Slider numbers are also the indexes into the patch values, so slider 28 sets v[28].
  EXPECT_EQ(ed->synth->own.get().patch.v[28], 12);
  const std::vector<float> edited = render_note(ed->synth);
  EXPECT_NE(edited, plain);
  char line[120];
  ASSERT_TRUE(ed->write_patch_line(line, sizeof line, "red"));

  ed->button_cmd('addp');
  ASSERT_EQ(patch_list().last, 0);
  EXPECT_STREQ(patch_list().entries[0].name, "NEW");
  // A list entry holds just the part after the colon; with the command in front it must equal the
  // script line.
  EXPECT_EQ(std::string("set red msynth:") + patch_list().entries[0].patch, line);
  ed->button_cmd('wrp');
  const std::string file = read_file(dir.file("monosynth-patches"));
  EXPECT_NE(file.find(patch_list().entries[0].patch), std::string::npos) << file;

  // A new start of the program reads the file back and sounds the same.
  const std::string frames(reinterpret_cast<const char*>(edited.data()), edited.size() * sizeof(float));
  write_file(dir.file("frames.bin"), frames);
  // Tells the child where the files are. It is unset right after the run, so that the test below
  // skips itself in the ordinary run.
  setenv("LIRN_PATCH_READBACK", dir.path.c_str(), 1);
  // /proc/self/exe names the running test program, so the child is the same build, limited to one
  // test.
  RunResult r = run_program(dir.path, {"/proc/self/exe", "--gtest_filter=EditorX.NewStartReadsThePatchFile"});
  unsetenv("LIRN_PATCH_READBACK");
  EXPECT_EQ(r.status, 0) << r.out;
  // A skipped test also ends with status 0, so the count of passed tests is what proves that the
  // child really compared the sound.
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;

  // And so does this one, after going back to the default patch.
  patch_list().last = -1;
  ed->apply_patch(default_msynth_patch(), true);
  // The default patch must bring back the plain sound exactly; otherwise the match after reading
  // the file would prove little.
  EXPECT_EQ(render_note(ed->synth), plain);
  ed->button_cmd('ldp');
  ASSERT_EQ(patch_list().last, 0);
  // Loading the file just fills the list; selecting an entry is what applies it.
  ed->patch_select(0);
  EXPECT_EQ(relaxed_load(ed->sliders[28]->value->value), 12);
  EXPECT_EQ(render_note(ed->synth), edited);
  screenshot(ed->sw->win, "msynth-editor-edited.png");
}

// Run by the test above in a program of its own.
TEST_F(EditorX, NewStartReadsThePatchFile) {
  const char* from = getenv("LIRN_PATCH_READBACK");
  if (!from) GTEST_SKIP() << "started by EditedPatchIsStoredSavedAndReadBackWithTheSameSound";
  // SetUp went to a new empty folder; the patch file lies in the one of the calling test.
  ASSERT_EQ(chdir(from), 0);
  ed->button_cmd('ldp');
  ASSERT_EQ(patch_list().last, 0);
  ed->patch_select(0);
  const std::vector<float> sound = render_note(ed->synth);
  const std::string want = read_file(std::string(from) + "/frames.bin");
  ASSERT_EQ(want.size(), sound.size() * sizeof(float));
  EXPECT_EQ(std::memcmp(want.data(), sound.data(), want.size()), 0);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
}

TEST_F(EditorX, UpdateChangesTheSelectedEntryOnly) {
  ed->button_cmd('modp');  // nothing selected: nothing happens
  EXPECT_EQ(patch_list().last, -1);
  ed->button_cmd('addp');
  drag(ed->sliders[30], 8);
  // The entry just added is the selected one, so the update goes there.
  ed->button_cmd('modp');
  MSynthPatch p;
  ASSERT_TRUE(p.parse(1, patch_list().entries[0].patch));
  EXPECT_EQ(p.v[30], 8);
  EXPECT_EQ(panel_positions().msynth_ampl[1], 8);
}

TEST_F(EditorX, FullListAndBadPatchTexts) {
  // Fills indexes 0 to 98. One more must be refused with an alert and leave the last index at 98.
  for (int i = 0; i < 99; ++i) ASSERT_TRUE(patch_list().add("p", "F5,32300,314,346,5000021,500,17680,0,065703,64010,5"));
  {
    AlertCapture alerts;
    ed->button_cmd('addp');
    EXPECT_TRUE(alerts.has("patches > 100"));
    EXPECT_EQ(patch_list().last, 98);
  }
  // Cuts the text short inside the list, past the check that adding makes. Selecting it must then
  // give an alert and change neither the patch nor the selection.
  std::snprintf(patch_list().entries[3].patch, sizeof patch_list().entries[3].patch, "F5,123");
  const MSynthPatch before = ed->patch();
  AlertCapture alerts;
  ed->patch_select(3);
  EXPECT_TRUE(ed->patch() == before);
  EXPECT_FALSE(alerts.copy().empty());
  EXPECT_EQ(ed->selected, -1);
}

TEST_F(EditorX, EqCyclesThroughTheColoursBackToItsOwn) {
  const SharedSettings* own = &ed->synth->own;
  // Starting from colour 1, six presses give 2, 3, 4, 5, 0 and 1.
  for (int k = 1; k <= 6; ++k) {
    ed->button_cmd('eq');
    EXPECT_EQ(ed->shared_col, (1 + k) % 6);
    EXPECT_EQ(panel_positions().msynth_shared[1], (1 + k) % 6);
  }
  // Compares addresses: back at its own colour, the synth must use its own settings again and not
  // an equal copy.
  EXPECT_EQ(ed->synth->settings(), own);
}

TEST_F(EditorX, PatchAppliedOffTheGuiThreadPostsRedrawEvents) {
  std::vector<std::vector<int>> got;
  static std::vector<std::vector<int>>* sink = nullptr;
  // The lambda can't capture the local vector, so it reaches it through a static pointer. The
  // normal handler is put back before the checks, as the pointer is of no use once the test
  // returns.
  sink = &got;
  set_uev_post([](int t, int a, int b) { sink->push_back({t, a, b}); });
  MSynthPatch p = default_msynth_patch();
  p.v[17] = 9;                  // EG1 decay
  p.v[msynth_lfo_wave] = 4;     // LFO flutter
  p.v[msynth_trigger + 2] = 1;  // clip
  // False means not on the GUI thread: the settings change at once, but redrawing is left to
  // posted events.
  ed->apply_patch(p, false);
  set_uev_post(send_uev);
  // Each event is a tag, the editor's colour and a number; the first asks for slider 17, whose
  // value was changed above. The order is checked as well.
  std::vector<std::vector<int>> want = {{'dr66', 1, 17}, {'dr67', 1, 2}, {'dr68', 1, 2}, {'dr69', 1, 31}, {'dr73', 1, 5}};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(ed->synth->own.get().patch == p);
}

TEST_F(EditorX, PatchFileWithLongNamesAndBadDigits) {
  const std::string good = "F5,32300,314,346,5000021,500,17680,0,065703,64010,c";
  write_file(dir.file("monosynth-patches"),
             std::string(200, 'n') + " " + good + "\nbad F5,3z300,314\nshort F4_\n");
  ed->button_cmd('ldp');
  ASSERT_GE(patch_list().last, 0);
  EXPECT_LE(std::strlen(patch_list().entries[0].name), 50u);
  ed->patch_select(0);
  EXPECT_EQ(relaxed_load(ed->sliders[30]->value->value), 8);  // 'c' clamped to the slider's 8
  const MSynthPatch before = ed->patch();
  AlertCapture alerts;
  // Whatever else was read from the file is unusable, so selecting it must keep both the patch and
  // the selection of entry 0.
  for (int i = 1; i <= patch_list().last; ++i) ed->patch_select(i);
  EXPECT_TRUE(ed->patch() == before);
  EXPECT_EQ(ed->selected, 0);
  screenshot(ed->sw->win, "msynth-editor-patch-list.png");
}

TEST_F(EditorX, ShowingTheEditorFitsThePatchListToItsEntries) {
  ed->show(false);
  // Added while the window is hidden, so showing it has to bring the radio and the scroll range up
  // to date.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(patch_list().add("p", "F5,32300,314,346,5000021,500,17680,0,065703,64010,5"));
  ed->show(true);
  pump_for(50);
  EXPECT_EQ(ed->patch_radio->buts.lst_ind, 11);
  // 12 rows of 14 pixels plus 28 make 196.
  EXPECT_EQ(ed->patch_scroll->t.range, 12 * 14 + 28);
}

TEST_F(EditorX, WindowManagerCloseHidesTheEditor) {
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy, ed->sw->win, &a));
  EXPECT_EQ(a.map_state, IsViewable);
  send_wm_close(ed->sw->win);
  pump_for(100);
  // The call still succeeds after the close, so the window was unmapped and not destroyed; that is
  // why it can be shown again.
  ASSERT_TRUE(XGetWindowAttributes(dpy, ed->sw->win, &a));
  EXPECT_NE(a.map_state, IsViewable);
  ed->show(true);  // and it opens again
  pump_for(50);
  ASSERT_TRUE(XGetWindowAttributes(dpy, ed->sw->win, &a));
  EXPECT_EQ(a.map_state, IsViewable);
}

}  // namespace
