/*
 * Finds positions for decorations, chord texts, repeat brackets and tempo marks, and writes them
 * as PostScript operands followed by a procedure name. Placement and output are separate steps:
 * the place functions fill a DecoPlacement, which write_placement turns into text later, so marks
 * can still be shifted or aligned in between. What is already occupied is kept in sky cells, a top
 * and a bottom per symbol; a mark placed against a cell usually widens it, so the order of placing
 * decides which mark lies nearest the staff.
 */
#include "engraver/decorations_place.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "engraver/messages.h"
#include "engraver/out_buffer.h"
#include "engraver/ps_format.h"
#include "engraver/ps_string.h"
#include "engraver/voices.h"

namespace {

constexpr float min_pair_length = 20;
constexpr float chord_base_min = 34;
constexpr float measure_number_y = 38;

void put(OutBuffer& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void put(OutBuffer& out, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  ps_vappend(out.text(), fmt, ap);
  va_end(ap);
}

void put_string(OutBuffer& out, std::string_view text) {
  out.commit("(");
  append_ps_escaped(out.text(), text);
  out.commit(")");
}

// Relies on the phrase marks having consecutive table indexes, 19 to 22.
bool is_phrase_mark(int deco) { return deco >= deco_breath && deco <= deco_short_phrase; }
bool is_inverted_turn(int deco) { return deco == deco_inverted_turn || deco == deco_inverted_turnx; }

}  // namespace

void Skyline::cover_staves() {
  for (SkyCell& c : cells_) {
    c.top = std::max(c.top, sky_top_min);
    c.bottom = std::min(c.bottom, sky_bottom_max);
  }
}

// Walks outwards from cell i and stops at the first cell outside the range, so the cells must be
// in ascending x order. Cell i is included even if its own x lies outside.
void Skyline::span_of(size_t i, float x0, float width, size_t& lo, size_t& hi) const {
  lo = i;
  while (lo > 0 && cells_[lo - 1].x >= x0) --lo;
  hi = i;
  while (hi + 1 < cells_.size() && !(cells_[hi + 1].x > x0 + width)) ++hi;
}

// The level a mark of height h can take over this width without meeting the same staff's cells.
// Below the staff h is subtracted, because y is the mark's lower edge: a lowest bottom of -5 and h
// 10 give -15. Nothing is reserved until raise is called.
float Skyline::reach(size_t i, bool above, float x0, float width, float h) const {
  size_t lo = 0, hi = 0;
  span_of(i, x0, width, lo, hi);
  const int staff = cells_[i].staff;
  float v = above ? cells_[i].top : cells_[i].bottom;
  for (size_t k = lo; k <= hi; ++k) {
    if (cells_[k].staff != staff) continue;
    v = above ? std::max(v, cells_[k].top) : std::min(v, cells_[k].bottom);
  }
  return above ? v : v - h;
}

// Above, y is the upper edge of what was placed, below it is the lower edge; a cell only ever
// grows.
void Skyline::raise(size_t i, bool above, float x0, float width, float y) {
  size_t lo = 0, hi = 0;
  span_of(i, x0, width, lo, hi);
  const int staff = cells_[i].staff;
  for (size_t k = lo; k <= hi; ++k) {
    if (cells_[k].staff != staff) continue;
    if (above) cells_[k].top = std::max(cells_[k].top, y);
    else cells_[k].bottom = std::min(cells_[k].bottom, y);
  }
}

// The mark goes on the side away from the stem when the voice has the staff to itself, and on the
// stem's side when voice_side is set.
void place_near_head(DecoPlacement& p, SkyCell& c, const NoteAnchor& n) {
  int side = n.stem_dir <= 0 ? 1 : -1;
  if (n.voice_side != 0) side = -side;
  bool above = side > 0;
  float extent = above ? c.top : c.bottom;
  // Converting a non-finite or huge float to int is undefined, hence the test and the clamp before
  // the cast.
  int b = static_cast<int>(std::isfinite(extent) ? std::clamp(extent, -1e6f, 1e6f) : 0) + 3 * side;
  // Within this range the level snaps to 6k - 3. Above a top of 16, b is 19, (19 + 6) / 6 gives 4,
  // and the mark lands on 21. The sum is never negative here, so the division rounds down.
  if (b >= -2 && b <= 26) b = 6 * ((b + 5 + (above ? 1 : 0)) / 6) - 3;
  c.top = std::max(c.top, static_cast<float>(b + 2));
  c.bottom = std::min(c.bottom, static_cast<float>(b - 2));
  p.above = above;
  p.x = n.x + n.head_offset;
  p.y = static_cast<float>(b);
}

// Marks stack outwards: each takes the cell's edge as its level and moves that edge by its height,
// so the next one lands beyond it. Phrase marks are the exception and leave the cell alone.
void place_staff_mark(DecoPlacement& p, SkyCell& c, const DecoDef& d, const NoteAnchor& n, float next_x) {
  const float h = d.h;
  p.x = n.x + n.head_offset;
  if (p.deco == deco_roll) {
    bool below = n.voice_side < 0 || (n.voice_side == 0 && n.stem_dir > 0);
    if (below) {
      c.bottom = std::min(c.bottom, sky_bottom_max) - h;
      // The flipped drawing extends down from its y, so y is the upper edge of the space just
      // reserved.
      p.y = c.bottom + h;
      p.inverted = true;
      p.above = false;
      return;
    }
    float y = std::max(c.top + 3, sky_top_min);
    if (n.stem_dir <= 0 && !n.dotted_on_line) y -= 2;
    p.y = y;
    c.top = y + h;
    p.above = true;
    return;
  }
  if (is_phrase_mark(p.deco)) {
    p.y = 27;
    // A negative next_x means there is no next symbol to measure to; otherwise the mark sits 0.4
    // of the way there, 20 along for a distance of 50.
    p.x += next_x >= 0 ? 0.4f * (next_x - n.x) : 10;
    p.above = true;
    return;
  }
  bool below = n.voice_side < 0 || p.deco == deco_inverted_fermata || p.forced_below ||
               d.kind == DecoKind::below;
  if (below) {
    c.bottom = std::min(c.bottom, sky_bottom_max) - h;
    p.y = c.bottom;
    p.above = false;
    if (p.deco == deco_fermata || p.deco == deco_inverted_fermata || is_inverted_turn(p.deco)) {
      p.inverted = true;
      p.y += h;
    }
    return;
  }
  p.y = std::max(c.top, sky_top_min);
  // The cell must take its new top before p.y is raised for an inverted turn below, or the height
  // would be counted twice.
  c.top = p.y + h;
  p.above = true;
  if (is_inverted_turn(p.deco)) {
    p.inverted = true;
    p.y += h;
  }
}

// A null start or end means that the pair continues from the line before or into the next one, so
// that side is measured from the line's edge instead of a symbol.
PairSpan pair_span(DecoKind kind, const PairEnd* start, const PairEnd* end, float line_start,
                   float line_width) {
  const bool hairpin = kind == DecoKind::hairpin;
  PairSpan s;
  if (start == nullptr) {
    s.x0 = std::max(line_start - 4, 0.0f);  // never left of the staff
  } else {
    s.x0 = start->x + (hairpin ? 4.0f : 0.0f);
    if (start->is_note && start->several_decorations) s.x0 += 6;
  }
  if (end == nullptr) {
    s.length = line_width - s.x0 - 6;
    // Too little room before the line's end: the mark is moved back rather than lengthened. With a
    // line width of 500 and x0 at 490 the length would be 4, so it becomes 20 from 474, still
    // ending at 494.
    if (s.length < min_pair_length) {
      s.x0 = line_width - 26;
      s.length = min_pair_length;
    }
    return s;
  }
  if (hairpin) {
    s.length = end->x - s.x0 - 4;
    if (end->is_note && end->several_decorations) s.length -= 6;
  } else {
    s.length = end->x - s.x0 - 6;
    if (end->is_note) s.length -= 6;
  }
  // With a real end the start stays fixed, so a close pair may reach past its end symbol.
  s.length = std::max(s.length, min_pair_length);
  return s;
}

namespace {
// Value and text ahead of the position; the procedure's name, or empty for none.
const std::string& placement_start(std::string& out, const DecoTable& table, const DecoPlacement& p) {
  const std::string& name = table.function_name(table.entry(p.deco).function);
  if (name.empty()) return name;
  // Operands go on the PostScript stack in this order, with the position last and therefore on
  // top.
  if (p.has_value) ps_append(out, "%.1f ", p.value);
  if (!p.text.empty()) {
    out += '(';
    append_ps_escaped(out, p.text);
    out += ") ";
  }
  return name;
}
// The italic letters of "pf" hang 5 below its baseline: above the staff the
// baseline is set that much and 2 more over the mark's level, so that the
// letters clear the heads and stems under it.
constexpr float dynamic_depth = 7;
float written_y(const DecoTable& table, const DecoPlacement& p) {
  const DecoDef& d = table.entry(p.deco);
  bool hangs = d.kind == DecoKind::dynamic && table.function_name(d.function) == "pf";
  return p.above && hangs ? p.y + dynamic_depth : p.y;
}
// The scale mirrors the y axis, so neg is applied to y, the top operand, to keep the mark at the
// same place on the page; grestore undoes the mirroring.
void placement_end(std::string& out, const std::string& name, bool inverted) {
  if (inverted)
    ps_append(out, "gsave 1 -1 scale neg %s grestore\n", name.c_str());
  else
    ps_append(out, "%s\n", name.c_str());
}
}  // namespace

void write_placement(std::string& out, const DecoTable& table, const DecoPlacement& p, float staff_y) {
  const std::string& name = placement_start(out, table, p);
  if (name.empty()) return;
  ps_append(out, "%.1f %1.2f ", p.x, written_y(table, p) + staff_y);
  placement_end(out, name, p.inverted);
}

void write_placement(OutBuffer& out, const DecoTable& table, const DecoPlacement& p) {
  const std::string& name = placement_start(out.text(), table, p);
  if (name.empty()) return;
  ps_append(out.text(), "%.1f ", p.x);
  // Here the staff's position is not added, as the other overload does; the staff number goes
  // along with the height.
  out.staff_y_field(p.staff, written_y(table, p));
  out.commit(" ");
  placement_end(out.text(), name, p.inverted);
}

namespace {
// A text running past the line's right end moves left; one wider than the
// line loses its end.
void keep_inside(std::string_view& shown, float& x, float& w, const ChordFont& f, float right) {
  if (x + w <= right) return;
  while (!shown.empty() && w > right) {
    // The first guess is proportional: 40 characters 200 wide with right at 150 keep 30. At least
    // one character goes in each round, so the loop ends even when the guess is too generous.
    size_t keep = std::min(shown.size() - 1, static_cast<size_t>(static_cast<float>(shown.size()) * right / w));
    shown = shown.substr(0, keep);
    w = f.width(shown);
  }
  x = std::min(x, right - w);
}
}  // namespace

void write_chord_texts(OutBuffer& out, SkyCell& c, const ChordAnchor& a, std::string_view text,
                       const ChordFont& f, bool box, Messages& msg) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Empty lines are dropped here, which is what allows l[0] to be read unchecked further down.
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.empty()) return;
  const float lh = f.size * f.width_factor;
  const float base = std::max(a.highest + 4, chord_base_min);
  // This pass only counts lines to find where each stack starts. The one above begins a line under
  // base and rises a line for each text, so writing downwards puts the last text exactly on base.
  // Side texts rise half a line each, which keeps their stack centred: with lh 12, two lines stand
  // at y_ref + 3 and y_ref - 9.
  float above = base - lh;
  float left = a.y_ref - 0.75f * lh;
  float right = left;
  for (std::string_view l : lines) {
    if (l[0] == '<') left += lh / 2;
    else if (l[0] == '>') right += lh / 2;
    else if (l[0] != '@' && l[0] != '_') above += lh;
  }
  c.top = std::max(c.top, above + lh);
  float box_left = 0, box_width = 0;
  int box_lines = 0;
  for (std::string_view l : lines) {
    float x = a.x;
    float y = 0;
    std::string_view shown = l;
    char mark = l[0];
    bool centred = true;
    if (mark == '<') {
      shown = l.substr(1);
      // The marker is measured with the line and then taken off again, so the text ends 6 left of
      // the anchor.
      x -= f.width(l) - f.width("<") + 6;
      y = left;
      left -= lh;
      centred = false;
    } else if (mark == '>') {
      shown = l.substr(1);
      x += 6;
      float rw = f.width(shown);
      keep_inside(shown, x, rw, f, a.right);
      y = right;
      right -= lh;
      centred = false;
    } else if (mark == '@') {
      double dx = 0, dy = 0;
      std::string_view rest = l.substr(1);
      size_t n1 = read_float(rest, dx);
      // The second number counts only when a comma follows the first. For "@5,-3 text" n1 is 1 and
      // n2 is 2, so the text starts at offset 4, and its leading spaces are dropped.
      size_t n2 = n1 > 0 && n1 < rest.size() && rest[n1] == ',' ? read_float(rest.substr(n1 + 1), dy) : 0;
      y = a.y_ref;
      if (n1 == 0 || n2 == 0) {
        msg.say("Error in guitar chord \"@\" format (line %d)", a.line);
        shown = rest;
      } else {
        x += static_cast<float>(dx);
        y += static_cast<float>(dy);
        shown = rest.substr(n1 + 1 + n2);
        while (!shown.empty() && shown[0] == ' ') shown.remove_prefix(1);
      }
      centred = false;
    }
    float w = 0;
    if (centred) {
      if (mark == '^' || mark == '_') shown = l.substr(1);
      w = f.width(shown);
      // The text starts left of the anchor by 40 percent of its width, at most 8: a width of 10
      // gives 4, a width of 30 gives 8.
      x -= std::min(0.4f * w, 8.0f);
      keep_inside(shown, x, w, f, a.right);
      if (mark == '_') {
        y = c.bottom - lh;
        // Lowering the cell makes the next '_' line, or a later mark below, start under this one.
        c.bottom = y - 2;
      } else {
        y = above;
        above -= lh;
        if (mark != '^') {
          // Only unmarked lines count for the box, measured after keep_inside may have moved or
          // cut them.
          box_left = box_lines == 0 ? x : std::min(box_left, x);
          box_width = std::max(box_width, w);
          ++box_lines;
        }
      }
    }
    put(out, "%.1f ", x);
    out.staff_y_field(a.staff, y);
    out.commit(" M ");
    put_string(out, shown);
    out.commit(" gcshow ");
  }
  if (box && box_lines > 0) {
    put(out, "%.1f ", box_left - 2);
    out.staff_y_field(a.staff, base - 3);
    put(out, " %.1f %.1f box", box_width + 6, static_cast<float>(box_lines) * lh + 2);
  }
  out.commit("\n");
}

