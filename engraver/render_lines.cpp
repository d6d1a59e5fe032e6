#include "engraver/render_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engraver/beam.h"
#include "engraver/draw_notes.h"
#include "engraver/draw_staves.h"
#include "engraver/draw_staves_symbols.h"
#include "engraver/engraving.h"
#include "engraver/grace_words.h"
#include "engraver/layout.h"
#include "engraver/line_decorations.h"
#include "engraver/line_glue.h"
#include "engraver/lyrics.h"
#include "engraver/prepare.h"
#include "engraver/ps_text.h"
#include "engraver/ps_format.h"
#include "engraver/slurs.h"
#include "engraver/staff_place.h"
#include "engraver/symbol_facts.h"
#include "engraver/voices.h"

namespace {

bool starts_tuplet(const LayoutSymbol* s) {
  return (s->layout_flags & lf_tuplet_more) && !(s->layout_flags & lf_tuplet_cont);
}
bool ends_tuplet(const LayoutSymbol* s) {
  return (s->layout_flags & lf_tuplet_cont) && !(s->layout_flags & lf_tuplet_more);
}

void staff_point(OutBuffer& out, int staff, float x, float y, const char* after) {
  ps_append(out.text(), "%.1f ", x);
  out.staff_y_field(staff, y);
  out.commit(after);
}

// The tuplet from first to its last note (within the line) gets its number,
// on the beam when the tuplet is one beam word, else over a bracket.
void draw_tuplet(OutBuffer& out, LayoutSymbol* first, float line_width) {
  LayoutSymbol* last = first;
  bool one_staff = true;
  for (LayoutSymbol* s = first; s; s = s->voice_next) {
    last = s;
    if (s->staff != first->staff) one_staff = false;
    if (ends_tuplet(s)) break;
  }
  int number = first->note ? first->note->tuplet_p : 0;
  if (number <= 0) return;
  // On the beam when the tuplet is one beam word of notes on one staff, with
  // nothing but grace notes between them. Inside a word it may begin after a
  // sub-group break or after a note of as many flags at least.
  const LayoutSymbol* before = first->voice_prev;
  bool after_break = before && is(before, LayoutType::note) &&
                     ((before->layout_flags & lf_subgroup_break) || before->flag_count >= first->flag_count);
  bool opens_word = (first->layout_flags & lf_word_start) || after_break;
  bool on_beam = is(first, LayoutType::note) && is(last, LayoutType::note) && one_staff && opens_word &&
                 (word_end(last) || (last->layout_flags & lf_subgroup_break)) && first != last;
  for (LayoutSymbol* s = first; on_beam && s != last; s = s->voice_next) {
    if (word_end(s) || (s->layout_flags & lf_subgroup_break)) on_beam = false;
    if (s->duration <= 0 && !is(s, LayoutType::grace)) on_beam = false;
  }
  int staff = first->staff;
  if (on_beam) {
    float xm = (first->stem_x + last->stem_x) / 2;
    float ym = (first->stem_end_y + last->stem_end_y) / 2;
    // On a shared staff the line through the stem ends moves clear of the
    // other voices' symbols under it.
    float dx = last->stem_x - first->stem_x;
    float slope = dx > 1 ? (last->stem_end_y - first->stem_end_y) / dx : 0;
    float shift = 0;
    bool up = first->stem_dir >= 0;
    for (const LayoutSymbol* o = first->time_next; o && o->time <= last->time; o = o->time_next) {
      if (o->voice == first->voice || o->staff != first->staff || o->x < first->stem_x || o->x > last->stem_x) continue;
      float on_line = first->stem_end_y + slope * (o->x - first->stem_x);
      if (up) shift = std::max(shift, o->extent_top - on_line);
      else shift = std::min(shift, o->extent_bottom - on_line);
    }
    if (std::isfinite(shift)) ym += shift;
    float y = first->stem_dir < 0 ? ym - 12 : ym + 4;
    ps_append(out.text(), "(%d) ", number);
    staff_point(out, staff, xm, y, " bnum\n");
    for (LayoutSymbol* s = first;; s = s->voice_next) {
      if (first->stem_dir < 0) s->extent_bottom = std::min(s->extent_bottom, y);
      else s->extent_top = std::max(s->extent_top, y + 8);
      if (s == last) break;
    }
    return;
  }
  bool below = first->voice_side < 0;
  int d = 0;  // the lowest staff of the tuplet
  for (LayoutSymbol* s = first;; s = s->voice_next) {
    d = std::max<int>(d, s->staff);
    if (s == last) break;
  }
  float x1, x2;
  float h1, h2, heads;  // end heights and the rise of the end heads
  if (!below) {
    x1 = std::max(first->x - 4 + (first->stem_dir > 0 ? 3 : 0), 0.0f);
    x2 = std::min(last->x + 4 + (last->stem_dir > 0 ? 3 : 0), line_width);
    h1 = first->staff == d ? std::max(first->extent_top, 24.0f) : 24;
    h2 = last->staff == d ? std::max(last->extent_top, 24.0f) : 24;
    heads = static_cast<float>(last->high_head_y - first->high_head_y);
  } else {
    x1 = std::max(first->x - 8, 0.0f);
    x2 = std::min(last->x, line_width);
    h1 = first->staff == d ? std::min(first->extent_bottom, 0.0f) : 0;
    h2 = last->staff == d ? std::min(last->extent_bottom, 0.0f) : 0;
    heads = static_cast<float>(last->low_head_y - first->low_head_y);
  }
  float dx = std::max(x2 - x1, 1.0f);
  float by_heads = heads / dx, by_ends = (h2 - h1) / dx;
  // The slope follows the heads, no steeper than the end heights.
  float slope = by_heads * by_ends <= 0 ? 0 : std::abs(by_heads) < std::abs(by_ends) ? by_heads : by_ends;
  if (slope * slope < 0.01f || !std::isfinite(slope)) slope = 0;
  float xm = (x1 + x2) / 2, mean = (h1 + h2) / 2;
  // Clear of every symbol of the tuplet on that staff.
  float clear = 0;
  for (LayoutSymbol* s = first;; s = s->voice_next) {
    if (s->staff == d) {
      float on_line = mean + slope * (s->x - xm);
      clear = below ? std::min(clear, s->extent_bottom - on_line) : std::max(clear, s->extent_top - on_line);
    }
    if (s == last) break;
  }
  float y0 = below ? mean + clear - 12 : mean + clear + 4;
  auto y_at = [&](float x) { return y0 + slope * (x - xm); };
  if (!below) {
    staff_point(out, d, x1, y_at(x1) + 4, " ");
    staff_point(out, d, xm - 6, y_at(xm - 6) + 4, " hbr ");
    staff_point(out, d, x2, y_at(x2) + 4, " ");
    staff_point(out, d, xm + 6, y_at(xm + 6) + 4, " hbr ");
  } else {
    staff_point(out, d, x1, y_at(x1) + 4, " ");
    out.commit("dlw ");
    staff_point(out, d, xm - 6, y_at(xm - 6) + 4, " M lineto 0 3 RL stroke ");
    staff_point(out, d, x2, y_at(x2) + 4, " ");
    staff_point(out, d, xm + 6, y_at(xm + 6) + 4, " M lineto 0 3 RL stroke ");
  }
  ps_append(out.text(), "(%d) ", number);
  staff_point(out, d, xm, y_at(xm), " bnum\n");
  for (LayoutSymbol* s = first;; s = s->voice_next) {
    if (s->staff == d) {
      if (below) s->extent_bottom = std::min(s->extent_bottom, y_at(s->x));
      else s->extent_top = std::max(s->extent_top, y_at(s->x) + 8);
    }
    if (s == last) break;
  }
}

std::string* dump_target = nullptr;

// The voices whose beams are flat: bagpipe voices with flatbeams, their
// stems all down as the preparation sets them.
std::array<bool, max_voices> flat_beam_voices(const VoiceLayout& layout, const FormatParams& fmt) {
  std::array<bool, max_voices> flat{};
  for (size_t v = 0; v < flat.size(); ++v) flat[v] = fmt.flatbeams != 0 && layout.voices[v].key.bagpipe;
  return flat;
}

}  // namespace

