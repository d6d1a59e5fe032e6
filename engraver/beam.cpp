/*
 * Turns a run of notes in one voice into a beam: a line is fitted to their provisional stem ends,
 * pushed clear of heads and other voices, snapped to the staff when level, and written back as the
 * final stem ends. compute_beam does this and has to succeed before draw_beam, which reads stem_x
 * from the symbols and the line from Beam. Heights are relative to a staff when b.staff is not
 * negative and absolute otherwise. Words that cross staves are only marked in the normal pass and
 * get their beam in the pass with a negative staff.
 */
#include "engraver/beam.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engraver/symbol_facts.h"
#include "engraver/messages.h"
#include "engraver/out_buffer.h"
#include "engraver/ps_format.h"

namespace {

// The sums for stem length, snapping and rests add 5 to this for each further beam level, so that
// 5 has to agree with level_step in draw_beam.
constexpr float beam_thickness = 3.2f;

struct Word {
  LayoutSymbol* first = nullptr;
  LayoutSymbol* last = nullptr;  // the note with the word end
  int notes = 0;
  int max_flags = 0;
  bool other_staff = false;
};

// Sets the stem x of the word's symbols; false when no note ends the word.
bool collect_word(LayoutSymbol* p, Word& w) {
  w.first = p;
  float d = is_grace(p) ? 2.0f : 3.5f;
  for (LayoutSymbol* s = p; s; s = s->voice_next) {
    // Bars and measure-long symbols close a word; clefs and the like may stand in it.
    if (is(s, LayoutType::bar) || is(s, LayoutType::multi_rest) || is(s, LayoutType::measure_repeat))
      return false;
    s->stem_x = s->x;
    if (!is(s, LayoutType::note)) continue;
    // A downward stem hangs left of the top head, an upward one stands right of the lowest: with x
    // 100 and offset 0 an ordinary note gets 96.5 or 103.5. The clamp keeps the index inside
    // head_offsets.
    if (s->stem_dir < 0)
      s->stem_x = s->x + s->head_offsets[std::clamp<int>(s->top_head, 0, max_heads - 1)] - d;
    else
      s->stem_x = s->x + s->head_offsets[0] + d;
    ++w.notes;
    w.max_flags = std::max<int>(w.max_flags, s->flag_count);
    if (s->staff != p->staff) w.other_staff = true;
    if (word_end(s)) {
      w.last = s;
      return true;
    }
  }
  return false;
}

// There is no null test, so w.last must be reachable from w.first; that holds only after
// collect_word has returned true.
template <class F>
void for_notes(const Word& w, F f) {
  for (LayoutSymbol* s = w.first;; s = s->voice_next) {
    if (is(s, LayoutType::note)) f(s);
    if (s == w.last) break;
  }
}

// Symbol heights count from their own staff. For an absolute beam this is the amount that brings
// them to common coordinates; for a staff-relative beam it is 0, so callers can add it in both
// passes.
float staff_pos(const Beam& b, const BeamEnv& env, int staff) {
  if (b.staff >= 0 || staff < 0 || static_cast<size_t>(staff) >= env.staff_y.size()) return 0;
  return env.staff_y[static_cast<size_t>(staff)];
}

void fit_line(Beam& b, const Word& w, const BeamEnv& env) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
  int n = 0;
  for_notes(w, [&](LayoutSymbol* s) {
    double x = s->stem_x, y = s->stem_end_y + staff_pos(b, env, s->staff);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
    syy += y * y;
    ++n;
  });
  double den = n * sxx - sx * sx;
  // Least squares needs two different x values; a single note or stems all at one x would divide
  // by zero and get a level line instead.
  double s = (n > 1 && std::abs(den) > 1e-9) ? (n * sxy - sx * sy) / den : 0.0;
  if (b.grace) {
    s = std::clamp(s, -0.5, 0.5);
  } else {
    if (n > 2) {
      // The sum of squared distances from the fitted line. Above 0.5 for each note beyond two, the
      // notes follow no clear line and the slope is cut to 0.6 of itself.
      double residual = syy - s * sxy - sy * (sy - s * sx) / n;
      if (residual > 0 && residual > 0.5 * (n - 2)) s *= 0.6;
    }
    // Damps steep slopes while keeping the sign: 0.5 becomes 0.25, 1 becomes 0.33, and the result
    // stays below 0.5 in size.
    s = s >= 0 ? s * 0.5 / (s + 0.5) : s * 0.5 / (0.5 - s);
    if (n > 1) {
      // A barely tilted beam is made level, which also makes it eligible for snap_flat. Two stems
      // 20 apart with slope 0.05 give 0.05, whose square 0.0025 is under the limit.
      double rise = (w.last->stem_x - w.first->stem_x) * s / (20.0 * (n - 1));
      if (rise * rise < 0.0036) s = 0;
    }
  }
  b.slope = static_cast<float>(s);
  // Computed from the final slope, so the changed line still passes through the mean of the stem
  // ends.
  b.intercept = n > 0 ? static_cast<float>((sy - s * sx) / n) : 0;
}

