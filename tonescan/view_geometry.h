// Layout of the converter window and the mappings between pixels, bins,
// frames and overview columns. Pure arithmetic; nothing here touches X.
#pragma once

#include <cstdint>

constexpr int overview_columns = 800;
constexpr int spectrum_width = 800;
constexpr int spectrum_height = 100;
constexpr int spectrum_base = spectrum_height - 20;       // y of the magnitude base line
constexpr int spectrum_scale_height = spectrum_height - 26;  // 74: full-scale magnitude
constexpr int detail_width = 696;
constexpr int score_display_width = 200;
constexpr int score_display_height = 240;

struct WidgetBox {
  int x, y, w, h;
};

// Where the widgets of the top window go. both_channels: a stereo file shown
// with both channels (taller overview).
struct ConverterLayout {
  int top_width, top_height;
  int overview_h;   // h: 80, or 160 with both channels
  int rows;         // R: 102, or 182 with both channels
  WidgetBox spectrum, overview, info, detail;
  int slider_y, coarse_y;
  WidgetBox play;
  int button_x, score_button_y, config_button_y, display_button_y;
};
ConverterLayout converter_layout(bool both_channels);

// The frame sliders: one slider below 100 frames, else a fine one (0..99) and
// a coarse one for the hundreds.
struct SliderPlan {
  bool single;
  int fine_width, fine_max;
  int coarse_width, coarse_max;  // unused when single
};
SliderPlan slider_plan(int frames);
// The frame the sliders select, at most frames - 1.
int selected_frame(int fine, int coarse, int frames);
// Slider values that select the frame (inverse of selected_frame).
void frame_to_sliders(int frame, const SliderPlan& plan, int& fine, int& coarse);

// Pixels per FFT bin in the spectrum view: 8 for N 512, 2 for N 8192, else 4.
int pixels_per_bin(int n);
// Bins drawn: 0 .. count - 1 with count = min(800 / p, last spectrum index + 1).
int spectrum_bins_shown(int n, int last_spectrum_index);

// The threshold line: y and its x extent (hi clipped to the view).
struct ThresholdLine {
  int y, x_lo, x_hi;
  bool tick_lo, tick_hi;  // ticks where a limit is set
};
ThresholdLine threshold_line(int n, float th, int low_bin, int high_bin, bool min_set,
                             bool max_set);

// Frequency scale: a tick every 250 Hz and its label ("" when unlabelled).
struct ScaleTick {
  int x;
  char label[16];
};
// Fills ticks (at most max_ticks) and returns their number.
int frequency_scale(int n, ScaleTick* ticks, int max_ticks);

// x of a bin position in the spectrum view.
int bin_to_x(int n, float position);
// Bin under a spectrum click.
int click_to_bin(int n, int x);

// Overview column of a frame, and the frame under an overview click.
int frame_to_column(int frame, int frames);
int column_click_to_frame(int x, int frames);

// Sample frame where playing starts for the selected frame, and the overview
// column of a play position (S = samples per channel).
int64_t play_start(int frame, int frames, int64_t samples);
int play_column(int64_t position, int64_t samples);
