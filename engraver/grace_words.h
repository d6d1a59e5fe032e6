// The beam words of a grace group: runs of its grace notes up to a word end
// (its last note ends one). A word of two or more notes that all have flags
// is beamed.
#pragma once

#include "engraver/symbol_facts.h"

// The last grace note of the word that starts at g.
inline LayoutSymbol* grace_word_last(LayoutSymbol* g) {
  while (g->voice_next && !word_end(g)) g = g->voice_next;
  return g;
}

// Calls f(first, last) for each word of the grace notes from first on.
template <class F>
void each_grace_word(LayoutSymbol* first, F f) {
  for (LayoutSymbol* g = first; g; g = g->voice_next) {
    LayoutSymbol* last = grace_word_last(g);
    f(g, last);
    g = last;
  }
}

// Whether the word from first to last is beamed.
inline bool grace_word_beamed(const LayoutSymbol* first, const LayoutSymbol* last) {
  if (first == last) return false;
  for (const LayoutSymbol* g = first;; g = g->voice_next) {
    if (g->flag_count <= 0) return false;
    if (g == last) return true;
  }
}
