/*
 * Tests the way from a window of samples to a MIDI number, first stage by stage and then as a
 * whole. Positions and limits are in bins, frequency x N / 44100, so init_window_and_bins has to
 * run after win, min or max is set and before the bins are used. The peak search tests feed
 * made-up magnitudes to find_peaks, while the last two tests send sines through analyse_frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tonescan/analysis.h"

namespace {

// The offset counts from the first of the three points. A parabola through 0, 4, 3 has its top at
// 1 + (0 - 3) / (2 x (0 - 8 + 3)) = 1.3. Three equal heights have no single top and give 0.5,
// while a straight rise or fall is refused.
TEST(PeakOffset, TopOfParabolaOrRejected) {
  struct Case {
    float a, b, c;
    bool ok;
    float offset;
  };
  const Case cases[] = {
      {1, 2, 1, true, 1.0f},     {0, 4, 3, true, 1.3f},  {3, 4, 0, true, 0.7f},
      {2, 2, 1, true, 0.5f},     {1, 2, 2, true, 1.5f},  {2, 2, 2, true, 0.5f},
      {3, 2, 1, false, 0},       {1, 2, 3, false, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value that matches no expected offset, so a true result that leaves off unset
    // fails.
    float off = -1;
    EXPECT_EQ(peak_offset(c.a, c.b, c.c, off), c.ok) << c.a << " " << c.b << " " << c.c;
    if (c.ok) {
      EXPECT_NEAR(off, c.offset, 0.001) << c.a << " " << c.b << " " << c.c;
    }
  }
}

// The second argument is the base of the percentage. The values stay 0.1 away from the limit, so
// the result at exactly 6 % is left open.
TEST(NearRatio, SixPercentEitherWay) {
  EXPECT_TRUE(near_ratio(105.9f, 100));
  EXPECT_TRUE(near_ratio(94.1f, 100));
  EXPECT_FALSE(near_ratio(106.1f, 100));
  EXPECT_FALSE(near_ratio(93.9f, 100));
}

TEST(Fundamental, HarmonicSeriesRules) {
  struct Case {
    std::vector<float> peaks;
    int low_bin;
    bool valid;
    float f;
  };
  const Case cases[] = {
      {{20, 30, 40}, 0, true, 10},   // 30 is near 1.5 x 20, 40 near 4 x 10
      {{20, 50}, 0, false, 20},      // near no multiple and below 4 x 20
      {{20, 90}, 0, true, 20},       // far above: stays
      {{20, 40, 60}, 0, true, 20},
      {{30, 60, 90}, 0, true, 30},
      {{20, 30}, 12, true, 20},      // 10 would fall below the low bin
      {{1.0f, 2}, 0, false, 1},      // at or below bin 1
      {{}, 0, false, 0},
  };
  for (const Case& c : cases) {
    WaveAnalysis wa;
    wa.low_bin = c.low_bin;
    float f = 0;
    bool valid = find_fundamental(wa, c.peaks.data(), static_cast<int>(c.peaks.size()), f);
    EXPECT_EQ(valid, c.valid) << c.peaks.size() << " peaks from " << (c.peaks.empty() ? 0 : c.peaks[0]);
    // For a refused series f is not compared, so the last column of those rows has no effect.
    if (valid) {
      EXPECT_FLOAT_EQ(f, c.f);
    }
  }
}

struct PeakSearch : ::testing::Test {
  WaveAnalysis wa;
  std::vector<float> mag;
  void SetUp() override {
    // win comes first because the bins and the size of mag follow from it.
    wa.win = 2048;
    init_window_and_bins(wa);
    mag.assign(wa.half(), 0.0f);
  }
  // A symmetric peak of height h on bins k - 1, k, k + 1.
  void peak(int k, float h) {
    mag[k - 1] = h / 2;
    mag[k] = h;
    mag[k + 1] = h / 2;
  }
  std::vector<float> search(int max) {
    // Room for three peaks, the most that find_peaks may report here; n says how many of them are
    // set.
    float p[3] = {};
    int n = find_peaks(wa, mag.data(), max, p, 0);
    return std::vector<float>(p, p + n);
  }
};

// The first three peaks in bin order are kept, so bin 80 is dropped although it is as high as bin
// 60. The symmetric shoulders put each top exactly on its bin.
TEST_F(PeakSearch, FindsUpToThreePeaksAboveTheThreshold) {
  peak(20, 1000);
  peak(30, 600);
  peak(45, 150);  // below 0.2 x 1000
  peak(60, 400);
  peak(80, 400);  // a fourth one
  EXPECT_EQ(search(1000), (std::vector<float>{20, 30, 60}));
}

// Either triple over the plateau gives the same place: 500, 1000, 1000 has its top 1.5 after bin
// 10, and 1000, 1000, 500 has it 0.5 after bin 11.
TEST_F(PeakSearch, PlateauAndFlatTopsGiveTheirMiddle) {
  mag[10] = 500;
  mag[11] = 1000;
  mag[12] = 1000;
  mag[13] = 500;
  std::vector<float> got = search(1000);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FLOAT_EQ(got[0], 11.5f);
}

// A top needs a lower bin after it, and a rise that lasts to the end of the spectrum never gets
// one.
TEST_F(PeakSearch, RiseToTheLastBinIsNoPeak) {
  for (int k = 1000; k < wa.half(); ++k) mag[k] = static_cast<float>(k);
  EXPECT_TRUE(search(1023).empty());
}

TEST_F(PeakSearch, LimitsOnlyWherePeaksStart) {
  wa.max = 60;  // high bin of 261.6 Hz: 12 at N 2048
  // SetUp worked out the bins without an upper limit, so they must be worked out again for the new
  // max.
  init_window_and_bins(wa);
  ASSERT_EQ(wa.high_bin, 12);
  mag[10] = 200;
  mag[11] = 400;
  mag[12] = 800;
  mag[13] = 1000;
  mag[14] = 300;
  // As high as bin 13, but its rise starts beyond the high bin, so it must not be found.
  mag[30] = 1000;
  std::vector<float> got = search(1000);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0], 12.8f, 0.1f);  // climbed past the high bin
}

// A limit of 0 means none: low bin 0 and high bin N / 2. MIDI 60 is 261.6 x 2048 / 44100 = 12.15,
// bin 12. MIDI 1 would be at 0.4, yet the low bin expected for it is 2.
TEST(Bins, LimitsFromMinAndMax) {
  struct Case {
    int n, min, max, low, high;
  };
  const Case cases[] = {
      {2048, 0, 0, 0, 1024}, {2048, 60, 0, 12, 1024}, {2048, 1, 128, 2, 617}, {512, 0, 120, 0, 97},
      {8192, 72, 84, 97, 194},
  };
  for (const Case& c : cases) {
    WaveAnalysis wa;
    wa.win = c.n;
    wa.min = c.min;
    wa.max = c.max;
    init_window_and_bins(wa);
    EXPECT_EQ(wa.low_bin, c.low) << c.n << " " << c.min;
    EXPECT_EQ(wa.high_bin, c.high) << c.n << " " << c.max;
  }
}

// c shifts the result by semitones: 12 less than the default turns 69 into 57. A result outside
// the MIDI range becomes 0, the value for no pitch.
TEST(MidiNumber, OffsetAndRange) {
  WaveAnalysis wa;
  wa.win = 2048;
  init_window_and_bins(wa);
  const float a4 = 440.0f * 2048 / 44100;  // bins
  EXPECT_EQ(midi_number(wa, a4), 69);
  wa.c = 36;
  EXPECT_EQ(midi_number(wa, a4), 57);
  wa.c = 200;  // would not fit a MIDI number
  EXPECT_EQ(midi_number(wa, a4), 0);
  wa.c = -100;
  EXPECT_EQ(midi_number(wa, a4), 0);
}

TEST(AnalyseFrame, QuietBelowTwoHundred) {
  WaveAnalysis wa;
  wa.win = 2048;
  init_window_and_bins(wa);
  FrameWork work;
  std::vector<int16_t> s(2048);
  // Shows that the amplitudes really produced a maximum of 199 and one of 200. Without this the
  // loop could pass without touching either side of the limit.
  bool seen[2] = {false, false};
  for (int amp = 700; amp < 800; ++amp) {
    for (int i = 0; i < 2048; ++i) s[i] = static_cast<int16_t>(std::lrint(amp * std::sin(2 * M_PI * 20.0 * i / 2048)));
    FrameResult r;
    FrameOutcome o = analyse_frame(wa, work, s.data(), nullptr, 0, &r);
    if (o.max == 199 || o.max == 200) seen[o.max - 199] = true;
    EXPECT_EQ(r.quiet, o.max < 200) << o.max;
    EXPECT_EQ(o.midinr != 0, o.max >= 200) << o.max;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST(AnalyseFrame, StoresSpectrumBytesScaledToTheHeight) {
  WaveAnalysis wa;
  wa.win = 512;
  init_window_and_bins(wa);
  FrameWork work;
  std::vector<int16_t> s(512);
  for (int i = 0; i < 512; ++i) s[i] = static_cast<int16_t>(std::lrint(20000 * std::sin(2 * M_PI * 10.0 * i / 512)));
  FrameResult r;
  // A tone at bin 10 of 512 is about 861 Hz, MIDI 81, so a result of 50 can only be the number set
  // here.
  r.assigned = true;
  r.midinr = 50;
  analyse_frame(wa, work, s.data(), nullptr, 0, &r);
  EXPECT_EQ(r.spectrum_size, 256);
  EXPECT_EQ(r.last_spec_index, 255);
  EXPECT_EQ(r.spectrum[10], 74);
  EXPECT_EQ(r.spectrum[100], 0);
  EXPECT_TRUE(r.analysed);
  EXPECT_EQ(r.midinr, 50);  // kept: assigned by hand
  EXPECT_NEAR(r.fundamental, 10, 0.1);
}

}  // namespace
