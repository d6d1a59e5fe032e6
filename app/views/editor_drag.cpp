// Mouse editing: drags that move, copy or link notes, and their drop.
#include <algorithm>
#include <cstdlib>

#include "app/views/cell_ops.h"
#include "app/views/edit_util.h"
#include "score/msg.h"
#include "score/score.h"

using namespace edit_util;

// A selection held by another view of the same score is refused; one held by this view stays
// pending until mouse_moved sees whether the drag runs along time or pitch. A selection from
// another score starts in time at once, with paste_off bringing its leftmost note to the clicked
// column: notes at columns 12 and 15 and a click at 40 give 28, so they show at 40 and 43.
bool ScoreView::paste_start(int x, int y, int col, bool copying) {
  ScoreViewBase* sv = selection.view;
  if (selection.empty() || !sv || !sv->score) return false;
  if (sv != this && sv->score == score) {
    report("other score is the same");
    return false;
  }
  show_tool(copying ? 'c' : 'm');
  drag_origin = drag_last = {x, y};
  drag_dline = drag_dcol = paste_off = 0;
  if (sv == this) {
    state = copying ? ms_copy_pending : ms_move_pending;
    return true;
  }
  state = copying ? ms_copy_time : ms_move_time;
  int min_col = selection.list.front().col;
  for (const NotePos& p : selection.list) min_col = std::min(min_col, p.col);
  paste_off = col - min_col;
  feedback(false);
  return true;
}

// Draws or wipes the dragged notes at the current displacement, so callers wipe with true before
// changing drag_dline or drag_dcol and draw with false afterwards. Only drawing may lengthen the
// score, and a note pushed off the lines does not count towards the length needed.
void ScoreView::feedback(bool erase) {
  int off = drag_dcol + paste_off;
  int lo = first_col - 1, hi = first_col + visible_cols() + 1;
  if (!erase) {
    int max_tc = -1;
    for (const NotePos& p : selection.list) {
      int tl = p.line + drag_dline;
      if (tl >= 0 && tl < sclin_max) max_tc = std::max(max_tc, p.col + off);
    }
    if (max_tc >= score->len && score->grow(max_tc + 1)) {
      scroll_range();
      redraw(true, 0);
    }
  }
  // Nodes off screen are passed over.
  for (const NotePos& p : selection.list) {
    int tl = p.line + drag_dline, tc = p.col + off;
    if (tl < 0 || tl >= sclin_max || tc < 0 || tc >= score->len || tc < lo || tc > hi) continue;
    draw_feedback(tc, tl, p.sign, erase);
  }
}