void draw_system_extras(OutBuffer& out, Messages& msg, std::span<LayoutSymbol* const> voice_first,
                        float line_width, float slur_height, std::span<const bool> flat_beams) {
  BeamEnv benv{{}, msg, false};
  auto flat = [&](const LayoutSymbol* s) {
    return static_cast<size_t>(s->voice) < flat_beams.size() && flat_beams[static_cast<size_t>(s->voice)];
  };
  for (LayoutSymbol* f : voice_first) {
    for (LayoutSymbol* s = f; s; s = s->voice_next) {
      if (!is(s, LayoutType::note) || !(s->layout_flags & lf_word_start) || word_end(s)) continue;
      Beam b;
      benv.flat = flat(s);
      if (compute_beam(b, s, benv)) draw_beam(out, b);
    }
  }
  for (LayoutSymbol* f : voice_first) {
    for (LayoutSymbol* s = f; s; s = s->voice_next) {
      if (!is(s, LayoutType::note) || !s->note) continue;
      int t = top_index(s);
      if (s->note->acc[t]) s->extent_top = std::max(s->extent_top, s->y_ref + 8.0f);
      int a = s->note->acc[0];
      if (a) s->extent_bottom = std::min(s->extent_bottom, s->y_ref - (a == acc_sharp || a == acc_natural ? 7.0f : 5.0f));
    }
  }
  // Grace notes take their place before their group's x, and each word of
  // several flagged grace notes is beamed.
  for (LayoutSymbol* f : voice_first) {
    for (LayoutSymbol* s = f; s; s = s->voice_next) {
      if (!is(s, LayoutType::grace) || !s->grace_notes) continue;
      LayoutSymbol* last = s->grace_notes;
      for (LayoutSymbol* g = s->grace_notes; g; g = g->voice_next) last = g;
      float last_offset = last->x;
      for (LayoutSymbol* g = s->grace_notes; g; g = g->voice_next) {
        g->x = s->x - last_offset + g->x;
        g->staff = s->staff;
        g->voice = s->voice;
      }
      if (last->note) last->note->flags |= note_word_end;
      each_grace_word(s->grace_notes, [&](LayoutSymbol* g, LayoutSymbol* word_last) {
        if (!grace_word_beamed(g, word_last)) return;
        g->layout_flags |= lf_word_start;
        Beam b;
        benv.flat = flat(s);
        if (compute_beam(b, g, benv)) draw_beam(out, b);
      });
    }
  }
  for (LayoutSymbol* f : voice_first)
    for (LayoutSymbol* s = f; s; s = s->voice_next)
      if (starts_tuplet(s)) draw_tuplet(out, s, line_width);
  SlurEnv senv{msg, line_width, slur_height};
  for (LayoutSymbol* f : voice_first)
    if (f) draw_voice_slurs(out, senv, f);
}

