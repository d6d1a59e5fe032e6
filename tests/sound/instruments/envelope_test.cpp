#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/instruments.h"

namespace {

// The envelope points interpolate over three quarters of their length; the
// release fades its last point out over the last quarter.
TEST(Envelope, AttackAndReleasePoints) {
  InstrumentSet s;
  s.black.output = 1.0f;  // a constant source shows the gains
  const int64_t len = 1000;
  struct Case {
    int64_t at;
    float attack, release;
  };
  for (Case c : {Case{0, 0.2f, 1.0f}, {125, 0.35f, 0.85f}, {250, 0.5f, 0.7f}, {500, 0.7f, 0.4f},
                 {750, 1.0f, 0.2f}, {875, 1.0f, 0.1f}, {999, 1.0f, 0.0008f}, {1000, 1.0f, 0},
                 {50000, 1.0f, 0}, {-5, 0.2f, 1.0f}}) {
    EXPECT_NEAR(s.black.attack_value(c.at, len), c.attack, 1e-5) << c.at;
    EXPECT_NEAR(s.black.decay_value(c.at, len), c.release, 1e-5) << c.at;
  }
  EXPECT_EQ(s.black.attack_value(10, 0), 1.0f);  // no attack: the sustain value
  EXPECT_EQ(s.black.decay_value(10, 0), 0.0f);   // no release: silence
  // Long notes do not overflow the arithmetic.
  EXPECT_NEAR(s.black.attack_value(int64_t(1) << 40, int64_t(1) << 41), 0.7f, 1e-5);
}

TEST(Envelope, RedCrossesFromTheStartWaveToTheSustainWave) {
  InstrumentSet s;
  s.red.start = 1.0f;
  s.red.sus = -1.0f;
  s.red.mean = 0.0f;
  s.red.set_start_amp(1);  // gains 0.5, 0.7, 0.9
  EXPECT_FLOAT_EQ(s.red.attack_value(0, 400), 0.5f);
  EXPECT_FLOAT_EQ(s.red.attack_value(100, 400), 0.7f);
  EXPECT_FLOAT_EQ(s.red.attack_value(200, 400), 0.0f);  // the mean
  EXPECT_FLOAT_EQ(s.red.attack_value(300, 400), -1.0f);
  EXPECT_FLOAT_EQ(s.red.decay_value(100, 400), -0.6f);
  EXPECT_FLOAT_EQ(s.purple.sustain.gain, 0.4f);
}

// Which value each envelope point follows, and with what gain, per colour.
TEST(Envelope, PointsOfEachColour) {
  InstrumentSet s;
  struct Case {
    const char* name;
    const Instrument& in;
    const float* sustain;
    float sustain_gain;
    const float* attack_src[4];
    float attack[4];
    const float* decay_src;
    float decay[4];
  };
  const float* fm = &s.black.output;
  const float* br = &s.brown.output;
  const float* gr = &s.green.output;
  const float* bl = &s.blue.output;
  const iRed& r = s.red;
  const iPurple& p = s.purple;
  const Case cases[] = {
      {"black", s.black, fm, 1.0f, {fm, fm, fm, fm}, {0.2f, 0.5f, 0.7f, 1.0f}, fm,
       {1.0f, 0.7f, 0.4f, 0.2f}},
      {"brown", s.brown, br, 1.0f, {br, br, br, br}, {0.2f, 0.5f, 0.7f, 1.0f}, br,
       {1.0f, 0.7f, 0.4f, 0.2f}},
      {"red", s.red, &r.sus, 1.0f, {&r.start, &r.start, &r.mean, &r.sus}, {1.0f, 1.0f, 1.0f, 1.0f},
       &r.sus, {1.0f, 0.6f, 0.4f, 0.2f}},
      {"green", s.green, gr, 1.0f, {gr, gr, gr, gr}, {0.2f, 0.5f, 0.7f, 1.0f}, gr,
       {1.0f, 0.7f, 0.4f, 0.2f}},
      {"blue", s.blue, bl, 1.0f, {bl, bl, bl, bl}, {0.25f, 0.5f, 1.0f, 1.0f}, bl,
       {1.0f, 0.7f, 0.3f, 0.1f}},
      {"purple", s.purple, &p.sus_sum, 0.4f, {&p.startup, &p.startup, &p.total, &p.sus_sum},
       {0.4f, 0.4f, 0.4f, 0.4f}, &p.sus_sum, {0.4f, 0.3f, 0.2f, 0.1f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.in.sustain.src, c.sustain) << c.name;
    EXPECT_FLOAT_EQ(c.in.sustain.gain, c.sustain_gain) << c.name;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(c.in.attack_tab[k].src, c.attack_src[k]) << c.name << " attack " << k;
      EXPECT_FLOAT_EQ(c.in.attack_tab[k].gain, c.attack[k]) << c.name << " attack " << k;
      EXPECT_EQ(c.in.decay_tab[k].src, c.decay_src) << c.name << " release " << k;
      EXPECT_FLOAT_EQ(c.in.decay_tab[k].gain, c.decay[k]) << c.name << " release " << k;
    }
  }
}

// A note rendered as the mixer counts it: units fall by the tempo per sample,
// a third of a column is sample_rate / 2 units.
TEST(Envelope, AttackAndReleaseLengthsInSamples) {
  InstrumentSet s;
  FMinstr& fm = s.black;
  fm.set_index(0);
  fm.set_attack(3);  // 5: the attack lasts 2.5 thirds
  fm.set_decay(2);   // 5 thirds
  const int tempo = 11, half = 22050;
  const int64_t dur = 12 * half;  // four columns
  const int64_t att = int64_t(half) * fm.attack / 2;
  const int64_t dec = int64_t(half) * fm.decay;
  std::vector<float> env;  // gain applied to the sine, per sample
  float ph[3] = {0, 0, 0};
  for (int64_t remaining = dur; remaining + dec >= 1; remaining -= tempo) {
    fm.next_sample(5.12f, ph);
    float v = remaining >= 0 ? fm.attack_value(dur - remaining, att)
                             : fm.decay_value(-remaining, dec);
    env.push_back(fm.output != 0 ? v / fm.output : env.empty() ? 0.2f : env.back());
  }
  auto first_at = [&](float level) {
    for (size_t i = 0; i < env.size(); ++i)
      if (env[i] >= level - 1e-4f) return int(i);
    return -1;
  };
  // Full level after three quarters of 2.5 thirds: 0.75 x 55125 / 11 samples.
  EXPECT_NEAR(first_at(1.0f), 0.75 * att / tempo, 2);
  EXPECT_NEAR(first_at(0.5f), 0.25 * att / tempo, 2);
  // The note sounds dur / tempo samples, then the release dec / tempo.
  EXPECT_NEAR(double(env.size()), double(dur + dec) / tempo, 2);
  size_t end = size_t(dur / tempo);
  EXPECT_NEAR(env[end + 1], 1.0f, 1e-3);
  EXPECT_NEAR(env[end + size_t(dec / tempo / 4)], 0.7f, 2e-3);
  EXPECT_LT(env.back(), 0.01f);
}

}  // namespace
