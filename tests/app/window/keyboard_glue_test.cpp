// The stop command turns the keyboard recording into the tune "keyboard";
// the chords window's "force key" gives every note its line's key sign.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/window/chords_window.h"
#include "app/window/keyboard_glue.h"
#include "score/score.h"
#include "score/scores.h"
#include "score/section.h"
#include "sound/live_voices.h"
#include "sound/play_context.h"
#include "tests/score/model_fixture.h"
#include "tests/support/capture.h"

namespace {

// The voices, the recording and the play position are shared by the whole process, so they are
// cleared before and after each test. SetUp leaves midi_input_on alone: a test that depends on it
// sets it first.
struct KeyboardTune : ModelTest {
  App a;
  void SetUp() override {
    ModelTest::SetUp();
    live_voices().reset();
    live_voices().recording.reset();
    play_ctx().keyb_pos = 0;
  }
  void TearDown() override {
    midi_input_on = false;
    live_voices().reset();
    live_voices().recording.reset();
    play_ctx().keyb_pos = 0;
    ModelTest::TearDown();
  }
};

TEST_F(KeyboardTune, StopMakesTheTuneOnceFromTheRecording) {
  midi_input_on = true;
  live_voices().colour = 2;
  // The note takes its columns from keyb_pos: pressed at 4 and released at 7 it fills columns 4, 5
  // and 6. The release column itself stays empty, hence the c < 7 below.
  play_ctx().keyb_pos = 4;
  live_voices().note_on(72);  // C5
  play_ctx().keyb_pos = 7;
  live_voices().note_off(72);
  a.stop_play();
  Score* kb = scores.find("keyboard");
  ASSERT_NE(kb, nullptr);
  int line, sign;
  ASSERT_TRUE(midinr_to_lnr_int(72, line, sign, signs_mixed));
  for (int c = 0; c < kb->len; ++c) {
    const Section* s = kb->get_section(line, c);
    EXPECT_EQ(s->is_note(), c >= 4 && c < 7) << "column " << c;
    if (s->is_note()) {
      EXPECT_EQ(s->colour(), 2u);
    }
  }
  // A last() of -1 means an empty recording. The first stop used it up, which is why the second
  // one finds nothing to turn into a tune.
  EXPECT_EQ(live_voices().recording.last(), -1);
  const int tunes = scores.count();
  a.stop_play();  // nothing new: no second tune
  EXPECT_EQ(scores.count(), tunes);
}

TEST_F(KeyboardTune, NoTuneWithoutKeyboardInput) {
  midi_input_on = false;
  // Something is recorded, so only the switched-off input can keep stop_play from making a tune.
  live_voices().recording.add(10, 0, 0, 2, 0);
  a.stop_play();
  EXPECT_EQ(scores.find("keyboard"), nullptr);
}

TEST_F(KeyboardTune, TurningTheKeyboardOffEmptiesTheRecording) {
  midi_input_on = true;
  live_voices().recording.add(10, 0, 0, 2, 0);
  live_voices().recording.advance(64);
  midi_keyboard_cmd(false);
  EXPECT_FALSE(midi_input_on.load());
  EXPECT_EQ(live_voices().recording.last(), -1);
  EXPECT_EQ(live_voices().recording.offset(), 0);
  a.stop_play();
  EXPECT_EQ(scores.find("keyboard"), nullptr);
}

TEST_F(KeyboardTune, ForceKeyGivesEveryNoteItsLineSign) {
  Score* sc = new_tune("t");
  sc->set_key(2);  // D: F and C sharp
  // The loop keeps the highest line with a sharp; -1 remains if the key set none, and the assert
  // then ends the test before the index is used.
  int f_line = -1;
  for (int l = 0; l < sclin_max; ++l)
    if (sc->lines[l].sign == 1) f_line = l;
  ASSERT_GE(f_line, 0);
  Section* sharp_line = sc->get_section(f_line, 3);
  sharp_line->set_cat(cat_note);
  Section* other = sc->get_section(f_line - 1, 5);
  other->set_cat(cat_note);
  other->set_sign(2);  // a flat on a line without sign
  // This section lies on the sharp line but holds no note, so it must come out without a sign:
  // only notes are changed.
  Section* empty = sc->get_section(f_line, 6);
  force_key_signs(sc);
  EXPECT_EQ(sharp_line->sign(), 1u);
  EXPECT_EQ(other->sign(), sc->lines[f_line - 1].sign);
  EXPECT_FALSE(empty->is_note());
  EXPECT_EQ(empty->sign(), 0u);
}

}  // namespace