namespace {

// The names of each staff on a line, those of all its voices in staff order
// as lines of one text: the full names on a line that opens with time
// signatures, else the short ones.
std::vector<std::string> staff_names(const VoiceLayout& layout, const LineGlue& glue, int staves, bool full) {
  std::vector<std::string> names(static_cast<size_t>(staves));
  for (int v : glue.order()) {
    const VoiceState& vs = layout.voices[static_cast<size_t>(v)];
    const char* name = full ? vs.full_name : vs.short_name;
    if (!name || !*name) continue;
    std::string& text = names[static_cast<size_t>(std::clamp(vs.staff, 0, staves - 1))];
    if (!text.empty()) text += "\\n";
    text += name;
  }
  return names;
}

// Room left of the staves for the names: the widest name line and four
// spaces in the vocal font, and 10 more beside braces and brackets.
float names_indent(const std::vector<std::string>& names, const StaffSystem& sys, const FormatParams& fmt) {
  float widest = 0;
  bool any = false;
  for (const std::string& name : names) {
    std::string_view rest = name;
    while (!rest.empty()) {
      size_t cut = rest.find("\\n");
      std::string scratch;
      widest = std::max(widest, to_ps_string(scratch, rest.substr(0, cut), 256, fmt.encoding));
      any = true;
      rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 2);
    }
  }
  if (!any) return 0;
  float indent = (widest + 4 * ps_char_width(fmt.encoding, ' ')) * fmt.vocalfont.size * fmt.vocalfont.width_factor;
  for (const SystemStaff& st : sys.staves)
    if (st.flags & (sf_brace_start | sf_bracket_start)) return indent + 10;
  return indent;
}

