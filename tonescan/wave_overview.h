// The wave overview table (800 columns of extremes) and the sample lines of
// the overview and the FFT-window detail. Samples are 16-bit, interleaved when
// the file is stereo (first sample of a pair: left, second: right).
#pragma once

#include <cstdint>

#include "tonescan/view_geometry.h"
#include "tonescan/wave_analysis.h"

// The recording as the views see it.
struct WaveView {
  const int16_t* data = nullptr;  // S frames of 1 or 2 samples
  int64_t samples = 0;            // S, samples per channel
  bool stereo = false;
  char ch = 0;                    // 'L', 'R' or 0 (both)
};

// The lines drawn for a view of height h: one (mono, or the chosen channel of
// a stereo file) at h/2, or both channels at h/4 (first) and 3h/4 (second).
struct ChannelLines {
  int count;
  int channel[2];  // 0 first samples, 1 second samples
  int offset[2];
  int divisor;     // s: sample value / s is the line's pixel offset
};
ChannelLines channel_lines(const WaveView& w, int h);
bool shows_both_channels(const WaveView& w);

// Sample of one channel at a frame; 0 outside the recording.
int sample_at(const WaveView& w, int64_t frame, int channel);

// Per column and channel: the largest and smallest sample / s.
struct OverviewColumn {
  int8_t max[2], min[2];
};
// Sample frames per overview column: S / 800 to the nearest integer.
int64_t overview_column_span(int64_t samples);
void build_wave_overview(const WaveView& w, int h, OverviewColumn (&table)[overview_columns]);

// The detail polyline of frame b for window size n: 696 points.
struct LinePoint {
  int16_t x, y;
};
void wave_detail_points(const WaveView& w, int h, int n, int frame, int line,
                        LinePoint (&points)[detail_width]);