// Index of the step where a repeat bracket ends, -1 without steps. A repeat, double or closing
// bar, or one opening another bracket, ends it at once. If none comes within five bars, the first
// plain "|" is taken, and failing that the last step.
int bracket_end(std::span<const BracketStep> steps) {
  int bars = 0;
  int plain = 0;
  int first_plain = -1;
  for (size_t i = 0; i < steps.size(); ++i) {
    const BracketStep& s = steps[i];
    if (!s.is_bar) continue;
    bool ends = (s.chars.size() > 1 && s.chars != "][") || s.chars == "]" || s.opens_bracket;
    if (ends) return static_cast<int>(i);
    if (s.chars == "|") {
      if (first_plain < 0) first_plain = static_cast<int>(i);
      ++plain;
    }
    if (++bars >= 5) break;
  }
  if (plain > 4 || first_plain >= 0) return first_plain;
  return steps.empty() ? -1 : static_cast<int>(steps.size() - 1);
}

Bracket bracket_shape(float start_x, std::string_view start_chars, const BracketStep* end,
                      bool has_text, bool first_voice, float line_width) {
  Bracket b;
  b.x0 = start_x;
  if (!start_chars.empty() && start_chars.back() == ':') b.x0 -= 4;
  bool closed = false;
  if (end != nullptr && end->is_bar) {
    std::string_view c = end->chars;
    // With x0 at 100 and the end bar at 200, "|" gives 100, ":|" gives 92 and "|:" gives 96.
    b.length = end->x - b.x0 - 8;
    if (c.size() > 1 && c.back() == ':') b.length -= 4;
    if (c.empty() || c[0] != ':') b.length += 8;
    if (!first_voice) b.length -= 4;
    closed = !(c == "][" || (c == "|"));
  } else {
    b.length = line_width - b.x0 - 4;
  }
  // Closed brackets give 2 with text and 1 without, open ones 0 and -1; the last is the case that
  // is not drawn.
  b.kind = (closed ? 2 : 0) - (has_text ? 0 : 1);
  b.drawn = has_text || closed;
  return b;
}

