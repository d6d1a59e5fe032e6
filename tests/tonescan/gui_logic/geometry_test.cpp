/*
 * Checks the arithmetic that places the converter's widgets and converts between frames, FFT bins,
 * samples and pixels, without opening a window. Tables of inputs run through the functions and
 * plain numbers are compared. The spectrum and the wave overview are both 800 pixels wide, so the
 * expected values largely come from scaling to 800 and limiting the result to the last valid
 * column or frame.
 */
#include "tonescan/view_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConverterLayout, WidgetsFollowTheOverviewHeight) {
  struct {
    bool both;
    int top_h, ov_h, info_y, play_y, score_y, config_y, display_y;
  } cases[] = {
      {false, 478, 80, 330, 414, 416, 436, 456},
      {true, 636, 160, 410, 574, 576, 596, 616},
  };
  // The lower rows depend on the overview height h: info is at 228 + h + 22, play at info + h + 4,
  // and the buttons 2, 22 and 42 below play. Mono: 228 + 80 + 22 = 330, then 330 + 80 + 4 = 414.
  for (auto c : cases) {
    ConverterLayout l = converter_layout(c.both);
    EXPECT_EQ(l.top_width, 806);
    EXPECT_EQ(l.top_height, c.top_h);
    EXPECT_EQ(l.overview.y, 228);
    EXPECT_EQ(l.overview.h, c.ov_h);
    EXPECT_EQ(l.info.y, c.info_y);
    EXPECT_EQ(l.detail.x, 106);
    EXPECT_EQ(l.detail.y, c.info_y);
    EXPECT_EQ(l.detail.h, c.ov_h);
    EXPECT_EQ(l.play.y, c.play_y);
    EXPECT_EQ(l.score_button_y, c.score_y);
    EXPECT_EQ(l.config_button_y, c.config_y);
    EXPECT_EQ(l.display_button_y, c.display_y);
    // the last button ends inside the window
    EXPECT_LE(l.display_button_y + 20, l.top_height);
  }
}

TEST(Sliders, OneSliderBelowHundredFramesElseFineAndCoarse) {
  struct {
    int frames;
    bool single;
    int fine_w, fine_max, coarse_w, coarse_max;
  } cases[] = {
      {1, true, 20, 0, 0, 0},        {5, true, 60, 4, 0, 0},
      {99, true, 800, 98, 0, 0},     {100, false, 800, 99, 40, 1},
      {450, false, 800, 99, 50, 4},  {8000, false, 800, 99, 800, 80},
      {123456, false, 800, 99, 800, 1234},
  };
  // From 100 frames on, the fine slider covers 0 to 99 and the coarse one counts hundreds: 450
  // frames give a coarse maximum of 450 / 100 = 4.
  for (auto c : cases) {
    SliderPlan p = slider_plan(c.frames);
    EXPECT_EQ(p.single, c.single) << c.frames;
    EXPECT_EQ(p.fine_width, c.fine_w) << c.frames;
    EXPECT_EQ(p.fine_max, c.fine_max) << c.frames;
    // The coarse zeros in the single-slider rows are only fillers and are not compared.
    if (!c.single) {
      EXPECT_EQ(p.coarse_width, c.coarse_w) << c.frames;
      EXPECT_EQ(p.coarse_max, c.coarse_max) << c.frames;
    }
  }
}

TEST(Sliders, SelectedFrameAndBack) {
  struct { int fine, coarse, frames, frame; } cases[] = {
      {5, 0, 50, 5}, {20, 1, 150, 120}, {99, 1, 150, 149}, {0, 4, 450, 400}, {99, 4, 450, 449},
      {98, 0, 99, 98},
  };
  // The frame is coarse * 100 + fine, limited to the last one: 1 and 99 of 150 frames make 199,
  // which becomes 149.
  for (auto c : cases) {
    EXPECT_EQ(selected_frame(c.fine, c.coarse, c.frames), c.frame);
    SliderPlan p = slider_plan(c.frames);
    int fine = -1, coarse = -1;
    frame_to_sliders(c.frame, p, fine, coarse);
    // Compares the frame and not the slider positions, because several positions can mean the same
    // frame once the limit applies.
    EXPECT_EQ(selected_frame(fine, coarse, c.frames), c.frame);
    EXPECT_LE(fine, p.fine_max);
  }
}

TEST(Spectrum, PixelsPerBinAndBinsShown) {
  struct { int n, last_index, p, shown; } cases[] = {
      {512, 255, 8, 100},  {1024, 399, 4, 200}, {2048, 399, 4, 200},
      {4096, 399, 4, 200}, {8192, 399, 2, 400}, {2048, -1, 4, 0}, {1024, 10, 4, 11},
  };
  // The count is the smaller of 800 / p and last_index + 1, so an empty spectrum (last index -1)
  // shows 0 bins and last index 10 shows 11.
  for (auto c : cases) {
    EXPECT_EQ(pixels_per_bin(c.n), c.p) << c.n;
    EXPECT_EQ(spectrum_bins_shown(c.n, c.last_index), c.shown) << c.n;
  }
}

