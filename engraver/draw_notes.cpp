/*
 * Turns laid-out notes and rests into PostScript text appended to the output buffer. draw_note
 * writes the head at the stem first, then the stem or flag, the ledger lines and the remaining
 * heads, all heads going through draw_head; draw_rest works alone. Stem and ledger operators are
 * given no x, so they depend on the position left by the symbol written just before them, and the
 * order of writing matters. Heights are relative to the staff, and staff_at supplies the staff's
 * own y.
 */
#include "engraver/draw_notes.h"

#include <algorithm>

#include "engraver/symbol_facts.h"
#include "engraver/out_buffer.h"
#include "engraver/ps_format.h"

namespace {

constexpr const char* rest_glyphs[] = {"r64", "r32", "r16", "r8", "r4", "r2", "r1", "r0", "r00"};
constexpr const char* accidental_names[] = {"", "sh", "nt", "ft", "dsh", "dft"};

enum HeadKind { head_black = 0, head_open = 1, head_whole = 2, head_breve = 3 };

struct Shape {
  int kind = head_black;
  int dots = 0;
};

// Head kind and dots of one head's length.
Shape head_shape(int a, bool square_breve) {
  // Halves d from 3072 until it no longer exceeds a, which must be at least 1; draw_head sees to
  // that. Example: 1152 stops at 768, an open head, and 2 * 1152 == 3 * 768 gives one dot. A
  // length matching none of the ratios gets no dots.
  Shape s;
  int d = 6144;
  if (a < 6144) {
    d = 3072;
    for (int i = 0; i < 12 && d > a; ++i) d /= 2;
  }
  if (d == 6144 || (d == 3072 && square_breve)) s.kind = head_breve;
  else if (d >= 1536) s.kind = head_whole;
  else if (d == 768) s.kind = head_open;
  if (a == d) s.dots = 0;
  else if (2 * a == 3 * d) s.dots = 1;
  else if (4 * a == 7 * d) s.dots = 2;
  else if (8 * a == 15 * d) s.dots = 3;
  return s;
}

float staff_at(const NoteDrawEnv& env, int staff) {
  return static_cast<size_t>(staff) < env.staff_y.size() ? env.staff_y[static_cast<size_t>(staff)] : 0;
}

int top(const LayoutSymbol& n) { return std::clamp<int>(n.top_head, 0, max_heads - 1); }

// Pitch 18 is the bottom line (0) and pitch 26 the top line (24); a step is 3 units, so even
// pitches lie on lines.
float head_y(int pitch) { return 3.0f * static_cast<float>(pitch) - 54; }

bool on_line(int pitch) { return pitch % 2 == 0; }

void ledger(OutBuffer& out, const char* name, float y) { ps_append(out.text(), " %.1f %s", y, name); }

}  // namespace

void draw_head(OutBuffer& out, float x, const LayoutSymbol& n, int r, const NoteDrawEnv& env) {
  float sy = staff_at(env, n.staff);
  int pitch = n.pitches[r];
  float off = n.head_offsets[r];
  float y = sy + head_y(pitch);
  bool stem_head = n.stem_dir < 0 ? r == top(n) : r == 0;
  // For a shared head only x and y are defined, because the stem that draw_note writes next still
  // needs a position.
  if ((n.layout_flags & lf_shared_head) && stem_head) {
    ps_append(out.text(), "/x %.1f def /y %.1f def", x + off, y);
    return;
  }
  int len = head_length(&n, r) > 0 ? head_length(&n, r) : n.duration;
  Shape shape = head_shape(std::max(len, 1), env.square_breve);
  bool percussion = n.clef.type == ClefType::perc;
  ps_append(out.text(), "%.1f %.1f ", x + off, y);
  const char* glyph;
  if (is_grace(&n)) glyph = "ghd";
  else if (percussion && accidental(&n, r)) glyph = "2 copy /y exch def /x exch def dsh0";
  else if (shape.kind == head_whole) glyph = len >= 3072 ? "HDD" : "HD";
  else if (shape.kind == head_breve) glyph = len > 6143 ? "longa" : "breve";
  else if (shape.kind == head_open) glyph = "Hd";
  else glyph = "hd";
  out.commit(glyph);
  // A head on the other side of the stem has its own ledger line.
  if (off != 0 && (pitch <= 16 || pitch >= 28)) {
    // A head off the line takes the line on its staff side: pitch 15 has y -9 and its line at -6,
    // pitch 29 has y 33 and its line at 30.
    float ly = head_y(pitch);
    if (!on_line(pitch)) ly += pitch <= 16 ? 3 : -3;
    ledger(out, "hl", sy + ly);
  }
  if (shape.dots > 0) {
    // The head's own offset is taken off again, so that dots of displaced and normal heads start
    // from the same column.
    float dx = n.head_shift_max + 8 - off;
    bool lone_flag_up = n.top_head == 0 && n.flag_count > 0 && n.stem_dir > 0 &&
                        (n.layout_flags & lf_word_start) && word_end(&n);
    if (lone_flag_up && on_line(pitch)) dx += 5;
    if (shape.kind == head_open) dx += 1;
    if (shape.kind >= head_whole) dx += 2;
    int shift = on_line(pitch) ? (n.dot_shift ? n.dot_shift : 3) : 0;
    for (int i = 0; i < shape.dots; ++i, dx += 3.5f) ps_append(out.text(), " %.1f %d dt", dx, shift);
  }
  int acc = accidental(&n, r);
  if (acc > 0 && acc <= 5 && !percussion)
    ps_append(out.text(), " %.1f %s%s", -n.accidental_offsets[r], is_grace(&n) ? "g" : "",
              accidental_names[acc]);
}

