// Justified paragraphs: writing a 10,000-word paragraph, and setting it in
// lines by the prologue's P2 under Ghostscript (the time a viewer spends).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engraver/engraving.h"
#include "engraver/text_blocks.h"
#include "score/msg.h"

namespace {

void drop(const char*) {}

std::string words(int n) {
  static const char* const w[] = {"lorem", "a", "tune", "of", "the", "morning", "went",
                                  "slowly", "over", "hills"};
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += w[i % 10];
    s += ' ';
  }
  return s;
}

// A document holding one justified paragraph of n words, 20 words a line.
void write_paragraph_document(const std::string& path, int n) {
  EngraverRun run;
  Messages msg;
  default_format(run.format, run.fonts, msg);
  apply_fixed_options(run.format);
  run.started = true;
  Engraving e(run);
  e.out.open(path.c_str());
  std::string all = words(n);
  size_t at = 0;
  for (int i = 0; i < n; i += 20) {
    size_t end = at;
    for (int k = 0; k < 20 && end < all.size(); ++k) end = all.find(' ', end) + 1;
    add_paragraph_line(e, all.substr(at, end - at), text_justify);
    at = end;
  }
  end_paragraph(e, text_justify, true);
  e.out.close();
}

std::string temp_path() { return "/tmp/lirn_paragraph_bench_" + std::to_string(::getpid()) + ".ps"; }

void BM_WriteParagraph(benchmark::State& state) {
  set_msg_sink(drop);
  std::string path = temp_path();
  for (auto _ : state) write_paragraph_document(path, static_cast<int>(state.range(0)));
  std::remove(path.c_str());
}
BENCHMARK(BM_WriteParagraph)->Arg(10000)->Unit(benchmark::kMillisecond);

// Ghostscript running the file: the P2 justification of every line.
void BM_JustifyInGhostscript(benchmark::State& state) {
  set_msg_sink(drop);
  std::string path = temp_path();
  write_paragraph_document(path, static_cast<int>(state.range(0)));
  std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "' >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("gs failed");
  std::remove(path.c_str());
}
BENCHMARK(BM_JustifyInGhostscript)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
