// The panels' "set" lines, as the panels write them, read back into the same
// values: dump, run, apply and dump again gives the same lines.
#include <random>

#include "app/panels/set_line.h"
#include "sound/msynth_patch.h"
#include "tests/sound/timed/timed_fixture.h"

namespace {

// The lines the panels write for every colour: the instrument panel's and the
// sampled-sound panel's.
std::string panel_lines() {
  // Two blocks come out, every colour unsampled and then every colour sampled, so two calls can be
  // compared as whole strings.
  std::string out;
  char buf[200];
  for (bool sampled : {false, true})
    for (int col = 0; col < nr_colours; ++col) {
      // A refused write fails the test with its colour number, but the loop goes on to the
      // remaining colours.
      EXPECT_TRUE(write_set_line(col, sampled, buf, sizeof buf)) << col;
      out += std::string(buf) + "\n";
    }
  return out;
}

// Random widget positions within the panels' ranges, for what the lines hold.
void scramble(unsigned seed, bool extended) {
  // One seed fixes the whole sequence of draws, so a failing case can be run again. Adding,
  // removing or moving a pick shifts every later value of that seed.
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  PanelPositions& p = panel_positions();
  for (FMPositions* f : {&p.fm[fm_black], &p.fm[fm_brown]}) {
    f->fm_x = pick(-1, 7);
    f->fm_y = pick(0, 7);
    f->detune = pick(0, 5);
    f->attack = pick(0, 5);
    f->decay = pick(0, 5);
    f->mm_x = pick(0, 5);
    f->mm_y = pick(0, 3);
  }
  RedPositions& r = p.red;
  r.start_x = pick(1, 5);
  r.start_y = pick(2, 4);
  r.sus_x = pick(1, 5);
  r.sus_y = pick(2, 4);
  r.start_amp = pick(0, 3);
  r.startup = pick(0, 5);
  r.decay = pick(0, 5);
  r.dur_limit = pick(0, 4);
  r.tone = pick(0, 1);
  GreenPositions& g = p.green;
  g.w1_x = pick(1, 4);
  g.w1_y = pick(2, 4);
  g.w2_x = pick(1, 4);
  g.w2_y = pick(2, 4);
  g.freq_ratio = pick(0, 3);
  g.chorus = pick(0, 3);
  g.attack = pick(0, 5);
  g.decay = pick(0, 5);
  p.blue.attack = pick(0, 5);
  p.blue.decay = pick(0, 5);
  p.blue.dur_limit = pick(0, 4);
  p.blue.lowpass = pick(0, 4);
  for (int& h : p.purple.startup_harm) h = pick(0, 3);
  for (int& h : p.purple.sustain_harm) h = pick(0, 3);
  p.purple.startup = pick(0, 5);
  p.purple.decay = pick(0, 5);
  p.purple.sound = pick(0, 3);
  for (int col = 0; col < nr_colours; ++col) {
    ColourSettings& s = colour_settings[col];
    s.ampl[0] = pick(0, 9);
    // Without extended syntax "a:" sets all three groups.
    s.ampl[1] = extended ? pick(0, 9) : s.ampl[0];
    s.ampl[2] = extended ? pick(0, 9) : s.ampl[0];
    // Colours outside these conditions keep the values they had before, and the later state
    // comparison still covers them.
    if (col == 0 || col == 5) s.base_freq = pick(0, 1);
    if (col == 2) {
      s.blue_rich = pick(0, 1);
      s.blue_chorus = pick(0, 1);
    }
    s.phm_speed = pick(1, 5);
    s.phm_tension = pick(1, 5);
    s.phm_decay = pick(1, 5);
    s.phm_dirty = pick(0, 1);
    s.wave_ampl = pick(0, 7);
    s.ctr_pitch = pick(0, 1);
  }
}

// The parameter does two jobs: it seeds the random values, and its lowest bit chooses the extended
// syntax.
struct SetLines : TimedTest, testing::WithParamInterface<int> {};

TEST_P(SetLines, ReadBackIntoTheSameValues) {
  bool extended = GetParam() % 2;
  scramble(static_cast<unsigned>(GetParam()), extended);
  extended_syntax = extended;
  std::string lines = panel_lines();
  // Kept next to the lines because comparing text alone would miss a value that the lines leave
  // out.
  std::string model = model_state(tempo10);
  // Undoes the scramble. Without it the values would still be in place, and the test would pass
  // even if the script had no effect.
  panel_positions() = PanelPositions();
  for (int c = 0; c < nr_colours; ++c) colour_settings[c] = saved[c];
  // The script opens with the syntax switch exactly when the lines were written with the flag set,
  // as for seed 3 but not seed 2.
  ASSERT_TRUE(run((extended ? "extended-syntax\n" : "") + lines)) << lines;
  EXPECT_EQ(messages(), "") << lines;
  ASSERT_TRUE(exec_info_col0(music));
  EXPECT_EQ(panel_lines(), lines);
  // The rendering of the physical models moves no setting of its own.
  EXPECT_EQ(state_diff(model, model_state(tempo10)), "") << lines;
}

// The range excludes its end: seeds 0 to 7, of which 1, 3, 5 and 7 use the extended syntax.
INSTANTIATE_TEST_SUITE_P(Seeds, SetLines, testing::Range(0, 8));

TEST_F(TimedTest, AMonoSynthLineReadsBackIntoItsPatch) {
  // Static, so that the lambda below can fill it without a capture.
  static uint8_t got[msynth_values];
  timed_hooks.apply_patch = [](int, const uint8_t* v) { std::copy(v, v + msynth_values, got); };
  MSynthPatch patch = default_msynth_patch();
  // Half of each maximum, rounded down: a maximum of 5 gives 2.
  for (int i = 0; i < msynth_values; ++i) patch.v[i] = static_cast<unsigned char>(msynth_max(i) / 2);
  char line[200];
  ASSERT_TRUE(patch.write_line(line, sizeof line, "brown"));
  ASSERT_TRUE(run(line));
  EXPECT_EQ(messages(), "");
  ASSERT_TRUE(exec_info_col0(music));
  MSynthPatch back;
  std::copy(got, got + msynth_values, back.v);
  // The hook copies only the values, so the colour is set alike on both sides before they are
  // compared.
  back.colour = patch.colour = 5;
  EXPECT_TRUE(back == patch);
  EXPECT_EQ(colour_settings[5].mode, mode_msynth);
}

}  // namespace