float beam_y(const Beam& b, float x) { return b.intercept + b.slope * x; }

// The shortest stem allowed from the outer head to the beam, with room for the whole stack of
// levels. A single note with two flags needs 12 + 5 + 3.2 = 20.2; stems pointing away from the
// staff may be up to 4 shorter.
float min_stem(const LayoutSymbol* s) {
  bool chord = s->top_head > 0;
  float len;
  if (s->flag_count == 2) len = chord ? 8 : 12;
  else if (s->flag_count >= 3) len = chord ? 7 : 10;
  else len = chord ? 12 : 16;
  len += 5.0f * static_cast<float>(std::max<int>(s->flag_count, 1) - 1) + beam_thickness;
  int low = s->pitches[0], high = s->pitches[std::clamp<int>(s->top_head, 0, max_heads - 1)];
  if (s->stem_dir < 0) {
    if (low < 16) len -= 4;
    else if (low <= 17) len -= 2;
  } else {
    if (high > 28) len -= 4;
    else if (high >= 27) len -= 2;
  }
  return len;
}

// Collects the largest shortfall over all obstacles and then moves the beam once in the stem
// direction, leaving the slope alone. An upward beam at 30 over a head at 12 that needs 19.2 has
// only 18, so it rises by 1.2.
void keep_clear(Beam& b, const Word& w, const BeamEnv& env) {
  float dir = static_cast<float>(b.stem_dir);
  float shortfall = 0;
  auto need = [&](float x, float edge, float gap) {
    // edge: the point the beam must stay gap beyond, in the stem direction
    float have = (beam_y(b, x) - edge) * dir;
    shortfall = std::max(shortfall, gap - have);
  };
  if (b.grace) {
    for_notes(w, [&](LayoutSymbol* s) {
      float sy = staff_pos(b, env, s->staff);
      need(s->stem_x, sy + (dir > 0 ? s->high_head_y : s->low_head_y), 13);
    });
  } else {
    for_notes(w, [&](LayoutSymbol* s) {
      float sy = staff_pos(b, env, s->staff);
      need(s->stem_x, sy + (dir > 0 ? s->high_head_y : s->low_head_y), min_stem(s));
    });
    // Other voices' notes on the staff between the first and the last time.
    LayoutSymbol* t = w.first;
    while (t->time_prev && t->time_prev->time == w.first->time) t = t->time_prev;
    for (; t && t->time <= w.last->time; t = t->time_next) {
      if (!is(t, LayoutType::note) || t->voice == w.first->voice || t->staff != w.first->staff) continue;
      float sy = staff_pos(b, env, t->staff);
      // A note with the same stem direction has its stem end towards the beam, so that end is the
      // obstacle; with the opposite direction it is the head.
      if (t->stem_dir == b.stem_dir) {
        if (dir > 0 && t->voice < w.first->voice) continue;
        need(t->x, sy + t->stem_end_y, 8);
      } else {
        need(t->x, sy + (dir > 0 ? t->high_head_y : t->low_head_y), 8);
      }
    }
  }
  // Grace notes inside the word.
  for (LayoutSymbol* s = w.first; s != w.last; s = s->voice_next) {
    if (!is(s, LayoutType::grace)) continue;
    for (LayoutSymbol* g = s->grace_notes; g; g = g->voice_next) {
      float sy = staff_pos(b, env, g->staff);
      float extra = 5.0f * static_cast<float>(std::max(w.max_flags, 1) - 1) + beam_thickness;
      if (dir < 0) need(g->x, sy + g->low_head_y, -(extra + 7));
      else need(g->x, sy + g->stem_end_y, extra + 2);
    }
  }
  if (shortfall > 0) b.intercept += shortfall * dir;
}

