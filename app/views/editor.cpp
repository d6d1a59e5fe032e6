// Mouse editing of notes: the gesture state machine of the score views.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/views/cell_ops.h"
#include "app/views/score_view.h"
#include "app/views/selection.h"
#include "score/colour_name.h"
#include "score/msg.h"
#include "score/scores.h"
#include "score/score.h"

namespace {
constexpr int key_shift_r = 0xFFE2;
constexpr int porta_max = 32;

int held_key() { return app && app->edit_hooks.held_key ? app->edit_hooks.held_key() : 0; }
void show_tool(int action) {
  if (app && app->edit_hooks.show_tool) app->edit_hooks.show_tool(action);
}
void score_changed() {
  if (app && app->edit_hooks.score_changed) app->edit_hooks.score_changed();
}
// The selection lists cells of sc.
bool selects_in(const Score* sc) { return selection.view && selection.view->score == sc; }

void cursor(ViewHost* h, ViewCursor c) {
  if (h) h->set_cursor(c);
}

// The edit action of a click: the held key, else the tool; Shift keeps the tool.
int gesture_of(bool& shift) {
  int key = held_key();
  if (key && app && app->edit_hooks.text_focus && app->edit_hooks.text_focus())
    report("Warning: key pressed while cursor enabled!");
  shift = false;
  int action = app ? app->edit_action : 0;
  if (key == act_shift || key == key_shift_r) {
    shift = true;
  } else if (key) {
    action = key;
    if (app) app->edit_action = key;
  }
  return action;
}

// Last column of the note that begins at col: same colour (and sign), ending
// after a staccato or sampled cell and at the score's last column.
int note_end(Score* sc, int line, int col, bool same_sign) {
  int c = col;
  for (;;) {
    const Section& s = *sc->get_section(line, c);
    if (s.stacc() || s.sampled() || c >= sc->len - 1) return c;
    const Section& n = *sc->get_section(line, c + 1);
    if (!n.is_note() || n.colour() != s.colour() || (same_sign && n.sign() != s.sign())) return c;
    ++c;
  }
}

void note_info(const Section& head, bool with_src) {
  static const char* const signs[4] = {"", "sign=sharp", "sign=flat", ""};
  report("note info:");
  int steps = 0;
  for (const Section* p = &head; p && steps <= pool_size; p = p->next(), ++steps) {
    if (!p->holds_note()) continue;
    char buf[160];
    const char* word = p->colour() < nr_colours ? colour_names[p->colour()] : "?";
    int n = std::snprintf(buf, sizeof buf, "   color=%s #90group=%d ", word, static_cast<int>(p->group()));
    const char* sg = signs[p->sign()];
    if (p->sampled()) n += std::snprintf(buf + n, sizeof buf - n, "#140(sampled)#200%s ", sg);
    else if (p->stacc()) n += std::snprintf(buf + n, sizeof buf - n, "#140%s #210stacc ", sg);
    else n += std::snprintf(buf + n, sizeof buf - n, "#140%s ", sg);
    if (with_src) {
      unsigned src = p->src_tune();
      std::snprintf(buf + n, sizeof buf - n, "#250src=%s", src > 126 ? "?" : tn.name(static_cast<int>(src)));
    }
    report("%s", buf);
  }
}
}  // namespace

void ScoreView::tools_off() {
  if (app && app->edit_hooks.tools_off) app->edit_hooks.tools_off();
  if (app) app->edit_action = 0;
}

