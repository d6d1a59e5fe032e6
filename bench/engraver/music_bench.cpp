// Speed of the music line scanner and of symbol preparation on generated
// tunes: notes in total and voices as arguments; time per note should stay flat.
#include <benchmark/benchmark.h>

#include <string>

#include "engraver/abc_parse.h"
#include "engraver/arena.h"
#include "engraver/messages.h"
#include "engraver/music_line.h"
#include "engraver/prepare.h"
#include "score/msg.h"

namespace {

void drop(const char*) {}

// A tune of about notes notes spread over voices voices, 8 notes a measure,
// with chords, ties, tuplets, grace notes, rests and overlays.
std::string generated_tune(int notes, int voices) {
  static const char* measures[] = {"c d e f g a b c' |", "[ceg]2 e2- e d c B |", "(3cde (3fga b2 c'2 |",
                                   "{ag}f e d c z2 C,2 |", "^f =f _e d c B A G |", "c'/b/a/g/ f/e/d/c/ c4 |",
                                   "c2 d2 e2 f2 & E2 F2 G2 A2 |", "x8 |"};
  std::string doc = "X:1\nT:generated\nM:4/4\nL:1/8\n";
  doc += "%%staves";
  for (int v = 1; v <= voices; ++v) doc += " " + std::to_string(v);
  doc += "\nK:C\n";
  int per_voice = notes / voices;
  for (int v = 1; v <= voices; ++v) {
    doc += "V:" + std::to_string(v) + "\n";
    for (int n = 0, m = v; n < per_voice; n += 8, ++m) {
      doc += measures[m % 8];
      if (m % 4 == 3) doc += "\n";
    }
    if (doc.back() != '\n') doc += '\n';
  }
  return doc;
}

void BM_ScanAndPrepare(benchmark::State& state) {
  set_msg_sink(drop);
  int notes = static_cast<int>(state.range(0));
  std::string doc = generated_tune(notes, static_cast<int>(state.range(1)));
  FormatParams format;
  format.autoclef = 1;
  for (auto _ : state) {
    Arena arena;
    Messages msg;
    AbcParser parser(arena, msg);
    MusicScanner scanner;
    scanner.attach(parser);
    AbcTune* tune = parser.parse_text(doc);
    VoiceLayout layout(arena, msg);
    benchmark::DoNotOptimize(lay_out_tune_music(layout, tune, format, msg));
    state.counters["messages"] = msg.count();
  }
  state.SetItemsProcessed(state.iterations() * notes);
}
BENCHMARK(BM_ScanAndPrepare)
    ->ArgsProduct({{1000, 10000, 50000}, {1, 4, 16}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
