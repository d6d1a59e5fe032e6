/*
 * Computes positions for the converter window: the layout of its panes, the slider ranges and the
 * mapping between frames, bins, samples and pixels. The functions keep no state, and those for
 * clicks undo those for drawing, up to rounding. Products of frames or samples with columns are
 * formed in 64 bits and before the division, to keep both range and precision.
 */
#include "tonescan/view_geometry.h"

#include <cstdio>

#include "score/intfuncs.h"

ConverterLayout converter_layout(bool both_channels) {
  ConverterLayout l{};
  l.overview_h = both_channels ? 160 : 80;
  l.rows = both_channels ? 182 : 102;
  const int h = l.overview_h, r = l.rows;
  l.top_width = 806;
  l.top_height = both_channels ? 636 : 478;
  l.spectrum = {2, 16, spectrum_width, spectrum_height};
  l.slider_y = 140;
  l.coarse_y = 182;
  l.overview = {2, 228, overview_columns, h};
  l.info = {2, 228 + r, 100, 5 * 14};
  l.detail = {106, 228 + r, detail_width, h};
  // Four pixels below the detail pane, which ends at 228 + r + h: 414 with one channel, 574 with
  // both.
  const int y = h + r + 232;
  l.play = {40, y, 20, 20};
  l.button_x = 106;
  l.score_button_y = y + 2;
  l.config_button_y = y + 22;
  l.display_button_y = y + 42;
  return l;
}

SliderPlan slider_plan(int frames) {
  SliderPlan p{};
  if (frames < 100) {
    p.single = true;
    p.fine_width = imin(10 * frames + 10, 800);
    p.fine_max = imax(frames - 1, 0);
  } else {
    p.single = false;
    p.fine_width = 800;
    p.fine_max = 99;
    // With 250 frames this is 2, so the sliders reach 299 and selected_frame caps that at 249.
    p.coarse_max = frames / 100;
    p.coarse_width = minmax(40, 10 * p.coarse_max + 10, 800);
  }
  return p;
}

int selected_frame(int fine, int coarse, int frames) {
  int64_t f = int64_t(fine) + 100 * int64_t(coarse);
  if (f > frames - 1) f = frames - 1;
  // With no frames the cap is -1, which becomes 0.
  return f < 0 ? 0 : int(f);
}

void frame_to_sliders(int frame, const SliderPlan& plan, int& fine, int& coarse) {
  if (plan.single) {
    fine = frame;
    coarse = 0;
  } else {
    fine = frame % 100;
    coarse = frame / 100;
  }
}

int pixels_per_bin(int n) { return n == 512 ? 8 : n == 8192 ? 2 : 4; }

int spectrum_bins_shown(int n, int last_spectrum_index) {
  return imax(0, imin(spectrum_width / pixels_per_bin(n), last_spectrum_index + 1));
}

ThresholdLine threshold_line(int n, float th, int low_bin, int high_bin, bool min_set,
                             bool max_set) {
  const int p = pixels_per_bin(n);
  ThresholdLine t{};
  t.y = spectrum_base - int(spectrum_scale_height * th);
  t.x_lo = imin(p * low_bin, spectrum_width);
  t.x_hi = max_set ? imin(p * high_bin, spectrum_width) : spectrum_width;
  t.tick_lo = min_set;
  t.tick_hi = max_set;
  return t;
}

int frequency_scale(int n, ScaleTick* ticks, int max_ticks) {
  // Pixels per 250 Hz: a bin is 44100 / n Hz wide, so n = 2048 at 4 pixels per bin gives 46.
  const int c = pixels_per_bin(n) * (n * 250) / 44100;
  if (c <= 0) return 0;
  int count = 0;
  for (int i = 0; i * c < spectrum_width && count < max_ticks; ++i) {
    ScaleTick& t = ticks[count++];
    t.x = i * c;
    t.label[0] = 0;
    // At n = 512 and 1024 the ticks are just 23 pixels apart, so the odd quarters stay without
    // text.
    if (i == 0)
      snprintf(t.label, sizeof t.label, "0");
    else if (i % 4 == 0)
      snprintf(t.label, sizeof t.label, "%dKHz", i / 4);
    else if (i % 4 == 2)
      snprintf(t.label, sizeof t.label, "%.1f", i * 0.25);
    else if (n >= 2048)
      snprintf(t.label, sizeof t.label, "%.2f", i * 0.25);
  }
  return count;
}

int bin_to_x(int n, float position) {
  float x = pixels_per_bin(n) * position;
  if (!(x > -1e6f)) return -1;  // NaN or absurd: off the view
  // Keeps the cast to int within its range.
  if (x > 1e6f) return 1000000;
  return int(x);
}

int click_to_bin(int n, int x) { return x / pixels_per_bin(n); }

int frame_to_column(int frame, int frames) {
  if (frames <= 0) return 0;
  return int(int64_t(frame) * overview_columns / frames);
}

int column_click_to_frame(int x, int frames) {
  if (frames <= 0 || x < 0) return 0;
  // Rounds to the nearest frame by adding one half: with half as many frames as columns, x = 11
  // gives 5.5 and so frame 6.
  int64_t n = (2 * int64_t(x) * frames + overview_columns) / (2 * overview_columns);
  return int(n > frames - 1 ? frames - 1 : n);
}

int64_t play_start(int frame, int frames, int64_t samples) {
  if (frames <= 0) return 0;
  return int64_t(frame) * samples / frames;
}

int play_column(int64_t position, int64_t samples) {
  if (samples <= 0) return 0;
  int64_t c = position * overview_columns / samples;
  // The end of the recording would give overview_columns, one past the last column.
  return int(c > overview_columns - 1 ? overview_columns - 1 : c < 0 ? 0 : c);
}
