// Export speed and memory of the engraver on documents shaped like the ABC
// writer's: one tune, many voices, long music lines, format lines.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "engraver/engrave.h"
#include "engraver/run_state.h"
#include "score/msg.h"

namespace {

void drop(const char*) {}

// About bytes of ABC text in the writer's shape.
std::string writer_document(size_t bytes) {
  std::string doc = "%%scale 0.7\n%%header \"$P0\t$T\t$P1\"\n%%postscript /w 1 def\n\n";
  doc += "X:1\nT:Exported tune\nC:lirn\nM:4/4\nL:1/16\nQ:1/4=110\n";
  for (int v = 1; v <= 12; ++v) doc += "V:" + std::to_string(v) + " clef=treble name=\"v\"\n";
  doc += "%%staves [1 2 3 4] {5 6} 7 8 9 10 11 12\nK:C\n";
  int v = 0;
  while (doc.size() < bytes) {
    doc += "V:" + std::to_string(v % 12 + 1) + "\n";
    doc += "c4 d4 e4 f4 | [ceg]8 z8 | ^f2 _b2 =c2 d2 e4 z4 | G16 |\n";
    if (++v % 40 == 0) doc += "%%vskip 10\nT:section\n";
  }
  return doc;
}

void BM_WriterShapedExport(benchmark::State& state) {
  set_msg_sink(drop);
  std::string doc = writer_document(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    EngraverRun run;
    benchmark::DoNotOptimize(engrave_abc_in(run, doc.c_str(), "/dev/null"));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriterShapedExport)
    ->RangeMultiplier(10)
    ->Range(50 * 1000, 5 * 1000 * 1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

long max_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Resident memory over 100 exports in a row of one run.
void BM_HundredExports(benchmark::State& state) {
  set_msg_sink(drop);
  std::string doc = writer_document(50 * 1000);
  EngraverRun run;
  engrave_abc_in(run, doc.c_str(), "/dev/null");
  long before = max_rss_kb();
  for (auto _ : state)
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(engrave_abc_in(run, doc.c_str(), "/dev/null"));
  state.counters["rss_growth_kb"] = static_cast<double>(max_rss_kb() - before);
  state.counters["peak_rss_kb"] = static_cast<double>(max_rss_kb());
}
BENCHMARK(BM_HundredExports)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