void ScoreView::mouse_moved(int x, int y) {
  if (!score) return;
  switch (state) {
    case ms_idle:
    case ms_done:
      return;
    case ms_drawing:
    case ms_erasing: {
      // Columns skipped by a fast mouse are handled too: from 10 to 13 the cells 11, 12 and 13 are
      // done unless a stop comes first. Moving left changes nothing.
      int nc = x_to_col(x);
      if (nc <= last_col) return;
      Section anchor = *score->get_section(anchor_line, anchor_col);
      // Without its link and marks the copy is one unselected note that shares no chain with the
      // anchor cell.
      anchor.set_next_ind(0);
      anchor.set_selected(false);
      anchor.set_selected2(false);
      for (int c = last_col + 1; c <= nc && state != ms_idle; ++c) {
        if (c >= score->len) {
          state = ms_idle;
          break;
        }
        Section* q = score->get_section(anchor_line, c);
        if (state == ms_drawing) {
          if (q->cat() != cat_empty) {
            state = ms_idle;
            break;
          }
          *q = anchor;
        } else {
          if (!q->is_note()) {
            state = ms_idle;
            break;
          }
          bool end = q->stacc() || q->sampled();
          if (q->selected() && selects_in(score) && selection.contains(anchor_line, c))
            selection.remove(anchor_line, c);
          if (q->porta_delta()) draw_portando(*q, c, anchor_line, true);
          q->reset();
          if (end) state = ms_idle;
        }
        draw_cell_both(c, anchor_line);
      }
      last_col = nc;
      break;
    }
    case ms_sel_cols:
    case ms_sel_colour: {
      int nc = x_to_col(x);
      if (nc < 0 || nc >= score->len) {
        state = ms_idle;
        break;
      }
      int step = nc > last_col ? 1 : -1;
      // Runs either way and leaves out last_col, which is already done: from 10 back to 7 it
      // selects 9, 8 and 7.
      for (int c = last_col + step; nc != last_col && c != nc + step; c += step) {
        if (state == ms_sel_cols) select_col(c);
        else select_col_color(c, app ? app->cur_colour : 0, app && app->sampled_notes);
      }
      last_col = nc;
      break;
    }
    case ms_portando: {
      int col = x_to_col(x), line = 0, sign = 0;
      bool on_note = y_to_line(y, col, line, sign) && col >= 0 && col < score->len &&
                     score->get_section(line, col)->is_note();
      cursor(host, on_note ? ViewCursor::porta_note : ViewCursor::porta_other);
      return;
    }
    case ms_move_pending:
    case ms_copy_pending: {
      int dx = (x - drag_origin.x) / col_width, dy = y - drag_origin.y;
      if (dx == 0 && std::abs(dy) < 4) return;
      // Compares whole columns with lines of 4 pixels, and a tie waits for more movement. At 6
      // pixels a column, 13 right and 5 down is 2 columns against 1 line and fixes time; 2 right
      // and 9 down is 0 against 2 and fixes pitch.
      int c = std::abs(dy) / 4;
      if (c == std::abs(dx)) return;
      bool copying = state == ms_copy_pending;
      state = c < std::abs(dx) ? (copying ? ms_copy_time : ms_move_time) : (copying ? ms_copy_pitch : ms_move_pitch);
      [[fallthrough]];
    }
    case ms_move_time:
    case ms_move_pitch:
    case ms_copy_time:
    case ms_copy_pitch: {
      feedback(true);
      drag_last = {x, y};
      int old_l = drag_dline, old_c = drag_dcol;
      if (state == ms_move_time || state == ms_copy_time) drag_dcol = (x - drag_origin.x) / col_width;
      else drag_dline = (y - drag_origin.y) / 4;
      bool grew = drag_dline > old_l || drag_dcol > old_c, shrank = drag_dline < old_l || drag_dcol < old_c;
      if ((!selection.reversed && grew) || (selection.reversed && shrank)) selection.reverse();
      feedback(false);
      break;
    }
    default:
      report("mouse moving state %d?", state);
      state = ms_idle;
  }
  flush_both();
}

void ScoreView::mouse_up(int x, int y) {
  if (!score) {
    state = ms_idle;
    return;
  }
  switch (state) {
    case ms_move_pending:
    case ms_copy_pending:
    case ms_done:
      if (shift_gesture) shift_gesture = false;
      else tools_off();
      break;
    case ms_move_time:
    case ms_move_pitch:
    case ms_copy_time:
    case ms_copy_pitch:
      feedback(true);
      // Holding k gives up the drag. Without displacement there is nothing to do within one view,
      // but notes from another view still have to land at paste_off.
      if (held_key() != 'k' && (drag_dline || drag_dcol || selection.view != this)) drop();
      tools_off();
      break;
    case ms_portando:
      tools_off();
      cursor(host, ViewCursor::normal);
      portando_up(x, y);
      break;
    case ms_idle:
    case ms_drawing:
    case ms_erasing:
    case ms_sel_cols:
    case ms_sel_colour:
      break;
    default:
      report("mouse-up state %d?", state);
  }
  // Comes last because drop reads the state to tell copy from move and time from pitch.
  state = ms_idle;
  flush_both();
}

