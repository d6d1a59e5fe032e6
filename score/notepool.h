// The shared pool of multi-note cells: a tunes half (indexes 1..8191) and a
// music half (8193..16383). Index 0 means "no next cell".
#pragma once

#include <cstdint>

#include "score/section.h"

constexpr int tunes_limit = 8192;
constexpr int music_limit = 16384;

struct NotePool {
  struct Half {
    Half(int b, int l) : base(b), limit(l), counter(b) {}
    int base;     // counter after a reset
    int limit;
    int counter;  // last index handed out
    int nfree = 0;
    uint16_t free_ind[tunes_limit] = {};  // cells given back by reclaim
  };

  Half tunes{0, tunes_limit};
  Half music{tunes_limit, music_limit};

  Section* at(unsigned ind) { return ind > 0 && ind < pool_size ? &pool_cells[ind] : nullptr; }
  static bool in_half(int kind, unsigned ind) {
    return kind == kind_music ? ind > tunes_limit && ind < music_limit : ind > 0 && ind < tunes_limit;
  }

  // Hands out one cell of kind's half: its index, or 0 after "> %d multi notes".
  unsigned take(int kind);
  // True when n cells of kind's half can be handed out; cells no live score
  // reaches are reclaimed first if needed. Reports exhaustion when asked to.
  bool reserve(int kind, int n, bool report_full = true);
  // Empties every cell of the half and sets its counter back. Chains of live
  // scores that drew on the half are cut so nothing aliases the new cells.
  void reset(int kind);
  // Cells of the half currently handed out.
  int used(int kind) const;

 private:
  Half& half(int kind) { return kind == kind_music ? music : tunes; }
  const Half& half(int kind) const { return kind == kind_music ? music : tunes; }
  int available(const Half& h) const { return h.nfree + (h.limit - 1 - h.counter); }
  void reclaim(int kind);
};

extern NotePool note_pool;
