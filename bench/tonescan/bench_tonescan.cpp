// Analysis speed: a 10-minute mono recording through the -nogui driver, and
// single frames. "x_real_time" is seconds of audio analysed per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "tonescan/analysis.h"
#include "tonescan/frames.h"
#include "tonescan/score_out.h"
#include "tonescan/wave_header.h"
#include "score/msg.h"

namespace {

constexpr int seconds = 600;

// Low byte first, as WAVE files need: put(f, 16, 4) writes 10 00 00 00 in hex.
void put(FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>(v >> (8 * i)) & 0xff, f);
}

// A melody of quarter-second harmonic tones with short rests, as a WAVE file.
std::string make_recording() {
  // Kept between calls, so every window size and repeat run analyses the one file.
  static std::string path;
  if (!path.empty()) return path;
  path = "/tmp/bench_tonescan_" + std::to_string(getpid()) + ".wav";
  FILE* f = std::fopen(path.c_str(), "wb");
  const uint32_t n = seconds * wave_rate;
  std::fputs("RIFF", f);
  // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // chunk's head, then two bytes a sample.
  put(f, 36 + 2 * n, 4);
  std::fputs("WAVEfmt ", f);
  put(f, 16, 4);
  put(f, 1, 2);
  put(f, 1, 2);
  put(f, wave_rate, 4);
  put(f, 2 * wave_rate, 4);
  put(f, 2, 2);
  put(f, 16, 2);
  std::fputs("data", f);
  put(f, 2 * n, 4);
  const int note = wave_rate / 4;
  for (uint32_t i = 0; i < n; ++i) {
    int k = static_cast<int>(i / note);
    // 7 and 24 share no factor, so the tune visits all 24 semitones from 220 Hz up (0, 7, 14, 21,
    // 4, ...) before it repeats.
    double hz = 220 * std::pow(2.0, ((k * 7) % 24) / 12.0);
    double t = static_cast<double>(i % note) / wave_rate;
    // The last tenth of each note is silent. The peak stays below 0.75, so the scaling by 30000
    // below stays under 22500 and fits 16 bits.
    double v = i % note < note * 9 / 10 ? 0.5 * std::sin(2 * M_PI * hz * t) + 0.25 * std::sin(4 * M_PI * hz * t) : 0;
    put(f, static_cast<uint16_t>(static_cast<int16_t>(v * 30000)), 2);
  }
  std::fclose(f);
  // Registered after path is constructed, so it runs before path is destroyed.
  std::atexit([] { std::remove(path.c_str()); });
  return path;
}

void quiet(const char*) {}

void BM_TenMinuteRecording(benchmark::State& state) {
  set_msg_sink(quiet);
  std::string path = make_recording();
  int notes = 0;
  for (auto _ : state) {
    WaveAnalysis wa;
    wa.win = static_cast<int>(state.range(0));
    init_window_and_bins(wa);
    if (read_wave_header(wa, path.c_str()) != HeaderResult::ok || !set_frame_count(wa)) {
      state.SkipWithError("recording not read");
      return;
    }
    char* text = nullptr;
    size_t len = 0;
    int frames = 0;
    FILE* out = open_memstream(&text, &len);
    stream_to_score(wa, out, &frames);
    // Closing flushes the stream; only then are text and len final. The buffer is still ours to
    // free.
    std::fclose(out);
    notes = static_cast<int>(std::count(text, text + len, ' ')) - 2;  // a blank after each note and two in the header
    std::free(text);
  }
  // The rate multiplies by the iterations: 10 runs in 20 s give 600 * 10 / 20 = 300.
  state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(seconds), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["notes"] = notes;
}
BENCHMARK(BM_TenMinuteRecording)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State& state) {
  WaveAnalysis wa;
  wa.win = static_cast<int>(state.range(0));
  init_window_and_bins(wa);
  std::vector<int16_t> s(wa.win);
  for (int i = 0; i < wa.win; ++i) s[i] = static_cast<int16_t>(20000 * std::sin(2 * M_PI * 440.0 * i / wave_rate));
  // Made once outside the loop, so its construction is not timed.
  FrameWork work;
  for (auto _ : state) benchmark::DoNotOptimize(analyse_frame(wa, work, s.data(), nullptr, 0, nullptr));
}
BENCHMARK(BM_Frame)->Arg(512)->Arg(2048)->Arg(8192);

}  // namespace

BENCHMARK_MAIN();
