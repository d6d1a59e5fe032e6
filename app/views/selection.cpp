/*
 * Keeps the one list of selected cells that the views share and carries out commands on it:
 * unselect, delete, recolour, and shift or copy by semitones. The list and the marks in the
 * score's cells record the same selection; selected marks a cell, and selected2 narrows that to
 * the first note of its chain. The select methods fill both, then selection_cmd walks the list,
 * moves notes through transfer or shift_chain and sorts the result. The list must keep the order
 * named by reversed, because lookups are binary searches and moves need far cells first.
 */
#include "app/views/selection.h"

#include <algorithm>
#include <iterator>

#include "app/app.h"
#include "app/views/cell_ops.h"
#include "app/views/score_view.h"
#include "app/views/shift_links.h"
#include "score/msg.h"
#include "score/notepool.h"
#include "score/score.h"

Selection selection;

namespace {
bool asc_less(const NotePos& a, const NotePos& b) {
  return a.col != b.col ? a.col < b.col : a.line < b.line;
}
bool same_cell(const NotePos& a, const NotePos& b) { return a.col == b.col && a.line == b.line; }

const EditHooks* hooks() { return app ? &app->edit_hooks : nullptr; }
}  // namespace

// Without a score there are no marks to wipe, so just the list is emptied.
void clear_selection() {
  if (selection.view && selection.view->score) selection.reset();
  else selection.drop();
}

void Selection::shown() {
  if (const EditHooks* h = hooks(); h && h->selection_shown) h->selection_shown(!list.empty());
}

// The order behind insert, contains and remove: column first, then line, turned round when
// reversed is set. The sign takes no part, so a cell is listed once whatever its spelling.
bool Selection::before(const NotePos& a, int line, int col) const {
  NotePos b{col, static_cast<uint8_t>(line), 0};
  return reversed ? asc_less(b, a) : asc_less(a, b);
}

void Selection::insert(int line, int col, int sign) {
  // The remembered spellings belong to the selection as it was, so an insert forgets them, even
  // for a cell already listed.
  homes.clear();
  NotePos p{col, static_cast<uint8_t>(line), static_cast<uint8_t>(sign)};
  bool was_empty = list.empty();
  if (was_empty || before(list.back(), line, col)) {
    list.push_back(p);  // the common case: columns selected left to right
  } else {
    auto it = std::lower_bound(list.begin(), list.end(), p,
                               [this](const NotePos& a, const NotePos& b) { return before(a, b.line, b.col); });
    if (it != list.end() && same_cell(*it, p)) return;
    list.insert(it, p);
  }
  if (was_empty) shown();
}

bool Selection::contains(int line, int col) const {
  NotePos p{col, static_cast<uint8_t>(line), 0};
  auto it = std::lower_bound(list.begin(), list.end(), p,
                             [this](const NotePos& a, const NotePos& b) { return before(a, b.line, b.col); });
  return it != list.end() && same_cell(*it, p);
}

// Takes out the list entry only; the marks in the cell are left to the caller, and mouse_moved
// clears them by resetting the cell.
void Selection::remove(int line, int col) {
  NotePos p{col, static_cast<uint8_t>(line), 0};
  auto it = std::lower_bound(list.begin(), list.end(), p,
                             [this](const NotePos& a, const NotePos& b) { return before(a, b.line, b.col); });
  if (it == list.end() || !same_cell(*it, p)) {
    report("SLL: remove: elm not found");
    return;
  }
  homes.clear();
  list.erase(it);
  if (list.empty()) shown();
}

// Leaves the marks in the score alone; reset wipes those first and then ends here.
void Selection::drop() {
  list.clear();
  homes.clear();
  reversed = false;
  shown();
}

void Selection::reset() {
  Score* sc = view ? view->score : nullptr;
  if (sc) {
    for (const NotePos& p : list) {
      if (p.col < 0 || p.col >= sc->len || p.line >= sclin_max) continue;
      Section* q = sc->get_section(p.line, p.col);
      q->set_selected(false);
      q->set_selected2(false);
      view->draw_cell_both(p.col, p.line);
    }
    view->flush_both();
  }
  drop();
}

