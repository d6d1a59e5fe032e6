// A timed setting changes the rendered sound from its column on, and the
// mixer posts the redraw when the audio gets there.
#include "score/notepool.h"
#include "score/scores.h"
#include "score/script.h"
#include "sound/panel_positions.h"
#include "sound/player.h"
#include "sound/timed_settings.h"
#include "sound/uev_post.h"
#include "tests/sound/notes/play_fixture.h"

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
    panel_positions = PanelPositions();
    PlayFixture::TearDown();
  }
  std::vector<int16_t> render(const char* script) {
    music->reset(false);
    note_pool.reset(kind_music);
    col2instr(0)->set_decay(1);
    panel_positions = PanelPositions();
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
  EXPECT_EQ(panel_positions.black.decay, 5);
}

}  // namespace
