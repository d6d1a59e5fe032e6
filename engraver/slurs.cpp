/*
 * Draws the slurs and ties of one voice on one line as filled curves. For slurs, draw_voice_slurs
 * pairs starts with ends and hands each pair to draw_slur, which picks side, ends and height; for
 * ties, draw_voice_ties walks from note to note, and draw_tie_set picks the heads to join. Both
 * paths end in draw_curve, but slurs write y as staff fields while ties add a known staff
 * position, so ties need the staves already placed. A direction of 1 bulges upwards, -1 downwards.
 * Each slur with a real end widens the extents of the symbols it covers, so drawing order matters.
 */
#include "engraver/slurs.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engraver/symbol_facts.h"
#include "engraver/messages.h"
#include "engraver/out_buffer.h"
#include "engraver/ps_format.h"

namespace {

bool has_duration(const LayoutSymbol* s) { return is(s, LayoutType::note) || is(s, LayoutType::rest); }

// The clamp keeps the result a valid index into the per-head arrays, whatever top_head holds.
int top(const LayoutSymbol* s) { return std::clamp<int>(s->top_head, 0, max_heads - 1); }

// Curves are cut at such a bar. A bar with another code still counts when it has a text that does
// not begin with '1', an empty text included.
bool closes_section(const LayoutSymbol* s) {
  if (!is(s, LayoutType::bar)) return false;
  switch (s->bar_code) {
    case 0x13: case 0x21: case 0x41: case 0x44: return true;
    default: return s->bar_text && s->bar_text[0] != '1';
  }
}

// One point of a curve: x and y, the y as a staff field when staff >= 0.
void point(OutBuffer& out, int staff, float x, float y) {
  ps_append(out.text(), "%.1f ", x);
  if (staff >= 0) {
    out.staff_y_field(staff, y);
    out.commit(" ");
  } else {
    ps_append(out.text(), "%.1f ", y);
  }
}

// True for a note that both starts and ends its word, so it shares a beam with no neighbour.
bool lone(const LayoutSymbol* s) { return (s->layout_flags & lf_word_start) && word_end(s); }

// Needed before std::clamp, which passes a NaN through because both of its comparisons fail.
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// One real stem pointing down is enough for 1. Otherwise the answer is -1, unless there are no
// stems at all and the first pitch of every note is above 11: stemless notes at 12 and 14 give 1,
// at 11 and 14 give -1. A null b, or one not found, makes the scan run to the end of the voice's
// list.
int slur_direction(const LayoutSymbol* a, const LayoutSymbol* b) {
  bool any_stem = false, all_high = true;
  for (const LayoutSymbol* s = a; s; s = s->voice_next) {
    if (is(s, LayoutType::note)) {
      if (s->stem_dir != 0 && !no_stem(s)) {
        any_stem = true;
        if (s->stem_dir < 0) return 1;
      }
      if (s->pitches[0] <= 11) all_high = false;
    }
    if (s == b) break;
  }
  return !any_stem && all_high ? 1 : -1;
}

// Gives s itself when nothing follows it, which draw_slur and draw_tie read as "run to the line's
// end".
LayoutSymbol* repeat_end_after(LayoutSymbol* s) {
  LayoutSymbol* last = s;
  for (LayoutSymbol* t = s->voice_next; t; t = t->voice_next) {
    if (closes_section(t)) return t;
    last = t;
  }
  return last;
}

LayoutSymbol* repeat_start_before(LayoutSymbol* s) {
  LayoutSymbol* first = s;
  for (LayoutSymbol* t = s->voice_prev; t; t = t->voice_prev) {
    if (closes_section(t)) return t;
    first = t;
  }
  // With no closing bar before s, the curve should begin after the leading symbols of the line, so
  // the result is the symbol just before the first note, rest or bar.
  for (LayoutSymbol* t = first; t; t = t->voice_next)
    if (has_duration(t) || is(t, LayoutType::bar)) return t->voice_prev ? t->voice_prev : first;
  return first;
}

// The height h carries the sign of dir already. The control points lie 0.45 h off the chord, so
// the middle of a level curve rises about 0.34 h.
void draw_curve(OutBuffer& out, int dir, int staff, float x1, float y1, float x2, float y2,
                float h) {
  float a = dir < 0 ? -1.0f : 1.0f;
  float dx = x2 - x1;
  float o = 0.3f;
  // Wide, fairly level curves get their control points nearer the ends, which flattens the middle:
  // o is 0.3 up to a width of 40, 0.5 at 140, and 0.7 from 240 on. The width test comes first and
  // also keeps the division from a zero dx.
  if (dx > 40 && std::abs(y2 - y1) / dx < 0.7f) o = std::min((dx - 40) * 0.002f + 0.3f, 0.7f);
  float r = std::min(0.03f * dx, 10.0f);
  float xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
  float c1x = x1 + (xm + o * (x1 - xm) - x1) * 0.45f;
  float c1y = y1 + (h + ym + o * (y1 - ym) - y1) * 0.45f;
  float c2x = x2 + (xm + o * (x2 - xm) - x2) * 0.45f;
  float c2y = y2 + (h + ym + o * (y2 - ym) - y2) * 0.45f;
  float k = a * (dx > 100 ? std::min(dx * 0.001f + 0.2f, 0.6f) : 0.2f);
  // The operands go on the PostScript stack, so the start point is pushed last to lie on top.
  // Under it come the first edge, the small step k that gives the tip its thickness, and the
  // returning edge, so this order must stay as SL takes it.
  point(out, staff, c2x - r, c2y + a);
  point(out, staff, c1x + r, c1y + a);
  point(out, staff, x1, y1 + k);
  ps_append(out.text(), "0 %.1f ", k);
  point(out, staff, c1x, c1y);
  point(out, staff, c2x, c2y);
  point(out, staff, x2, y2);
  point(out, staff, x1, y1);
  out.commit("SL\n");
}

// Passing the same symbol for p and q means a slur that runs to the line's end. Otherwise q must
// follow p in the voice's list.
void draw_slur(OutBuffer& out, const SlurEnv& env, LayoutSymbol* p, LayoutSymbol* q) {
  bool to_end = p == q;
  // Direction and staff.
  int dir = 0, staff = p->staff, count = 0;
  bool staves_differ = false;
  for (LayoutSymbol* s = p; s; s = s->voice_next) {
    ++count;
    // The first symbol with a fixed voice side decides; stems are asked only when there is none.
    if (!dir && s->voice_side) dir = s->voice_side > 0 ? 1 : -1;
    if (has_duration(s) && s->staff != p->staff) {
      staves_differ = true;
      staff = std::max<int>(staff, s->staff);
    }
    if (s == q) break;
  }
  if (!dir) dir = slur_direction(p, q);
  if (staves_differ) env.msg.say("*** multi-staves slurs not treated");
  float d = static_cast<float>(dir);

  bool p_note = is(p, LayoutType::note), q_note = !to_end && is(q, LayoutType::note);
  float x1 = p->x + p->head_shift_max, y1 = p->y_ref;
  float x2 = to_end ? env.line_width : q->x, y2 = to_end ? y1 : q->y_ref;
  auto note_end = [&](const LayoutSymbol* s, float& x, float& y, float xmove) {
    // A stem on the slur's side pushes the end past the stem tip; otherwise it sits 6 from the
    // reference height.
    if (d * s->stem_dir < 1) {
      y += 6 * d;
    } else {
      y = s->stem_end_y + 2 * d;
      x += xmove * d;
    }
    y = d > 0 ? std::max(y, s->extent_top + 2.5f) : std::min(y, s->extent_bottom - 2.5f);
  };
  if (p_note) note_end(p, x1, y1, 4);
  if (q_note) note_end(q, x2, y2, 3);
  // With opposite stems one end would sit at a stem tip and the other at a head, giving a steep
  // slur. With y1 = 20 at a down stem and y2 = 40, an unbeamed q brings the ends to 26 and 23,
  // beside q's stem; a beamed q keeps 40 and lifts y1 to 43. The second branch mirrors this.
  if (p_note && q_note && p->stem_dir != q->stem_dir) {
    if (p->stem_dir < 0 && y2 > y1 - 3) {
      if (lone(q)) {
        y1 += 6;
        y2 = y1 - 3;
        if (q->extent_top + 2.5f > y2) x2 -= 3;
      } else {
        y1 = y2 + 3;
      }
    } else if (p->stem_dir > 0 && y1 > y2 - 3) {
      if (lone(p)) {
        y2 += 6;
        y1 = y2 - 3;
        if (p->extent_top + 2.5f > y1) x1 += 3;
      } else {
        y2 = y1 + 3;
      }
    }
  }
  if (to_end) {
    y2 = y1 + 1.2f * d;
  } else if (p_note && !q_note) {
    y2 = y1 + 1.2f * d;
    x2 = q->x - 0.3f * q->width_left;
  } else if (!p_note) {
    // The start keeps at least 12 to the left of the end, even when p is wide or close to q.
    x1 = std::min(p->x + 0.3f * p->width_right, x2 - 12);
    y1 = y2 + 1.2f * d;
    if (!q_note) {
      y2 = y1 + 1.2f * d;
      x2 = q->x - 0.3f * q->width_left;
    }
  }
  // Clear of the neighbours of the ends.
  if (count > 3 && !to_end) {
    // More than three symbols guarantee two distinct ones between the ends. A single one in
    // between is left to the height computation below.
    const LayoutSymbol* second = p->voice_next;
    const LayoutSymbol* penult = q->voice_prev;
    if (d > 0) {
      y1 = std::max(y1, second->extent_top);
      y2 = std::max(y2, penult->extent_top);
    } else {
      y1 = std::min(y1, second->extent_bottom);
      y2 = std::min(y2, penult->extent_bottom);
    }
  }
  if (x2 < x1) x2 = x1;
  float dx = x2 - x1;
  float u = std::min(0.04f * dx, 3.0f);
  // The inset is at most 4% of the width at each side, so the ends cannot cross.
  x1 += u;
  x2 -= u;
  float lift = std::min(0.02f * dx, 3.0f) * d;
  y1 += lift;
  y2 += lift;
  // Heights are relative to each symbol's own staff, so an end on another staff than the curve's
  // has no usable height and gets a fixed one.
  if (p->staff != staff) y1 = -6;
  if (!to_end && q->staff != staff) y2 = -6;
  dx = std::max(x2 - x1, 0.0f);
  // Slope within 1, rise within 8: the end on the inner side follows.
  float rise = y2 - y1;
  if (std::abs(rise) > dx) {
    // For an upward slur with dx = 20, y1 = 0 and y2 = 30, the outer end y2 stays and y1 becomes
    // 10.
    if ((rise > 0) == (d > 0)) y1 = y2 - std::copysign(dx, rise);
    else y2 = y1 + std::copysign(dx, rise);
    rise = y2 - y1;
  }
  if (std::abs(rise) > 8) {
    float excess = std::abs(rise) - 8;
    // Continuing with a rise of 20 from 10 to 30: the excess of 12 takes 3.6 off y2 and adds 8.4
    // to y1, leaving 18.4 and 26.4, a rise of 8. The higher end also moves inwards, here by 5, and
    // the dx / 4 limit keeps the ends apart.
    float back = 0.3f * excess, in = std::min(0.5f * excess, dx / 4);
    if (rise > 0) {
      y2 -= back;
      y1 += excess - back;
      x2 -= in;
    } else {
      y1 -= back;
      y2 += excess - back;
      x1 += in;
    }
  }
  if (p->layout_flags & lf_cross_staff_beam) x1 = p->x - 1;
  if (!to_end && (q->layout_flags & lf_cross_staff_beam)) x2 = q->x + 3;
  // Both the chord below and the extents at the end divide by dx, so it must not be zero.
  dx = std::max(x2 - x1, 0.01f);

  // Height over the symbols between.
  float over = 0;
  auto chord_y = [&](float x) { return y1 + (y2 - y1) * (x - x1) / dx; };
  if (!to_end) {
    // Finds the farthest any symbol between the ends reaches beyond the straight line joining
    // them, on the slur's side; it stays 0 if none does.
    for (LayoutSymbol* s = p->voice_next; s && s != q; s = s->voice_next) {
      if (s->staff != staff) continue;
      float edge;
      if (is(s, LayoutType::note)) {
        edge = d > 0 ? std::max(s->stem_end_y + 2, s->high_head_y + 6.0f)
                     : std::min(s->low_head_y - 6.0f, s->stem_end_y - 2);
      } else if (is(s, LayoutType::rest)) {
        edge = d > 0 ? s->extent_top : s->extent_bottom;
      } else if (is(s, LayoutType::grace)) {
        for (LayoutSymbol* g = s->grace_notes; g; g = g->voice_next)
          over = std::max(over, (g->y_ref + (d > 0 ? 15.0f : -2.0f) - chord_y(g->x)) * d);
        continue;
      } else {
        continue;
      }
      over = std::max(over, (edge - chord_y(s->x)) * d);
    }
  }
  // The clearance is shared between moving the ends and arching. For over = 20 the ends move 9 and
  // h is 39, whose arch adds about 13, so the middle passes roughly 22 beyond the chord.
  y1 += 0.45f * over * d;
  y2 += 0.45f * over * d;
  float h = 1.95f * over;
  h = std::max(h, count <= 3 ? dx * 0.03f + 8 : dx * 0.08f + 12);
  h = std::min(h, 40.0f);
  h = std::max(h, 0.8f * std::abs(y2 - y1));
  h *= std::clamp(finite_or(env.slur_height, 1), 0.0f, 4.0f) * d;
  draw_curve(out, dir, staff, x1, y1, x2, y2, h);
  // The symbols under the slur keep clear of it.
  if (to_end) return;
  for (LayoutSymbol* s = p; s; s = s->voice_next) {
    if (s->staff == staff) {
      // At 0.4 h this lies slightly beyond the curve's middle. Slurs drawn later read these
      // extents when placing their ends, which is how an outer slur clears an inner one.
      float y = y1 + 0.4f * h + (y2 - y1) * (s->x - x1) / dx;
      if (d > 0) s->extent_top = std::max(s->extent_top, y);
      else s->extent_bottom = std::min(s->extent_bottom, y);
    }
    if (s == q) break;
  }
}

// Changes the symbols' extents through draw_slur. Only notes and rests can carry slur ends here.
void draw_voice_slurs(OutBuffer& out, const SlurEnv& env, LayoutSymbol* first) {
  std::vector<LayoutSymbol*> syms;
  for (LayoutSymbol* s = first; s; s = s->voice_next) syms.push_back(s);
  size_t n = syms.size();
  std::vector<int> starts(n), ends(n);
  for (size_t i = 0; i < n; ++i) {
    bool d = has_duration(syms[i]);
    starts[i] = d ? slurs_started(syms[i]) : 0;
    ends[i] = d ? slurs_ended(syms[i]) : 0;
  }
  // Slurs nest like parentheses: an end closes the latest start still open.
  // Inner slurs come first, so that the outer ones arch over them.
  std::vector<size_t> open;
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0; i < n; ++i) {
    // Ends are taken before the symbol's own starts are pushed, so a note can close one slur and
    // open the next without pairing with itself. Two starts on symbol 0 with ends on 2 and 4 give
    // the pairs (0, 2) and (0, 4), the inner one first.
    for (int e = ends[i]; e > 0 && !open.empty(); --e) {
      pairs.emplace_back(open.back(), i);
      open.pop_back();
    }
    open.insert(open.end(), static_cast<size_t>(std::max(starts[i], 0)), i);
  }
  for (auto [i, j] : pairs) {
    // What remains in the counts after this loop are the unmatched starts and ends.
    --starts[i];
    --ends[j];
    LayoutSymbol* bar = nullptr;
    for (size_t k = i + 1; k < j && !bar; ++k)
      if (closes_section(syms[k])) bar = syms[k];
    if (bar) {
      // A closing bar strictly between the ends splits the slur: one part runs up to the first
      // such bar, the other starts from the last one before the end.
      draw_slur(out, env, syms[i], bar);
      draw_slur(out, env, repeat_start_before(syms[j]), syms[j]);
    } else {
      draw_slur(out, env, syms[i], syms[j]);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    // An end without a start comes in from the left, and a start without an end goes out to the
    // right.
    for (; ends[i] > 0; --ends[i]) draw_slur(out, env, repeat_start_before(syms[i]), syms[i]);
    for (; starts[i] > 0; --starts[i]) draw_slur(out, env, syms[i], repeat_end_after(syms[i]));
  }
}

namespace {

void draw_tie(OutBuffer& out, const SlurEnv& env, LayoutSymbol* l, int i, TieKind kind,
              LayoutSymbol* r, int j, std::span<const float> staff_y) {
  int dir;
  // Into the top head of a chord that is tied on itself: above, from that
  // head's offset.
  bool onto_tied_top = kind != tie_to_end && r->top_head > 0 && j == top(r) && tie_target(r, j);
  // In a chord the first head's tie bends down and the top head's up; the heads between follow the
  // stems.
  if (l->voice_side) dir = l->voice_side > 0 ? 1 : -1;
  else if (onto_tied_top) dir = 1;
  else if (l->top_head > 0 && i == 0) dir = -1;
  else if (l->top_head > 0 && i == top(l)) dir = 1;
  else dir = slur_direction(l, r);
  float d = static_cast<float>(dir);
  // A tie with one open end takes both heights from the only note it has, so it runs level.
  const LayoutSymbol* ends_at = kind == tie_from_start ? r : l;
  int pitch_l = kind == tie_from_start ? r->pitches[j] : l->pitches[i];
  int pitch_r = kind == tie_to_end ? l->pitches[i] : r->pitches[j];
  float x1 = l->x + (kind == tie_from_start ? 0 : onto_tied_top ? r->head_offsets[j] : l->head_offsets[i]);
  float x2 = r->x + (kind == tie_to_end ? 0 : r->head_offsets[j]);
  if (kind == tie_to_end) x2 = l == r ? env.line_width - 2 : r->x - r->width_left;
  if (kind == tie_from_start) x1 = std::min(l->x + l->width_right, x2 - 20);
  if (x2 - x1 > 20) {
    x1 += 2;
    x2 -= 2;
  }
  // Each pitch step is 3 units. A single head gets extra distance, more for odd pitches: with d =
  // 1, pitch 20 gives 10 and pitch 21 gives 14.
  auto head_y = [&](int pitch) {
    float y = 3.0f * static_cast<float>(pitch) - 54 + 2 * d;
    if (ends_at->top_head == 0) y += d * ((pitch & 1) ? 3.0f : 2.0f);
    return y;
  };
  float y1 = head_y(pitch_l), y2 = head_y(pitch_r);
  if (kind != tie_from_start) {
    if (l->top_head > 0) x1 += 4.5f;
    if (d > 0 && l->stem_dir > 0 && l->flag_count >= -1) x1 += 4.5f;
    // Six above the head instead, so that the tie starts over the dot: 12 rather than 10 for a
    // single head at pitch 20.
    if (l->dot_count && (pitch_l % 2 == 0) && d > 0) y1 = 3.0f * static_cast<float>(pitch_l) - 48;
  }
  if (kind != tie_to_end) {
    if (r->top_head > 0) x2 -= 4.5f;
    if (d < 0 && r->stem_dir < 0) x2 -= 4.5f;
  }
  auto sy = [&](int staff) {
    return static_cast<size_t>(staff) < staff_y.size() ? staff_y[static_cast<size_t>(staff)] : 0.0f;
  };
  float ly = sy(l->staff), ry = sy(r->staff);
  if (l->staff == r->staff || kind != tie_between) {
    float base = kind == tie_from_start ? ry : ly;
    draw_curve(out, dir, -1, x1, y1 + base, x2, y2 + base, (0.04f * (x2 - x1) + 8) * d);
  } else {
    // Between two staves the tie is a straight line, shortened by 4 at each end.
    ps_append(out.text(), "%.1f %.1f M %.1f %.1f lineto stroke\n", x1 + 4, y1 + ly, x2 - 4,
              y2 + ry);
  }
}

}  // namespace

// For tie_from_start only right's heads matter and left merely gives the starting x; for
// tie_to_end it is the other way round.
void draw_tie_set(OutBuffer& out, const SlurEnv& env, LayoutSymbol* left, TieKind kind,
                  LayoutSymbol* right, std::span<const float> staff_y) {
  // Slurs started and ended on single heads inside chords are drawn as ties.
  auto slur_start = [](const LayoutSymbol* s, int i) { return s->note ? s->note->slur_start[i] : 0; };
  auto slur_end = [](const LayoutSymbol* s, int i) { return s->note ? s->note->slur_end[i] : 0; };
  if (kind == tie_from_start) {
    if (!is(right, LayoutType::note)) return;
    for (int j = 0; j <= top(right); ++j)
      if (tie_ends_at(right, j) || slur_end(right, j)) draw_tie(out, env, left, 0, kind, right, j, staff_y);
    return;
  }
  if (!is(left, LayoutType::note)) return;
  bool right_note = is(right, LayoutType::note);
  // Marks the right heads already taken by a slur, so two left heads with the same slur number do
  // not join the same one.
  bool used[max_heads] = {};
  for (int i = 0; i <= top(left); ++i) {
    // tie_target counts heads from 1, with 0 for no tie, hence the to - 1 below.
    int to = tie_target(left, i);
    int slur = slur_start(left, i);
    if (kind == tie_to_end) {
      if (to || slur) draw_tie(out, env, left, i, kind, right, 0, staff_y);
      continue;
    }
    if (!right_note) continue;
    if (to && to - 1 <= top(right)) draw_tie(out, env, left, i, kind, right, to - 1, staff_y);
    if (!slur) continue;
    for (int j = 0; j <= top(right); ++j)
      if (!used[j] && slur_end(right, j) == slur) {
        used[j] = true;
        draw_tie(out, env, left, i, kind, right, j, staff_y);
        break;
      }
  }
}

void draw_voice_ties(OutBuffer& out, const SlurEnv& env, LayoutSymbol* first,
                     std::span<const float> staff_y) {
  LayoutSymbol* n = first;
  while (n && !is(n, LayoutType::note)) n = n->voice_next;
  if (!n) return;
  draw_tie_set(out, env, first, tie_from_start, n, staff_y);
  for (; n;) {
    LayoutSymbol* next = nullptr;
    LayoutSymbol* bar = nullptr;
    // Stops at the next note, so a bar is recorded only if it stands before that note. Rests and
    // plain bars do not interrupt a tie.
    for (LayoutSymbol* t = n->voice_next; t; t = t->voice_next) {
      if (!bar && closes_section(t)) bar = t;
      if (is(t, LayoutType::note)) {
        next = t;
        break;
      }
    }
    // The closing bar wins over the next note, so the tie stops at the bar.
    if (bar) draw_tie_set(out, env, n, tie_to_end, bar, staff_y);
    else if (next) draw_tie_set(out, env, n, tie_between, next, staff_y);
    else draw_tie_set(out, env, n, tie_to_end, repeat_end_after(n), staff_y);
    n = next;
  }
}
