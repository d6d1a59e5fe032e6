// Line layout of generated tunes: 1k, 10k and 50k notes over 1, 4 and 16 voices.
#include <benchmark/benchmark.h>

#include "engraver/layout.h"
#include "engraver/messages.h"
#include "tests/engraver/layout/gen_tune.h"

namespace {

void BM_LineLayout(benchmark::State& state) {
  int notes = static_cast<int>(state.range(0));
  int voices = static_cast<int>(state.range(1));
  LayoutParams p;
  p.width = 540;
  p.space_table = {10, 14.15f, 20, 28.3f, 40, 56.6f, 80, 113, 150, 1.2f};
  GenTune g(voices, notes / voices, 1, p);
  Messages msg;
  size_t lines = 0;
  for (auto _ : state) {
    LineSetter ls(p, msg);
    ls.set_jitter_seed(1);
    lines = ls.set_lines(g.first, g.voices).size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_LineLayout)
    ->ArgsProduct({{1000, 10000, 50000}, {1, 4, 16}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