void ScoreView::mouse_down(int x, int y, int button) {
  if (!score) return;
  bool shift = false;
  int action = gesture_of(shift);
  state = ms_idle;
  int col = x_to_col(x), line = 0, sign = 0;
  if (!y_to_line(y, col, line, sign) || col < 0) return;
  if (button == 3 && !(zoomed && mode == mode_timing)) {
    set_end(col);
  } else if (col < score->len) {
    score_changed();
    anchor_line = line;
    anchor_col = last_col = col;
    shift_gesture = shift;
    gesture_action = action;
    Section* q = score->get_section(line, col);
    switch (action) {
      case 'a':
      case act_all_colour:
        show_tool(action);
        selection.take_for(this);
        state = ms_done;
        if (action == 'a') select_from(col);
        else select_from_color(col);
        break;
      case 's':
        show_tool(action);
        selection.take_for(this);
        if (q->is_note()) {
          toggle_note(col, line);
        } else {
          state = ms_sel_cols;
          select_col(col);
        }
        break;
      case act_sel_colour:
        selection.take_for(this);
        state = ms_sel_colour;
        select_col_color(col, app ? app->cur_colour : 0, app && app->sampled_notes);
        break;
      case 'u':
        if (selection.view == this) selection.reset();
        state = ms_done;
        break;
      case 'c':
      case 'm':
        if (!paste_start(x, y, col, action == 'c')) state = ms_done;
        break;
      case 'i':
        show_tool(action);
        if (q->is_note()) {
          note_info(*q, false);
          state = ms_done;
        }
        break;
      case 'p':
        state = ms_done;
        if (!q->is_note()) break;
        show_tool(action);
        // The link lives on the note's last cell; distances count from there.
        anchor_col = note_end(score, line, col, false);
        q = score->get_section(line, anchor_col);
        if (q->porta_delta() != 0) {
          draw_portando(*q, anchor_col, line, true);
          q->set_porta_delta(0);
          q->set_porta_dist(0);
        } else {
          cursor(host, ViewCursor::porta_note);
          drag_origin = {x, y};
          state = ms_portando;
        }
        break;
      case act_sharp:
      case act_flat:
      case act_natural:
        state = ms_done;
        if (mode != mode_keys && q->is_note()) change_sign(col, line, action);
        break;
      case act_none:
      case act_shift:
        draw_gesture(col, line, sign, button);
        break;
      case 'n':
        show_tool(action);
        draw_gesture(col, line, sign, button);
        break;
      default:
        report("unexpected key pressed");
        state = ms_done;
    }
  }
  flush();
  if (ScoreViewBase* t = twin()) t->flush();
}

void ScoreView::set_end(int col) {
  // A column beyond the longest score changes nothing.
  bool grew = col >= score->len;
  if (!score->ensure(col + 1)) return;
  ScoreViewBase* t = twin();
  if (score->end) {
    draw_end(false);
    if (t) t->draw_end(false);
  }
  score->end = col;
  for (ScoreViewBase* v : {static_cast<ScoreViewBase*>(this), t}) {
    if (!v) continue;
    if (grew) {
      v->scroll_range();
      v->redraw(true, 0);
    } else {
      v->draw_end(true);
    }
    v->flush();
  }
}

void ScoreView::toggle_note(int col, int line) {
  int last = note_end(score, line, col, true);
  bool on = !score->get_section(line, col)->selected();
  for (int c = col; c <= last; ++c) {
    Section* s = score->get_section(line, c);
    s->set_selected(on);
    s->set_selected2(false);
    if (on) selection.insert(line, c, static_cast<int>(s->sign()));
    else if (selection.contains(line, c)) selection.remove(line, c);
    draw_cell_both(c, line);
  }
}

void ScoreView::change_sign(int col, int line, int key) {
  int last = note_end(score, line, col, false);
  ScoreViewBase* t = twin();
  bool moves_up = key == act_sharp && (line % 7 == 0 || line % 7 == 4);
  bool moves_down = key == act_flat && (line % 7 == 3 || line % 7 == 6);
  show_tool(key);
  // B7 has no line above, G1 none below: nothing to do there.
  if ((moves_up && line == 0) || (moves_down && line == sclin_max - 1)) return;
  unsigned new_sign = key == act_sharp ? 1 : key == act_flat ? 2 : 0;
  for (int c = col; c <= last; ++c) {
    Section* q = score->get_section(line, c);
    if (t && t->mode == mode_keys) {
      int ty = t->key_row_y(line, static_cast<int>(q->sign()));
      int tx = t->col_x(c);
      t->dl.line(Surface::notes, 3, rgb::white, {tx, ty}, {tx + t->col_width, ty});
    }
    if (moves_up || moves_down) {
      int tl = moves_up ? line - 1 : line + 1;
      int steps = 0;
      for (Section* p = q; p && steps <= pool_size; p = p->next(), ++steps) p->set_sign(0);
      Section* target = score->get_section(tl, c);
      if (target->selected() && selects_in(score) && selection.contains(tl, c)) selection.remove(tl, c);
      *target = *q;
      if (q->selected() && selects_in(score) && selection.contains(line, c)) {
        selection.remove(line, c);
        selection.insert(tl, c, 0);
      }
      q->reset();
      draw_cell_both(c, tl);
    } else {
      int steps = 0;
      for (Section* p = q; p && steps <= pool_size; p = p->next(), ++steps) p->set_sign(new_sign);
      if (q->selected() && selects_in(score) && selection.contains(line, c)) {
        selection.remove(line, c);
        selection.insert(line, c, static_cast<int>(new_sign));
      }
    }
    draw_cell_both(c, line);
  }
}

