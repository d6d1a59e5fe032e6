// User events: the end of a play (through the real player on ALSA's null
// device), repeats, the measure line, unknown tags.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/uev_handlers.h"
#include "score/score.h"
#include "score/scores.h"
#include "score/section.h"
#include "sound/mixer.h"
#include "sound/play_context.h"
#include "sound/player.h"
#include "sound/rate.h"
#include "sound/uev_post.h"
#include "sound/wave_listen.h"
#include "tests/score/model_fixture.h"
#include "tests/support/capture.h"

namespace {
std::vector<std::string> log;
// This and the next two variables are global so that the hook lambdas, which capture nothing, can
// read them.
Score* view_tune = nullptr;
Score* music = nullptr;
bool repeat_box = false;

// Guards posted, which collect() fills and pump_done() empties.
std::mutex posted_mutex;
std::vector<int> posted;
// Keeps the tag and drops both parameters, so pump_done() hands the events on with zeros.
void collect(int tag, int, int) {
  std::lock_guard<std::mutex> g(posted_mutex);
  posted.push_back(tag);
}

struct Uev : ModelTest {
  App a;
  MessageCapture msgs;
  void SetUp() override {
    ModelTest::SetUp();
    log.clear();
    posted.clear();
    repeat_box = false;
    view_tune = new_tune("t");
    view_tune->ins_midi_note(0, 3, 20, 1, 0);  // one short red note
    music = new Score("music", tune_len0, kind_music);
    // The music view number gives the music score; every other number gives the one tune.
    a.hooks.view_score = [](int v) { return v == music_view_nr ? music : view_tune; };
    a.hooks.view_repeat = [](int) { return repeat_box; };
    a.hooks.show_measure = [](const char* t) { log.push_back(std::string("measure ") + t); };
    a.hooks.prompt_result = [](const char* t) { log.push_back(t); };
    PlayContext& pc = a.play;
    pc.output_port = output_port_alsa;
    pc.alsa_device = "null";
    pc.task = task_audio;
    pc.tempo = 16;
    set_uev_post(collect);
    set_rate_consts();
    alloc_sound_bufs();
  }
  // The play is ended first, while the event receiver and the music score still exist. Only then
  // is the receiver removed and the score deleted.
  void TearDown() override {
    stop_play();
    finish_play();
    set_uev_post(nullptr);
    delete music;
    ModelTest::TearDown();
  }
  // Hands the posted events to the handlers until n 'done's came (or 10 s passed).
  int pump_done(int n) {
    // On a timeout the result is below n, so the caller's comparison fails instead of the test
    // hanging. It can exceed n when one batch holds several 'done' tags.
    int done = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (done < n && std::chrono::steady_clock::now() < end) {
      drain_mixer_ring();
      std::vector<int> tags;
      {
        std::lock_guard<std::mutex> g(posted_mutex);
        // The swap keeps the lock short. The handlers run after it is released, because a post
        // made from inside a handler would lock the same mutex again.
        tags.swap(posted);
      }
      for (int t : tags) {
        if (t == 'done') ++done;
        if (t == 'done' || t == 'repm') dispatch_uev(t, 0, 0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done;
  }
};
}  // namespace

TEST_F(Uev, PlayEndsWithDoneAndASecondPlayWaits) {
  ASSERT_TRUE(a.play_view(0)) << (msgs.lines.empty() ? "" : msgs.lines.back());
  EXPECT_FALSE(a.play_view(0));  // one play at a time
  EXPECT_FALSE(a.play_music());
  EXPECT_EQ(pump_done(1), 1);
  EXPECT_FALSE(a.play.is_playing.load());
  EXPECT_TRUE(a.play_view(0));
  EXPECT_EQ(pump_done(1), 1);
}

TEST_F(Uev, RepeatPlaysAgainUntilStop) {
  repeat_box = true;
  ASSERT_TRUE(a.play_view(0));
  // Each 'done' starts the next play while the repeat box is on, so two of them leave the third
  // play running.
  EXPECT_EQ(pump_done(2), 2);
  EXPECT_TRUE(a.play.is_playing.load());  // started a third time
  a.stop_play();
  EXPECT_FALSE(a.play.is_playing.load());
  // The count is ignored here: a stopped play need not post another 'done', and then this waits
  // the full 10 seconds.
  pump_done(1);
  EXPECT_FALSE(a.play.is_playing.load());  // stop ended the repetition
  dispatch_uev('done', 0, 0);             // a late 'done' starts nothing
  EXPECT_FALSE(a.play.is_playing.load());
}

TEST_F(Uev, MusicWithTaskZeroOnlyEnds) {
  music->ins_midi_note(0, 3, 20, 1, 0);
  ASSERT_TRUE(a.play_music());
  EXPECT_EQ(pump_done(1), 1);
  EXPECT_FALSE(a.play.is_playing.load());
  // rfind() with position 0 tests for a prefix. If something was logged, its first entry must be a
  // measure line.
  EXPECT_TRUE(log.empty() || log.front().rfind("measure", 0) == 0);
}

TEST_F(Uev, MeasureUnknownTagsAndRegisteredHandlers) {
  // 17 / 8 is 2 in whole numbers, and the same measure 2 is expected below with meter 0.
  a.meter = 8;
  dispatch_uev('repm', 17, 0);
  a.meter = 0;  // a broken meter does not divide by zero
  dispatch_uev('repm', 17, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"measure 2", "measure 2"}));
  dispatch_uev('abcd', 1, 2);
  EXPECT_EQ(msgs.lines, (std::vector<std::string>{"unk client message 'abcd'"}));
  static int got = 0;
  // 3 + 4 + 1 = 8, where the 1 shows that the handler received its own tag.
  set_uev_handler('dr99', [](int tag, int p1, int p2) { got = p1 + p2 + (tag == 'dr99'); });
  dispatch_uev('dr99', 3, 4);
  EXPECT_EQ(got, 8);
}
