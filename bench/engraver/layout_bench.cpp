// Line layout of generated tunes, and whole exports of music: 1k, 10k and 50k
// notes over 1, 4 and 16 voices.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

#include "engraver/engrave.h"
#include "engraver/layout.h"
#include "engraver/messages.h"
#include "engraver/run_state.h"
#include "score/msg.h"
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

void drop(const char*) {}

// A tune of voices of beamed eighths, chords, ties and slurs, 8 notes a measure.
std::string music_document(int notes, int voices) {
  std::string doc = "X:1\nT:Generated\nM:4/4\nL:1/8\nK:D\n";
  static const char* measures[] = {"(3cde fg (ab) c'2|", "[CEG]2 [DF]-[DF] G>A B/c/d/e/|",
                                   "d2- d/e/f/g/ (a2 g)f|", "EFGA BcdE|"};
  for (int v = 1; v <= voices; ++v) {
    doc += "V:" + std::to_string(v) + "\n";
    for (int n = 0, m = 0; n < notes / voices; n += 8, ++m) {
      doc += measures[(m + v) % 4];
      if (m % 4 == 3) doc += "\n";
    }
    doc += "|]\n";
  }
  return doc;
}

// The whole export of a tune's music: scan, preparation, layout and drawing.
void BM_EngraveMusic(benchmark::State& state) {
  std::string doc = music_document(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::string ps = "/tmp/lirn_layout_bench_" + std::to_string(::getpid()) + ".ps";
  set_msg_sink(drop);
  for (auto _ : state) {
    EngraverRun run;
    benchmark::DoNotOptimize(engrave_abc_in(run, doc.c_str(), ps.c_str()));
  }
  set_msg_sink(nullptr);
  ::unlink(ps.c_str());
}
BENCHMARK(BM_EngraveMusic)
    ->ArgsProduct({{1000, 10000, 50000}, {1, 4, 16}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
