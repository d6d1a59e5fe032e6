// App::start_play: exports on the note lists, clean-up after a failed fill,
// and the refusal of music-score edits while playing.
#include <gtest/gtest.h>

#include "app/app.h"
#include "score/score.h"
#include "sound/note_bufs.h"
#include "sound/player.h"
#include "tests/support/capture.h"
#include "tests/support/tune_gen.h"

namespace {

// The export hooks are plain functions, so their counts are kept in globals, which SetUp sets back
// to zero.
int midi_runs, abc_runs, cancelled;
// The new count is at least 1 and converts to true, so the hook reports success.
bool run_midi() { return ++midi_runs; }
bool run_abc() { return ++abc_runs; }
void cancel(int task) { cancelled = task; }

struct AppPlay : testing::Test {
  void SetUp() override {
    reset_model();
    midi_runs = abc_runs = cancelled = 0;
    a.export_midi = run_midi;
    a.export_abc = run_abc;
    a.export_cancel = cancel;
    tune = new Score("t", tune_len0, kind_tune);
    place_note(tune, {22, 2, 1, 0, 0, 0});
    a.play_score = tune;
  }
  void TearDown() override {
    delete tune;
    a.play.task = task_audio;
    // The score has just been deleted, so the play must not keep a pointer to it.
    a.play.score = nullptr;
    reset_model();
  }
  App a;
  Score* tune = nullptr;
};

TEST_F(AppPlay, ExportsRunOnTheListsAndEndInTaskZero) {
  struct {
    // The expected number of runs for each hook: task_ps and task_abc both go through the abc
    // hook.
    int task, midi, abc;
  } cases[] = {{task_midi, 1, 0}, {task_ps, 0, 1}, {task_abc, 0, 1}};
  for (auto c : cases) {
    midi_runs = abc_runs = 0;
    a.play.task = c.task;
    a.start_play(0, 0);
    EXPECT_EQ(midi_runs, c.midi) << c.task;
    EXPECT_EQ(abc_runs, c.abc) << c.task;
    EXPECT_EQ(a.play.task.load(), task_audio);
    EXPECT_EQ(cancelled, 0);
    // The note lies in column 2, so event 0 is the rest before it and event 1 the note itself.
    EXPECT_EQ(note_bufs().voices[0].events[1].act_snr, 2);  // the rest, then the note
  }
}

TEST_F(AppPlay, FailedFillCancelsTheExport) {
  MessageCapture msgs;
  a.play.task = task_abc;
  a.start_play(5, 0);  // no note from column 5 on
  EXPECT_TRUE(msgs.has("empty score"));
  // The hook must receive the task that was asked for, although the play itself is back at
  // task_audio afterwards.
  EXPECT_EQ(cancelled, task_abc);
  EXPECT_EQ(abc_runs, 0);
  EXPECT_EQ(a.play.task.load(), task_audio);
  EXPECT_FALSE(a.play.is_playing.load());
}

TEST_F(AppPlay, MusicScoreEditsWaitForTheEndOfThePlay) {
  Score music("music", music_len0, kind_music);
  a.play.is_playing = true;
  MessageCapture msgs;
  EXPECT_FALSE(music.grow(2 * music_len0));
  EXPECT_TRUE(msgs.has("grow: not while playing"));
  a.play.is_playing = false;
  // The same call succeeds once the flag is down, so the flag alone caused the refusal.
  EXPECT_TRUE(music.grow(2 * music_len0));
}

}  // namespace
