// The string model's render per colour and the mono synthesizer's speed.
#include <benchmark/benchmark.h>

#include <vector>

#include "sound/msynth.h"
#include "sound/phm_samples.h"

namespace {

void BM_PhmRender(benchmark::State& state) {
  const int colour = static_cast<int>(state.range(0));
  PhmParams p = phm_params(colour_settings[colour]);
  WaveBuf buf;
  for (auto _ : state) {
    render_phm(&buf, p, 20000);
    benchmark::DoNotOptimize(buf.data());
    collect_retired_samples();
  }
  state.SetItemsProcessed(state.iterations() * buf.length());
  state.SetLabel(std::to_string(buf.length()) + " samples");
}
BENCHMARK(BM_PhmRender)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The longest render: decay 0.1 s gives 26460 samples.
void BM_PhmRenderLongest(benchmark::State& state) {
  PhmParams p{5, 5, 5, true};
  WaveBuf buf;
  for (auto _ : state) {
    render_phm(&buf, p, 20000);
    collect_retired_samples();
  }
  state.SetItemsProcessed(state.iterations() * buf.length());
}
BENCHMARK(BM_PhmRenderLongest)->Unit(benchmark::kMicrosecond);

const char* const patches[] = {
    msynth_default_patch,
    "F5,fffff,fff,fff,fffffff,fff,fffff,f,ffffff,fffff,f",
    // 24 dB with clip, FM, hard sync, flutter LFO, ring modulations, glide.
    "F5,81461,a14,a98,f449981,555,35552,3,355588,84011,7",
};

void BM_MSynthRender(benchmark::State& state) {
  MSynth m(0);
  MSynthPatch patch;
  patch.parse(0, patches[state.range(0)]);
  m.own.edit([&](MSynthSettings& s) { s.apply(patch); });
  std::vector<float> buf(1024);
  int key = 60;
  m.note_on(key, 262);
  int n = 0;
  for (auto _ : state) {
    if (++n % 64 == 0) {  // a new note every 1.5 s, gliding from the last
      m.note_off();
      key = key == 60 ? 67 : 60;
      m.note_on(key, key == 60 ? 262 : 392);
    }
    m.render(buf.data(), 1024, 0.3f);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MSynthRender)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
