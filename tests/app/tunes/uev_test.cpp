// User events: the end of a play, repeats, the measure line, unknown tags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/uev_handlers.h"
#include "score/score.h"
#include "score/scores.h"
#include "score/section.h"
#include "tests/score/model_fixture.h"
#include "tests/support/capture.h"

namespace {
std::vector<std::string> log;
Score* view_tune = nullptr;
Score* music = nullptr;
bool wave_ok = true;

struct Uev : ModelTest {
  App a;
  MessageCapture msgs;
  void SetUp() override {
    ModelTest::SetUp();
    log.clear();
    view_tune = new_tune("t");
    music = new Score("music", tune_len0, kind_music);
    a.hooks.view_score = [](int v) { return v == music_view_nr ? music : view_tune; };
    a.hooks.start_play = [](Score* sc, int, int) {
      log.push_back(std::string("start ") + tune_name(sc));
      is_playing = true;
      return true;
    };
    a.hooks.view_repeat = [](int) { return true; };
    a.hooks.show_measure = [](const char* t) { log.push_back(std::string("measure ") + t); };
    a.hooks.prompt_result = [](const char* t) { log.push_back(t); };
    finish_wave_dump = [] { return wave_ok; };
  }
  void TearDown() override {
    delete music;
    finish_wave_dump = nullptr;
    is_playing = false;
    ModelTest::TearDown();
  }
};
}  // namespace

TEST_F(Uev, RepeatPlaysAgainUntilStopAndOneDonePerPlay) {
  ASSERT_TRUE(a.play_view(0));
  EXPECT_FALSE(a.play_view(0));  // already playing
  dispatch_uev('done', 0, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"start t", "start t"}));
  a.stop_play();
  EXPECT_FALSE(is_playing.load());
  dispatch_uev('done', 0, 0);
  dispatch_uev('done', 0, 0);  // a late duplicate starts nothing
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(a.busy.load());
}

TEST_F(Uev, MusicDoneFinishesTheWaveExportOnce) {
  struct Case {
    int task;
    bool finish_ok;
    std::vector<std::string> log;
    bool alert;
  };
  const Case cases[] = {
      {task_play, true, {"start music"}, false},
      {task_wave, true, {"start music", "wave file created"}, false},
      {task_wave, false, {"start music"}, true},
  };
  for (const Case& c : cases) {
    log.clear();
    msgs.lines.clear();
    wave_ok = c.finish_ok;
    a.task = c.task;
    ASSERT_TRUE(a.play_music());
    EXPECT_FALSE(a.play_view(0));  // one play or export at a time
    dispatch_uev('done', 0, 0);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(msgs.has("wave file closing problem"), c.alert);
    EXPECT_EQ(a.task.load(), task_play);
    EXPECT_FALSE(is_playing.load());
  }
}

TEST_F(Uev, MeasureUnknownTagsAndRegisteredHandlers) {
  a.meter = 8;
  dispatch_uev('repm', 17, 0);
  a.meter = 0;  // a broken meter does not divide by zero
  dispatch_uev('repm', 17, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"measure 2", "measure 2"}));
  dispatch_uev('abcd', 1, 2);
  EXPECT_EQ(msgs.lines, (std::vector<std::string>{"unk client message 'abcd'"}));
  static int got = 0;
  set_uev_handler('dr99', [](int p1, int p2) { got = p1 + p2; });
  dispatch_uev('dr99', 3, 4);
  EXPECT_EQ(got, 7);
}