// Works on the edge nearest the heads, below all levels for upward stems and above them for
// downward ones. Beams whose edge lies well outside the staff stay where they are.
void snap_flat(Beam& b, const Word& w, const BeamEnv& env) {
  if (b.slope != 0) return;
  float sy = staff_pos(b, env, w.first->staff);
  float y = b.intercept - sy;
  int levels = std::max(w.max_flags, 1);
  float e;
  bool inside;
  if (b.grace) {
    e = y - static_cast<float>(3 * levels - 3) - 1.7f;
    inside = e < 26;
  } else if (b.stem_dir > 0) {
    e = y - 5.0f * static_cast<float>(levels - 1) - beam_thickness;
    inside = e < 26;
  } else {
    e = y + 5.0f * static_cast<float>(levels - 1) + beam_thickness;
    inside = e > -2;
  }
  if (!inside) return;
  // The edge ends a quarter unit above or below a line, whichever is the shorter move. An upward
  // single beam at 10.2 has its edge at 7; the shifts are -0.75 and -1.25, so the edge goes to
  // 6.25.
  float a = snap_to_line(e - 0.25f), c = snap_to_line(e + 0.25f);
  b.intercept += std::abs(a) < std::abs(c) ? a : c;
}

void set_stems(Beam& b, const Word& w, const BeamEnv& env) {
  float dir = static_cast<float>(b.stem_dir);
  int levels = std::max(w.max_flags, 1);
  for_notes(w, [&](LayoutSymbol* s) {
    s->stem_end_y = beam_y(b, s->stem_x) - staff_pos(b, env, s->staff);
    if (dir > 0) s->extent_top = std::max(s->extent_top, s->stem_end_y + 2);
    else s->extent_bottom = std::min(s->extent_bottom, s->stem_end_y - 2);
  });
  // Rests inside the word move away from the beam stack, never towards it before rounding, and
  // their extents move along.
  for (LayoutSymbol* s = w.first; s != w.last; s = s->voice_next) {
    if (!is(s, LayoutType::rest)) continue;
    bool open = s->flag_count < 0;
    float y = beam_y(b, s->x) - staff_pos(b, env, s->staff);
    float rest_y = s->y_ref;
    if (dir < 0) {
      rest_y = std::max(rest_y, y + 5.0f * static_cast<float>(levels - 1) + beam_thickness +
                                    (open ? 4.0f : 11.0f));
      if (w.first->voice_side == 0) rest_y = std::max(rest_y, 12.0f);
    } else {
      rest_y = std::min(rest_y, y - 5.0f * static_cast<float>(levels - 1) - beam_thickness -
                                    (open ? 4.0f : 9.0f));
      if (w.first->voice_side == 0) rest_y = std::min(rest_y, 12.0f);
    }
    // Open rests go to a multiple of 6: 15.2 becomes 18.
    if (open) rest_y = std::trunc((rest_y + 3) / 6) * 6;
    // y_ref is 16 bits wide, and converting a float outside its range would be undefined.
    rest_y = std::clamp(rest_y, -30000.0f, 30000.0f);
    float shift = rest_y - s->y_ref;
    s->y_ref = static_cast<int16_t>(rest_y);
    s->extent_top += shift;
    s->extent_bottom += shift;
  }
}

}  // namespace

// Lines are 6 apart with one at 0. A height of 7 gives -1 and 10 gives 2.
float snap_to_line(float y) {
  float base = std::trunc(y + 2.999f);
  base -= std::fmod(base, 6.0f);
  return base - y;
}