void Selection::reverse() {
  std::reverse(list.begin(), list.end());
  reversed = !reversed;
}

void Selection::take_for(ScoreViewBase* v) {
  if (view != v) {
    // Must run while view still names the old view, whose score holds the marks.
    reset();
    view = v;
  }
}

// Puts the cells farthest along the move first. With columns 4 and 5 moving by 1, 5 goes to 6
// before 4 goes to 5; the other way round, 4 would join the note at 5 and both would go on to 6.
void Selection::order_for(int dline, int dcol) {
  // The column displacement decides; without one the line displacement.
  int d = dcol != 0 ? dcol : dline;
  if ((!reversed && d > 0) || (reversed && d < 0)) reverse();
}

// For use after the list was written directly. Sorting brings equal cells together, which unique
// needs to find them.
void Selection::normalise() {
  if (reversed) std::sort(list.begin(), list.end(), [](const NotePos& a, const NotePos& b) { return asc_less(b, a); });
  else std::sort(list.begin(), list.end(), asc_less);
  list.erase(std::unique(list.begin(), list.end(), same_cell), list.end());
  if (list.empty()) shown();
}

namespace {
// The home of note n at (line, col), null when it has not moved.
template <class Homes>
auto find_home(Homes& homes, int col, int line, const Section& n) -> decltype(&homes.front()) {
  // A cell can hold several notes, so sign, colour, group and sampled must match as well as the
  // place.
  for (auto& h : homes)
    if (h.col == col && h.line == line && h.sign == n.sign() && h.colour == n.colour() && h.group == n.group() &&
        h.sampled == n.sampled())
      return &h;
  return nullptr;
}
}  // namespace

// A note returning to its starting pitch gets its first line and sign back. D flat, 61, goes up 1
// to 62 and down 1 to 61 and is D flat again, where signs_mode alone could give C sharp. On false
// the pitch has no place.
bool Selection::shifted_place(int col, int line, const Section& n, int s, int signs_mode, int& line2,
                              int& sign2) const {
  int m = lnr_to_midinr(line, static_cast<int>(n.sign())) + s;
  if (const NoteHome* h = find_home(homes, col, line, n); h && lnr_to_midinr(h->home_line, h->home_sign) == m) {
    line2 = h->home_line;
    sign2 = h->home_sign;
    return true;
  }
  return midinr_to_lnr_int(m, line2, sign2, signs_mode);
}

// n is the note as it was before the move, since the lookup compares its old sign. The first move
// records the old place as home; later ones update just the present line and sign.
void Selection::note_moved(int col, int line, const Section& n, int line2, int sign2) {
  NoteHome* h = find_home(homes, col, line, n);
  if (!h) {
    homes.push_back({col, 0, 0, static_cast<uint8_t>(n.colour()), static_cast<uint8_t>(n.group()),
                     static_cast<uint8_t>(n.sampled()), static_cast<uint8_t>(line), static_cast<uint8_t>(n.sign())});
    h = &homes.back();
  }
  h->line = static_cast<uint8_t>(line2);
  h->sign = static_cast<uint8_t>(sign2);
}

// selected2 with another note behind it means that just the head is selected, so the rest counts
// as unselected.
bool holds_unselected(const Section& q) {
  return q.holds_note() && (!q.selected() || (q.selected2() && q.next()));
}

// With just the head selected, the second note moves up into the cell and becomes its unselected
// head; otherwise the whole cell is reset.
void erase_note(Section& q) {
  if (q.selected2() && q.next()) {
    q = *q.next();
    q.set_selected(false);
    q.set_selected2(false);
  } else {
    q.reset();
  }
}

void drop_same_notes(Section& head) {
  int outer = 0;
  for (Section* p = &head; p && outer < pool_size; p = p->next(), ++outer) {
    if (!p->holds_note()) continue;
    Section* prev = p;
    int inner = 0;
    for (Section* q = p->next(); q && inner < pool_size; ++inner) {
      if (q->holds_note() && q->same_kind(*p) && q->sign() == p->sign()) {
        // prev stays put after an unlink, so a run of equal notes goes too: A B A A becomes A B.
        prev->set_next_ind(q->next_ind());
      } else {
        prev = q;
      }
      q = prev->next();
    }
  }
}