// Notes drawn without their own flags: those of beam words of several notes,
// grace notes of a beamed group included.
std::unordered_set<const LayoutSymbol*> beamed_notes(std::span<LayoutSymbol* const> first) {
  std::unordered_set<const LayoutSymbol*> beamed;
  auto mark_words = [&](LayoutSymbol* from) {
    for (LayoutSymbol* s = from; s; s = s->voice_next) {
      if (!is(s, LayoutType::note) || !(s->layout_flags & lf_word_start) || word_end(s)) continue;
      int notes = 0;
      LayoutSymbol* t = s;
      for (; t; t = t->voice_next) {
        if (is(t, LayoutType::note)) ++notes;
        if (word_end(t)) break;
      }
      if (!t || notes < 2) continue;
      for (LayoutSymbol* u = s;; u = u->voice_next) {
        beamed.insert(u);
        if (u == t) break;
      }
    }
  };
  for (LayoutSymbol* f : first) {
    mark_words(f);
    for (LayoutSymbol* s = f; s; s = s->voice_next)
      if (is(s, LayoutType::grace))
        each_grace_word(s->grace_notes, [&](LayoutSymbol* g, LayoutSymbol* word_last) {
          if (!grace_word_beamed(g, word_last)) return;
          for (LayoutSymbol* u = g;; u = u->voice_next) {
            beamed.insert(u);
            if (u == word_last) break;
          }
        });
  }
  return beamed;
}

// Each voice's symbols, ties and the beams across staves of a line whose
// staves are placed; the keys and meters reached carry to the next line.
void draw_line_voices(Engraving& e, const VoiceLayout& layout, LineGlue& glue, StaffSystem& sys,
                      const MusicLine& line, std::span<LayoutSymbol* const> first,
                      std::span<LayoutSymbol* const> last, std::span<const float> ys,
                      std::span<const float> lyric_y) {
  const FormatParams& fmt = e.run.format;
  OutBuffer& out = e.out.buffer();
  // Beams over two staves, now that the staves are placed.
  BeamEnv cross{ys, e.msg, false};
  std::array<bool, max_voices> flat = flat_beam_voices(layout, fmt);
  for (LayoutSymbol* f : first) {
    for (LayoutSymbol* s = f; s; s = s->voice_next) {
      if (!(s->layout_flags & lf_word_start) || !(s->layout_flags & lf_cross_staff_beam)) continue;
      Beam b;
      b.staff = -1;
      cross.flat = flat[static_cast<size_t>(std::clamp<int>(s->voice, 0, max_voices - 1))];
      if (compute_beam(b, s, cross)) draw_beam(out, b);
    }
  }
  std::unordered_set<const LayoutSymbol*> beamed = beamed_notes(first);
  SlurEnv senv{e.msg, line.real_width, fmt.slurheight};
  // The repeat counts of measure repeats are in the guitar chord font.
  std::string gchord_font;
  int gchord_index = e.out.font_defined(fmt.gchordfont.index) ? fmt.gchordfont.index : 0;
  ps_append(gchord_font, "%.1f F%d ", static_cast<double>(fmt.gchordfont.size), gchord_index);
  SystemDrawOptions opt{fmt.graceslurs != 0, gchord_font};
  // Bars and time signatures come from the first voice with music on the
  // line (an ended voice may only open its staff).
  int bar_voice = -1;
  for (int v : glue.order()) {
    for (const LayoutSymbol* s = first[static_cast<size_t>(v)]; s && bar_voice < 0; s = s->voice_next)
      if (!is(s, LayoutType::clef) && !is(s, LayoutType::key) && !is(s, LayoutType::meter)) bar_voice = v;
    if (bar_voice >= 0) break;
  }
  // The first voice drawn on a staff draws its clefs and signatures, also
  // when an earlier voice of the staff has ended.
  std::array<bool, max_staves> staff_drawn{};
  for (int v : glue.order()) {
    size_t k = static_cast<size_t>(v);
    if (!first[k]) continue;
    VoiceCarry& c = glue.carry[k];
    const VoiceState& vs = layout.voices[k];
    bool& drawn = staff_drawn[static_cast<size_t>(std::clamp(vs.staff, 0, max_staves - 1))];
    bool secondary = drawn;
    drawn = true;
    NoteDrawEnv env{ys};
    env.measure_length = c.meter.wmeasure;
    env.line_width = line.real_width;
    env.square_breve = fmt.squarebreve != 0;
    env.straight_flags = fmt.straightflags != 0 && vs.key.bagpipe;
    VoiceLine vl{first[k], last[k], v == bar_voice, secondary, c.key.bagpipe, c.key, c.meter};
    SystemDrawHooks hooks;
    hooks.note = [&](const LayoutSymbol& n) {
      if (!invisible(&n)) draw_note(out, n, !beamed.count(&n), env);
    };
    hooks.rest = [&](const LayoutSymbol& r) { draw_rest(out, r, env); };
    hooks.grace_note = [&](const LayoutSymbol& g) { draw_note(out, g, !beamed.count(&g), env); };
    hooks.ties = [&] { draw_voice_ties(out, senv, first[k], env.staff_y); };
    hooks.lyrics = [&] { draw_voice_lyrics(out.text(), first[k], lyric_y[k], line.real_width, e.out, last[k]); };
    draw_system_symbols(out.text(), sys, vl, hooks, opt, e.msg);
    c.key = vl.key;
    c.meter = vl.meter;
  }
}

}  // namespace

