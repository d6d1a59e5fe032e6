/*
 * Keeps portamento links pointing at their targets when the selected notes are shifted by
 * semitones. plan_relinks goes first, while score and selection still hold the old places, and
 * stores a copy of each linked note with its coming line, sign and link delta. After the shift,
 * relink looks the note up at that place and writes the delta. It recognises the note by its old
 * distance and delta, so these must stay unchanged until then.
 */
#include "app/views/shift_links.h"

#include <cstdlib>

#include "app/views/selection.h"
#include "score/notepool.h"
#include "score/score.h"

namespace {
// The note of a link's target cell that the link reaches: same colour and group.
const Section* link_target(Score* sc, int line, int col, const Section& from) {
  // col has no lower check: the caller's target lies at least one column right of a listed cell.
  // The step limit ends the walk even if a chain loops.
  if (line < 0 || line >= sclin_max || col >= sc->len) return nullptr;
  int steps = 0;
  for (const Section* p = sc->get_section(line, col); p && steps <= pool_size; p = p->next(), ++steps)
    if (p->is_note() && p->colour() == from.colour() && p->group() == from.group()) return p;
  return nullptr;
}

// Whether note n of the selected cell head moves with the selection.
bool moves(const Section& head, const Section* n) { return !(head.selected2() && head.next()) || n == &head; }
}  // namespace

std::vector<Relink> plan_relinks(Score* sc, int s) {
  constexpr int max_height = 31;  // as a link drawn with the mouse
  std::vector<Relink> out;
  for (const NotePos& np : selection.list) {
    if (np.col < 0 || np.col >= sc->len || np.line >= sclin_max) continue;
    const Section* head = sc->get_section(np.line, np.col);
    int steps = 0;
    for (const Section* p = head; p && steps <= pool_size; p = p->next(), ++steps) {
      if (!p->is_note() || !p->porta_delta() || !moves(*head, p)) continue;
      int l2, sg2;
      if (!selection.shifted_place(np.col, np.line, *p, s, sc->signs_mode, l2, sg2)) continue;
      int tcol = np.col + 1 + static_cast<int>(p->porta_dist()), tline = np.line + p->porta_delta();
      const Section* t = link_target(sc, tline, tcol, *p);
      if (!t) continue;
      int tl2 = tline, ts2;
      if (selection.contains(tline, tcol) && moves(*sc->get_section(tline, tcol), t) &&
          !selection.shifted_place(tcol, tline, *t, s, sc->signs_mode, tl2, ts2))
        tl2 = tline;
      int delta = tl2 - l2;
      if (delta != 0 && std::abs(delta) <= max_height) out.push_back({np.col, l2, sg2, *p, delta});
    }
  }
  return out;
}

void relink(Score* sc, const Relink& r) {
  int steps = 0;
  for (Section* p = sc->get_section(r.line, r.col); p && steps <= pool_size; p = p->next(), ++steps)
    if (p->is_note() && p->same_kind(r.note) && static_cast<int>(p->sign()) == r.sign &&
        p->porta_dist() == r.note.porta_dist() && p->porta_delta() == r.note.porta_delta()) {
      p->set_porta_delta(r.delta);
      return;
    }
}