// Transfers the notes one by one and packs their new cells into the same list, which works because
// keep never passes i. Notes going off the lines or left of column 0 leave the selection, and a
// move deletes them. Once a transfer fails, the rest are not tried: within one score they stay
// selected where they are, from another score they are just deselected.
void ScoreView::drop() {
  ScoreViewBase* sv = selection.view;
  if (!sv || !sv->score) return;
  Score* src = sv->score;
  Score* dst = score;
  bool copying = state == ms_copy_time || state == ms_copy_pitch;
  bool in_time = state == ms_move_time || state == ms_copy_time;
  int off = drag_dcol + paste_off;
  // Far notes go first, so that none lands on a selected cell still waiting its turn.
  selection.order_for(drag_dline, off);
  int max_tc = -1;
  for (const NotePos& p : selection.list) {
    int tl = p.line + drag_dline;
    if (tl >= 0 && tl < sclin_max) max_tc = std::max(max_tc, p.col + off);
  }
  bool grew = max_tc >= dst->len && dst->grow(max_tc + 1);
  std::vector<NotePos>& list = selection.list;
  size_t keep = 0;
  bool full = false;
  int max_sel = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    NotePos np = list[i];
    if (np.col < 0 || np.col >= src->len || np.line >= sclin_max) continue;
    Section* q = src->get_section(np.line, np.col);
    if (!q->is_note()) continue;  // a stale node
    int tl = np.line + drag_dline, tc = np.col + off;
    bool off_lines = tl < 0 || tl >= sclin_max || tc < 0;
    // Beyond the longest score (growth refused) the note is not done.
    bool beyond = !off_lines && tc >= dst->len;
    if (!full && !off_lines && !beyond) {
      Transfer t;
      t.copying = copying;
      t.group = dst->group;
      // A pitch drag takes the sign of the line it lands on; a drag in time keeps each note's own
      // sign.
      if (!in_time) t.all_sign = dst->lines[tl].sign;
      if (transfer(src, np.line, np.col, dst, tl, tc, t)) {
        sv->draw_cell_both(np.col, np.line);
        np = {tc, static_cast<uint8_t>(tl), static_cast<uint8_t>(dst->get_section(tl, tc)->sign())};
        list[keep++] = np;
        max_sel = std::max(max_sel, tc);
        draw_cell_both(tc, tl);
        const Section& ts = *dst->get_section(tl, tc);
        if (ts.porta_delta()) draw_portando(ts, tc, tl, false);
        continue;
      }
      full = true;
    }
    if ((full || beyond) && src == dst) {
      // Not done: the note stays selected where it is.
      list[keep++] = np;
      max_sel = std::max(max_sel, np.col);
      continue;
    }
    if (full || beyond || copying) {
      q->set_selected(false);
      q->set_selected2(false);
    } else {
      if (q->porta_delta()) sv->draw_portando(*q, np.col, np.line, true);
      erase_note(*q);
    }
    sv->draw_cell_both(np.col, np.line);
  }
  list.resize(keep);
  selection.homes.clear();  // the spellings to come back to are those of the new places
  // The end moves just past the last selected column: with end 64 and a note at 64 it becomes 65.
  // The old mark is wiped before dst->end changes and drawn again after.
  if (in_time && dst->end && max_sel >= dst->end) {
    ScoreViewBase* t = twin();
    draw_end(false);
    if (t) t->draw_end(false);
    dst->end = max_sel + 1;
    draw_end(true);
    if (t) t->draw_end(true);
  }
  selection.view = this;
  // The list can now mix moved notes with ones that stayed, and later lookups need it sorted.
  selection.normalise();
  if (sv != this) sv->flush_both();
  if (grew) {
    scroll_range();
    redraw(true, 0);
    if (ScoreViewBase* t = twin()) {
      t->scroll_range();
      t->redraw(true, 0);
    }
  }
}

void ScoreView::portando_up(int x, int y) {
  int col = x_to_col(x), line = 0, sign = 0;
  if (!y_to_line(y, col, line, sign)) return;
  if (std::abs(line - anchor_line) > porta_max - 1) {
    report("portando notes height difference >= %d", porta_max);
    return;
  }
  if (line == anchor_line && col == anchor_col) {
    report("portando: same note");
    return;
  }
  int dist = col - anchor_col;
  if (dist <= 0) {
    report("portando notes distance < 0");
    return;
  }
  if (dist >= porta_max) {
    report("portando notes distance >= %d", porta_max);
    return;
  }
  if (col >= score->len) {
    report("portando: target beyond the score");
    return;
  }
  // A height of 0 could not serve as a link, since a zero porta_delta is taken for no link.
  if (line == anchor_line) {
    report("portando: target on the same line");
    return;
  }
  Section* a = score->get_section(anchor_line, anchor_col);
  const Section* found = nullptr;
  int steps = 0;
  // Any note of the target's chain will do if it is unsampled and shares colour and group with the
  // anchor note.
  for (const Section* p = score->get_section(line, col); p && steps <= pool_size; p = p->next(), ++steps)
    if (p->is_note() && !p->sampled() && p->colour() == a->colour() && p->group() == a->group()) {
      found = p;
      break;
    }
  if (!found) {
    report("portando note mismatch");
    return;
  }
  a->set_porta_delta(line - anchor_line);
  // Stored as one less than the distance, so a link from column 10 to 14 keeps 3.
  a->set_porta_dist(static_cast<unsigned>(dist - 1));
  draw_portando(*a, anchor_col, anchor_line, false);
}