void write_bracket(OutBuffer& out, const Bracket& b, std::string_view text, int staff, float height) {
  if (!b.drawn) return;
  put_string(out, text);
  put(out, " %d %.1f %.1f ", b.kind, b.length, b.x0);
  out.staff_y_field(staff, height);
  out.commit(" repbra\n");
}

void write_line_measure_number(OutBuffer& out, int number, bool boxed) {
  // The number of a first measure is left out, as are zero and negative ones.
  if (number < 2) return;
  out.commit(" 0 ");
  out.staff_y_field(0, measure_number_y);
  put(out, " M (%d) %s", number, boxed ? "showb" : "show");
}

namespace {
// Distance to keep left of the note's x for one head. A head moved right needs less, an accidental
// moved further out needs more; the extra for wide heads applies only without an accidental.
float head_room(const HeadRoom& h, float with_acc, float without, bool wide) {
  if (h.accidental) return with_acc - h.offset + h.accidental_offset;
  return without - h.offset + (wide ? 2.5f : 0.0f);
}
}  // namespace

void place_slide(DecoPlacement& p, const ChordHeads& n) {
  float d = 5;
  for (const HeadRoom& h : n.heads)
    if (h.y < n.low_y + 10) d = std::max(d, head_room(h, 4, 5, n.wide_head));
  p.x = n.x - d;
  p.y = n.low_y;
}

