// MIDI and ABC export of an 8,192-note score, and the import of its MIDI file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "midifiles/abc_out.h"
#include "midifiles/midi_in.h"
#include "midifiles/midi_out.h"
#include "score/msg.h"
#include "score/scores.h"
#include "tests/midifiles/note_events.h"

namespace {

constexpr int total_notes = 8192;

void drop(const char*) {}

// 48 voices, three per (group, colour), so that the ABC writer fills every sub-voice.
std::unique_ptr<NoteBufs> bench_bufs() {
  std::vector<EvRow> rows;
  // Integer division gives 170 notes a voice, so 48 voices hold 8160 notes.
  int per_voice = total_notes / 48;
  for (int v = 0; v < 48; ++v) {
    // Voice 40 gets gc 4 and col 2; voices 4, 22 and 40 share gc 4 and start at columns 0, 1 and
    // 2.
    int gc = v % 18, col = v / 18;  // voices of one (group, colour) start a column apart
    for (int i = 0; i < per_voice; ++i) {
      int start = col + i * 4;
      int line = 10 + (i * 5 + v) % 30;
      rows.push_back({v, eNote, gc % 6, gc / 6, start, 1 + (i + v) % 3, line, i % 4 == 0 ? 2 : 0,
                       40 + (i * 5 + v) % 50, 5, 90});
    }
  }
  return make_bufs(rows);
}

std::string tmp_dir() {
  // The static makes mkdtemp run once per process, so the benchmarks share one folder. mkdtemp
  // writes the final name into its argument, hence the local array.
  static std::string d = [] {
    char t[] = "/tmp/lirn-bench-XXXXXX";
    return std::string(mkdtemp(t));
  }();
  return d;
}

void BM_MidiExport(benchmark::State& st) {
  set_msg_sink(drop);
  auto b = bench_bufs();
  std::string path = tmp_dir() + "/out.mid";
  for (auto _ : st) {
    // Opening the output is part of each timed export.
    midi_out().open(path.c_str(), 3, 4, 8, midi_time_factor(11));
    if (!midi_out().export_midi(*b)) st.SkipWithError("export failed");
  }
}
BENCHMARK(BM_MidiExport)->Unit(benchmark::kMillisecond);

void BM_AbcExport(benchmark::State& st) {
  set_msg_sink(drop);
  auto b = bench_bufs();
  AbcOut& a = abc_out();
  a.out_name = tmp_dir() + "/out.abc";
  for (auto _ : st)
    if (!a.export_abc(*b, 8, 4, 0, "bench", true)) st.SkipWithError("export failed");
}
BENCHMARK(BM_AbcExport)->Unit(benchmark::kMillisecond);

void BM_MidiImport(benchmark::State& st) {
  set_msg_sink(drop);
  auto b = bench_bufs();
  std::string mid = tmp_dir() + "/in.mid", map = tmp_dir() + "/in.gm-map";
  // The file to import is made by the exporter itself, once and outside the timing.
  midi_out().open(mid.c_str(), 3, 4, 8, midi_time_factor(11));
  midi_out().export_midi(*b);
  FILE* f = std::fopen(map.c_str(), "w");
  std::fputs("set format:2 key:C acc:flat\n", f);
  // One line per channel except 10, the General MIDI drum channel; channel 4 gives "channel=4
  // time=0 x (1) red t4 1".
  for (int c = 1; c <= 16; ++c)
    if (c != 10) std::fprintf(f, "channel=%d time=0 x (1) red t%d %d\n", c, c, c % 3);
  // Closing flushes the map, which must be on disk before read_mf opens it by name.
  std::fclose(f);
  for (auto _ : st) {
    MidiIn mi;
    mi.read_mapf = true;
    if (!read_mf(mi, mid.c_str(), map.c_str())) st.SkipWithError("import failed");
    // The import leaves its results in the globals scores and tn; they are emptied off the clock
    // so that each pass starts alike.
    st.PauseTiming();
    scores.clear();
    tn.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_MidiImport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
