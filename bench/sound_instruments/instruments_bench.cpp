// Speed of the built-in instruments and of the reverb: samples per second for
// one voice, and the CPU of one 1024-frame period with 50 voices spread over
// all six colours (with envelopes, the modulated reverb and the stereo stage).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/colour_settings.h"
#include "sound/instruments.h"
#include "sound/rate.h"

namespace {

constexpr int frames = 1024;

Instrument& pick(InstrumentSet& s, int col) {
  Instrument* all[6] = {&s.black, &s.red, &s.blue, &s.green, &s.purple, &s.brown};
  return *all[col];
}

// Each instrument in a demanding setting.
void busy_settings(InstrumentSet& s) {
  s.black.set_modmod(3, 1);
  s.brown.set_index(7);
  s.red.set_tone(1);
  s.purple.set_sound(1);
  colour_settings[2].blue_chorus = colour_settings[2].blue_rich = true;
}

void BM_Instrument(benchmark::State& state) {
  static InstrumentSet s;
  busy_settings(s);
  Instrument& in = pick(s, int(state.range(0)));
  float ph[3] = {0, 100, 200};
  float sink = 0;
  for (auto _ : state) {
    for (int i = 0; i < frames; ++i) {
      in.next_sample(5.97f, ph);
      sink += in.sustain_value();
    }
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * frames);
  static const char* names[6] = {"black FM", "red", "blue", "green", "purple", "brown FM"};
  state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_Instrument)->DenseRange(0, 5);

void BM_Reverb(benchmark::State& state) {
  static Reverb r;
  r.attach(nullptr, 4, int(state.range(0)));
  std::vector<float> buf(frames);
  for (int i = 0; i < frames; ++i) buf[i] = std::sin(i * 0.05f) * 0.3f;
  for (auto _ : state) {
    r.process(buf.data(), frames);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * frames);
  state.SetLabel(state.range(0) ? "modulated" : "plain");
}
BENCHMARK(BM_Reverb)->Arg(0)->Arg(2);

struct Voice {
  int col;
  float incr;
  float ph[3];
  int64_t dur, remaining, attack, decay;
};

// The mixer's per-frame work for one period: every voice renders through its
// instrument and envelope into its colour's buffer; the reverb runs on one
// colour; each colour is placed in the stereo image with its delay line.
void BM_Period50Voices(benchmark::State& state) {
  static InstrumentSet s;
  busy_settings(s);
  s.reverb.attach(&s.purple, 4, 2);
  const int tempo = 11, half = 22050;
  std::vector<Voice> voices;
  for (int v = 0; v < 50; ++v) {
    Voice vc{};
    vc.col = v % 6;
    vc.incr = float(110.0 * std::pow(2.0, v / 12.0) * 256 / 44100);
    vc.ph[1] = float(v * 37 % 512);
    vc.ph[2] = vc.ph[1];
    vc.dur = 12LL * half;
    vc.attack = half;
    vc.decay = 5LL * half;
    vc.remaining = vc.dur - (v * 7919LL) % vc.dur;
    voices.push_back(vc);
  }
  static float bufs[6][frames];
  static float first[frames], second[frames];
  int level = 7;
  for (auto _ : state) {
    std::memset(bufs, 0, sizeof bufs);
    for (Voice& vc : voices) {
      Instrument& in = pick(s, vc.col);
      float gain = ampl_gain(level);
      float* out = bufs[vc.col];
      for (int i = 0; i < frames; ++i) {
        in.next_sample(vc.incr, vc.ph);
        float v = vc.remaining >= 0 ? in.attack_value(vc.dur - vc.remaining, vc.attack)
                                    : in.decay_value(-vc.remaining, vc.decay);
        out[i] += v * gain;
        vc.remaining -= tempo;
        if (vc.remaining + vc.decay < 1) vc.remaining = vc.dur;  // next note
      }
    }
    for (int c = 0; c < 6; ++c) {
      Instrument& in = pick(s, c);
      if (in.reverb) in.reverb->process(bufs[c], frames);
      for (int i = 0; i < frames; ++i) {
        float x = bufs[c][i];
        if (++in.delay_index >= Instrument::delay_len) in.delay_index = 0;
        float old = in.delay[in.delay_index];
        in.delay[in.delay_index] = x;
        first[i] += 0.7f * old;
        second[i] += x;
      }
    }
    benchmark::DoNotOptimize(first);
    benchmark::DoNotOptimize(second);
    std::memset(first, 0, sizeof first);
    std::memset(second, 0, sizeof second);
  }
  state.SetItemsProcessed(state.iterations() * frames);
  // Share of the 23.2 ms that a 1024-frame period lasts at 44100 Hz.
  state.counters["share_of_23ms"] = benchmark::Counter(
      double(state.iterations()) * (1024.0 / 44100), benchmark::Counter::kIsRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_Period50Voices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