TEST(Spectrum, ThresholdLine) {
  struct {
    int n;
    float th;
    int lo, hi;
    bool min_set, max_set;
    int y, x_lo, x_hi;
  } cases[] = {
      {2048, 0.2f, 0, 1024, false, false, 66, 0, 800},
      {2048, 1.0f, 5, 100, true, true, 6, 20, 400},
      {512, 0.05f, 2, 256, true, true, 77, 16, 800},  // high limit beyond the view
      {8192, 0.5f, 0, 300, false, true, 43, 0, 600},
  };
  // The rows fit y = 81 - 75 * th, cut to an integer: 0.5 gives 43.5 and so 43. Limits become x by
  // pixels per bin and stop at 800: bin 256 at 8 pixels would be 2048.
  for (auto c : cases) {
    ThresholdLine t = threshold_line(c.n, c.th, c.lo, c.hi, c.min_set, c.max_set);
    EXPECT_EQ(t.y, c.y) << c.n << " " << c.th;
    EXPECT_EQ(t.x_lo, c.x_lo);
    EXPECT_EQ(t.x_hi, c.x_hi);
    EXPECT_EQ(t.tick_lo, c.min_set);
    EXPECT_EQ(t.tick_hi, c.max_set);
  }
}

TEST(Spectrum, FrequencyScaleTicksAndLabels) {
  struct {
    int n, spacing, count;
    const char* labels[7];  // ticks 0..6
  } cases[] = {
      {2048, 46, 18, {"0", "0.25", "0.5", "0.75", "1KHz", "1.25", "1.5"}},
      {4096, 92, 9, {"0", "0.25", "0.5", "0.75", "1KHz", "1.25", "1.5"}},
      {1024, 23, 35, {"0", "", "0.5", "", "1KHz", "", "1.5"}},
      {512, 23, 35, {"0", "", "0.5", "", "1KHz", "", "1.5"}},
      {8192, 92, 9, {"0", "0.25", "0.5", "0.75", "1KHz", "1.25", "1.5"}},
  };
  // A tick is 250 Hz: at N 2048 that is 11.6 bins of 4 pixels, cut to 46, and 18 ticks fit because
  // 17 * 46 = 782. At 23 pixels every second label is empty, but its tick remains.
  for (auto c : cases) {
    ScaleTick ticks[64];
    int count = frequency_scale(c.n, ticks, 64);
    EXPECT_EQ(count, c.count) << c.n;
    for (int i = 0; i < count; ++i) EXPECT_EQ(ticks[i].x, i * c.spacing);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(std::string(ticks[i].label), c.labels[i]) << c.n << " " << i;
  }
  // The last argument caps the count, so a short array is not overrun although 18 ticks would fit
  // the view.
  ScaleTick few[3];
  EXPECT_EQ(frequency_scale(2048, few, 3), 3);
}

TEST(Spectrum, A440LiesBetweenItsScaleTicks) {
  // 440 Hz at N 2048 is bin 20.43, x 81: between the 0.25 and 0.5 kHz ticks.
  float bin = 440.0f * 2048 / 44100;
  int x = bin_to_x(2048, bin);
  EXPECT_EQ(x, 81);
  EXPECT_GT(x, 46);
  EXPECT_LT(x, 92);
  // Going back divides by the pixels per bin and drops the rest: 81 / 4 is 20.
  EXPECT_EQ(click_to_bin(2048, x), 20);
  EXPECT_EQ(click_to_bin(512, 799), 99);
  EXPECT_EQ(click_to_bin(8192, 799), 399);
}

TEST(Overview, FrameColumnMappingsIn64Bits) {
  struct { int frame, frames, column; } columns[] = {
      {0, 100, 0}, {50, 100, 400}, {99, 100, 792}, {1999999, 2000000, 799}, {1, 3, 266},
  };
  // Columns are cut, not rounded: frame 1 of 3 lies at 266.7 and gives 266.
  for (auto c : columns) EXPECT_EQ(frame_to_column(c.frame, c.frames), c.column) << c.frame;
  struct { int x, frames, frame; } clicks[] = {
      {0, 100, 0},       {400, 100, 50},    {799, 100, 99},        {4, 1000, 5},
      {3, 1000, 4},      {799, 2000000, 1997500}, {0, 1, 0},       {799, 1, 0},
  };
  // Cutting would not do here: x 3 of 1000 frames is 3.75 and must give 4. The result still stops
  // at the last frame, so x 799 of 100 frames (99.9) gives 99.
  for (auto c : clicks) EXPECT_EQ(column_click_to_frame(c.x, c.frames), c.frame) << c.x << " " << c.frames;
}

TEST(Play, StartAndColumnAreNotTruncatedToZero) {
  struct { int frame, frames; int64_t samples, start; } starts[] = {
      {0, 100, 44100, 0},
      {50, 100, 44100, 22050},
      {1, 3, 3000000000LL, 1000000000LL},
      {86, 87, 44100, 43593},
  };
  // The product must come before the division, since frame / frames in integers is 0. With
  // 3000000000 samples it also needs 64 bits.
  for (auto c : starts) EXPECT_EQ(play_start(c.frame, c.frames, c.samples), c.start);
  struct { int64_t position, samples; int column; } cols[] = {
      {0, 44100, 0},          {22050, 44100, 400},       {44099, 44100, 799},
      {44100, 44100, 799},    {2000000000LL, 4000000000LL, 400}, {5, 0, 0},
  };
  // A position at the very end would be column 800 and is held at 799; zero samples give column 0
  // instead of a division by zero.
  for (auto c : cols) EXPECT_EQ(play_column(c.position, c.samples), c.column) << c.position;
}

}  // namespace
