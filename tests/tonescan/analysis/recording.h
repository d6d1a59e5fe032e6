// Test recordings made with sox, analysed in-process, and message capture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tonescan/wave_analysis.h"

// Runs sox with the arguments; true when it succeeded.
bool sox(const std::vector<std::string>& args);
// A mono 16-bit 44100 Hz recording of a sox synth: sox -n ... synth <synth...>.
std::string synth(const std::string& path, const std::vector<std::string>& synth_args);

// Analyses path as the window does (all frames kept); settings from wa.
// False when the header or the data was refused.
bool analyse_path(WaveAnalysis& wa, const std::string& path);
// MIDI numbers of the frames (0 = quiet or no pitch).
std::vector<int> frame_pitches(const WaveAnalysis& wa);

// The messages given since construction or the last clear().
struct Alerts {
  std::unique_ptr<MessageCapture> capture = std::make_unique<MessageCapture>();
  void clear() {
    capture.reset();
    capture = std::make_unique<MessageCapture>();
  }
  std::vector<std::string> lines() const { return capture->lines; }
};

// Little-endian WAVE file bytes.
std::string wave_bytes(int channels, int rate, int bits, const std::vector<short>& samples, int format = 1,
                       int fmt_size = 16);
