/*
 * Checks how a click on a spectrum bin becomes a MIDI number and an exact peak position, and where
 * the harmonic marks of a position are drawn. A click that hits no usable peak yields MIDI 0.
 */
#include "tonescan/hand_assign.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"
#include "tonescan/analysis.h"

namespace {

TEST(HandAssign, ClickedPeakGivesPitchElseNoPitch) {
  WaveAnalysis wa;
  wa.win = 2048;
  init_window_and_bins(wa);
  struct {
    int k, a, b, c;
    float offset_c;  // the pitch formula's offset
    int midi;
    float position;
  } cases[] = {
      {20, 10, 50, 10, 48, 69, 20.0f},    // symmetric top at the clicked bin
      {20, 50, 50, 10, 48, 68, 19.5f},    // flat top to the left
      {40, 10, 60, 10, 48, 81, 40.0f},    // an octave up
      {20, 2, 50, 10, 48, 0, 0},          // a byte below 3: flat spot
      {20, 10, 20, 30, 48, 0, 0},         // rising slope: not a peak
      {20, 10, 50, 10, 200, 0, 0},        // above MIDI 127
      {1, 10, 50, 10, 48, 17, 1.0f},      // lowest clickable peak
  };
  // The position is the top of a parabola through the three bytes: 50, 50, 10 shifts it by 40 /
  // -80 = -0.5, so bin 20 becomes 19.5. Doubling the position adds 12 to the MIDI number.
  for (auto c : cases) {
    FrameResult r;
    r.spectrum_size = 400;
    r.spectrum[c.k - 1] = uint8_t(c.a);
    r.spectrum[c.k] = uint8_t(c.b);
    r.spectrum[c.k + 1] = uint8_t(c.c);
    wa.c = c.offset_c;
    HandAssignment h = assign_from_click(wa, r, c.k);
    EXPECT_EQ(h.midi, c.midi) << c.k << " " << c.a << " " << c.b << " " << c.c;
    EXPECT_FLOAT_EQ(h.position, c.position);
  }
}

TEST(HandAssign, NeighbourOutsideTheSpectrumIsReported) {
  WaveAnalysis wa;
  wa.win = 8192;
  init_window_and_bins(wa);
  FrameResult r;
  r.spectrum_size = 400;
  for (auto& b : r.spectrum) b = 100;
  MessageCapture alerts;
  // Bins 0 and 399 are inside the spectrum, but their outer neighbours -1 and 400 are not.
  EXPECT_EQ(assign_from_click(wa, r, 0).midi, 0);
  EXPECT_TRUE(alerts.has("array index=-1 (expected 0 - 399)"));
  EXPECT_EQ(assign_from_click(wa, r, 399).midi, 0);
  EXPECT_TRUE(alerts.has("array index=400 (expected 0 - 399)"));
}

TEST(HandAssign, HarmonicMarksStayInsideTheView) {
  int xs[16];
  // Marks start at the second harmonic: 300 gives 600, and 900 is outside. For 80 the eighth mark
  // is 9 * 80 = 720; 800 equals the width and is left out.
  EXPECT_EQ(harmonic_marks(300, 800, xs, 16), 1);
  EXPECT_EQ(xs[0], 600);
  EXPECT_EQ(harmonic_marks(80, 800, xs, 16), 8);
  EXPECT_EQ(xs[7], 720);
  EXPECT_EQ(harmonic_marks(0, 800, xs, 16), 0);
}

}  // namespace
