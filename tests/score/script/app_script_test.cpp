// The App's script drivers over the main window's hooks.
#include "app/app.h"
#include "app/panels/panel_model.h"
#include "sound/msynth.h"
#include "score/notepool.h"
#include "score/score_hooks.h"
#include "sound/colour_settings.h"
#include "sound/panel_positions.h"
#include "sound/phm_samples.h"
#include "tests/score/script/script_fixture.h"

namespace {

// Stands in for the main window: the App's hooks read and write these fields instead of widgets. A
// stop of -1 means that no stop mark is set.
struct Window {
  std::string editor;
  int start = 0, stop = -1;
  int shown_end = -1;
  std::vector<std::string> prompts;
};
// The hook lambdas capture nothing, so they reach the running test's Window through this pointer.
// It is valid only between SetUp and TearDown.
Window* win = nullptr;

struct AppScripts : ModelTest {
  App* a = nullptr;
  Window w;
  MessageCapture msgs;
  // Scripts for red write into this global entry, so its value is copied when the fixture is
  // constructed and put back in TearDown.
  ColourSettings saved = colour_settings[1];

  void SetUp() override {
    ModelTest::SetUp();
    win = &w;
    a = new App;
    a->script_ui.editor_text = [] { return win->editor; };
    a->script_ui.set_editor_text = [](const std::string& t) { win->editor = t; };
    a->script_ui.show_music = [](int end) { win->shown_end = end; };
    a->script_ui.music_marks = [](int* start, int* stop) {
      *start = win->start;
      *stop = win->stop;
    };
    a->script_ui.set_music_marks = [](int start, int stop) {
      win->start = start;
      win->stop = stop;
    };
    a->script_ui.prompt_result = [](const char* t) { win->prompts.push_back(t); };
    a->script_ui.sco_basename = [] { return "song"; };
    auto* t1 = new Score("t1", tune_len0, kind_tune);
    scores.add(t1);
    place_note(t1, note(10, 0));
  }
  void TearDown() override {
    // The App goes first, while win still points to a live Window for its hooks. The process-wide
    // sound and panel settings are then restored, so that one test's script can't colour the next.
    delete a;
    win = nullptr;
    colour_settings[1] = saved;
    col2msynth(1)->share_settings(nullptr);
    panel_positions() = PanelPositions();
    ModelTest::TearDown();
  }
};

TEST_F(AppScripts, RunScriptStartsFromAnEmptyMusicScoreAndAppliesColumnZero) {
  w.editor = "add t1\nset red time:0 dc:4 a:7";
  ASSERT_TRUE(a->run_script_cmd());
  // The second run must give the same score as the first. Without the reset, t1 would be added
  // again at column 40, the end of the first copy.
  ASSERT_TRUE(a->run_script_cmd());
  EXPECT_EQ(notes_of(a->music), "10:0:0:0:t0 ");
  EXPECT_EQ(w.shown_end, 40);
  EXPECT_EQ(panel_positions().red.decay, 4);
  EXPECT_EQ(colour_settings[1].ampl[2], 7);
  EXPECT_EQ(note_pool.used(kind_music), 0);
}

TEST_F(AppScripts, TheCommandLineAddsWithoutAReset) {
  w.editor = "add t1";
  ASSERT_TRUE(a->run_script_cmd());
  // "song" is the name given by the sco_basename hook, so this copies the music score into itself.
  // The copy starts at the old end, column 40, and carries the tag t127 instead of a tune's index.
  ASSERT_TRUE(a->run_cmd_line("add song"));
  EXPECT_EQ(notes_of(a->music), "10:0:0:0:t0 10:40:0:0:t127 ");
  EXPECT_EQ(a->last_cmd, "add song");
  EXPECT_EQ(w.prompts, std::vector<std::string>{"cmd done"});
  // A failing command leaves last_cmd at the last one that succeeded.
  EXPECT_FALSE(a->run_cmd_line("add nosuch"));
  EXPECT_EQ(a->last_cmd, "add song");
}

TEST_F(AppScripts, ModTimesRewritesTheEditorAndRunsIt) {
  w.editor = "add t1 time:0,2\nset red time:2 dc:3\n";
  // Columns 16 to 23 are one measure of 8 columns at measure 2, so time 2 becomes 3 in both
  // commands and the second copy of t1 lands at column 24.
  w.start = 16;
  w.stop = 23;
  ASSERT_TRUE(a->mod_times_cmd());
  EXPECT_EQ(w.editor, "add t1 time:0,3\nset red time:3 dc:3\n");
  EXPECT_EQ(notes_of(a->music), "10:0:0:0:t0 10:24:0:0:t0 ");
  EXPECT_EQ(w.start, 0);
  EXPECT_EQ(w.stop, -1);
}

TEST_F(AppScripts, ModTimesWithoutAStopMarkIsRefused) {
  w.editor = "add t1 time:0,2\n";
  w.start = 16;
  EXPECT_FALSE(a->mod_times_cmd());
  EXPECT_EQ(w.editor, "add t1 time:0,2\n");
  EXPECT_TRUE(msgs.has("mod times: no stop mark set"));
}

TEST_F(AppScripts, ScriptsAreRefusedWhilePlaying) {
  w.editor = "add t1";
  ASSERT_TRUE(a->run_script_cmd());
  score_hooks.playing = [] { return true; };
  EXPECT_FALSE(a->run_script_cmd());
  EXPECT_FALSE(a->run_cmd_line("add t1"));
  // With a stop mark set, the refusal below can't come from a missing mark; it has to come from
  // playing.
  w.stop = 20;
  EXPECT_FALSE(a->mod_times_cmd());
  score_hooks.playing = nullptr;
  EXPECT_EQ(notes_of(a->music), "10:0:0:0:t0 ");
  EXPECT_TRUE(msgs.has("run script: not while playing"));
  EXPECT_TRUE(msgs.has("cmd: not while playing"));
}

TEST_F(AppScripts, ReadScriptRunsTheFile) {
  TempDir dir;
  write_file(dir.file("a.scr"), "add t1 time:1\n");
  ASSERT_TRUE(a->read_script(dir.file("a.scr").c_str()));
  // Reading the file again starts from an empty score too, so one note at column 8 (measure 1)
  // remains, not two.
  ASSERT_TRUE(a->read_script(dir.file("a.scr").c_str()));
  EXPECT_EQ(w.editor, "add t1 time:1\n");
  EXPECT_EQ(notes_of(a->music), "10:8:0:0:t0 ");
  EXPECT_FALSE(a->read_script(dir.file("none.scr").c_str()));
  EXPECT_TRUE(msgs.has("'" + dir.file("none.scr") + "' unknown"));
  EXPECT_FALSE(a->read_script(dir.path.c_str()));
}

TEST_F(AppScripts, AResetMusicScoreDropsTheSamplesItsSettingsChose) {
  w.editor = "set blue time:0 phm:5,5,5,1";
  ASSERT_TRUE(a->run_script_cmd());
  EXPECT_NE(phm_samples().current(2), &phm_samples().own[2]);
  // An empty script still counts as a run: it resets the score, and with it colour 2 returns to
  // its own samples.
  w.editor = "";
  ASSERT_TRUE(a->run_script_cmd());
  EXPECT_EQ(phm_samples().current(2), &phm_samples().own[2]);
}

TEST_F(AppScripts, PutGivesANewTuneItsButton) {
  // Static because the captureless lambda has to reach it, and therefore cleared by hand in case
  // the test runs more than once in a process.
  static std::vector<std::string> buttons;
  buttons.clear();
  a->hooks.add_tune_button = [](const char* label) {
    buttons.push_back(label);
    return static_cast<RButton*>(nullptr);
  };
  ASSERT_TRUE(a->run_cmd_line("take t1; put t2"));
  EXPECT_EQ(buttons, std::vector<std::string>{"t2"});
  ASSERT_NE(scores.find("t2"), nullptr);
}

TEST_F(AppScripts, PanelSettingsWithoutPanelsChangeTheModelOnly) {
  w.editor = "extended-syntax\nset red time:0 msynth:F5,32300,314,346,5000021,500,17680,0,065703,64010,5 eq:blue"
             " ms-eq:green a-1:3";
  ASSERT_TRUE(a->run_script_cmd()) << msgs.lines.size();
  EXPECT_EQ(colour_settings[1].mode, mode_msynth);
  EXPECT_EQ(panel_positions().msynth_shared[1], 3);
  EXPECT_EQ(colour_settings[1].ampl[1], 3);
  w.editor = "";
  ASSERT_TRUE(a->run_script_cmd());
  EXPECT_EQ(colour_settings[1].eq[0], 1);  // a fresh run gives every panel its own colour again
  EXPECT_FALSE(extended_syntax);
}

}  // namespace
