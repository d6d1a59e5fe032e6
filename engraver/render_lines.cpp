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
#include "engraver/engraving.h"
#include "engraver/layout.h"
#include "engraver/line_decorations.h"
#include "engraver/lyrics.h"
#include "engraver/prepare.h"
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
  float top = 24, bottom = 0;
  for (LayoutSymbol* s = first; s; s = s->voice_next) {
    last = s;
    if (s->staff != first->staff) one_staff = false;
    top = std::max(top, s->extent_top);
    bottom = std::min(bottom, s->extent_bottom);
    if (ends_tuplet(s)) break;
  }
  int number = first->note ? first->note->tuplet_p : 0;
  if (number <= 0) return;
  float mid = (first->x + last->x) / 2;
  bool on_beam = is(first, LayoutType::note) && is(last, LayoutType::note) && one_staff &&
                 (first->layout_flags & lf_word_start) && word_end(last) && first != last;
  for (LayoutSymbol* s = first; on_beam && s != last; s = s->voice_next)
    if (word_end(s) || (s->layout_flags & lf_subgroup_break)) on_beam = false;
  int staff = first->staff;
  if (on_beam) {
    float xm = (first->stem_x + last->stem_x) / 2;
    float ym = (first->stem_end_y + last->stem_end_y) / 2;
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
  if (!below) {
    float x1 = std::max(first->x - 4 + (first->stem_dir > 0 ? 3 : 0), 0.0f);
    float x2 = std::min(last->x + 4 + (last->stem_dir > 0 ? 3 : 0), line_width);
    float y0 = top + 4;
    staff_point(out, staff, x1, y0, " ");
    staff_point(out, staff, mid - 6, y0 + 4, " hbr ");
    staff_point(out, staff, x2, y0, " ");
    staff_point(out, staff, mid + 6, y0 + 4, " hbr ");
    ps_append(out.text(), "(%d) ", number);
    staff_point(out, staff, mid, y0, " bnum\n");
    for (LayoutSymbol* s = first;; s = s->voice_next) {
      s->extent_top = std::max(s->extent_top, y0 + 8);
      if (s == last) break;
    }
  } else {
    float x1 = std::max(first->x - 8, 0.0f), x2 = std::min(last->x, line_width);
    float y0 = bottom - 12;
    staff_point(out, staff, x1, y0 + 4, " ");
    out.commit("dlw ");
    staff_point(out, staff, mid - 6, y0 + 4, " M lineto 0 3 RL stroke ");
    staff_point(out, staff, x2, y0 + 4, " ");
    staff_point(out, staff, mid + 6, y0 + 4, " M lineto 0 3 RL stroke ");
    ps_append(out.text(), "(%d) ", number);
    staff_point(out, staff, mid, y0, " bnum\n");
    for (LayoutSymbol* s = first;; s = s->voice_next) {
      s->extent_bottom = std::min(s->extent_bottom, y0);
      if (s == last) break;
    }
  }
}

std::string* dump_target = nullptr;

struct SavedLinks {
  LayoutSymbol* s;
  LayoutSymbol* voice_prev;
  LayoutSymbol* voice_next;
};

}  // namespace

