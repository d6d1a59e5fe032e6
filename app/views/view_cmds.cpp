// Showing scores in the views, zoom, scroll, display mode and meter.
#include <algorithm>

#include "app/app.h"
#include "app/views/score_view.h"
#include "app/views/selection.h"
#include "score/msg.h"
#include "score/scores.h"
#include "score/score.h"

ScoreView::ScoreView(int nr, int w, int h) : ScoreViewBase(0, w, h) {
  if (nr < 0 || nr > 1) {
    report("Array: index=%d (>=%d)", nr, 2);
    nr = 0;
  }
  view_nr = nr;
}

void ScoreViewBase::scroll_range() {
  if (host && score) host->set_scroll(col_width * score->len + 10, col_width * first_col);
}

void ScoreView::set_score(Score* sc, bool redraw_now) {
  // Must come before score changes: reset unmarks and redraws the cells in the score this view
  // still holds.
  if (selection.view == this && score != sc) selection.reset();
  score = sc;
  if (!sc) return;
  if (host) {
    host->set_group(sc->group);
    host->set_name(tune_name(sc));
  }
  // Start 0 and stop -1 stand for "no mark", as in set_mark.
  play_start = 0;
  play_stop = -1;
  first_col = 0;
  if (host) host->set_scroll(col_width * sc->len + 10, 0);
  if (redraw_now) redraw(true, 0);
}

void ScoreView::group_cmd(int g) {
  if (!score) return;
  score->set_group(g);
  if (app && app->edit_hooks.score_changed) app->edit_hooks.score_changed();
}

void ScoreView::unshow() {
  Score* old = score;
  if (!old) return;
  // Needs the old score too, so it runs before the pointer is cleared.
  if (selection.view == this) selection.reset();
  score = nullptr;  // first, so that the linked view does not come back here
  if (linked && linked->score == old) static_cast<ScoreView*>(linked)->unshow();
  dl.clear(Surface::notes);
  dl.map(Surface::name, false);
  if (host) host->set_name("");
  flush();
}

bool ScoreView::y_to_line(int y, int col, int& line, int& sign) const {
  if (!score) return false;
  // Rows are 3 pixels apart, MIDI 107 on top, and the + 1 centres each row on its line: offsets 5
  // to 7 from key_y_off give row 2, MIDI 105.
  if (mode == mode_keys) {
    // Far off the area the MIDI number is range-checked before it is used.
    long m = 107 - (static_cast<long>(y) - key_y_off + 1) / 3;
    if (m < 0 || m > 127) return false;
    if (!midinr_to_lnr_int(static_cast<int>(m), line, sign, score->signs_mode)) return false;
    if (col < 0 || col >= score->len || score->get_section(line, col)->is_note()) return true;
    int want = static_cast<int>(m);
    // One pitch can be spelled on two neighbouring lines. When the computed cell is free, a note
    // of the same pitch next to it is taken instead, so that a click finds the note drawn in that
    // row.
    for (int nb : {line - 1, line + 1}) {
      if (nb < 0 || nb >= sclin_max) continue;
      const Section& s = *score->get_section(nb, col);
      if (s.is_note() && lnr_to_midinr(nb, s.sign()) == want) {
        line = nb;
        sign = static_cast<int>(s.sign());
        return true;
      }
    }
    return true;
  }
  if (y < 1) return false;
  line = (y - 1) / 4;
  if (line >= sclin_max) return false;
  sign = score->lines[line].sign;
  return true;
}

void ScoreViewBase::zoom_cmd(bool on) {
  if (on == zoomed) return;
  zoomed = on;
  col_width = on ? col_width_zoomed : col_width_normal;
  if (!score) return;
  // Zooming in keeps 13 columns from the first one on: with length 100, column 95 becomes 87.
  // Zooming out divides by 3, and a score of 40 columns or fewer starts at 0.
  if (on) first_col = std::max(0, std::min(first_col, score->len - 13));
  else first_col = score->len > 40 ? first_col / 3 : 0;
  if (host) host->set_arrow_step(col_width);
  scroll_range();
  redraw(true, 0);
}

void ScoreViewBase::scroll_cmd(int value, bool repeating) {
  if (kind != kind_music && host) host->set_arrow_step(col_width);
  if (!score) return;
  int nf = std::max(0, value / col_width);
  if (nf == first_col && !repeating) return;
  int delta = first_col - nf;
  // The pixels already drawn are moved, and redraw fills just the uncovered columns. From column
  // 10 to 13 delta is -3, so the picture goes three columns left.
  dl.shift(Surface::notes, col_width * delta);
  first_col = nf;
  redraw(false, delta);
}

void ScoreViewBase::display_cmd(int index) {
  static const int score_modes[] = {mode_instr, mode_timing, mode_accid, mode_keys};
  static const int music_modes[] = {mode_instr, mode_timing, mode_keys};
  int n = kind == kind_music ? 3 : 4;
  if (index < 0 || index >= n) {
    report("Array: index=%d (>=%d)", index, n);
    index = 0;
  }
  int m = kind == kind_music ? music_modes[index] : score_modes[index];
  // Choosing the keys mode twice in a row toggles its vertical offset; another mode in between
  // leaves the offset as it is.
  if (m == mode_keys && prev_mode == mode_keys)
    key_y_off = key_y_off == key_y_normal ? key_y_shifted : key_y_normal;
  prev_mode = m;
  mode = m;
  redraw(true, 0);
}

void ScoreViewBase::set_meter(int meter) {
  if (!score || meter < 1 || meter == score->meter) return;
  score->meter = meter;
  redraw(true, 0);
}

int meter_of_pos(int pos) {
  if (pos < 0) return 0;  // a click without motion: nothing chosen
  if (pos >= nr_std_meters) {
    report("Array: index=%d (>=%d)", pos, nr_std_meters);
    pos = 0;
  }
  return std_meters[pos];
}
