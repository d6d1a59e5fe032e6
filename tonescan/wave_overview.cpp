/*
 * Turns samples into pixel offsets for two drawings: a table of extremes for the whole recording
 * and a polyline for one analysis window. Both take their scale from the same line layout and read
 * through one bounds-checked accessor, so positions past the end draw as silence.
 */
#include "tonescan/wave_overview.h"

bool shows_both_channels(const WaveView& w) { return w.stereo && w.ch == 0; }

// The divisor fits full scale into half a line's height. One line at h 80 gives 65536 / 80 = 819,
// and two lines at h 160 give 131072 / 160 = 819 too, so both layouts draw at the same scale. h
// must not be 0.
ChannelLines channel_lines(const WaveView& w, int h) {
  ChannelLines c{};
  if (shows_both_channels(w)) {
    c.count = 2;
    c.channel[0] = 0;
    c.channel[1] = 1;
    c.offset[0] = h / 4;
    c.offset[1] = 3 * h / 4;
    c.divisor = 131072 / h;
  } else {
    c.count = 1;
    c.channel[0] = w.stereo ? stereo_side(w.ch) : 0;
    c.offset[0] = h / 2;
    c.divisor = 65536 / h;
  }
  // Heights above the dividend would give 0, which the callers divide by.
  if (c.divisor < 1) c.divisor = 1;
  return c;
}

int sample_at(const WaveView& w, int64_t frame, int channel) {
  if (!w.data || frame < 0 || frame >= w.samples) return 0;
  if (!w.stereo) return w.data[frame];
  return w.data[2 * frame + (channel ? 1 : 0)];
}

int64_t overview_column_span(int64_t samples) {
  // Adds one half before the integer division: 1000 samples give 1 per column, 1200 give 2.
  return (2 * samples + overview_columns) / (2 * overview_columns);
}

void build_wave_overview(const WaveView& w, int h, OverviewColumn (&table)[overview_columns]) {
  const ChannelLines lines = channel_lines(w, h);
  const int64_t span = overview_column_span(w.samples);
  for (int col = 0; col < overview_columns; ++col) {
    OverviewColumn& c = table[col];
    c = OverviewColumn{};
    const int64_t first = col * span;
    // Both entries are filled in either case; for a mono file they are equal, since sample_at then
    // ignores the channel.
    for (int k = 0; k < 2; ++k) {
      int hi = 0, lo = 0;
      bool any = false;
      for (int64_t f = first; f < first + span && f < w.samples; ++f) {
        int v = sample_at(w, f, k) / lines.divisor;
        if (!any || v > hi) hi = v;
        if (!any || v < lo) lo = v;
        any = true;
      }
      // A column touching 0 on one side is drawn from its other extreme.
      if (hi == 0) hi = lo;
      else if (lo == 0) lo = hi;
      // At a divisor of 819 the extreme -32768 becomes -40, well within int8_t.
      c.max[k] = int8_t(hi);
      c.min[k] = int8_t(lo);
    }
  }
}

void wave_detail_points(const WaveView& w, int h, int n, int frame, int line,
                        LinePoint (&points)[detail_width]) {
  const ChannelLines lines = channel_lines(w, h);
  if (line < 0 || line >= lines.count) line = 0;
  const int64_t first = int64_t(frame) * (n / 2);
  for (int i = 0; i < detail_width; ++i) {
    // Spreads n samples over the points without averaging: with n 2048, point 348 shows sample
    // 1024 of the window.
    int v = sample_at(w, first + int64_t(i) * n / detail_width, lines.channel[line]);
    points[i].x = int16_t(i);
    points[i].y = int16_t(v / lines.divisor + lines.offset[line]);
  }
}