void ScoreView::draw_gesture(int col, int line, int sign, int button) {
  bool sampled = app && app->sampled_notes;
  Section* q = score->get_section(line, col);
  if (!sampled) state = q->is_note() ? ms_erasing : ms_drawing;
  Section tmpl;
  tmpl.set_cat(cat_note);
  tmpl.set_colour(static_cast<unsigned>(app ? app->cur_colour : 0));
  tmpl.set_group(static_cast<unsigned>(score->group));
  tmpl.set_sign(static_cast<unsigned>(mode == mode_keys ? sign : score->lines[line].sign));
  tmpl.set_stacc(button == 2);
  tmpl.set_sampled(sampled);
  if (q->cat() == cat_note) {
    if (mode == mode_timing && zoomed) {
      if (button == 1) {
        q->set_start_off((q->start_off() + 1) % 3);
      } else if (button == 3) {
        q->set_end_off((q->end_off() + 1) % 3);
        if (q->end_off() == 0) draw_cell_both(col + 1, line);
      }
      if (col > 0) {
        const Section& prev = *score->get_section(line, col - 1);
        if (prev.is_note() && prev.end_off()) draw_cell_both(col - 1, line);
      }
      state = ms_idle;
    } else if (mode == mode_timing) {
      state = ms_idle;
    } else if (gesture_action == 'n') {
      tmpl.set_sign(q->sign());
      Section* p = q->find_or_add(&tmpl, score->kind);
      if (p && !p->holds_note()) {
        unsigned nx = p->next_ind();
        *p = tmpl;
        p->set_next_ind(nx);
      }
      state = ms_done;
    } else if (button == 1 || (button == 2 && q->sampled())) {
      if (q->selected() && selects_in(score) && selection.contains(line, col)) selection.remove(line, col);
      if (q->porta_delta()) draw_portando(*q, col, line, true);
      q->reset();
    } else if (button == 2) {
      bool st = !q->stacc();
      int steps = 0;
      for (Section* p = q; p && steps <= pool_size; p = p->next(), ++steps) p->set_stacc(st);
    }
  } else if (q->cat() == cat_empty) {
    if (mode == mode_timing && zoomed) state = ms_idle;
    else *q = tmpl;
  } else {
    report("sect cat %d?", static_cast<int>(q->cat()));
  }
  draw_cell_both(col, line);
}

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
      int nc = x_to_col(x);
      if (nc <= last_col) return;
      Section anchor = *score->get_section(anchor_line, anchor_col);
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
  flush();
  if (ScoreViewBase* t = twin()) t->flush();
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
  state = ms_idle;
  flush();
  if (ScoreViewBase* t = twin()) t->flush();
}

void ScoreView::drop() {
  ScoreViewBase* sv = selection.view;
  if (!sv || !sv->score) return;
  Score* src = sv->score;
  Score* dst = score;
  bool copying = state == ms_copy_time || state == ms_copy_pitch;
  bool in_time = state == ms_move_time || state == ms_copy_time;
  int off = drag_dcol + paste_off;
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
  if (in_time && dst->end && max_sel >= dst->end) {
    ScoreViewBase* t = twin();
    draw_end(false);
    if (t) t->draw_end(false);
    dst->end = max_sel + 1;
    if (dst->ensure(dst->end + 1) && dst->len > max_tc + 1) grew = true;
    draw_end(true);
    if (t) t->draw_end(true);
  }
  selection.view = this;
  selection.normalise();
  if (sv != this) {
    sv->flush();
    if (ScoreViewBase* t = sv->twin()) t->flush();
  }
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
  if (line == anchor_line) {
    report("portando: target on the same line");
    return;
  }
  Section* a = score->get_section(anchor_line, anchor_col);
  const Section* found = nullptr;
  int steps = 0;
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
  a->set_porta_dist(static_cast<unsigned>(dist - 1));
  draw_portando(*a, anchor_col, anchor_line, false);
}

void MusicView::mouse_down(int x, int y, int) {
  if (!score || y < 1) return;
  int line = (y - 1) / 4, col = x_to_col(x);
  if (line >= sclin_max || col < 0 || col >= score->len) return;
  int action = gesture_of(shift_gesture);
  gesture_action = action;
  if (action == act_none || action == act_shift) return;
  if (action != 'i') {
    report("unexpected key pressed");
    return;
  }
  show_tool('i');
  if (mode == mode_keys) {
    report("note info: not available in 'white keys' mode");
    return;
  }
  const Section& s = *score->get_section(line, col);
  if (s.is_note()) note_info(s, true);
}

void MusicView::mouse_up() {
  if (shift_gesture) {
    shift_gesture = false;
    return;
  }
  if (app && app->edit_hooks.tools_off) app->edit_hooks.tools_off();
  if (app) app->edit_action = 0;
}
