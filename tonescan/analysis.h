// Frame analysis: window, magnitude spectrum, peak search, fundamental and MIDI number.
#pragma once

#include <cstdint>
#include <vector>

#include "tonescan/wave_analysis.h"

// Hamming window, bin unit and the bin limits of min and max, for N = wa.win.
void init_window_and_bins(WaveAnalysis& wa);

// Offset of the top of the parabola through (0, a), (1, b), (2, c); false when
// b is not a top (a > b or b < c).
bool peak_offset(float a, float b, float c, float& offset);
bool near_ratio(float a, float b);

struct FrameOutcome {
  int max = 0;
  bool quiet = false;
  int npeaks = 0;
  float peaks[3] = {};
  float fundamental = 0;
  bool valid = false;  // a fundamental was found
  int midinr = 0;      // 1..127, 0 = no pitch
};

// Scratch buffers of one analysis run.
struct FrameWork {
  std::vector<float> buf;  // N values for the transform
  std::vector<float> mag;  // N/2 magnitudes
};

// Magnitudes of one frame of N samples into work.mag; second (may be null)
// is the other channel, whose magnitudes are added.
void frame_spectrum(const WaveAnalysis& wa, FrameWork& work, const int16_t* first, const int16_t* second);

// Up to three peaks of the spectrum mag (N/2 values), lowest first.
int find_peaks(const WaveAnalysis& wa, const float* mag, int max, float* peaks, int frame);
// Fundamental of the peaks; false when they give no valid pitch.
bool find_fundamental(const WaveAnalysis& wa, const float* peaks, int npeaks, float& f);
// MIDI number of a fundamental in bins; 0 when it falls outside 1..127.
int midi_number(const WaveAnalysis& wa, float f);

// The whole analysis of one frame. With store (window mode) the frame result
// is filled: its max, peaks, pitch (unless assigned by hand) and spectrum bytes.
FrameOutcome analyse_frame(const WaveAnalysis& wa, FrameWork& work, const int16_t* first, const int16_t* second,
                           int frame, FrameResult* store);