void draw_system_extras(OutBuffer& out, Messages& msg, std::span<LayoutSymbol* const> voice_first,
                        float line_width, float slur_height) {
  BeamEnv benv{{}, msg, false};
  for (LayoutSymbol* f : voice_first) {
    for (LayoutSymbol* s = f; s; s = s->voice_next) {
      if (!is(s, LayoutType::note) || !(s->layout_flags & lf_word_start) || word_end(s)) continue;
      Beam b;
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
  // Grace notes take their place before their group's x, and a group of
  // several flagged notes is beamed.
  for (LayoutSymbol* f : voice_first) {
    for (LayoutSymbol* s = f; s; s = s->voice_next) {
      if (!is(s, LayoutType::grace) || !s->grace_notes) continue;
      LayoutSymbol* last = s->grace_notes;
      int flagged = 0;
      for (LayoutSymbol* g = s->grace_notes; g; g = g->voice_next) {
        last = g;
        if (g->flag_count > 0) ++flagged;
      }
      float last_offset = last->x;
      for (LayoutSymbol* g = s->grace_notes; g; g = g->voice_next) {
        g->x = s->x - last_offset + g->x;
        g->staff = s->staff;
        g->voice = s->voice;
      }
      if (flagged < 2 || flagged != [&] {
            int n = 0;
            for (LayoutSymbol* g = s->grace_notes; g; g = g->voice_next) ++n;
            return n;
          }())
        continue;
      s->grace_notes->layout_flags |= lf_word_start;
      if (last->note) last->note->flags |= note_word_end;
      Beam b;
      if (compute_beam(b, s->grace_notes, benv)) draw_beam(out, b);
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

// Room at a line's start: the clef, then the key signature, then the time
// signature on the first line.
struct LineStart {
  float clef_x = 10;
  float key_x = 28;
  float meter_x = 0;
  float meter_left = 0;
  float width = 0;
};

int key_sign_count(const KeyData& k) {
  return k.n_acc > 0 ? std::min<int>(k.n_acc, max_key_accidentals) : std::min(std::abs(k.sharps), 7);
}

const KeyData* key_change(const LayoutSymbol* s) {
  return is(s, LayoutType::key) && s->source ? std::get_if<KeyData>(&s->source->data) : nullptr;
}

void update_clef_key(const LayoutSymbol* s, ClefData& clef, KeyData& key) {
  if (is(s, LayoutType::clef)) clef = s->clef;
  if (const KeyData* k = key_change(s)) key = *k;
}

LineStart line_start(const KeyData& key, const MeterData* meter) {
  LineStart ls;
  int n = key_sign_count(key);
  float key_end = ls.key_x + (n > 0 ? 4 + 5.0f * static_cast<float>(n) : 0);
  ls.width = key_end + 4;
  if (!meter || meter->n_entries <= 0) return ls;
  size_t chars = 1;
  for (int i = 0; i < std::min(meter->n_entries, max_meter_entries); ++i)
    chars = std::max({chars, strnlen(meter->entries[i].top, sizeof meter->entries[i].top),
                      strnlen(meter->entries[i].bot, sizeof meter->entries[i].bot)});
  ls.meter_left = 3.5f * static_cast<float>(chars);
  ls.meter_x = key_end + 2 + ls.meter_left;
  ls.width = ls.meter_x + ls.meter_left + 8;
  return ls;
}

void draw_voice(OutBuffer& out, LayoutSymbol* first, const NoteDrawEnv& env,
                const std::unordered_set<const LayoutSymbol*>& beamed, const StaffSystem* bars) {
  for (LayoutSymbol* s = first; s; s = s->voice_next) {
    if (is(s, LayoutType::note)) {
      if (!invisible(s)) draw_note(out, *s, !beamed.count(s), env);
    } else if (is(s, LayoutType::rest)) {
      draw_rest(out, *s, env);
    } else if (is(s, LayoutType::grace)) {
      bool beamed_group = s->grace_notes && (s->grace_notes->layout_flags & lf_word_start);
      for (LayoutSymbol* g = s->grace_notes; g; g = g->voice_next) draw_note(out, *g, !beamed_group, env);
    } else if (is(s, LayoutType::bar) && bars) {
      draw_bar(out.text(), *bars, s->x, s->bar_code);
    }
  }
}

}  // namespace

void render_music_lines(Engraving& e, VoiceLayout& layout, LayoutSymbol* time_first) {
  if (!time_first) return;
  const FormatParams& fmt = e.run.format;
  float scale = fmt.scale > 0 && std::isfinite(fmt.scale) ? fmt.scale : 1;
  float width = (fmt.page_width() - fmt.leftmargin - fmt.rightmargin) / scale;
  if (!std::isfinite(width) || width < 10) width = 10;
  LayoutParams p = LayoutParams::from(fmt, width);
  for (LayoutSymbol* s = time_first; s; s = s->time_next) symbol_widths(s, p);
  for (LayoutSymbol* s = time_first; s; s = s->time_next) lyric_widths(s);
  add_decoration_room(e, time_first);
  int voices = 0, staves = 1;
  for (const VoiceState& v : layout.voices)
    if (v.first) ++voices;
  for (LayoutSymbol* s = time_first; s; s = s->time_next) staves = std::max(staves, s->staff + 1);
  staves = std::min(staves, max_staves);
  // Current clef and key per voice at each line start.
  std::array<ClefData, max_voices> clef{};
  std::array<KeyData, max_voices> key{};
  for (size_t v = 0; v < max_voices; ++v) {
    const StaffState& st = layout.staves[static_cast<size_t>(std::clamp(layout.voices[v].staff, 0, max_staves - 1))];
    clef[v] = st.clef;
    key[v] = st.key;
  }
  const MeterData* meter = layout.meter_request && layout.header_meter.n_entries > 0 ? &layout.header_meter : nullptr;
  // The room for the key is that of the widest key of the tune.
  KeyData widest_key;
  for (size_t v = 0; v < max_voices; ++v)
    if (layout.voices[v].first && key_sign_count(key[v]) > key_sign_count(widest_key)) widest_key = key[v];
  for (LayoutSymbol* s = time_first; s; s = s->time_next)
    if (const KeyData* k = key_change(s); k && key_sign_count(*k) > key_sign_count(widest_key)) widest_key = *k;
  LineStart first_start = line_start(widest_key, meter);
  p.width = std::max(p.width - first_start.width, 10.0f);
  LineDecorations decorations(e, layout);
  LineSetter setter(p, e.msg);
  std::vector<MusicLine> lines = setter.set_lines(time_first, std::max(voices, 1));
  OutBuffer& out = e.out.buffer();
  bool first_line = true;
  for (MusicLine& line : lines) {
    e.out.check_room();
    e.out.put_text("");  // opens the page
    // The voices' lists are cut at the line's ends while it is drawn.
    std::array<LayoutSymbol*, max_voices> first{}, last{};
    for (LayoutSymbol* s = line.first;; s = s->time_next) {
      size_t v = static_cast<size_t>(std::clamp<int>(s->voice, 0, max_voices - 1));
      if (!first[v]) first[v] = s;
      last[v] = s;
      if (s == line.last) break;
    }
    std::vector<SavedLinks> saved;
    for (size_t v = 0; v < max_voices; ++v) {
      if (!first[v]) continue;
      saved.push_back({first[v], first[v]->voice_prev, first[v]->voice_next});
      saved.push_back({last[v], last[v]->voice_prev, last[v]->voice_next});
      first[v]->voice_prev = nullptr;
      last[v]->voice_next = nullptr;
    }
    LayoutSymbol* after = line.last->time_next;
    line.last->time_next = nullptr;

    // The music sits right of the line start; every line keeps the first
    // line's room so the lines end together.
    ps_append(out.text(), "gsave %.1f 0 T\n", first_start.width);
    draw_system_extras(out, e.msg, first, line.real_width, fmt.slurheight);
    decorations.place_line(first, line.real_width, -first_start.width);
    SystemPlacement place = place_staves(line, staves, layout, fmt, 0);
    std::array<float, max_staves>& staff_y = place.staff_y;
    float height = place.height;
    line.staff_y.assign(staff_y.begin(), staff_y.begin() + staves);
    e.out.fix_staff_offsets(std::span<const float>(staff_y.data(), static_cast<size_t>(staves)));
    StaffSystem sys;
    for (int k = 0; k < staves; ++k) {
      float y = staff_y[static_cast<size_t>(k)];
      ps_append(out.text(), "%.1f %.1f %.1f staff\n", line.real_width + first_start.width,
                -first_start.width, y);
      sys.staves.push_back({y, layout.staves[static_cast<size_t>(k)].flags, {}});
    }
    sys.width = line.real_width;
    // Clef and key changes ahead of the first note belong to the line start.
    for (size_t v = 0; v < max_voices; ++v)
      for (LayoutSymbol* s = first[v]; s && (is(s, LayoutType::clef) || is(s, LayoutType::key)); s = s->voice_next)
        update_clef_key(s, clef[v], key[v]);
    {
      LineStart ls = line_start(widest_key, first_line ? meter : nullptr);
      float shift = -first_start.width;
      std::array<bool, max_staves> done{};
      for (size_t v = 0; v < max_voices; ++v) {
        if (!first[v]) continue;
        size_t k = static_cast<size_t>(std::clamp(layout.voices[v].staff, 0, staves - 1));
        if (done[k]) continue;
        done[k] = true;
        sys.staves[k].clef = clef[v];
        draw_clef(out.text(), shift + ls.clef_x, staff_y[k], clef[v], false, e.msg);
        draw_key_signature(out.text(), shift + ls.key_x, staff_y[k], clef[v], KeyData{}, key[v]);
      }
      if (first_line && meter) draw_time_signature(out.text(), sys, shift + ls.meter_x, ls.meter_left, *meter);
    }
    size_t bar_voice = max_voices;
    for (size_t v = 0; v < max_voices && bar_voice == max_voices; ++v)
      if (first[v]) bar_voice = v;
    // Beams over two staves, now that the staves are placed.
    BeamEnv cross{std::span<const float>(staff_y.data(), static_cast<size_t>(staves)), e.msg, false};
    for (LayoutSymbol* f : first) {
      for (LayoutSymbol* s = f; s; s = s->voice_next) {
        if (!(s->layout_flags & lf_word_start) || !(s->layout_flags & lf_cross_staff_beam)) continue;
        Beam b;
        b.staff = -1;
        if (compute_beam(b, s, cross)) draw_beam(out, b);
      }
    }
    std::unordered_set<const LayoutSymbol*> beamed;
    for (size_t v = 0; v < max_voices; ++v) {
      for (LayoutSymbol* s = first[v]; s; s = s->voice_next) {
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
    }
    SlurEnv senv{e.msg, line.real_width, fmt.slurheight};
    for (size_t v = 0; v < max_voices; ++v) {
      if (!first[v]) continue;
      NoteDrawEnv env{std::span<const float>(staff_y.data(), static_cast<size_t>(staves))};
      env.measure_length = layout.voices[v].wmeasure;
      env.line_width = line.real_width;
      env.percussion = layout.voices[v].clef.type == ClefType::perc;
      draw_voice(out, first[v], env, beamed, v == bar_voice ? &sys : nullptr);
      draw_voice_ties(out, senv, first[v], env.staff_y);
      draw_voice_lyrics(out.text(), first[v], place.lyric_y[v], line.real_width, e.out);
      for (LayoutSymbol* s = first[v]; s; s = s->voice_next) update_clef_key(s, clef[v], key[v]);
    }
    out.text() += "grestore\n";
    first_line = false;
    e.out.skip(height);
    e.out.mark_line();

    line.last->time_next = after;
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      it->s->voice_prev = it->voice_prev;
      it->s->voice_next = it->voice_next;
    }
  }
  if (dump_target) *dump_target += layout_dump(lines);
}

void set_layout_dump_target(std::string* dump) { dump_target = dump; }

void engrave_tune_music(Engraving& e, VoiceLayout& layout) {
  layout.copy_voice_symbols();
  if (layout.has_music()) render_music_lines(e, layout, prepare_symbols(layout, e.msg));
  layout.end_section();
}
