/*
 * Makes recordings for the tests and runs the analysis on them inside the test process. synth has
 * sox write a tone, analyse_path takes a file through header, frame count and analysis, and
 * frame_pitches reduces the stored results to numbers. wave_bytes builds a file in memory instead,
 * for headers that sox would not write.
 */
#include "tests/tonescan/analysis/recording.h"

#include "tests/support/capture.h"
#include "tonescan/analysis.h"
#include "tonescan/frames.h"
#include "tonescan/wave_header.h"

bool sox(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/sox"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(".", argv).status == 0;
}

std::string synth(const std::string& path, const std::vector<std::string>& synth_args) {
  // -D turns dither off, so the same arguments give the same samples each time.
  std::vector<std::string> args{"-D", "-n", "-r", "44100", "-b", "16", "-c", "1", path, "synth"};
  args.insert(args.end(), synth_args.begin(), synth_args.end());
  return sox(args) ? path : std::string();
}

bool analyse_path(WaveAnalysis& wa, const std::string& path) {
  if (!wa.win) wa.win = 2048;
  init_window_and_bins(wa);
  if (read_wave_header(wa, path.c_str()) != HeaderResult::ok) return false;
  if (!set_frame_count(wa)) {
    // After an accepted header the wave file is open, so giving up here has to close it.
    std::fclose(wa.wave_in);
    return false;
  }
  return analyse_file(wa);
}

std::vector<int> frame_pitches(const WaveAnalysis& wa) {
  std::vector<int> out;
  for (const FrameResult& r : wa.results) out.push_back(r.quiet ? 0 : r.midinr);
  return out;
}

namespace {
void put32(std::string& s, unsigned v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
void put16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v));
  s.push_back(static_cast<char>(v >> 8));
}
}  // namespace

std::string wave_bytes(int channels, int rate, int bits, const std::vector<short>& samples, int format,
                       int fmt_size) {
  std::string s = "RIFF";
  // 36 is 4 for WAVE, 24 for the format chunk and 8 for the data chunk's head.
  put32(s, 36 + 2 * samples.size());
  s += "WAVEfmt ";
  put32(s, fmt_size);
  put16(s, format);
  put16(s, channels);
  put32(s, rate);
  put32(s, rate * channels * bits / 8);
  put16(s, channels * bits / 8);
  put16(s, bits);
  s += "data";
  put32(s, 2 * samples.size());
  for (short v : samples) put16(s, static_cast<unsigned short>(v));
  return s;
}
