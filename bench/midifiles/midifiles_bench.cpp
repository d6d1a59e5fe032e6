// MIDI and ABC export of an 8,192-note score, and the import of its MIDI file;
// the MIDI export step of a 51,200-note score (note lists and file) and the
// import of a 50,000-note file.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "midifiles/abc_out.h"
#include "midifiles/midi_in.h"
#include "midifiles/midi_out.h"
#include "score/msg.h"
#include "score/notepool.h"
#include "score/score.h"
#include "score/scores.h"
#include "sound/note_bufs.h"
#include "sound/play_context.h"
#include "tests/midifiles/midi_bytes.h"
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

// Files go to memory where there is a tmpfs: the figures leave out the disk.
std::string tmp_dir() {
  static std::string d = [] {
    char t[] = "/dev/shm/lirn-bench-XXXXXX";
    if (mkdtemp(t)) return std::string(t);
    char u[] = "/tmp/lirn-bench-XXXXXX";
    return std::string(mkdtemp(u));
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

// The export step of a dense score: 16 parts of 3,200 two-column notes over
// 6,400 columns, 51,200 notes. Each run starts from fresh note lists, as the
// first export after the program starts.
Score* dense_score() {
  static Score* sc = [] {
    Score* s = new Score(nullptr, 6400, kind_tune);
    for (int part = 0; part < 16; ++part) {
      int colour = part % 6, group = part / 6;
      for (int i = 0; i < 3200; ++i) {
        int line = 6 + 2 * part + i % 2;  // two lines of its own per part
        for (int c = 2 * i; c < 2 * i + 2; ++c) {
          Section* head = s->get_section(line, c);
          Section* cell = head->holds_note() ? head->find_or_add(nullptr, s->kind) : head;
          if (!cell) continue;
          cell->set_cat(cat_note);
          cell->set_colour(colour);
          cell->set_group(group);
          if (c == 2 * i + 1) cell->set_stacc(true);
        }
      }
    }
    return s;
  }();
  return sc;
}

void BM_MidiExportStep51k(benchmark::State& st) {
  set_msg_sink(drop);
  Score* sc = dense_score();
  FillParams p;
  p.task = task_midi;
  std::string path = tmp_dir() + "/dense.mid";
  int64_t notes = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto bufs = std::make_unique<NoteBufs>();
    st.ResumeTiming();
    midi_out().open(path.c_str(), 3, 4, 8, midi_time_factor(11));
    if (!bufs->fill_note_bufs(0, 0, sc, p)) st.SkipWithError("fill failed");
    sc->clear_marks(0);
    if (!midi_out().export_midi(*bufs)) st.SkipWithError("export failed");
    st.PauseTiming();
    notes = 0;
    for (int v = 0; v <= bufs->highest; ++v)
      for (int i = 0; i <= bufs->voices[v].last; ++i) notes += bufs->voices[v].events[i].cat == eNote;
    bufs.reset();
    malloc_trim(0);  // fresh memory for the next run, as in a program just started
    st.ResumeTiming();
  }
  st.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_MidiExportStep51k)->Unit(benchmark::kMillisecond);

// A format-1 file of 50,000 notes: tracks of eighths and sixteenths at
// division 480, every fourth note a repeat, one channel each.
Bytes big_midi_file(int tracks) {
  std::vector<Bytes> parts = {smf_header(tracks + 1, 480),
                              smf_track({{0, {0xFF, 0x58, 4, 4, 2, 24, 8}},
                                         {0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}}})};
  for (int t = 0; t < tracks; ++t) {
    int ch = t < 9 ? t : 10;
    std::vector<Ev> evs = {{0, {uint8_t(0xC0 | ch), uint8_t(t * 8)}}};
    int key = 60;
    for (int i = 0; i < 50000 / tracks; ++i) {
      if (i % 4 != 1) key = 48 + (i * 7 + t * 4) % 36;
      uint32_t dur = i % 3 == 0 ? 240 : 120;
      evs.push_back({0, {uint8_t(0x90 | ch), uint8_t(key), 90}});
      evs.push_back({dur, {uint8_t(0x80 | ch), uint8_t(key), 0}});
    }
    parts.push_back(smf_track(evs));
  }
  Bytes f;
  for (const Bytes& b : parts) f.insert(f.end(), b.begin(), b.end());
  return f;
}

// Arg 0: the number of tracks (10: 6,667 columns; 2: a long piece of 33,334
// columns); arg 1: 0 every channel into one black tune, as the map template
// has it, 1 a tune and a colour per channel.
void BM_MidiImport50k(benchmark::State& st) {
  set_msg_sink(drop);
  const int tracks = static_cast<int>(st.range(0));
  std::string mid = tmp_dir() + "/big.mid", map = tmp_dir() + "/big.gm-map";
  Bytes f = big_midi_file(tracks);
  FILE* out = std::fopen(mid.c_str(), "wb");
  std::fwrite(f.data(), 1, f.size(), out);
  std::fclose(out);
  out = std::fopen(map.c_str(), "w");
  std::fputs("set format:2 key:C acc:flat\n", out);
  const char* colours[] = {"black", "red", "blue", "green", "purple", "brown"};
  for (int c = 1; c <= tracks + 1; ++c) {
    if (c == 10) continue;
    if (st.range(1) == 0)
      std::fprintf(out, "channel=%d time=0 x (1) black midi 0\n", c);
    else
      std::fprintf(out, "channel=%d time=0 x (1) %s t%d %d\n", c, colours[c % 6], c, c % 3);
  }
  std::fclose(out);
  double bytes_per_note = 0;
  for (auto _ : st) {
    const long cols0 = Score::total_cols();
    MidiIn mi;
    mi.read_mapf = true;
    if (!read_mf(mi, mid.c_str(), map.c_str())) st.SkipWithError("import failed");
    st.PauseTiming();
    bytes_per_note = double(Score::total_cols() - cols0) * sclin_max * sizeof(Section) / 50000;
    scores.clear();
    tn.reset();
    note_pool.reset(kind_tune);
    malloc_trim(0);
    st.ResumeTiming();
  }
  st.counters["cell_bytes_per_note"] = bytes_per_note;
}
BENCHMARK(BM_MidiImport50k)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
