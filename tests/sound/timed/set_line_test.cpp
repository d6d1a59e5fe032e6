// The panels' "set" lines, in the formats the panels write, read back into the
// same values: dump, run, apply and dump again gives the same lines.
#include <cstdio>
#include <random>

#include "sound/msynth_patch.h"
#include "tests/sound/timed/timed_fixture.h"

namespace {

std::string onoff(bool b) { return b ? "on" : "off"; }

// The lines of every panel and PhmCtrl from the model, native mode.
std::string panel_lines(bool extended) {
  const PanelPositions& p = panel_positions;
  char buf[200];
  std::string out;
  auto ampl = [&](int col) {
    const ColourSettings& s = colour_settings[col];
    char a[40];
    if (extended) std::snprintf(a, sizeof a, " a-0:%d a-1:%d a-2:%d", s.ampl[0], s.ampl[1], s.ampl[2]);
    else std::snprintf(a, sizeof a, " a:%d", s.ampl[0]);
    return std::string(a);
  };
  for (int col : {0, 5}) {
    const FMPositions& f = col ? p.brown : p.black;
    std::snprintf(buf, sizeof buf, "set %s m:nat fm:%d,%d dt:%d at:%d dc:%d mm:%d,%d bf:%s", colour_words[col], f.fm_x,
                  f.fm_y, f.detune, f.attack, f.decay, f.mm_x, f.mm_y, onoff(colour_settings[col].base_freq).c_str());
    out += buf + ampl(col) + "\n";
  }
  const RedPositions& r = p.red;
  std::snprintf(buf, sizeof buf, "set red m:nat stw:%d,%d suw:%d,%d sa:%d su:%d dc:%d dl:%d tone:%d", r.start_x,
                r.start_y, r.sus_x, r.sus_y, r.start_amp, r.startup, r.decay, r.dur_limit, r.tone);
  out += buf + ampl(1) + "\n";
  const GreenPositions& g = p.green;
  std::snprintf(buf, sizeof buf, "set green m:nat w1:%d,%d w2:%d,%d fr:%d ch:%d at:%d dc:%d", g.w1_x, g.w1_y, g.w2_x,
                g.w2_y, g.freq_ratio, g.chorus, g.attack, g.decay);
  out += buf + ampl(3) + "\n";
  const BluePositions& b = p.blue;
  std::snprintf(buf, sizeof buf, "set blue m:nat rich:%s ch:%s at:%d dc:%d dl:%d lp:%d",
                onoff(colour_settings[2].blue_rich).c_str(), onoff(colour_settings[2].blue_chorus).c_str(), b.attack,
                b.decay, b.dur_limit, b.lowpass);
  out += buf + ampl(2) + "\n";
  const PurplePositions& u = p.purple;
  std::snprintf(buf, sizeof buf, "set purple m:nat sth:%d,%d,%d,%d,%d suh:%d,%d,%d,%d,%d su:%d snd:%d dc:%d",
                u.start_harm[0], u.start_harm[1], u.start_harm[2], u.start_harm[3], u.start_harm[4], u.sus_harm[0],
                u.sus_harm[1], u.sus_harm[2], u.sus_harm[3], u.sus_harm[4], u.startup, u.sound, u.decay);
  out += buf + ampl(4) + "\n";
  for (int col = 0; col < nr_colours; ++col) {
    const ColourSettings& s = colour_settings[col];
    std::snprintf(buf, sizeof buf, "set %s phm:%d,%d,%d,%d wa:%d cpit:%s", colour_words[col], s.phm_speed,
                  s.phm_tension, s.phm_decay, s.phm_dirty ? 1 : 0, s.wave_ampl, onoff(s.ctr_pitch).c_str());
    out += std::string(buf) + "\n";
  }
  return out;
}

// Random widget positions within the panels' ranges, for what the lines hold.
void scramble(unsigned seed, bool extended) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  PanelPositions& p = panel_positions;
  for (FMPositions* f : {&p.black, &p.brown}) *f = {pick(-1, 7), pick(0, 7), pick(0, 5), pick(0, 5), pick(0, 3),
                                                     pick(0, 5), pick(0, 5)};
  p.red = {pick(1, 5), pick(2, 4), pick(1, 5), pick(2, 4), pick(0, 3), pick(0, 1), pick(0, 5), pick(0, 5), pick(0, 4)};
  p.green = {pick(1, 4), pick(2, 4), pick(1, 4), pick(2, 4), pick(0, 3), pick(0, 3), pick(0, 5), pick(0, 5)};
  p.blue = {pick(0, 5), pick(0, 5), pick(0, 4), pick(0, 4)};
  for (int& h : p.purple.start_harm) h = pick(0, 3);
  for (int& h : p.purple.sus_harm) h = pick(0, 3);
  p.purple.startup = pick(0, 5);
  p.purple.decay = pick(0, 5);
  p.purple.sound = pick(0, 3);
  for (int col = 0; col < nr_colours; ++col) {
    ColourSettings& s = colour_settings[col];
    s.ampl[0] = pick(0, 9);
    // Without extended syntax "a:" sets all three groups.
    s.ampl[1] = extended ? pick(0, 9) : s.ampl[0];
    s.ampl[2] = extended ? pick(0, 9) : s.ampl[0];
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

struct SetLines : TimedTest, testing::WithParamInterface<int> {};

TEST_P(SetLines, ReadBackIntoTheSameValues) {
  bool extended = GetParam() % 2;
  scramble(static_cast<unsigned>(GetParam()), extended);
  std::string lines = panel_lines(extended);
  std::string model = model_state(tempo10);
  panel_positions = PanelPositions();
  for (int c = 0; c < nr_colours; ++c) colour_settings[c] = saved[c];
  ASSERT_TRUE(run((extended ? "extended-syntax\n" : "") + lines)) << lines;
  EXPECT_EQ(messages(), "") << lines;
  ASSERT_TRUE(exec_info_col0(music));
  EXPECT_EQ(panel_lines(extended), lines);
  // The rendering of the physical models moves no setting of its own.
  EXPECT_EQ(state_diff(model, model_state(tempo10)), "") << lines;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SetLines, testing::Range(0, 8));

TEST_F(TimedTest, AMonoSynthLineReadsBackIntoItsPatch) {
  static uint8_t got[msynth_values];
  timed_hooks.apply_patch = [](int, const uint8_t* v) { std::copy(v, v + msynth_values, got); };
  MSynthPatch patch = default_msynth_patch();
  for (int i = 0; i < msynth_values; ++i) patch.v[i] = static_cast<unsigned char>(msynth_max(i) / 2);
  char line[200];
  ASSERT_TRUE(patch.write_line(line, sizeof line, "brown"));
  ASSERT_TRUE(run(line));
  EXPECT_EQ(messages(), "");
  ASSERT_TRUE(exec_info_col0(music));
  MSynthPatch back;
  std::copy(got, got + msynth_values, back.v);
  back.colour = patch.colour = 5;
  EXPECT_TRUE(back == patch);
  EXPECT_EQ(colour_settings[5].mode, mode_msynth);
}

}  // namespace
