// Mouse editing of notes: the gesture state machine of the score views.
#include <algorithm>
#include <string>
#include <cstdlib>

#include "app/app.h"
#include "app/views/cell_ops.h"
#include "app/views/edit_util.h"
#include "app/views/score_view.h"
#include "app/views/selection.h"
#include "score/msg.h"
#include "score/scores.h"
#include "score/score.h"

namespace edit_util {
// A held key wins over the chosen tool and also becomes the tool. Shift is no action of its own:
// it only sets shift, and the tool chosen before is returned.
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

// Walks right while the next cell continues the note. A staccato or sampled cell ends its note at
// once, so starting on one gives col itself. The last column is tested before c + 1 is read: with
// len 8 the walk stops at 7.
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
  static const char* const words[nr_colours] = {"black", "red", "blue", "green", "purple", "brown"};
  static const char* const signs[4] = {"", "sign=sharp", "sign=flat", ""};
  report("note info:");
  int steps = 0;
  // The step limit ends the walk even if the chain is linked in a ring; the other chain loops here
  // are bounded the same way.
  for (const Section* p = &head; p && steps <= pool_size; p = p->next(), ++steps) {
    if (!p->holds_note()) continue;
    const char* word = p->colour() < nr_colours ? words[p->colour()] : "?";
    std::string line = "   color=" + std::string(word) + " #90group=" + std::to_string(p->group()) + " ";
    const char* sg = signs[p->sign()];
    if (p->sampled()) line += std::string("#140(sampled)#200") + sg + " ";
    else if (p->stacc()) line += std::string("#140") + sg + " #210stacc ";
    else line += std::string("#140") + sg + " ";
    if (with_src) {
      unsigned src = p->src_tune();
      line += std::string("#250src=") + (src > 126 ? "?" : tn.name(static_cast<int>(src)));
    }
    report("%s", line.c_str());
  }
}
}  // namespace edit_util

using namespace edit_util;

void ScoreView::tools_off() { edit_util::tools_off(); }

// Finds the cell and the action, then leaves in state how the gesture goes on, ms_done where the
// click did everything. state goes back to idle first, so a click outside the lines drops an
// earlier gesture.
void ScoreView::mouse_down(int x, int y, int button) {
  if (!score) return;
  bool shift = false;
  int action = gesture_of(shift);
  state = ms_idle;
  int col = x_to_col(x), line = 0, sign = 0;
  if (!y_to_line(y, col, line, sign) || col < 0) return;
  // Button 3 sets the end of the score, except in the zoomed timing view, where draw_gesture uses
  // it for the note's end offset. Only set_end takes a column beyond len, since it can lengthen
  // the score.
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
        // On a note just that note is toggled and state stays idle; on any other cell a column
        // selection begins.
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
        // A click on a linked note removes the link. draw_portando comes first, while the cell
        // still holds the distances it draws from.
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
  flush_both();
}

void ScoreView::set_end(int col) {
  // A column beyond the longest score changes nothing.
  bool grew = col >= score->len;
  // ensure can lengthen the score, so grew had to be taken before it. With len 32, column 40 asks
  // for 41 columns, and both views then need a new scroll range and a full redraw instead of just
  // the mark.
  if (!score->ensure(col + 1)) return;
  ScoreViewBase* t = twin();
  // The old mark is handled in both views while score->end still holds its column; an end of 0
  // counts as no mark.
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

// The clicked cell decides for the rest of the note: all cells from col to its end take the
// opposite of that cell's state, whatever they had before. Cells left of col are not touched.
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
    // In white-keys mode the row depends on the sign, so the old bar is painted over while q still
    // has its old sign; later key_row_y could give another row.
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
      // The target cell is about to be overwritten, so its selection entry goes first. The moved
      // note's own entry then follows it to the new line with sign 0.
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
      // The selection lists a cell together with its sign, so the entry is taken out and put in
      // again with the new one.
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
  // The first cell decides the gesture: begun on a note it erases, elsewhere it draws. For sampled
  // notes state keeps the idle value set by mouse_down.
  if (!sampled) state = q->is_note() ? ms_erasing : ms_drawing;
  Section tmpl;
  tmpl.set_cat(cat_note);
  tmpl.set_colour(static_cast<unsigned>(app ? app->cur_colour : 0));
  tmpl.set_group(static_cast<unsigned>(score->group));
  // In white-keys mode the clicked row gives the sign, in the other modes the line's own sign
  // does.
  tmpl.set_sign(static_cast<unsigned>(mode == mode_keys ? sign : score->lines[line].sign));
  tmpl.set_stacc(button == 2);
  tmpl.set_sampled(sampled);
  if (q->cat() == cat_note) {
    if (mode == mode_timing && zoomed) {
      if (button == 1) {
        // Each click steps the offset through 0, 1, 2 and back to 0; the end offset below goes the
        // same way.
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
      // The added note takes the sign of the cell's head, not of the line, so the notes of one
      // chain agree in sign.
      tmpl.set_sign(q->sign());
      Section* p = q->find_or_add(&tmpl, score->kind);
      if (p && !p->holds_note()) {
        // Copying tmpl overwrites the whole cell, link included, so the link is saved and put
        // back; otherwise the rest of the chain would be lost. A cell that already holds a note is
        // left alone.
        unsigned nx = p->next_ind();
        *p = tmpl;
        p->set_next_ind(nx);
      }
      state = ms_done;
    } else if (button == 1 || (button == 2 && q->sampled())) {
      // The selection entry and the portando line are dealt with before reset, which wipes the
      // cell they depend on.
      if (q->selected() && selects_in(score) && selection.contains(line, col)) selection.remove(line, col);
      if (q->porta_delta()) draw_portando(*q, col, line, true);
      q->reset();
    } else if (button == 2) {
      // The head decides for the whole chain, so mixed notes end up alike.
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

void MusicView::mouse_down(int x, int y, int) {
  if (!score || y < 1) return;
  int line = (y - 1) / 4, col = x_to_col(x);
  if (line >= sclin_max || col < 0 || col >= score->len) return;
  // Shift is stored in the view because mouse_up needs it to decide about the tool.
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

// A click with Shift keeps the tool for the next click; without it the release switches the tools
// off.
void MusicView::mouse_up() {
  if (shift_gesture) shift_gesture = false;
  else edit_util::tools_off();
}
