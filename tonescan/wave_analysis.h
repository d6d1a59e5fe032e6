// WaveAnalysis: the converter's settings and the state of one analysis run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int wave_rate = 44100;      // the only sample rate read
constexpr int spectrum_bytes = 400;   // bins kept per frame for drawing
constexpr int quiet_level = 200;      // frames whose largest magnitude is below are quiet
constexpr uint8_t no_peak = 255;      // FrameResult::last_peak of a frame without valid pitch

// Sample of a stereo pair that a -ch letter selects: as in every WAVE file,
// the left side comes first.
constexpr int stereo_side(char ch) { return ch == 'R' ? 1 : 0; }

// Result of one analysis frame (window mode keeps one per frame).
struct FrameResult {
  float fundamental = 1;   // bins, fractional
  float assigned_pos = 0;  // peak position assigned by hand, bins
  float peaks[3] = {};     // bins
  int max = 0;             // largest magnitude
  int last_spec_index = -1;
  uint8_t midinr = 0;      // 0 = none
  uint8_t last_peak = no_peak;
  bool quiet = false;
  bool analysed = false;   // a valid pitch was found
  bool assigned = false;   // midinr set by hand, never recomputed
  uint8_t spectrum[spectrum_bytes] = {};
  int spectrum_size = 0;
};

struct WaveAnalysis;
// The settings' start values, before the command line and the settings file.
void init_defaults(WaveAnalysis& wa);

struct WaveAnalysis {
  WaveAnalysis() { init_defaults(*this); }

  // Settings (command line, then the settings file in window mode).
  int win;      // FFT window N; 0 = not given yet
  int min;      // MIDI number of the lowest fundamental, 0 = none
  int max;      // MIDI number of the highest harmonic, 0 = none
  char ch;      // 'L' or 'R' for one channel of a stereo file, 0 = both
  float c;      // MIDI-number offset of the pitch formula
  float th;     // spectrum-line threshold, fraction of the frame's largest magnitude
  float dur;    // factor on the note durations
  bool es;      // each valid frame yields one score unit
  int signs;    // signs_mode of the written notes

  std::string wave_file;
  std::string settings_file;  // wave_file + ".tsq", never cut
  bool debug = false;
  bool gui = true;
  bool options_given = false;
  FILE* settings_in = nullptr;  // left open by the first settings pass for the second

  // Wave layout, from the header.
  FILE* wave_in = nullptr;
  uint32_t data_size = 0;    // bytes, as the header says
  int64_t data_avail = -1;   // bytes behind the header in a regular file, -1 unknown
  bool stereo = false;
  int64_t samples = 0;       // S, samples per channel
  int frames = 0;
  int cur_frame = 0;

  // Analysis tables.
  int low_bin = 0, high_bin = 0;
  float u = 0;               // bin unit: bin x u = frequency / 261.6 Hz
  std::vector<float> window;
  std::vector<FrameResult> results;  // window mode
  FrameResult spare;                 // takes writes to an index out of range
  std::vector<int16_t> wave_data;    // window mode: all samples, interleaved as in the file
  int spectrum_height = 74;

  int half() const { return win / 2; }
  // The frame result at index i; "array index" message and the spare one when out of range.
  FrameResult& result(int i);
};