// Merges into the target first and erases the source afterwards, so when the merge fails the
// source still holds its notes and the caller can leave it selected. A source with selected2 set
// gives up its head alone, which makes n_copied 1.
bool transfer(Score* src, int line, int col, Score* dst, int tline, int tcol, const Transfer& t) {
  Section* q = src->get_section(line, col);
  Section copy = *q;
  bool head_only = q->selected2();
  if (head_only) copy.set_next_ind(0);
  int n_copied = 1 + chain_len(&copy);
  Section* target = dst->get_section(tline, tcol);
  // A move within one cell changes only signs; otherwise merge, then erase.
  if (target != q || t.copying) {
    // A single note put beside notes that are not all selected is selected alone.
    bool beside = holds_unselected(*target);
    if (!target->merge(copy, dst->kind)) return false;
    if (n_copied == 1) target->set_selected2(beside);
    // Marks stay on the head only.
    int steps = 0;
    for (Section* p = target->next(); p && steps < pool_size; p = p->next(), ++steps) {
      p->set_selected(false);
      p->set_selected2(false);
    }
    if (!t.copying) {
      erase_note(*q);
    } else if (target != q) {
      q->set_selected(false);
      q->set_selected2(false);
    }
  }
  int k = 0;
  // Counts on merge putting the new notes ahead of those already there, so the first n_copied
  // nodes are the ones to change. Values below 0 leave group or sign as they are.
  for (Section* p = target; p && k < n_copied; p = p->next(), ++k) {
    if (t.group >= 0) p->set_group(static_cast<unsigned>(t.group));
    if (t.all_sign >= 0) p->set_sign(static_cast<unsigned>(t.all_sign));
  }
  if (t.head_sign >= 0) target->set_sign(static_cast<unsigned>(t.head_sign));
  // Has to follow the sign changes, because notes that differ in sign are not taken as the same.
  drop_same_notes(*target);
  return true;
}

void ScoreViewBase::select_col(int c) {
  if (!score || c < 0 || c >= score->len) return;
  for (int l = 0; l < sclin_max; ++l) {
    Section* s = score->get_section(l, c);
    if (!s->is_note() || (mode == mode_keys && s->sampled())) continue;
    selection.insert(l, c, static_cast<int>(s->sign()));
    s->set_selected(true);
    s->set_selected2(false);
    draw_cell_both(c, l);
  }
}

// Selects at most one matching note per cell. Marks live on the head, so the match is brought
// there and selected2 limits the selection to it.
void ScoreViewBase::select_col_color(int c, int colour, bool sampled) {
  if (!score || c < 0 || c >= score->len) return;
  for (int l = 0; l < sclin_max; ++l) {
    Section* head = score->get_section(l, c);
    if (!head->is_note()) continue;
    Section* found = nullptr;
    int steps = 0;
    for (Section* p = head; p && steps <= pool_size; p = p->next(), ++steps) {
      if (p->is_note() && static_cast<int>(p->colour()) == colour && p->sampled() == sampled &&
          !(mode == mode_keys && p->sampled())) {
        found = p;
        break;
      }
    }
    if (!found) continue;
    if (found != head) {
      // Contents exchanged, each position keeping its own link.
      unsigned hn = head->next_ind(), fn = found->next_ind();
      std::swap(*head, *found);
      // The swap carried the links along. If found is node 7, right behind the head, and links to
      // 9, the head would now link to 9 and node 7 to itself; putting 7 and 9 back keeps the chain
      // whole.
      head->set_next_ind(hn);
      found->set_next_ind(fn);
      found->set_selected(false);
      found->set_selected2(false);
    }
    selection.insert(l, c, static_cast<int>(head->sign()));
    head->set_selected(true);
    head->set_selected2(true);
    draw_cell_both(c, l);
  }
}

void ScoreViewBase::select_from(int c) {
  if (!score) return;
  // The end column itself is left out, and without an end the whole length is taken.
  int to = score->end > 0 ? std::min(score->end, score->len) : score->len;
  for (int col = std::max(c, 0); col < to; ++col) select_col(col);
  flush_both();
}

