/*
 * Tests the geometry behind the synth editor's small drawings without opening a window. Point
 * lists from thin_polyline, eg_curve and wave_points are compared in pixels, where y grows
 * downward, so y = h - 1 is silence and small y is loud. A time scale from eg_time_scale is passed
 * on to eg_curve, as the first envelope test does.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/panels/msynth_draw.h"

namespace {

std::vector<DrawPoint> thinned(std::vector<DrawPoint> v) {
  int n = int(v.size());
  // The count goes in as the full size and comes back as the number of points kept, packed at the
  // front, so the vector is cut to it.
  thin_polyline(v.data(), n);
  v.resize(size_t(n));
  return v;
}

TEST(ThinPolyline, KeepsOnlyTheCorners) {
  struct Case {
    const char* what;
    std::vector<DrawPoint> in, out;
  } cases[] = {
      {"straight", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{0, 0}, {3, 3}}},
      {"corner", {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}}, {{0, 0}, {2, 0}, {4, 2}}},
      {"flat to steep", {{0, 0}, {2, 1}, {4, 2}, {5, 4}, {6, 6}}, {{0, 0}, {4, 2}, {6, 6}}},
      {"within 0.1", {{0, 0}, {10, 0}, {20, 1}}, {{0, 0}, {20, 1}}},
      {"repeated points", {{0, 0}, {0, 0}, {1, 1}, {1, 1}, {2, 2}}, {{0, 0}, {2, 2}}},
      {"turning back", {{0, 0}, {0, 5}, {0, 10}, {0, 5}}, {{0, 0}, {0, 10}, {0, 5}}},
      {"two points", {{0, 0}, {5, 9}}, {{0, 0}, {5, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(thinned(c.in), c.out);
  }
}

TEST(EgCurve, AttackDecaySustainRelease) {
  const int w = 90, h = 60;
  const float a = 0.07f, d = 0.01f, s = 0.45f, r = 0.002f;
  double scale = eg_time_scale(a, d, s, r, w);
  EgCurve c = eg_curve(a, d, s, r, false, scale, w, h);
  ASSERT_GE(c.pts.size(), 3u);
  EXPECT_EQ(c.pts.front().x, 0);
  EXPECT_EQ(c.pts.front().y, h - 1);  // starts from silence
  int top = h;
  for (const DrawPoint& p : c.pts) {
    EXPECT_GE(p.x, 0);
    EXPECT_LT(p.x, w);
    EXPECT_GE(p.y, 0);
    EXPECT_LT(p.y, h);
    top = std::min(top, p.y);
  }
  EXPECT_EQ(top, 1);  // reaches 0.9
  EXPECT_GE(c.sus_x1 - c.sus_x0, 8);
  // With s = 0.45 the expected height is 59 - 0.5 / 0.9 * 58, about 26.8, give or take 3 pixels.
  EXPECT_NEAR(c.sus_y, (h - 1) - (s + 0.05f) / 0.9f * (h - 2), 3);
}

TEST(EgCurve, InstantAttackAndZeroRatesEnd) {
  EgCurve c = eg_curve(0, 0, 0.5f, 0, true, 10, 80, 40);
  ASSERT_FALSE(c.pts.empty());
  EXPECT_EQ(c.pts.front().y, 1);  // starts at the top
  // A time scale of 0 must give an empty curve.
  EgCurve none = eg_curve(0.1f, 0.1f, 0.5f, 0.1f, false, 0, 80, 40);
  EXPECT_TRUE(none.pts.empty());
}

TEST(EgCurve, TimeScaleHasAFloorOfTwiceTheWidth) {
  EXPECT_DOUBLE_EQ(eg_time_scale(1, 1, 0, 1, 90), 180 * 0.07);
  // The attack takes 1 / 0.01 = 100 steps, the decay (0.9 - 0.5) / 0.01 = 40 and the release 0.5 /
  // 0.001 = 500, well above the floor of 180.
  EXPECT_NEAR(eg_time_scale(0.01f, 0.01f, 0.5f, 0.001f, 90), (100 + 40 + 500) * 0.07, 0.01);
}

TEST(WavePoints, OnePeriodOfEachWaveform) {
  OscShape sh;
  sh.set(0.5f);
  for (int wave : {0, 1, 2, 4}) {
    SCOPED_TRACE(wave);
    auto pts = wave_points(wave, sh, 1, 60, 41);
    ASSERT_GE(pts.size(), 2u);
    EXPECT_EQ(pts.front().x, 0);
    EXPECT_EQ(pts.back().x, 59);
    for (const DrawPoint& p : pts) {
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, 40);
    }
  }
  // The pulse spends its width high and the rest low.
  auto pulse = wave_points(2, sh, 1, 101, 41);
  EXPECT_LT(osc_value(2, sh, 0.3f), 0.71f);
  EXPECT_GT(osc_value(2, sh, 0.3f), 0.69f);
  EXPECT_LT(osc_value(2, sh, 0.7f), -0.69f);
  EXPECT_LE(pulse.size(), 8u);  // thinned to its edges
}

}  // namespace