void place_arpeggio(DecoPlacement& p, const ChordHeads& n) {
  float d = 10;
  for (const HeadRoom& h : n.heads) d = std::max(d, head_room(h, 8, 10, n.wide_head));
  float span = n.high_y - n.low_y;
  // A single note has a span of 0 and still gets 18; a span that is not finite gets the same.
  float height = std::isfinite(span) ? std::clamp(span, 18.0f, 1000.0f) : 18.0f;
  p.x = n.x - d;
  // The half height is cut to a whole number: heads from 0 to 24 with a mean of 12 give 12 - 12 -
  // 8 = -8.
  p.y = n.mean_y - static_cast<float>(static_cast<int>(height) / 2) - 8;
  p.value = height;
  p.has_value = true;
}

// The rooms add up, so a slide and an arpeggio on one note ask for 17.
float decoration_left_room(const DecoTable& table, std::span<const uint8_t> decos) {
  float room = 0;
  for (uint8_t d : decos) {
    DecoKind k = table.entry(d).kind;
    if (k == DecoKind::slide) room += 7;
    else if (k == DecoKind::arpeggio) room += 10;
  }
  return room;
}

// The voice's side comes first, then exprabove, which wins if both options are set; with neither,
// dynamics go below unless lyrics are there.
bool dynamic_above(int voice_side, bool exprabove, bool exprbelow, bool staff_has_lyrics) {
  if (voice_side != 0) return voice_side > 0;
  if (exprabove) return true;
  if (exprbelow) return false;
  return staff_has_lyrics;
}

