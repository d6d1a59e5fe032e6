// A timed setting changes the rendered sound from its column on, and the
// mixer posts the redraw when the audio gets there.
#include "score/notepool.h"
#include "score/scores.h"
#include "score/script.h"
#include "sound/panel_positions.h"
#include "sound/player.h"
#include "sound/timed_settings.h"
#include "sound/uev_post.h"
#include "tests/sound/play_fixture.h"

namespace {

std::vector<int> posted;

class TimedRender : public PlayFixture {
 protected:
  Score* music = nullptr;
  Score* scratch = nullptr;
  void SetUp() override {
    PlayFixture::SetUp();
    period_size = 1024;
    alloc_sound_bufs();
    instruments().reverb.attach(nullptr, 0, 0);
    music = new Score(nullptr, music_len0, kind_music);
    scratch = new Score(nullptr, tune_len0, kind_tune);
    auto* t1 = new Score("t1", tune_len0, kind_tune);
    scores.add(t1);
    ASSERT_TRUE(place_note(t1, {22, 0, 1, 0, 0, 0}));
    ASSERT_TRUE(place_note(t1, {22, 16, 1, 0, 0, 0}));
    posted.clear();
    set_uev_post([](int tag, int, int) { posted.push_back(tag); });
  }
  void TearDown() override {
    set_uev_post(nullptr);
    play_ctx().score = nullptr;
    delete music;
    delete scratch;
    panel_positions() = PanelPositions();
    PlayFixture::TearDown();
  }
  std::vector<int16_t> render(const char* script) {
    music->reset(false);
    note_pool.reset(kind_music);
    col2instr(0)->set_decay(1);
    panel_positions() = PanelPositions();
    int key = 0, nupq = 4;
    ScriptEnv env{music, scratch, "", &key, &nupq};
    EXPECT_TRUE(run_script(script, env));
    play_ctx().score = music;
    play_ctx().exec_info_col = exec_info_col;
    EXPECT_TRUE(prepare_play(0, 0));
    return render_frames();
  }
};

double energy(const std::vector<int16_t>& f, size_t from, size_t to) {
  double e = 0;
  for (size_t i = 2 * from; i < f.size() && i < 2 * to; ++i) e += double(f[i]) * f[i];
  return e;
}

TEST_F(TimedRender, ADecayAtMeasureTwoLengthensTheNotesFromThere) {
  std::vector<int16_t> plain = render("add t1");
  posted.clear();
  std::vector<int16_t> timed = render("add t1\nset black time:2 dc:5");
  const size_t col = size_t(3.0 * h / 11);  // frames per column at tempo 11
  // Up to the second note both renders are the same sample for sample.
  ASSERT_GT(plain.size(), 2 * 16 * col);
  ASSERT_GT(timed.size(), 2 * 16 * col);
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 2 * 15 * col, timed.begin()));
  // After the second note the long release still sounds.
  double tail_plain = energy(plain, 18 * col, 22 * col);
  double tail_timed = energy(timed, 18 * col, 22 * col);
  EXPECT_GT(tail_timed, 100 * (tail_plain + 1));
  EXPECT_EQ(std::count(posted.begin(), posted.end(), 'dr15'), 1);
  EXPECT_EQ(panel_positions().fm[fm_black].decay, 5);
}

TEST_F(TimedRender, APlayFromColumnSixCatchesUpSilentlyThenShowsAsTheAudioGoes) {
  // One setting per column, each with its own redraw event.
  const char* script =
      "add t1\nset red time:0 dc:2; set red time:0.1 su:1; set red time:0.2 sa:1; set red time:0.3 dl:1;"
      "set red time:0.4 tone:1; set green time:0.5 at:2; set green time:0.6 dc:2; set blue time:0.7 at:2;"
      "set blue time:1 dc:1; set blue time:1.1 dl:1";
  music->reset(false);
  int key = 0, nupq = 4;
  ScriptEnv env{music, scratch, "", &key, &nupq};
  ASSERT_TRUE(run_script(script, env));
  play_ctx().score = music;
  play_ctx().exec_info_col = exec_info_col;
  posted.clear();
  ASSERT_TRUE(prepare_play(6, 0));
  // The fill ran the columns without events, then column 0 with its event.
  EXPECT_EQ(panel_positions().green.attack, 2);
  EXPECT_EQ(posted, std::vector<int>{'dr5'});
  posted.clear();
  std::vector<int16_t> period(2 * period_size);
  for (int p = 0; p < 200 && std::count(posted.begin(), posted.end(), 'dr25') == 0; ++p)
    mix_period_frames(period.data());
  std::vector<int> shown;
  for (int tag : posted)
    if (tag != 'scop' && tag != 'repm') shown.push_back(tag);
  // When the audio reaches the first note (column 16) columns 1 on are shown in order.
  EXPECT_EQ(shown, (std::vector<int>{'dr3', 'dr4', 'dr22', 'dr55', 'dr24', 'dr25', 'dr9', 'dr10', 'dr21'}));
}

TEST_F(TimedRender, ATimedTempoHoldsFromItsColumnOn) {
  // The tempo changes at column 8, between the notes of columns 0 and 16.
  struct {
    int start, tempo_at_start;
  } cases[] = {{0, 11}, {8, 11}, {10, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    music->reset(false);
    note_pool.reset(kind_music);
    int key = 0, nupq = 4;
    ScriptEnv env{music, scratch, "", &key, &nupq};
    ASSERT_TRUE(run_script("add t1\nset time:1 tempo:160", env));
    play_ctx().score = music;
    play_ctx().exec_info_col = exec_info_col;
    play_ctx().tempo = 11;
    ASSERT_TRUE(prepare_play(c.start, 0));
    EXPECT_EQ(play_ctx().tempo.load(), c.tempo_at_start);
    render_frames();
    EXPECT_EQ(play_ctx().tempo.load(), 16);  // reached as the audio went
  }
  play_ctx().tempo = 11;
}

}  // namespace