bool compute_beam(Beam& b, LayoutSymbol* p, const BeamEnv& env) {
  Word w;
  if (!collect_word(p, w)) {
    env.msg.say("No beam end! (line %d)", source_line(p));
    return false;
  }
  if (w.notes < 2) return false;  // a lone note keeps its flags
  b.first = w.first;
  b.last = w.last;
  b.grace = is_grace(p);
  b.stem_dir = p->stem_dir < 0 ? -1 : 1;
  if (b.staff >= 0) {
    if (w.other_staff) {
      for_notes(w, [](LayoutSymbol* s) { s->layout_flags |= lf_cross_staff_beam; });
      return false;
    }
    b.staff = p->staff;
  } else if (!w.other_staff && !b.grace) {
    return false;
  }
  fit_line(b, w, env);
  // The fixed height is only a start: keep_clear may still push the beam outwards, and the zero
  // slope lets snap_flat act.
  if (env.flat) {
    b.slope = 0;
    b.intercept = staff_pos(b, env, p->staff) + (b.grace ? 35.0f : -11.0f);
  }
  if (!w.other_staff) keep_clear(b, w, env);
  snap_flat(b, w, env);
  set_stems(b, w, env);
  b.step = static_cast<float>(b.stem_dir) * (b.grace ? 1.6f : beam_thickness);
  return true;
}

// dy is taken off the height, so a positive value moves the segment down towards the heads of
// upward stems and a negative one up towards those of downward stems.
void draw_beam_segment(OutBuffer& out, const Beam& b, float x1, float x2, float dy) {
  ps_append(out.text(), "%.1f %.1f %.1f %.1f ", b.step, x2 - x1, b.slope * (x2 - x1), x1);
  float y = x1 * b.slope + b.intercept - dy;
  if (b.staff >= 0) {
    out.staff_y_field(b.staff, y);
    out.commit(" bm\n");
  } else {
    ps_append(out.text(), "%.1f bm\n", y);
  }
}

void draw_beam(OutBuffer& out, const Beam& b) {
  draw_beam_segment(out, b, b.first->stem_x, b.last->stem_x, 0);
  int max_flags = 1;
  std::vector<LayoutSymbol*> notes;
  for (LayoutSymbol* s = b.first;; s = s->voice_next) {
    if (is(s, LayoutType::note)) {
      notes.push_back(s);
      max_flags = std::max<int>(max_flags, s->flag_count);
    }
    if (s == b.last) break;
  }
  float level_step = b.grace ? 3.0f : 5.0f;
  float beamlet = b.grace ? 3.2f : 6.0f;
  size_t n = notes.size();
  for (int level = 2; level <= max_flags; ++level) {
    float dy = level_step * static_cast<float>(level - 1) * static_cast<float>(b.stem_dir);
    size_t i = 0;
    while (i < n) {
      if (notes[i]->flag_count < level) {
        ++i;
        continue;
      }
      size_t j = i;
      // A run goes on while the notes have enough flags, but a subgroup break after a note ends
      // it, so only the main beam crosses the break.
      while (j + 1 < n && notes[j + 1]->flag_count >= level &&
             !(notes[j]->layout_flags & lf_subgroup_break))
        ++j;
      if (i != j) {
        draw_beam_segment(out, b, notes[i]->stem_x, notes[j]->stem_x, dy);
      } else {
        const LayoutSymbol* s = notes[i];
        // A lone note gets a short stub that must point into the word. In the middle it avoids a
        // subgroup break, then prefers the neighbour with more flags, then the one with more dots,
        // the left on a tie. A dotted eighth before a sixteenth thus gets its stub from the last
        // note to the left.
        bool left;
        if (i == 0) left = false;
        else if (i + 1 == n) left = true;
        else {
          const LayoutSymbol* pv = notes[i - 1];
          const LayoutSymbol* nx = notes[i + 1];
          bool pv_breaks = (pv->layout_flags & lf_subgroup_break) != 0;
          left = (s->layout_flags & lf_subgroup_break) ||
                 (!pv_breaks && (pv->flag_count > nx->flag_count ||
                                 (pv->flag_count == nx->flag_count && pv->dot_count >= nx->dot_count)));
        }
        if (left) draw_beam_segment(out, b, s->stem_x - beamlet, s->stem_x, dy);
        else draw_beam_segment(out, b, s->stem_x, s->stem_x + beamlet, dy);
      }
      i = j + 1;
    }
  }
}
