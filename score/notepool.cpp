/*
 * Hands out cells from the two halves of the pool and recovers unused ones. take prefers the free
 * list, then raises the counter; when both run out, reserve calls reclaim, which marks what live
 * scores still reach and rebuilds the free list from the rest.
 */
#include "score/notepool.h"

#include <cstring>

#include "score/msg.h"
#include "score/score.h"

Section pool_cells[pool_size];
NotePool note_pool;

unsigned NotePool::take(int kind) {
  if (!reserve(kind, 1)) return 0;
  Half& h = half(kind);
  if (h.nfree > 0) return h.free_ind[--h.nfree];
  return static_cast<unsigned>(++h.counter);
}

bool NotePool::reserve(int kind, int n, bool report_full) {
  Half& h = half(kind);
  if (available(h) >= n) return true;
  // A cell taken but not yet linked into a live score counts as free here; reserving n cells
  // beforehand lets n takes run without a reclaim.
  reclaim(kind);
  if (available(h) >= n) return true;
  if (report_full) report("> %d multi notes", h.limit);
  return false;
}

namespace {
// Marks every pool cell reached from the heads of the live scores of kind's half.
void mark_reachable(int kind, bool* marks) {
  for (Score* sc = Score::first_live(); sc; sc = sc->live_next) {
    if ((sc->kind == kind_music) != (kind == kind_music)) continue;
    int n = sclin_max * sc->len;
    for (int i = 0; i < n; ++i) {
      for (unsigned ind = sc->cells[i].next_ind(); ind && !marks[ind];
           ind = pool_cells[ind].next_ind())
        marks[ind] = true;
    }
  }
}
}  // namespace

void NotePool::reclaim(int kind) {
  static bool marks[pool_size];
  std::memset(marks, 0, sizeof marks);
  mark_reachable(kind, marks);
  Half& h = half(kind);
  h.nfree = 0;
  // Walking down puts the lowest index on top of the list: with 5 and 9 free, take returns 5
  // first.
  for (int i = h.counter; i > h.base; --i) {
    if (marks[i]) continue;
    pool_cells[i].reset();
    h.free_ind[h.nfree++] = static_cast<uint16_t>(i);
  }
}

void NotePool::reset(int kind) {
  Half& h = half(kind);
  for (int i = h.base + 1; i <= h.counter; ++i) pool_cells[i].reset();
  h.counter = h.base;
  h.nfree = 0;
  for (Score* sc = Score::first_live(); sc; sc = sc->live_next) {
    if ((sc->kind == kind_music) != (kind == kind_music)) continue;
    int n = sclin_max * sc->len;
    for (int i = 0; i < n; ++i) sc->cells[i].set_next_ind(0);
  }
}

int NotePool::used(int kind) const {
  const Half& h = half(kind);
  // Cells that lost their last link still count until a reclaim.
  return h.counter - h.base - h.nfree;
}