void ScoreViewBase::select_from_color(int c) {
  if (!score) return;
  int to = score->end > 0 ? std::min(score->end, score->len) : score->len;
  int colour = app ? app->cur_colour : 0;
  bool sampled = app && app->sampled_notes;
  for (int col = std::max(c, 0); col < to; ++col) select_col_color(col, colour, sampled);
  flush_both();
}

namespace {
// Shifts every note of a wholly selected chain by s semitones, each by its own
// pitch into its own cell. The pool room is checked first, so a full pool
// changes nothing (false). The cells reached are added to nodes.
bool shift_chain(Score* sc, int line, int col, int s, bool copying, std::vector<NotePos>& nodes,
                 bool& not_done) {
  struct Part {
    Section note;
    int line = -1, sign = 0;  // target; line -1: off the score
  };
  std::vector<Part> parts;
  Section* q = sc->get_section(line, col);
  int steps = 0, moving = 0;
  for (Section* p = q; p && steps <= pool_size; p = p->next(), ++steps) {
    if (!p->holds_note()) continue;
    Part pt;
    pt.note = *p;
    pt.note.set_next_ind(0);
    pt.note.set_selected(false);
    pt.note.set_selected2(false);
    if (selection.shifted_place(col, line, *p, s, sc->signs_mode, pt.line, pt.sign))
      ++moving;
    else
      pt.line = -1;
    parts.push_back(pt);
  }
  int staying = static_cast<int>(parts.size()) - moving;
  // A move also counts the staying notes, as they are put back into the emptied source cell.
  if (!note_pool.reserve(sc->kind, moving + (copying ? 0 : staying))) return false;
  if (staying) not_done = true;
  if (copying) {
    q->set_selected(false);
    q->set_selected2(false);
  } else {
    // The source keeps the notes that cannot move.
    q->reset();
    // The first staying note goes into the cell itself and later ones are chained on.
    for (const Part& pt : parts) {
      if (pt.line >= 0) continue;
      Section* c = q->holds_note() ? q->find_or_add(nullptr, sc->kind) : q;
      *c = pt.note;
    }
  }
  // Per target line: 1 when the cell held notes outside the selection before
  // the first part came, else 0; -1 before any part came.
  signed char foreign[sclin_max];
  std::fill(std::begin(foreign), std::end(foreign), -1);
  for (const Part& pt : parts) {
    if (pt.line < 0) continue;
    Section n = pt.note;
    n.set_sign(static_cast<unsigned>(pt.sign));
    n.set_selected(true);
    Section* t = sc->get_section(pt.line, col);
    // Asked once per line, before the first part lands. If that is the source line, notes that
    // stayed there count as unselected, since their marks were wiped.
    if (foreign[pt.line] < 0) foreign[pt.line] = holds_unselected(*t);
    t->merge(n, sc->kind);  // room reserved above
    int k = 0;
    for (Section* p = t->next(); p && k < pool_size; p = p->next(), ++k) {
      p->set_selected(false);
      p->set_selected2(false);
    }
    t->set_selected2(foreign[pt.line]);  // only the shifted notes, not what was there
    drop_same_notes(*t);
    // pt.note still has the old sign, by which its home is found.
    selection.note_moved(col, line, pt.note, pt.line, pt.sign);
    nodes.push_back({col, static_cast<uint8_t>(pt.line), static_cast<uint8_t>(pt.sign)});
  }
  return true;
}
}  // namespace