namespace {
struct Extent {
  float x0, width;
};
Extent dynamic_extent(const DecoPlacement& p, const DecoDef& d) {
  if (d.kind == DecoKind::dynamic) return {p.x - d.wl, static_cast<float>(d.wl + d.wr)};
  // A hairpin's value is its length, and a negative one runs left from x: x 100 with value -30
  // covers 70 to 100.
  float len = std::fabs(p.value);
  return {p.value < 0 ? p.x - len : p.x, len};
}
bool aligned(const DecoDef& d) {
  return (d.kind == DecoKind::dynamic || d.kind == DecoKind::hairpin) && d.function != no_ps_function;
}
}  // namespace

// Puts all dynamics and hairpins on one side of a staff at a common level. The first pass only
// reads the skyline; reserving there would make overlapping marks push each other outwards. Clear
// levels of 30 and 38 above a staff thus both become 38, and the second pass reserves the space.
void align_dynamics(std::span<DecoPlacement> list, const DecoTable& table, Skyline& sky, int staves) {
  if (staves <= 0) return;
  std::vector<float> high(static_cast<size_t>(staves), sky_top_min);
  std::vector<float> low(static_cast<size_t>(staves), sky_bottom_max);
  for (DecoPlacement& p : list) {
    const DecoDef& d = table.entry(p.deco);
    if (!aligned(d) || p.staff >= staves) continue;
    Extent e = dynamic_extent(p, d);
    p.y = sky.reach(p.symbol, p.above, e.x0, e.width, d.h);
    if (p.above) high[p.staff] = std::max(high[p.staff], p.y);
    else low[p.staff] = std::min(low[p.staff], p.y);
  }
  for (DecoPlacement& p : list) {
    const DecoDef& d = table.entry(p.deco);
    if (!aligned(d) || p.staff >= staves) continue;
    Extent e = dynamic_extent(p, d);
    p.y = p.above ? high[p.staff] : low[p.staff];
    sky.raise(p.symbol, p.above, e.x0, e.width, p.above ? p.y + d.h : p.y);
  }
}

