#include "score/section.h"

#include "score/notepool.h"

int chain_len(const Section* first) {
  int n = 0;
  // A chain can hold every pool cell at most once; the bound guards a corrupt one.
  for (const Section* p = first ? first->next() : nullptr; p && n < pool_size; p = p->next()) ++n;
  return n;
}

Section* Section::find_or_add(const Section* tmpl, int kind) {
  Section* p = this;
  for (int steps = 0;; ++steps) {
    if (tmpl && p->holds_note() && p->same_kind(*tmpl)) return p;
    Section* nx = p->next();
    if (!nx || steps >= pool_size) break;
    p = nx;
  }
  unsigned ind = note_pool.take(kind);
  if (!ind) return nullptr;
  p->set_next_ind(ind);
  return note_pool.at(ind);
}

namespace {
// Copies first and its chain into cells already reserved; returns the first index.
unsigned copy_reserved(const Section* first, int kind, unsigned* last) {
  unsigned head = 0;
  Section* prev = nullptr;
  int steps = 0;
  for (const Section* p = first; p && steps <= pool_size; p = p->next(), ++steps) {
    unsigned ind = note_pool.take(kind);
    Section* c = note_pool.at(ind);
    *c = *p;
    c->set_selected(false);
    c->set_selected2(false);
    c->set_next_ind(0);
    if (prev) prev->set_next_ind(ind);
    else head = ind;
    prev = c;
    if (last) *last = ind;
  }
  return head;
}
}  // namespace

unsigned copy_chain(const Section* first, int kind, unsigned* last) {
  if (last) *last = 0;
  if (!first) return 0;
  if (!note_pool.reserve(kind, chain_len(first) + 1)) return 0;
  return copy_reserved(first, kind, last);
}

bool Section::merge(const Section& src, int kind, unsigned* last) {
  if (last) *last = 0;
  const Section* src_chain = src.next();
  int need = chain_len(&src) + (holds_note() ? 1 : 0);
  if (!note_pool.reserve(kind, need)) return false;
  // An empty cell may still lead a chain: it is kept behind the new notes.
  unsigned old_ind = next_ind();
  if (holds_note()) {
    old_ind = note_pool.take(kind);
    *note_pool.at(old_ind) = *this;
  }
  unsigned copied = src_chain ? copy_reserved(src_chain, kind, last) : 0;
  *this = src;
  set_next_ind(copied);
  // The old note with its chain goes behind the copied notes.
  Section* tail = this;
  while (tail->next()) tail = tail->next();
  tail->set_next_ind(old_ind);
  return true;
}

void Section::check_dupl(bool* found) {
  int outer = 0;
  for (Section* p = this; p && outer < pool_size; p = p->next(), ++outer) {
    if (!p->holds_note()) continue;
    Section* prev = p;
    int inner = 0;
    for (Section* q = p->next(); q && inner < pool_size; ++inner) {
      if (q->holds_note() && q->same_kind(*p)) {
        if (found) {
          *found = true;
          return;
        }
        prev->set_next_ind(q->next_ind());
        q = q->next();
        continue;
      }
      prev = q;
      q = q->next();
    }
  }
}