void ScoreViewBase::selection_cmd(int tag, int semis) {
  if (!score) return;
  bool shift = tag == 'shcu' || tag == 'shcd' || tag == 'shmu' || tag == 'shmd';
  bool copying = tag == 'shcu' || tag == 'shcd';
  int s = tag == 'shcu' || tag == 'shmu' ? semis : -semis;
  // Higher pitches lie on lower line numbers, hence the minus sign.
  if (shift) selection.order_for(-s, 0);
  // Links are planned while the notes are still in their old places; relink sets them after the
  // moves.
  const std::vector<Relink> relinks = shift ? plan_relinks(score, s) : std::vector<Relink>();
  // Links leave their old places and take the new ones and colours.
  auto any_links = [this] { return shows_links() || (twin() && twin()->shows_links()); };
  bool had_links = (shift || tag == 'rcol') && any_links();
  bool not_done = false;
  std::vector<NotePos>& list = selection.list;
  std::vector<NotePos> split;  // cells reached by the notes of split chains
  size_t keep = 0, i = 0;
  bool stopped = false;
  for (; i < list.size(); ++i) {
    NotePos np = list[i];
    if (np.col < 0 || np.col >= score->len || np.line >= sclin_max) continue;  // stale: dropped
    Section* q = score->get_section(np.line, np.col);
    bool keep_node = true;
    switch (tag) {
      case 'uns':
        q->set_selected(false);
        q->set_selected2(false);
        break;
      case 'del ':
        // The link is wiped first, as erasing the note loses its porta_delta.
        if (q->porta_delta()) draw_portando(*q, np.col, np.line, true);
        erase_note(*q);
        break;
      case 'rcol':
        // Recolours a single note: the head when just that is selected, or a note alone in its
        // cell. A wholly selected chain is reported and left as it is.
        if (q->selected2() || !q->next()) {
          q->set_colour(static_cast<unsigned>(app ? app->cur_colour : 0));
          q->set_sampled(app && app->sampled_notes);
        } else {
          report("trying to re-color multiple note in measure %d", np.col / the_meter());
        }
        break;
      default:
        if (!shift) {
          report("selection_cmd: unk cmd %d", tag);
          return;
        }
        if (!q->is_note()) {
          keep_node = false;
          break;
        }
        // The notes of a chain can have different signs and so land on different lines, which is
        // why each is shifted by itself. Their new cells collect in split, because the list is
        // still being walked.
        if (!q->selected2() && q->next()) {
          size_t before = split.size();
          if (!shift_chain(score, np.line, np.col, s, copying, split, not_done)) {
            stopped = true;
            break;
          }
          for (size_t k = before; k < split.size(); ++k) draw_cell_both(split[k].col, split[k].line);
          keep_node = false;
          break;
        }
        int l2, sg2;
        // A copy, because transfer may erase or change *q while note_moved needs the note as it
        // was.
        const Section moving = *q;
        if (!selection.shifted_place(np.col, np.line, moving, s, score->signs_mode, l2, sg2)) {
          q->set_selected(false);
          q->set_selected2(false);
          keep_node = false;
          not_done = true;
          break;
        }
        Transfer t;
        t.copying = copying;
        t.head_sign = sg2;
        if (!transfer(score, np.line, np.col, score, l2, np.col, t)) {
          stopped = true;  // pool full: this node and the rest stay as they are
          break;
        }
        selection.note_moved(np.col, np.line, moving, l2, sg2);
        draw_cell_both(np.col, np.line);
        np.line = static_cast<uint8_t>(l2);
        np.sign = static_cast<uint8_t>(sg2);
        break;
    }
    if (stopped) break;
    draw_cell_both(np.col, np.line);
    Section* now = score->get_section(np.line, np.col);
    if (now->cat() == cat_empty && !now->next_ind()) now->reset();
    if (keep_node) list[keep++] = np;
  }
  // Nodes not reached stay where they are.
  for (size_t j = i; j < list.size(); ++j) list[keep++] = list[j];
  list.resize(keep);
  // Added after the walk; normalise then sorts them in and removes cells reached twice.
  list.insert(list.end(), split.begin(), split.end());
  if (tag == 'uns' || tag == 'del ') {
    list.clear();
    selection.reversed = false;
    draw_end(true);
  }
  selection.normalise();
  for (const Relink& r : relinks) relink(score, r);
  if (not_done) report(copying ? "warning: some notes not copied" : "warning: some notes not shifted");
  // Links are looked for before and after the command, since old lines may have to vanish or new
  // ones appear.
  if (had_links || ((shift || tag == 'rcol') && any_links())) {
    redraw(true, 0);
    if (ScoreViewBase* t = twin()) t->redraw(true, 0);
  }
  flush_both();
}
