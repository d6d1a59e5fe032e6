// Reading and writing a score file of 100,000 notes and the look at its bytes
// before a load; the note walk over a 10,000-column chordal music score.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "score/msg.h"
#include "score/notepool.h"
#include "score/scofile.h"
#include "score/score.h"
#include "score/scores.h"
#include "tests/support/tune_gen.h"

namespace {

constexpr int total_notes = 100000;

// Ten tunes of 10,000 notes: chords over all lines, offsets, portando and
// multi-notes of a second colour.
void make_tunes() {
  reset_model();
  for (int t = 0; t < 10; ++t) {
    auto* sc = new Score("bench", tune_len0, kind_tune);
    scores.add(sc);
    // The loop ends on the sum of what place_note returns, not on i, so a note that adds nothing
    // to it is made up for by a later one.
    for (int i = 0, placed = 0; placed < total_notes / 10; ++i) {
      GenNote n{};
      n.line = i % sclin_max;
      n.col = (i / sclin_max) * 4;
      n.dur = 1 + i % 3;
      n.colour = i % 6;
      n.sign = i % 3;
      n.start_off = i % 5 == 0 ? 1 : 0;
      n.porta_delta = i % 11 == 0 ? -3 : 0;
      n.porta_dist = i % 11 == 0 ? 4 : 0;
      placed += place_note(sc, n);
      // Every 50th step puts a second note on the same line and column in the next colour, for
      // example 2 and then 3 at i = 50. The second test keeps this extra note from being added
      // once the tune is full.
      if (i % 50 == 0 && placed < total_notes / 10) {
        n.colour = (n.colour + 1) % 6;
        placed += place_note(sc, n);
      }
    }
  }
}

std::string write_all() {
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  bool dupl;
  write_sco(f, 8, &dupl);
  // buf and size are only settled once the stream is flushed or closed, so fclose comes before the
  // copy. The buffer belongs to the caller and is freed below.
  std::fclose(f);
  std::string out(buf, size);
  std::free(buf);
  return out;
}

void drop(const char*) {}

void BM_WriteScore100kNotes(benchmark::State& state) {
  set_msg_sink(drop);
  make_tunes();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = write_all();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  reset_model();
}
BENCHMARK(BM_WriteScore100kNotes)->Unit(benchmark::kMillisecond);

void BM_ReadScore100kNotes(benchmark::State& state) {
  set_msg_sink(drop);
  make_tunes();
  // The streams opened below read straight from this string, so it must outlive them and stay
  // unchanged.
  std::string text = write_all();
  for (auto _ : state) {
    state.PauseTiming();
    // Each read starts from an empty model; clearing it and opening the stream are kept out of the
    // timing.
    reset_model();
    FILE* f = fmemopen(text.data(), text.size(), "r");
    state.ResumeTiming();
    int meter = 8;
    ScoReader reader(f, true, &meter);
    if (!reader.read_all()) state.SkipWithError("read failed");
    state.PauseTiming();
    std::fclose(f);
    state.ResumeTiming();
  }
  reset_model();
}
BENCHMARK(BM_ReadScore100kNotes)->Unit(benchmark::kMillisecond);

// The look for bytes no score holds that a load makes before the reading.
void BM_CheckScoreText100kNotes(benchmark::State& state) {
  set_msg_sink(drop);
  make_tunes();
  std::string text = write_all();
  reset_model();
  for (auto _ : state) {
    state.PauseTiming();
    FILE* f = fmemopen(text.data(), text.size(), "r");
    state.ResumeTiming();
    if (!is_score_text(f)) state.SkipWithError("not text");
    state.PauseTiming();
    std::fclose(f);
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_CheckScoreText100kNotes)->Unit(benchmark::kMillisecond);

// What the note lists do at every play start: walk every note, then clear the marks.
void BM_NoteWalk10kColumns(benchmark::State& state) {
  reset_model();
  Score music(nullptr, 10000, kind_music);
  for (int c = 0; c < 10000; c += 2)
    for (int l = 10; l < 34; l += 3) {
      GenNote n{};
      n.line = l;
      n.col = c;
      n.dur = 1 + (c + l) % 2;
      n.colour = l % 6;
      place_note(&music, n);
    }
  long notes = 0;
  for (auto _ : state) {
    // Starting from zero in each pass makes the counter show the notes of one walk, not of all
    // iterations.
    notes = 0;
    for (int l = 0; l < sclin_max; ++l) {
      Section* row = music.get_section(l, 0);
      // The cells of a line lie side by side, so row + c is the head cell of column c, and next()
      // leads to further notes in that column. The comparison adds 0 or 1, so notes counts
      // positive lengths and does not sum them.
      for (int c = 0; c < music.len; ++c)
        for (Section* p = row + c; p; p = p->next())
          if (p->is_note()) notes += note_length(row + c, p, row + music.len, nullptr) > 0;
    }
    music.clear_marks(0);
  }
  state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_NoteWalk10kColumns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
