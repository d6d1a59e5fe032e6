/*
 * Checks the shared wave tables against values worked out by hand, then the helpers that keep
 * lookups inside them. The waves have 512 entries, so wrap_phase() must bring any float, even an
 * infinite one or NaN, to an index from 0 to 511. Grid and slider positions are clamped instead of
 * wrapped.
 */
#include "sound/instr_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(InstrTables, ParabolicSine) {
  const InstrTables& t = instr_tables();
  EXPECT_EQ(t.sine[0], 0.0f);
  EXPECT_EQ(t.sine[128], 1.0f);
  EXPECT_EQ(t.sine[384], -1.0f);
  EXPECT_EQ(t.sine_i[128], 512);
  EXPECT_EQ(t.sine_i[384], -512);
  // h(g) = 8g - (8g)^2 / 2048 with integer division.
  EXPECT_EQ(t.sine_i[1], 8);
  // The quotient 9.03 is cut to 9, which leaves 127.
  EXPECT_EQ(t.sine_i[17], 127);  // 136 - 18496 / 2048
  EXPECT_EQ(t.sine_i[64], 384);
  EXPECT_EQ(t.sine_i[256 + 64], -384);
  for (int g = 0; g < 512; ++g) EXPECT_EQ(t.sine[g], t.sine_i[g] / 512.0f) << g;
}

TEST(InstrTables, WarpedWaves) {
  const InstrTables& t = instr_tables();
  for (int a = 1; a <= 5; ++a)
    for (int b = 2; b <= 4; ++b) EXPECT_EQ(t.warped[a][b][0], 0.0f) << a << "," << b;
  EXPECT_EQ(t.warped[1][2][511], t.sine[1022 % 512]);
  // k = 100 in W[4][3]: 100 x 12288 / (1024 + 600) = 756.
  EXPECT_EQ(t.warped[4][3][100], t.sine[756 % 512]);
  // Out-of-grid positions from a script are clamped onto the grid.
  EXPECT_EQ(warped_wave(5, 5), t.warped[5][4]);
  EXPECT_EQ(warped_wave(0, 1), t.warped[1][2]);
  EXPECT_EQ(warped_wave(3, 3), t.warped[3][3]);
}

// The points sit on both sides of the joins. The wave climbs 0.032 per entry, -0.25 + 38 x 0.032 =
// 0.966, drops to a plateau of 0.75, then falls 0.004 per entry from 155: 0.75 - 312 x 0.004 =
// -0.498.
TEST(InstrTables, BlueCustomWave) {
  const float* b = instr_tables().blue;
  struct Case {
    int k;
    float v;
  };
  for (Case c : {Case{0, -0.25f}, {1, -0.218f}, {38, 0.966f}, {39, 0.75f}, {155, 0.75f},
                 {156, 0.746f}, {467, -0.498f}, {468, -0.25f}, {511, -0.25f}})
    EXPECT_NEAR(b[c.k], c.v, 1e-4) << c.k;
}

TEST(InstrTables, PhaseWrapLandsInTheTable) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in, out;
  };
  // The case -1e-8 is a rounding trap: adding 512 to it in float gives exactly 512, one past the
  // table, so it has to end at 0.
  for (Case c : {Case{0, 0}, {511.5f, 511.5f}, {512, 0}, {513.25f, 1.25f}, {-1, 511},
                 {-0.25f, 511.75f}, {5000, 5000 - 9 * 512}, {-5000, 10 * 512 - 5000},
                 {1e30f, 0}, {-1e-8f, 0}, {inf, 0}, {-inf, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}}) {
    float p = c.in;
    int i = wrap_phase(p);
    EXPECT_GE(p, 0.0f) << c.in;
    EXPECT_LT(p, 512.0f) << c.in;
    EXPECT_EQ(i, int(p)) << c.in;
    if (std::isfinite(c.in) && std::fabs(c.in) < 1e6f) {
      EXPECT_FLOAT_EQ(p, c.out) << c.in;
    }
  }
}

TEST(InstrTables, AmplitudeLevelsAndPositionsAreClamped) {
  EXPECT_EQ(ampl_gain(0), 0.0f);
  EXPECT_EQ(ampl_gain(5), 0.25f);
  EXPECT_EQ(ampl_gain(9), 1.0f);
  EXPECT_EQ(ampl_gain(10), 1.0f);
  EXPECT_EQ(ampl_gain(-3), 0.0f);
  EXPECT_EQ(table_pos(7, 6), 5);
  EXPECT_EQ(table_pos(-1, 6), 0);
}
