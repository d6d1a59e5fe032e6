/*
 * Tests the reverb by feeding it buffers that process() changes in place, and by checking how
 * attach() moves it between instruments. attach() also chooses the type, which sets the taps and
 * the dry and wet levels, and the modulation. The delay line keeps its content from one process()
 * call to the next, so a tail spans several buffers until clear() empties it.
 */
#include "sound/reverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sound/instruments.h"

namespace {

// Passing no instrument gives a reverb that is set up but belongs to nobody, so process() can be
// called on it directly.
std::unique_ptr<Reverb> make_reverb(int type, int modulation) {
  auto r = std::make_unique<Reverb>();
  r->attach(nullptr, type, modulation);
  return r;
}

// An impulse comes back first after the shortest tap (plus the write step);
// the two "0.5" types keep the dry sound, the "1.0" types replace it.
TEST(Reverb, ImpulseResponseByType) {
  struct Case {
    int type;
    int first_echo;
    float dry;
    float wet;
  };
  for (Case c : {Case{1, 90, 1.0f, 0.2f}, {2, 234, 1.0f, 0.2f}, {3, 90, 0.0f, 0.3f},
                 {4, 234, 0.0f, 0.3f}}) {
    auto r = make_reverb(c.type, 0);
    std::vector<float> buf(1000, 0.0f);
    buf[0] = 1.0f;
    r->process(buf.data(), int(buf.size()));
    EXPECT_FLOAT_EQ(buf[0], c.dry) << c.type;
    for (int i = 1; i < c.first_echo; ++i) ASSERT_EQ(buf[i], 0.0f) << c.type << " at " << i;
    // The echo less the low-pass's share of it.
    EXPECT_NEAR(buf[c.first_echo], c.wet * 0.99f, 1e-4) << c.type;
  }
}

TEST(Reverb, TypeZeroLeavesTheSound) {
  auto r = make_reverb(0, 0);
  std::vector<float> buf = {0.5f, -0.25f, 1.0f};
  r->process(buf.data(), 3);
  EXPECT_EQ(buf, (std::vector<float>{0.5f, -0.25f, 1.0f}));
}

// Fed with a second of noise, every kind of reverb dies away in silence and
// stays finite; a cleared reverb starts silent again.
TEST(Reverb, TailDiesAway) {
  for (int type = 1; type <= 4; ++type)
    for (int mod = 0; mod <= 2; ++mod) {
      auto r = make_reverb(type, mod);
      XorShift32 rng;
      std::vector<float> buf(1024);
      float loud = 0, tail = 0;
      // 43 buffers of 1024 are 44032 samples, about a second at 44100 Hz. The remaining 172
      // buffers feed four seconds of silence, and the tail is measured in the last one alone.
      for (int p = 0; p < 43 * 5; ++p) {
        for (float& v : buf) v = p < 43 ? rng.unit() - 0.5f : 0.0f;
        r->process(buf.data(), int(buf.size()));
        for (float v : buf) {
          ASSERT_TRUE(std::isfinite(v));
          if (p < 43) loud = std::max(loud, std::fabs(v));
          if (p == 43 * 5 - 1) tail = std::max(tail, std::fabs(v));
        }
      }
      EXPECT_GT(loud, 0.1f) << type << "," << mod;
      EXPECT_LT(tail, 1e-3f * loud) << type << "," << mod;
      r->clear();
      std::fill(buf.begin(), buf.end(), 0.0f);
      r->process(buf.data(), int(buf.size()));
      // Exact zero is required here: any leftover in the delay line would come through.
      for (float v : buf) ASSERT_EQ(v, 0.0f);
    }
}

TEST(Reverb, MovesBetweenInstruments) {
  InstrumentSet s;
  Reverb& r = s.reverb;
  r.attach(&s.red, 1, 0);
  EXPECT_EQ(s.red.reverb, &r);
  EXPECT_EQ(r.taps, Reverb::short_taps);
  EXPECT_FALSE(r.modulate);
  // Attaching to a new instrument must also clear the old one's pointer, or two instruments would
  // claim the same delay line.
  r.attach(&s.blue, 4, 1);
  EXPECT_EQ(s.red.reverb, nullptr);
  EXPECT_EQ(s.blue.reverb, &r);
  EXPECT_EQ(r.attached, &s.blue);
  EXPECT_EQ(r.taps, Reverb::long_taps);
  EXPECT_TRUE(r.modulate);
  EXPECT_FLOAT_EQ(r.mod_freq, 1.0f);
  r.attach(&s.green, 9, 2);
  EXPECT_EQ(r.type, 4);
  EXPECT_FLOAT_EQ(r.mod_freq, 2.0f);
  // Type 0 switches the effect off but does not detach it.
  r.attach(&s.green, 0, 0);
  EXPECT_EQ(r.type, 0);
  EXPECT_EQ(s.green.reverb, &r);
}

TEST(Reverb, ReadIndexesWrapIntoTheLine) {
  const int len = Reverb::len;
  // The two ends wrap differently. An overrun has len taken off, so len + 40 gives 40, while a
  // negative index has len - 1 added, so -1 gives len - 2.
  const int cases[][2] = {{0, 0}, {len - 1, len - 1}, {len, 0}, {len + 40, 40}, {-1, len - 2}, {-40, len - 41}};
  for (const auto& c : cases) EXPECT_EQ(Reverb::wrap(c[0]), c[1]) << c[0];
}

}  // namespace