namespace {
void show_text(std::string& out, const char* text) {
  if (text == nullptr || *text == '\0') return;
  out += '(';
  append_ps_escaped(out, text);
  out += ") show\n";
}
}  // namespace

void write_tempo(std::string& out, float x, float b, const TempoData& t, int beat, float font_size,
                 Messages& msg) {
  ps_append(out, "%.1f %.1f M ", x - 5, 2 - b);
  write_tempo_values(out, t, beat, font_size, msg);
}

void write_tempo_values(std::string& out, const TempoData& t, int beat, float font_size, Messages& msg) {
  show_text(out, t.before);
  int values[max_tempo_beats] = {};
  int n = 0;
  for (int i = 0; i < max_tempo_beats && t.beats[i] > 0; ++i) values[n++] = t.beats[i];
  // A tempo given only as a number is shown with the meter's beat as its note.
  if (n == 0 && t.bpm > 0) values[n++] = beat;
  const float scale = 0.7f * font_size / 15;
  for (int i = 0; i < n; ++i) {
    int len = std::clamp(values[i], 1, max_note_length);
    HeadShape hs = note_head_shape(len, false, msg, 0);
    bool open = hs.head_kind == HeadKind::open;
    bool whole = hs.head_kind == HeadKind::whole || hs.head_kind == HeadKind::breve;
    ps_append(out, "gsave %.2f dup scale 15 3 RM currentpoint\n%s", scale, whole ? "HD" : open ? "Hd" : "hd");
    float d = 4;
    if (hs.dot_count > 0) {
      // The first dot stands further out when there are flags to clear, and d goes on to set how
      // much room the note takes.
      d = (hs.flag_count > 0 ? 12.0f : 8.0f) + (open ? 1.0f : whole ? 2.0f : 0.0f);
      for (int k = 0; k < hs.dot_count; ++k) {
        if (k > 0) d += 3.5f;
        ps_append(out, " %.1f 0 dt", d);
      }
    }
    if (len < whole_note) {
      if (hs.flag_count > 0) {
        ps_append(out, " %d %d sfu", hs.flag_count, 20);
        d = std::max(d, 6.0f);
      } else {
        ps_append(out, " %d su", 20);
      }
    }
    // grestore brings the current point back to where the note began, so its width must be moved
    // over here. At font size 15, a note without dots or flags takes 0.7 * (4 + 18) = 15.4.
    ps_append(out, " grestore %.2f 0 RM\n", scale * (d + 18));
  }
  if (t.bpm > 0) ps_append(out, "( = %d) show\n", t.bpm);
  show_text(out, t.after);
}

void write_part(std::string& out, float x, float b, float c, std::string_view part, bool boxed) {
  std::string text;
  // The first two characters are the field's prefix, so "P:A" prints A; anything shorter than
  // three prints an empty text.
  append_ps_escaped(text, part.size() > 2 ? part.substr(2) : std::string_view{});
  ps_append(out, "%.1f %.1f M (%s) show%s\n", x - 10, 2 - b - c, text.c_str(), boxed ? "b" : "");
}

// Moves only the marks' x; their heights and the skyline stay as computed.
void shift_decorations(std::span<DecoPlacement> list, size_t symbol, float dx) {
  for (DecoPlacement& p : list)
    if (p.symbol == symbol) p.x += dx;
}

bool decoration_fits(const DecoDef& d, bool on_note, int line, Messages& msg) {
  // These three kinds are placed from a note's heads and so need a note; the others can stand on
  // any symbol.
  bool at_head = d.kind == DecoKind::near_head || d.kind == DecoKind::slide || d.kind == DecoKind::arpeggio;
  if (!at_head || on_note) return true;
  msg.say("Cannot have a %s on a rest or a bar (line %d)", d.name.c_str(), line);
  return false;
}