void render_music_lines(Engraving& e, VoiceLayout& layout, LayoutSymbol* time_first, const AbcSymbol* tempo) {
  time_first = drop_doubled_bars(layout, time_first);
  if (!time_first) return;
  const FormatParams& fmt = e.run.format;
  float scale = fmt.scale > 0 && std::isfinite(fmt.scale) ? fmt.scale : 1;
  float width = (fmt.page_width() - fmt.leftmargin - fmt.rightmargin) / scale;
  if (!std::isfinite(width) || width < 10) width = 10;
  LayoutParams p = LayoutParams::from(fmt, width);
  for (LayoutSymbol* s = time_first; s; s = s->time_next) symbol_widths(s, p);
  for (LayoutSymbol* s = time_first; s; s = s->time_next) lyric_widths(s);
  add_decoration_room(e, time_first);
  int staves = 1;
  for (LayoutSymbol* s = time_first; s; s = s->time_next) staves = std::max(staves, s->staff + 1);
  staves = std::min(staves, max_staves);
  LineGlue glue(layout, e.arena, p, tempo);
  if (!glue.order().empty()) p.first_voice = glue.order().front();
  LineDecorations decorations(e, layout);
  LineSetter setter(p, e.msg);
  setter.start(std::max(static_cast<int>(glue.order().size()), 1));
  OutBuffer& out = e.out.buffer();
  std::vector<MusicLine> lines;
  e.out.check_room();
  e.out.put_text("");  // opens the page
  LayoutSymbol* start = glue.begin_line(time_first, out.text());
  bool first_line = true;
  LayoutSymbol* previous_next = nullptr;
  int stalled = 0;
  while (start) {
    StaffSystem sys;
    for (int k = 0; k < staves; ++k) sys.staves.push_back({0, layout.staves[static_cast<size_t>(k)].flags, {}});
    std::vector<std::string> names = staff_names(layout, glue, staves, first_line || glue.meter_line());
    // Long names or a large indent leave the music half the width at least.
    float indent = names_indent(names, sys, fmt);
    if (indent == 0 && first_line) indent = fmt.indent;
    indent = std::isfinite(indent) ? std::clamp(indent, 0.0f, width / 2) : 0;
    setter.set_width(std::max(width - indent, 10.0f));
    LayoutSymbol* next = nullptr;
    MusicLine line = setter.set_line(start, &next, [&](LayoutSymbol*& last, LayoutSymbol*&) {
      glue.cut_line(start, last);
    });
    // The voices' lists end at the line's end; the time list does while the
    // line is drawn.
    std::array<LayoutSymbol*, max_voices> first{}, last{};
    for (LayoutSymbol* s = line.first;; s = s->time_next) {
      size_t v = static_cast<size_t>(std::clamp<int>(s->voice, 0, max_voices - 1));
      if (!first[v]) first[v] = s;
      last[v] = s;
      if (s == line.last || !s->time_next) break;
    }
    LayoutSymbol* after = line.last->time_next;
    line.last->time_next = nullptr;

    if (indent > 0) ps_append(out.text(), "%.2f 0 T\n", indent);
    draw_system_extras(out, e.msg, first, line.real_width, fmt.slurheight, flat_beam_voices(layout, fmt));
    decorations.place_line(first, line.real_width);
    SystemPlacement place = place_staves(line, staves, layout, fmt);
    std::array<float, max_staves>& staff_y = place.staff_y;
    float height = place.height;
    line.staff_y.assign(staff_y.begin(), staff_y.begin() + staves);
    std::span<const float> ys(staff_y.data(), static_cast<size_t>(staves));
    e.out.fix_staff_offsets(ys);
    for (int k = 0; k < staves; ++k) {
      sys.staves[static_cast<size_t>(k)].y = staff_y[static_cast<size_t>(k)];
      sys.staves[static_cast<size_t>(k)].clef = layout.staves[static_cast<size_t>(k)].clef;
    }
    sys.width = line.real_width;
    bool any_name = std::any_of(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); });
    if (indent > 0 && any_name) e.out.set_font(fmt.vocalfont);
    draw_staff_lines(out.text(), sys, names, indent, fmt.vocalfont.size, {});
    draw_line_voices(e, layout, glue, sys, line, first, last, ys, place.lyric_y);
    for (int k = 0; k < staves; ++k) layout.staves[static_cast<size_t>(k)].clef = sys.staves[static_cast<size_t>(k)].clef;
    e.out.skip(height);
    if (indent > 0) ps_append(out.text(), "%.2f 0 T\n", -indent);
    e.out.mark_line();
    first_line = false;

    line.last->time_next = after;
    if (after) after->time_prev = line.last;
    lines.push_back(line);
    bool music = false;
    for (const LayoutSymbol* s = next; s && !music; s = s->time_next)
      music = is(s, LayoutType::note) || is(s, LayoutType::rest) || is(s, LayoutType::bar) ||
              is(s, LayoutType::multi_rest) || is(s, LayoutType::measure_repeat);
    if (!music) break;
    // A line too narrow for anything but its opening symbols hands its start
    // bar on to the next: drop the start bar once, then give up on the rest.
    stalled = next == previous_next ? stalled + 1 : 0;
    previous_next = next;
    if (stalled == 1)
      for (int v : glue.order()) {
        glue.carry[static_cast<size_t>(v)].pending_bar = 0;
        glue.carry[static_cast<size_t>(v)].pending_text = nullptr;
      }
    if (stalled > 1) {
      e.msg.say("Line %d: no room for the music: the rest of the tune is not set", static_cast<int>(lines.size()));
      break;
    }
    for (int v : glue.order())
      glue.carry[static_cast<size_t>(v)].ending_runs_on = decorations.ending_runs_on(static_cast<size_t>(v));
    e.out.check_room();
    e.out.put_text("");
    start = glue.begin_line(next, out.text());
  }
  if (dump_target) *dump_target += layout_dump(lines);
}

void set_layout_dump_target(std::string* dump) { dump_target = dump; }

void engrave_tune_music(Engraving& e, VoiceLayout& layout) {
  layout.copy_voice_symbols();
  if (layout.has_music())
    render_music_lines(e, layout, prepare_symbols(layout, e.msg), layout.header_tempo);
  layout.end_section();
}
