// Renders generated scores to memory, period by period, and prints the speed
// against real time and the CPU time per period.
// Usage: bench_sound_play [--notes FILE]   FILE gets the typical score's notes
// as "start_seconds length_seconds midi_key velocity colour" lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "score/score.h"
#include "sound/colour_settings.h"
#include "sound/instruments.h"
#include "sound/mixer.h"
#include "sound/note_bufs.h"
#include "sound/phm_samples.h"
#include "sound/play_context.h"
#include "sound/player.h"
#include "sound/rate.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes one cell for each column from col to col + dur - 1, straight into the score and without
// place_note. The caller must keep that range inside the score.
void put(Score* sc, int line, int col, int dur, int colour, int group) {
  for (int c = col; c < col + dur; ++c) {
    Section* head = sc->get_section(line, c);
    // A free head cell is used directly; if it already holds a note, a further cell is asked for
    // from its chain. When none is to be had, the note ends at the columns written so far.
    Section* cell = head->holds_note() ? head->find_or_add(nullptr, sc->kind) : head;
    if (!cell) return;
    // The assignment below wipes the whole cell, link included, so the link is kept and put back;
    // otherwise the rest of the chain would be cut off.
    unsigned next = cell->next_ind();
    *cell = Section();
    cell->set_cat(cat_note);
    cell->set_colour(colour);
    cell->set_group(group);
    cell->set_next_ind(next);
  }
}

struct Figures {
  double audio_s = 0, wall_s = 0, mean_us = 0, p99_us = 0, max_us = 0;
  int periods = 0;
};

Figures render(Score* sc) {
  // The player finds the score through this shared pointer, so sc must live until render returns.
  play_ctx().score = sc;
  Figures f;
  if (!prepare_play(0, 0)) return f;
  std::vector<int16_t> frames(2 * period_size);
  std::vector<double> us;
  Clock::time_point all = Clock::now();
  // The call that returns false is timed too, so us has at least one entry and the mean, the
  // percentile and back() are defined.
  for (bool go_on = true; go_on;) {
    Clock::time_point t = Clock::now();
    go_on = mix_period_frames(frames.data());
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
  }
  f.wall_s = std::chrono::duration<double>(Clock::now() - all).count();
  f.periods = int(us.size());
  // Each period stands for period_size / sample_rate seconds of sound: 1024 / 44100 is about 23.2
  // ms.
  f.audio_s = double(f.periods) * period_size / sample_rate;
  for (double u : us) f.mean_us += u;
  f.mean_us /= double(us.size());
  std::sort(us.begin(), us.end());
  // The index stays below the size for every count; 200 periods give index 198.
  f.p99_us = us[us.size() * 99 / 100];
  f.max_us = us.back();
  return f;
}

void print(const char* name, const Figures& f) {
  double period_us = 1e6 * period_size / sample_rate;
  std::printf("%-10s %6.1f s audio in %6.3f s: %7.1fx real time; per %d-frame period: mean %.1f us, "
              "p99 %.1f us (%.2f%% of %.0f us), max %.1f us\n",
              name, f.audio_s, f.wall_s, f.audio_s / f.wall_s, period_size, f.mean_us, f.p99_us,
              100 * f.p99_us / period_us, period_us, f.max_us);
}

}  // namespace

int main(int argc, char** argv) {
  const char* notes_path = argc == 3 && !std::strcmp(argv[1], "--notes") ? argv[2] : nullptr;
  sample_rate = 44100;
  period_size = 1024;
  // Needs the rate and period set above, and must come before rate_consts.half is used for col_s.
  set_rate_consts();
  alloc_sound_bufs();
  init_phm_samples();
  // The fixed seed gives the same score on every run, so timings can be compared.
  std::mt19937 rng(11);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  // Typical: four voices of 2048 notes each, one colour and line range per voice.
  const int per_voice = 2048;
  // A note takes at most 3 columns with its gap, so a voice needs no more than 6144 of these 8192
  // columns.
  Score* typical = new Score("typical", 4 * per_voice, kind_tune);
  FILE* notes = notes_path ? std::fopen(notes_path, "w") : nullptr;
  const double col_s = 3.0 * rate_consts.half / 11 / sample_rate;
  int len = 0;
  for (int v = 0; v < 4; ++v) {
    int col = 0;
    for (int i = 0; i < per_voice; ++i) {
      // Each voice has 11 lines to itself, voice 3 for example 33 to 43, so voices never meet in a
      // cell.
      int line = 11 * v + pick(0, 10), dur = pick(1, 2);
      put(typical, line, col, dur, v, 0);
      if (notes)
        std::fprintf(notes, "%.6f %.6f %d %d %d\n", col * col_s, dur * col_s, lnr_to_midinr(line, 0),
                     std::clamp(int(500 * 0.25f), 1, 127), v);
      // The empty column keeps two notes in a row on one line apart, as put marks no note starts.
      col += dur + 1;
    }
    len = std::max(len, col);
  }
  if (notes) std::fclose(notes);
  // put does not set the end, so it is set here from the longest voice.
  typical->end = len + 2;
  print("typical", render(typical));

  // Stress: chords of 50 notes over all six colours, the reverb modulated.
  instruments().reverb.attach(col2instr(2), 4, 2);
  Score* stress = new Score("stress", 400, kind_tune);
  // Chords start at columns 0, 6 and so on to 390, 66 in all, each 4 columns long with 2 empty.
  for (int col = 0; col + 6 < 400; col += 6) {
    for (int k = 0; k < 50; ++k) put(stress, k % 45, col, 4, k % 6, k / 45);
  }
  // Set after the typical score has been rendered, so only the stress figures include it.
  for (int c = 0; c < nr_colours; ++c) col2instr(c)->decay = 1;
  print("stress", render(stress));
  delete typical;
  delete stress;
  return 0;
}
