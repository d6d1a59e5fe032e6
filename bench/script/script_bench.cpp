// A script of 49 timed adds of a 400-column tune whose chords fill the music
// half of the note pool nearly to capacity.
#include <benchmark/benchmark.h>

#include <string>

#include "score/msg.h"
#include "score/notepool.h"
#include "score/score.h"
#include "score/scores.h"
#include "score/script.h"
#include "tests/support/tune_gen.h"

namespace {
void drop(const char*) {}

// 400 columns of notes on every fourth line, and 165 two-note cells (one
// pool cell each per copy): 49 copies take 8085 of the music half's 8191 cells.
Score* make_tune() {
  auto* sc = new Score("t400", 400, kind_tune);
  scores.add(sc);
  int chords = 0;
  for (int c = 0; c < 400; c += 2) {
    for (int l = 0; l < sclin_max; l += 4) {
      GenNote n{};
      n.line = l;
      n.col = c;
      n.dur = 1;
      n.colour = (l + c) % 6;
      place_note(sc, n);
      if (chords < 165 && l == 8) {
        n.colour = (n.colour + 1) % 6;
        chords += place_note(sc, n);
      }
    }
  }
  return sc;
}

void BM_TimedAdds(benchmark::State& state) {
  set_msg_sink(drop);
  reset_model();
  make_tune();
  Score music(nullptr, music_len0, kind_music);
  Score scratch(nullptr, tune_len0, kind_tune);
  std::string script = "add t400 time:0";
  for (int i = 1; i < 49; ++i) script += "," + std::to_string(50 * i);
  script += "\n";
  int key = 0, nupq = 4;
  ScriptEnv env{&music, &scratch, "", &key, &nupq};
  for (auto _ : state) {
    state.PauseTiming();
    music.reset(false);
    note_pool.reset(kind_music);
    state.ResumeTiming();
    if (!run_script(script.c_str(), env)) state.SkipWithError("script failed");
  }
  state.counters["pool_used"] = note_pool.used(kind_music);
  state.counters["columns"] = music.len;
  set_msg_sink(nullptr);
}
BENCHMARK(BM_TimedAdds)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
