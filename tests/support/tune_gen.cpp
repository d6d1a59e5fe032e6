/*
 * Builds random tunes directly in the score model and passes score text through memory streams, so
 * tests need no score files on disk. gen_tunes draws the properties of each note from one seeded
 * generator and hands it to place_note, which checks the neighbouring cells and the pool before it
 * writes into the grid. The string helpers wrap the writer and the reader, and cell_dump turns a
 * tune into text that two models can be compared by. The tunes list and the note pool are shared
 * by all of this, so a test that wants an empty model calls reset_model first.
 */
#include "tests/support/tune_gen.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "score/notepool.h"
#include "score/scofile.h"
#include "score/score.h"
#include "score/scores.h"

void reset_model() {
  scores.clear();
  tn.reset();
  note_pool.reset(kind_tune);
  note_pool.reset(kind_music);
}

namespace {
// Columns outside the tune count as free, which lets place_note probe column -1 for a note that
// starts at column 0.
bool has_kind(Score* sc, int line, int col, const Section& k) {
  if (col < 0 || col >= sc->len) return false;
  for (Section* p = sc->get_section(line, col); p; p = p->next())
    if (p->holds_note() && p->same_kind(k)) return true;
  return false;
}
}  // namespace

bool place_note(Score* sc, const GenNote& n) {
  Section k;
  k.set_cat(cat_note);
  k.set_colour(n.colour);
  k.set_group(n.group);
  k.set_sampled(n.sampled);
  // With col 3 and dur 2, columns 3 and 4 are written and 2 to 5 are probed. Every test that can
  // refuse the note comes before the first cell is written.
  if (!sc->ensure(n.col + n.dur + 1)) return false;
  int need = 0;
  for (int c = n.col - 1; c <= n.col + n.dur; ++c)
    if (has_kind(sc, n.line, c, k)) return false;
  // Only a column whose head already holds a note takes a cell from the pool. The loop below uses
  // the result of find_or_add without a test, so the room must be reserved beforehand.
  for (int c = n.col; c < n.col + n.dur; ++c) need += sc->get_section(n.line, c)->holds_note();
  if (!note_pool.reserve(sc->kind, need, false)) return false;
  for (int c = n.col; c < n.col + n.dur; ++c) {
    Section* head = sc->get_section(n.line, c);
    Section* cell = head->holds_note() ? head->find_or_add(nullptr, sc->kind) : head;
    // The assignment of k overwrites the whole cell, its link included; without putting the link
    // back, the rest of the chain would be lost.
    unsigned next = cell->next_ind();
    *cell = k;
    cell->set_next_ind(next);
    cell->set_sign(n.sign);
    if (c == n.col) cell->set_start_off(n.start_off);
    if (c == n.col + n.dur - 1) {
      cell->set_stacc(n.stacc);
      cell->set_porta_delta(n.porta_delta);
      cell->set_porta_dist(n.porta_dist);
      cell->set_end_off(n.end_off);
    }
  }
  return true;
}

void gen_tunes(unsigned seed, const GenOptions& opt) {
  std::mt19937 rng(seed);
  // All choices come from one stream, so adding, dropping or reordering a pick changes everything
  // generated after it for the same seed.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static const int meters[] = {0, 0, 6, 8, 12, 16};
  for (int t = 0; t < opt.tunes; ++t) {
    char name[60];
    int nlen = pick(0, 12);
    for (int i = 0; i < nlen; ++i) name[i] = "abcdefgh xyz-_0123"[pick(0, 17)];
    name[nlen] = 0;
    Score* sc = new Score(nlen ? name : nullptr, tune_len0, kind_tune);
    scores.add(sc);
    sc->meter = meters[pick(0, 5)];
    sc->group = pick(0, 2);
    sc->set_key(pick(0, nr_keys - 1));
    if (pick(0, 3) == 0) sc->end = pick(1, opt.max_col + opt.max_dur);
    for (int i = 0; i < opt.notes; ++i) {
      GenNote n{};
      n.line = pick(0, sclin_max - 1);
      n.col = pick(0, opt.max_col - 1);
      n.sampled = pick(0, 7) == 0;
      n.dur = n.sampled ? 1 : pick(1, opt.max_dur);
      n.sign = pick(0, 2);
      n.colour = pick(0, nr_colours - 1);
      n.group = pick(0, 2);
      n.stacc = !n.sampled && pick(0, 3) == 0;
      if (pick(0, 3) == 0) {
        // The range is shifted to leave out zero: -32 to -1 stay, and 0 to 30 become 1 to 31.
        n.porta_delta = pick(-32, 30);
        if (n.porta_delta >= 0) ++n.porta_delta;  // a distance alone is not written
        n.porta_dist = pick(0, 31);
      }
      if (pick(0, 3) == 0) n.start_off = pick(0, 7);
      if (pick(0, 3) == 0) n.end_off = pick(0, 7);
      // Chord notes share this column, so the one test covers them too.
      if (sc->end > 0 && n.col >= sc->end) continue;
      place_note(sc, n);
      // A chord: more notes of the same column on other lines.
      if (pick(0, 3) == 0)
        for (int j = pick(1, 3); j > 0; --j) {
          n.line = pick(0, sclin_max - 1);
          place_note(sc, n);
        }
    }
  }
}

std::string write_sco_string(int meter) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  bool dupl;
  // The stream must be closed before buf and size are used; they are only up to date after a flush
  // or close.
  write_sco(f, meter, &dupl);
  std::fclose(f);
  std::string out(buf, size);
  free(buf);
  return out;
}

bool read_sco_string(const std::string& text, bool apply_meter, int* meter) {
  // fmemopen may refuse a size of zero, so empty text counts as read, and meter keeps its value.
  if (text.empty()) return true;
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!f) return false;
  ScoReader reader(f, apply_meter, meter);
  bool ok = reader.read_all();
  std::fclose(f);
  return ok;
}

std::string cell_dump(Score* sc) {
  std::string out;
  char buf[40];
  for (int l = 0; l < sclin_max; ++l) {
    for (int c = 0; c < sc->len; ++c) {
      std::vector<uint32_t> chain;
      for (Section* p = sc->get_section(l, c); p; p = p->next())
        if (p->holds_note()) chain.push_back(p->w0);
      if (chain.empty()) continue;
      // Chains that hold the same notes in another order must give the same line.
      std::sort(chain.begin(), chain.end());
      std::snprintf(buf, sizeof buf, "%d,%d:", l, c);
      out += buf;
      for (uint32_t w : chain) {
        std::snprintf(buf, sizeof buf, " %08x", w);
        out += buf;
      }
      out += '\n';
    }
  }
  return out;
}
