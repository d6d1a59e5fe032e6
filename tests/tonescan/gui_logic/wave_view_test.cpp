/*
 * Checks how samples become the wave overview, the detail curve and the periods sent to the sound
 * device, and when the play marker moves. A WaveView describes the recording and the channel
 * choice, and channel_lines turns that choice into lanes that the drawing code scales to.
 * Amplitudes are divided by 819, so full scale is 40 pixels either side of a lane's middle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tonescan/play_position.h"
#include "tonescan/wave_overview.h"

namespace {

// The view holds a pointer into the vector, which must therefore outlive it and not be resized.
WaveView mono(const std::vector<int16_t>& d) { return {d.data(), int64_t(d.size()), false, 0}; }
WaveView stereo(const std::vector<int16_t>& d, char ch) {
  // The length counts frames, not values, so the interleaved size is halved.
  return {d.data(), int64_t(d.size() / 2), true, ch};
}

TEST(ChannelLines, OffsetsAndChannelChoice) {
  std::vector<int16_t> d(8);
  struct { WaveView w; int h, count, ch0, off0, off1, div; } cases[] = {
      {mono(d), 80, 1, 0, 40, 0, 819},
      {stereo(d, 'L'), 80, 1, 0, 40, 0, 819},
      {stereo(d, 'R'), 80, 1, 1, 40, 0, 819},
      {stereo(d, 0), 160, 2, 0, 40, 120, 819},
  };
  for (auto& c : cases) {
    // Both channels share a height of 160, leaving 80 for each lane, with middles at 40 and 120.
    // The divisor stays 32767 / 40 = 819.
    ChannelLines l = channel_lines(c.w, c.h);
    EXPECT_EQ(l.count, c.count);
    EXPECT_EQ(l.channel[0], c.ch0);
    EXPECT_EQ(l.offset[0], c.off0);
    if (c.count == 2) {
      EXPECT_EQ(l.offset[1], c.off1);
    }
    EXPECT_EQ(l.divisor, c.div);
  }
}

TEST(Overview, ColumnSpanIsSamplesPer800Rounded) {
  struct { int64_t samples, span; } cases[] = {
      {0, 0}, {399, 0}, {400, 1}, {8000, 10}, {8400, 11}, {44100, 55}, {3000000000LL, 3750000},
  };
  // Halves round up: 8400 / 800 = 10.5 gives 11, while 399 samples give 0.
  for (auto c : cases) EXPECT_EQ(overview_column_span(c.samples), c.span) << c.samples;
}

TEST(Overview, ExtremesPerColumnWithTheZeroRule) {
  // 8000 mono samples: 10 per column.
  std::vector<int16_t> d(8000, 0);
  for (int i = 0; i < 10; ++i) d[i] = int16_t(i % 2 ? 16380 : -8190);  // +20 / -10
  for (int i = 10; i < 20; ++i) d[i] = int16_t(i == 10 ? -15561 : -16380);  // all negative: -19 / -20
  d[25] = 16380;                                                       // 0 and +20
  d[35] = -16380;                                                      // 0 and -20
  static OverviewColumn t[overview_columns];
  build_wave_overview(mono(d), 80, t);
  struct { int col, max, min; } cases[] = {
      {0, 20, -10}, {1, -19, -20}, {2, 20, 20}, {3, -20, -20}, {4, 0, 0}, {799, 0, 0},
  };
  // Zeros do not count as an extreme beside other samples: column 2 holds 0 and +20 and has both
  // extremes at 20. Only a column of nothing but zeros gives 0.
  for (auto c : cases) {
    EXPECT_EQ(t[c.col].max[0], c.max) << c.col;
    EXPECT_EQ(t[c.col].min[0], c.min) << c.col;
  }
}

TEST(Overview, StereoKeepsBothChannelsAndShortFilesStayInside) {
  std::vector<int16_t> d(2 * 800);  // one frame per column
  for (int f = 0; f < 800; ++f) {
    d[2 * f] = int16_t(f == 7 ? 32767 : 0);
    d[2 * f + 1] = int16_t(f == 7 ? -32768 : 0);
  }
  static OverviewColumn t[overview_columns];
  build_wave_overview(stereo(d, 0), 160, t);
  EXPECT_EQ(t[7].max[0], 40);
  EXPECT_EQ(t[7].min[1], -40);
  EXPECT_EQ(t[6].max[0], 0);
  std::vector<int16_t> tiny = {1000, 2000, 3000};  // fewer samples than columns
  build_wave_overview(mono(tiny), 80, t);
  // Three samples make a span of 0, so nothing is read; 1000 / 819 would show as 1. The table
  // still holds the previous build, so column 7 must also be cleared from 40.
  for (auto& c : t) EXPECT_EQ(c.max[0], 0);
}

TEST(Detail, PointsSampleTheFrameAcrossTheView) {
  std::vector<int16_t> d(4096);
  for (int i = 0; i < 4096; ++i) d[i] = int16_t((i % 40) * 819);
  LinePoint pts[detail_width];
  // Frames advance by half a window. Point i reads sample 1024 + i * 2048 / 696, cut: the last,
  // 695, adds 2045 and reads 3069.
  wave_detail_points(mono(d), 80, 2048, 1, 0, pts);  // frame 1 starts at 1024
  struct { int i, sample; } cases[] = {{0, 1024}, {1, 1026}, {348, 2048}, {695, 3069}};
  for (auto c : cases) {
    EXPECT_EQ(pts[c.i].x, c.i);
    EXPECT_EQ(pts[c.i].y, (c.sample % 40) + 40) << c.i;
  }
  // A frame running past the end of the data draws the silent line.
  wave_detail_points(mono(d), 80, 2048, 3, 0, pts);
  EXPECT_EQ(pts[695].y, 40);
}

TEST(Detail, BothChannelsDrawTwoLines) {
  std::vector<int16_t> d(2 * 2048);
  for (int f = 0; f < 2048; ++f) {
    d[2 * f] = 8190;    // first samples (left): +10
    d[2 * f + 1] = -8190;
  }
  LinePoint pts[detail_width];
  wave_detail_points(stereo(d, 0), 160, 2048, 0, 0, pts);
  EXPECT_EQ(pts[100].y, 50);
  wave_detail_points(stereo(d, 0), 160, 2048, 0, 1, pts);
  EXPECT_EQ(pts[100].y, 110);
  wave_detail_points(stereo(d, 'L'), 80, 2048, 0, 0, pts);
  EXPECT_EQ(pts[100].y, 50);
  wave_detail_points(stereo(d, 'R'), 80, 2048, 0, 0, pts);
  // A single chosen channel uses the first lane, so the right one is at 40 - 10 = 30.
  EXPECT_EQ(pts[100].y, 30);
}

TEST(PlayPeriod, ChannelRoutingAndEnd) {
  std::vector<int16_t> m = {1, 2, 3, 4, 5};
  std::vector<int16_t> s = {10, -10, 20, -20, 30, -30};
  struct {
    WaveView w;
    int64_t pos;
    int n;
    std::vector<int16_t> out;
    bool end;
  } cases[] = {
      {mono(m), 1, 2, {2, 2, 3, 3}, false},
      {mono(m), 3, 4, {4, 4, 5, 5, 0, 0, 0, 0}, true},
      {mono(m), 3, 2, {4, 4, 5, 5}, true},
      {stereo(s, 0), 0, 2, {10, -10, 20, -20}, false},
      {stereo(s, 'L'), 1, 2, {20, 20, 30, 30}, true},
      {stereo(s, 'R'), 0, 2, {-10, -10, -20, -20}, false},
  };
  for (auto& c : cases) {
    // The filler 99 exposes any value left unwritten: a short period must be padded with zeros.
    // The end is reported as soon as position plus count reaches the length, so 3 + 2 of 5 already
    // ends.
    std::vector<int16_t> out(2 * c.n, 99);
    EXPECT_EQ(fill_play_period(c.w, c.pos, c.n, out.data()), c.end);
    EXPECT_EQ(out, c.out);
  }
}

TEST(PlayPeriod, MarkerPostsOnlyNewColumnsOutsideTheSelection) {
  const int64_t samples = 8000;  // 10 frames per column
  PlayMarker marker;
  struct { int64_t pos; bool post; int old_col, new_col; } steps[] = {
      {0, true, -1, 0}, {5, false, 0, 0},  {10, true, 0, 1},
      {30, false, 0, 0}, {40, true, 1, 4}, {7990, true, 4, 799},
  };
  // A position is column pos / 10, and 3 is the selected column. Position 30 falls on it and posts
  // nothing, nor does it become the old column: the next step erases column 1, not 3.
  for (auto s : steps) {
    int o = -7, n = -7;
    EXPECT_EQ(marker.step(s.pos, samples, 3, o, n), s.post) << s.pos;
    if (s.post) {
      EXPECT_EQ(o, s.old_col);
      EXPECT_EQ(n, s.new_col);
    }
  }
}

}  // namespace
