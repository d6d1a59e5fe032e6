// Drawing of the score views into their drawing lists.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/views/score_view.h"
#include "score/info_cmd.h"
#include "score/msg.h"
#include "score/score.h"

namespace {
constexpr int end_y0 = 70, end_y1 = 102;  // end marker: lines 17 to 25
constexpr int strip_text_y = 10;
constexpr int info_text_y0 = 12, info_text_dy = 10;  // info strip: baselines of the tune names

// The % operator keeps the sign of a, so m is added to bring the result into 0..m-1 for positive
// m: mod(-3, 12) is 9.
int mod(int a, int m) { return ((a % m) + m) % m; }
}  // namespace

int key_to_semitone(int key) {
  // Entries 6 and 7 are both semitone 6, two keys on the same pitch; a key outside the table
  // counts as 0.
  static const int semis[nr_keys] = {0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11};
  return key >= 0 && key < nr_keys ? semis[key] : 0;
}

ScoreViewBase::ScoreViewBase(int k, int w, int h) : kind(k), area_width(w), area_height(h) {
  // The table runs downwards in pitch from semitone 11, because row 0 of the keyboard is MIDI 107
  // and 107 % 12 is 11. It holds two octaves, so that a row within the octave plus a key shift of
  // up to 11 stays inside.
  static const bool white_key[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
  for (int k2 = 0; k2 < 12; ++k2) {
    int s = 11 - k2;
    uint32_t c = !white_key[s] ? no_row : s == 0 ? rgb::blue : rgb::grey;
    row_colours[k2] = row_colours[k2 + 12] = c;
  }
}

int ScoreViewBase::x_to_col(int x) const {
  // Floor division: a pointer left of the area gives a negative column.
  long v = static_cast<long>(x) + static_cast<long>(col_width) * first_col;
  // With col_width 6 and first_col 0, x = -1 gives q = 0 by truncation, which the next line lowers
  // to -1. The clamp keeps the cast to int in range.
  long q = v / col_width;
  if (v < 0 && q * col_width != v) --q;
  return static_cast<int>(std::clamp<long>(q, -1000000, 1000000));
}

int ScoreViewBase::key_row_y(int line, int sign) const {
  return 3 * (107 - lnr_to_midinr(line, sign)) + key_y_off;
}

int ScoreViewBase::note_y(int line, int sign) const {
  return mode == mode_keys ? key_row_y(line, sign) : line_y(line);
}

int ScoreViewBase::the_meter() const {
  // The score's own meter wins, then the application's, then 8. The result is at least 1 because
  // callers divide by it.
  int m = score && score->meter > 0 ? score->meter : app ? app->meter : 8;
  return m >= 1 ? m : 1;
}

int ScoreViewBase::key_semitone() const {
  if (key_source == 1) return app ? mod(app->chords_key, 12) : 0;
  if (key_source == 2 && score) return key_to_semitone(score->key);
  return 0;
}

uint32_t ScoreViewBase::row_color(int line, int sign) const {
  int m = lnr_to_midinr(line, sign);
  // The same index as in draw_keyboard, with the row written as 107 - m. For key semitone 2, MIDI
  // 98 gives 2 + 107 - 98 = 11, the blue entry, so the blue row follows the key note.
  return row_colours[mod(key_semitone() + 107 - m, 24)];
}

ScoreViewBase* ScoreViewBase::twin() const {
  // A linked view counts as twin just while it shows the same score; otherwise drawing a cell in
  // it would paint a note of another score.
  return linked && score && linked->score == score ? linked : nullptr;
}

void ScoreViewBase::flush() {
  dl.flush_segs();
  // Without a host the steps stay in the list; with one they are cleared after execution so that
  // they are not drawn again.
  if (!host) return;
  host->execute(dl);
  dl.clear_all();
}

void ScoreViewBase::flush_both() {
  flush();
  if (ScoreViewBase* t = twin()) t->flush();
}

void ScoreViewBase::redraw(bool clear, int delta) {
  if (!score) return;
  int n = visible_cols();
  int a = first_col, b = first_col + n;
  // A negative delta uncovers columns at the right, a positive one at the left: first_col 13, 40
  // visible columns and delta -3 draw columns 50 to 52. A shift of a full width or more leaves
  // nothing to keep, so all is cleared. Delta 0 without clear paints the whole visible range over
  // what is there.
  if (std::abs(delta) >= n || (delta == 0 && clear)) {
    dl.clear(Surface::notes);
    dl.clear(Surface::measure);
  } else if (delta < 0) {
    a = first_col + n + delta;
  } else if (delta > 0) {
    b = first_col + delta;
  }
  redraw_range(a, b);
  // The cast relies on kind_music being given by MusicView's constructor.
  if (kind == kind_music) {
    static_cast<MusicView*>(this)->draw_info();
  } else if (mode == mode_keys) {
    dl.map(Surface::signs, false);
    if (name_strip_flag) dl.map(Surface::name, true);
  } else {
    dl.map(Surface::signs, true);
    draw_signs();
    dl.map(Surface::name, false);
  }
  // The marks come after the cells, and the end line last, because it shares the note surface and
  // the cells would cover it.
  draw_marks();
  draw_end(true);
  flush();
}

void ScoreViewBase::redraw_range(int a, int b) {
  b = std::min(b, score->len);
  a = std::max(a, 0);
  if (mode == mode_keys) draw_keyboard(a, b);
  else draw_normal(a, b);
}

void ScoreViewBase::draw_normal(int a, int b) {
  int meter = the_meter();
  for (int l = 0; l < sclin_max; ++l) {
    int y = line_y(l);
    for (int c = a; c < b; ++c) {
      int x = col_x(c);
      if (line_colors[l] != rgb::white)
        dl.seg(Surface::notes, 1, line_colors[l], {x, y}, {x + col_width - 2, y});
      if (l % 2 == 0 && c % meter == 0) dl.seg(Surface::notes, 1, rgb::grey, {x, y - 1}, {x, y + 1});
    }
  }
  // The guide lines are closed off as their own steps here, so that the notes are painted over
  // them.
  dl.flush_segs();
  for (int l = 0; l < sclin_max; ++l) {
    int y = line_y(l);
    int sign = score->lines[l].sign;
    Section* row = score->get_section(l, 0);
    // Starts at first_col rather than at a: a link from a note further left can cross the redrawn
    // columns. Such a note is drawn again when the first note of its cell has a link.
    for (int c = std::max(first_col, 0); c < b; ++c) {
      const Section& s = row[c];
      if (!s.is_note()) continue;
      if (c < a && s.porta_delta() == 0) continue;
      int x = col_x(c);
      draw_note(s, {x, y}, {x + col_width, y}, sign);
      int steps = 0;
      for (const Section* p = &s; p && steps <= pool_size; p = p->next(), ++steps)
        if (p->is_note() && p->porta_delta() != 0) draw_portando(*p, c, l, false);
    }
  }
}

void ScoreViewBase::draw_keyboard(int a, int b) {
  int meter = the_meter();
  int key = key_semitone();
  for (int c = a; c < b; ++c)
    if (c % meter == 0) {
      int x = col_x(c);
      dl.seg(Surface::notes, 1, rgb::grey, {x, 2}, {x, key_y_off + 228});
    }
  for (int r = 0; r < key_rows; ++r) {
    // Rows without a colour are the black keys; they stay blank.
    uint32_t colour = row_colours[mod(r + key, 24)];
    if (colour == no_row) continue;
    int y = 3 * r + key_y_off;
    for (int c = a; c < b; ++c) {
      int x = col_x(c);
      dl.seg(Surface::notes, 1, colour, {x, y}, {x + col_width - 1, y});
    }
  }
  dl.flush_segs();
  for (int l = 0; l < sclin_max; ++l) {
    int sign = score->lines[l].sign;
    Section* row = score->get_section(l, 0);
    for (int c = std::max(first_col, 0); c < b; ++c) {
      const Section& s = row[c];
      if (!s.is_note() || (c < a && s.porta_delta() == 0)) continue;
      // Here the row depends on the pitch, so the sign counts in y, whereas draw_normal has one y
      // for the whole line.
      int x = col_x(c), y = key_row_y(l, s.sign());
      draw_note(s, {x, y}, {x + col_width, y}, sign);
      int steps = 0;
      for (const Section* p = &s; p && steps <= pool_size; p = p->next(), ++steps)
        if (p->is_note() && p->porta_delta() != 0) draw_portando(*p, c, l, false);
    }
  }
}

void ScoreViewBase::draw_note(const Section& s, DPoint from, DPoint to, int line_sign) {
  int cidx = s.next() ? chain_colour : static_cast<int>(s.colour());
  int x = from.x, y = from.y, cell_end = to.x;
  // Zoomed, each unit of offset is 6 pixels: start_off 1 moves the left end 6 pixels right, and
  // end_off 1 carries the right end 6 pixels past the cell. Unzoomed, the offsets show in the
  // timing mode's colours alone.
  if (zoomed) {
    from.x += 6 * static_cast<int>(s.start_off());
    to.x += 6 * static_cast<int>(s.end_off());
  }
  uint32_t pen = rgb::black, pen2 = no_rgb2;
  switch (mode) {
    case mode_timing:
      // A late start wins over a late end. Zoomed, the late end is not coloured here because it
      // gets its own blue piece below.
      pen = s.start_off() ? rgb::red : s.end_off() && !zoomed ? rgb::blue : rgb::dark_grey;
      break;
    case mode_accid: {
      unsigned sg = s.sign();
      // Grey means that the note agrees with its line's sign. Of the notes that differ, sign 0 is
      // black, 1 is red and 2 is blue.
      if (s.sampled() || static_cast<int>(sg) == line_sign) pen = rgb::grey;
      else if (line_sign == 0) pen = sg == 1 ? rgb::red : rgb::blue;
      else if (line_sign == 1) pen = sg == 0 ? rgb::black : rgb::blue;
      else pen = sg == 0 ? rgb::black : rgb::red;
      break;
    }
    default:
      pen = note_rgb(cidx);
      if (s.selected())
        pen2 = cidx == 3 || cidx == 5 || cidx == chain_colour ? rgb::white : rgb::grey;
  }
  auto sampled_sign = [&] {
    if (s.sign() == 1) dl.fill_rect(Surface::notes, rgb::white, x + 3, y - 2, 3, 2);
    else if (s.sign() == 2) dl.fill_rect(Surface::notes, rgb::white, x + 3, y + 1, 3, 2);
  };
  // In the line modes a sampled note is a small cross of fixed width, so offsets and staccato do
  // not affect it. In the keys mode it goes on as a bar and gets its sign notch at the end.
  if (s.sampled() && mode != mode_keys) {
    dl.line(Surface::notes, 1, pen, {x, y - 2}, {x + 6, y + 1}, pen2);
    dl.line(Surface::notes, 1, pen, {x, y - 1}, {x + 6, y + 2}, pen2);
    dl.line(Surface::notes, 1, pen, {x, y + 1}, {x + 6, y - 2}, pen2);
    dl.line(Surface::notes, 1, pen, {x, y + 2}, {x + 6, y - 1}, pen2);
    sampled_sign();
    return;
  }
  if (s.stacc()) to.x -= 2;
  if (mode == mode_timing && zoomed && s.end_off()) {
    dl.line(Surface::notes, 3, pen, from, {cell_end, y});
    dl.line(Surface::notes, 3, rgb::blue, {cell_end, y}, to);
  } else {
    dl.line(Surface::notes, 3, pen, from, to, pen2);
  }
  // A white line along the upper edge thins the bar for sign 1, along the lower edge for sign 2.
  // The keys mode needs neither, as the row tells the pitch.
  if (s.sampled()) sampled_sign();
  else if (mode != mode_keys && s.sign() == 1) dl.line(Surface::notes, 1, rgb::white, {x + 2, y - 1}, {to.x, y - 1});
  else if (mode != mode_keys && s.sign() == 2) dl.line(Surface::notes, 1, rgb::white, {x + 2, y + 1}, {to.x, y + 1});
}

void ScoreViewBase::draw_portando(const Section& s, int col, int line, bool erase) {
  int target = line + s.porta_delta();
  if (s.porta_delta() == 0 || target < 0 || target >= sclin_max) return;
  // A link starts at the right edge of its note's column. With width 6 and first_col 0, a note in
  // column 4 with distance 2 goes from x 30 to x 42, the left edge of column 7; distance 0 is a
  // vertical line.
  int x0 = (col - first_col + 1) * col_width;
  int x1 = x0 + static_cast<int>(s.porta_dist()) * col_width;
  // Links that lie wholly off the area are left out.
  if (std::max(x0, x1) < 0 || std::min(x0, x1) > area_width) return;
  int y0 = note_y(line, s.sign());
  // The target's own sign is not looked up: in the keys mode the link ends on the row of sign 0.
  int y1 = mode == mode_keys ? key_row_y(target, 0) : line_y(target);
  dl.line(Surface::notes, 1, erase ? rgb::white : note_rgb(static_cast<int>(s.colour())), {x0, y0}, {x1, y1});
}

bool ScoreViewBase::shows_links() const {
  if (!score) return false;
  constexpr int longest = 33;  // columns a link reaches to the right of its note
  int to = std::min(score->len, first_col + visible_cols() + 1);
  for (int l = 0; l < sclin_max; ++l)
    for (int c = std::max(0, first_col - longest); c < to; ++c) {
      int steps = 0;
      for (const Section* p = score->get_section(l, c); p && steps <= pool_size; p = p->next(), ++steps)
        if (p->is_note() && p->porta_delta()) return true;
    }
  return false;
}

void ScoreViewBase::draw_cell(int col, int line) {
  if (!score || col < 0 || col >= score->len || line < 0 || line >= sclin_max) return;
  int x = col_x(col);
  if (x + col_width < 0 || x > area_width) return;
  const Section& s = *score->get_section(line, col);
  int y = note_y(line, s.sign());
  // The cell is wiped in white first, then its note or background is put back. Key rows lie 3
  // pixels apart, so the wipe is narrower there and spares the rows next to it.
  dl.line(Surface::notes, mode == mode_keys ? 3 : 5, rgb::white, {x, y}, {x + col_width, y});
  if (s.cat() == cat_note) {
    draw_note(s, {x, y}, {x + col_width, y}, score->lines[line].sign);
  } else if (s.cat() == cat_empty) {
    if (mode == mode_keys) {
      uint32_t c = row_color(line, s.sign());
      if (c != no_row) dl.line(Surface::notes, 1, c, {x, y}, {x + col_width - 1, y});
    } else {
      // Restores what draw_normal paints in an empty cell: the guide line and, on even lines at a
      // measure start, the tick.
      dl.line(Surface::notes, 1, line_colors[line], {x, y}, {x + col_width - 2, y});
      if (line % 2 == 0 && col % the_meter() == 0) dl.line(Surface::notes, 1, rgb::grey, {x, y - 1}, {x, y + 1});
    }
  } else {
    report("section cat %d?", static_cast<int>(s.cat()));
  }
}

void ScoreViewBase::draw_cell_both(int col, int line) {
  draw_cell(col, line);
  if (ScoreViewBase* t = twin()) t->draw_cell(col, line);
}

void ScoreViewBase::draw_feedback(int col, int line, int sign, bool erase) {
  // Repainting the cell brings back whatever the grey bar covered. Neither branch flushes, so the
  // caller has to.
  if (erase) {
    draw_cell(col, line);
    return;
  }
  int x = col_x(col);
  if (x + col_width < 0 || x > area_width) return;
  int y = note_y(line, sign);
  dl.line(Surface::notes, 3, rgb::dark_grey, {x, y}, {x + col_width, y});
}

void ScoreViewBase::draw_end_line(uint32_t colour) {
  int x = col_x(score->end);
  if (x < 0 || x > area_width) return;
  dl.line(Surface::notes, 1, colour, {x, end_y0}, {x, end_y1});
}

void ScoreViewBase::draw_end(bool) {
  if (score && score->end) draw_end_line(rgb::black);
}

void ScoreView::draw_end(bool on) {
  if (!score || !score->end) return;
  if (on) {
    draw_end_line(rgb::black);
    return;
  }
  draw_end_line(rgb::white);
  // The white line also cuts through the cells right of the marker, so those on the lines it spans
  // are painted again.
  if (mode != mode_keys && score->end < score->len)
    for (int l = 17; l <= 24; ++l) draw_cell(score->end, l);
}

void ScoreViewBase::draw_signs() {
  dl.clear(Surface::signs);
  if (!score) return;
  for (int l = 0; l < sclin_max; ++l) {
    int sg = score->lines[l].sign;
    if (sg != 1 && sg != 2) continue;
    int x = ((l % 2 == 1) != ((l / 7) % 2 == 1)) ? 7 : 2;
    dl.sign(Surface::signs, sg == 1, {x, 4 * l - 1});
  }
}

void ScoreViewBase::draw_measure_nrs() {
  int meter = the_meter();
  int c = std::max(first_col, 0);
  // Moves on to the first measure start at or after c: column 10 with meter 8 adds 6 and gives
  // column 16, measure 2.
  c += mod(-c, meter);
  for (; c < score->len; c += meter) {
    int x = col_x(c);
    if (x >= area_width) break;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", c / meter);
    dl.text(Surface::measure, rgb::black, {x, strip_text_y}, buf);
  }
}

void ScoreViewBase::draw_marks() {
  dl.clear(Surface::measure);
  if (!score) return;
  draw_measure_nrs();
  if (play_start > 0) {
    int x = col_x(play_start);
    // The limits are wider by the triangle's 6 pixels, so a mark partly in the strip is still
    // drawn.
    if (x >= -6 && x <= area_width)
      dl.fill_tri(Surface::measure, rgb::red, {x, 10}, {x + 6, 5}, {x, 0});
  }
  if (play_stop > 0) {
    // The stop column is played too, so its mark stands at that column's right edge and points
    // back to it.
    int x = col_x(play_stop + 1);
    if (x >= 0 && x <= area_width + 6)
      dl.fill_tri(Surface::measure, rgb::red, {x, 10}, {x, 0}, {x - 6, 5});
  }
}

void ScoreViewBase::set_mark(int x, int button) {
  if (!score) return;
  int col = x_to_col(x);
  if (button == 1) {
    // A second click on the same column takes the mark away. A stop before the start is logged,
    // but both marks are kept.
    play_start = col == play_start ? 0 : col;
    if (play_stop >= 0 && play_stop < play_start) report("stop < start");
  } else if (button == 3) {
    play_stop = col == play_stop ? -1 : col;
    if (play_start > 0 && play_stop >= 0 && play_stop < play_start) report("stop < start");
  } else if (button == 2) {
    play_start = 0;
    play_stop = -1;
  }
  draw_marks();
  flush();
}

MusicView::MusicView(int w, int h) : ScoreViewBase(kind_music, w, h) {
  // The view owns this score and deletes it in its destructor.
  score = new Score(nullptr, music_len0, kind_music);
}

MusicView::~MusicView() { delete score; }

void MusicView::draw_info() {
  dl.clear(Surface::info);
  if (!score || !score->info) return;
  for (int c = std::max(first_col, 0); c < score->len && col_x(c) < area_width; ++c) draw_info_col(c);
}

void MusicView::draw_info_col(int col) {
  if (!score || !score->info || col < 0 || col >= score->len) return;
  int x = col_x(col), y = info_text_y0;
  // The first record lies in the array itself and further ones hang on next_rec. Tune names are
  // stacked downwards; other tags take no room.
  for (const InfoCmd* r = &score->info[col]; r; r = r->next_rec) {
    if (r->tag != info_tune) continue;
    // The name is a fixed array from outside input: never read past it.
    std::string name(r->value.name, strnlen(r->value.name, sizeof r->value.name));
    dl.text(Surface::info, rgb::black, {x, y}, name.c_str());
    y += info_text_dy;
  }
}

void ScoreView::show_chord_name(const char* text) {
  // A null text keeps the last name, which lets an expose repaint the strip.
  if (text) chord_name = text;
  dl.clear(Surface::name);
  dl.text(Surface::name, rgb::black, {2, strip_text_y}, chord_name.c_str());
  // Changes the text step just added, so it must directly follow dl.text and come before flush
  // empties the list. The host reads count 1 as "centre".
  dl.steps.back().count = 1;  // centred in the strip
  flush();
}