void draw_note(OutBuffer& out, const LayoutSymbol& n, bool with_flag, const NoteDrawEnv& env) {
  int stem_head = n.stem_dir < 0 ? top(n) : 0;
  draw_head(out, n.x, n, stem_head, env);
  if (!no_stem(&n) && n.stem_dir != 0) {
    float dir = n.stem_dir > 0 ? 1.0f : -1.0f;
    // Positive for both directions: from y_ref 12 to an end at -9 a down stem gives 21, which
    // straight flags turn back into -21.
    float len = (n.stem_end_y - n.y_ref) * dir;
    char ud = n.stem_dir > 0 ? 'u' : 'd';
    // Straight flags take one procedure for both directions: a negative
    // length is a down stem.
    if (with_flag && n.flag_count > 0)
      ps_append(out.text(), " %d %.1f s%c%c", n.flag_count, env.straight_flags ? len * dir : len,
                is_grace(&n) ? 'g' : 'f', env.straight_flags ? 's' : ud);
    else
      ps_append(out.text(), " %.1f %c%c", len, is_grace(&n) ? 'g' : 's', ud);
  }
  float sy = staff_at(env, n.staff);
  const char* hl = is_grace(&n) ? "ghl" : head_kind(&n) >= head_whole ? "hl1" : "hl";
  // Must come before the other heads, while the stem head is the last one written. A low_head_y of
  // -15 gives lines at -6 and -12; the limit of 3000 bounds the loop.
  for (int y = -6; y >= n.low_head_y && y > -3000; y -= 6) ledger(out, hl, sy + static_cast<float>(y));
  for (int y = 30; y <= n.high_head_y && y < 3000; y += 6) ledger(out, hl, sy + static_cast<float>(y));
  for (int r = 0; r <= top(n); ++r) {
    if (r == stem_head) continue;
    out.commit(" ");
    draw_head(out, n.x, n, r, env);
  }
  out.commit("\n");
}

void draw_rest(OutBuffer& out, const LayoutSymbol& r, const NoteDrawEnv& env) {
  if (invisible(&r)) return;
  float sy = staff_at(env, r.staff);
  float y = r.y_ref;
  // A rest as long as the measure is centred between its neighbours: with x 100 and 180 it stands
  // at 140. It returns before the dots, so a 3/4 measure rest has none.
  if (env.measure_length > 0 && r.duration == env.measure_length) {
    const LayoutSymbol* prev = r.voice_prev;
    while (prev && (is(prev, LayoutType::tempo) || is(prev, LayoutType::part))) prev = prev->voice_prev;
    float from = prev ? prev->x : 0;
    float to = r.voice_next ? r.voice_next->x : env.line_width;
    ps_append(out.text(), "%.1f %.1f r1", (from + to) / 2, sy + y);
    if (y >= 24 || y < -6) ledger(out, "hl", sy + y + 6);
    out.commit("\n");
    return;
  }
  // No flags means index 4, r4; four flags give r64 and -4 gives r00. Counts beyond either end use
  // the last glyph there.
  int index = std::clamp(4 - r.flag_count, 0, 8);
  ps_append(out.text(), "%.1f %.1f %s", r.x + r.head_offsets[0], sy + y, rest_glyphs[index]);
  switch (r.flag_count) {
    case -2:  // whole
      if (y >= 24 || y < -6) ledger(out, "hl", sy + y + 6);
      break;
    case -1:  // half
      if (y > 29 || y < -5) ledger(out, "hl", sy + y);
      break;
    case -3:  // breve
    case -4:  // longa
      if (y > 23) ledger(out, "hl", sy + y + 6);
      if (r.flag_count == -3 && y <= -6) ledger(out, "hl", sy + y);
      if (r.flag_count == -4 && y <= 0) ledger(out, "hl", sy + y - 6);
      break;
    default: break;
  }
  // A rest sets no head position for dt: its dots are placed directly.
  float dx = 8;
  for (int i = 0; i < r.dot_count && i < 4; ++i, dx += 3.5f)
    ps_append(out.text(), " %.1f %.1f 1.2 fdot", r.x + r.head_offsets[0] + dx, sy + y + 3);
  out.commit("\n");
}
