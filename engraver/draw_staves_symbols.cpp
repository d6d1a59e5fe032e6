/*
 * Walks one voice's stretch of symbols in list order and appends the PostScript for each to the
 * text. Notes, rests and grace notes go out through optional hooks, the rest through the staff
 * routines. Clef, key and meter changes are stored in the staff and the voice as they are met, so
 * later symbols see the current state and the walk must stay in order. Signs that span the system
 * are left to the first voice, so they appear once.
 */
#include "engraver/draw_staves_symbols.h"

#include <cstring>

#include "engraver/ps_format.h"

namespace {

// Length of the keyword with its blank: 2 + 10 + 1 characters.
constexpr size_t postscript_keyword = 13;  // "%%postscript "

// Null both when the symbol has no source and when the source holds another kind of data, so
// callers test one pointer.
template <class T>
const T* source_data(const LayoutSymbol& s) {
  return s.source != nullptr ? std::get_if<T>(&s.source->data) : nullptr;
}

// Calling an empty std::function throws, so a hook left unset is skipped here.
void call(const std::function<void(const LayoutSymbol&)>& f, const LayoutSymbol& s) {
  if (f) f(s);
}

// The grace note a slur starts from: the lowest one, the first of equals.
const LayoutSymbol* lowest_grace(const LayoutSymbol* g) {
  const LayoutSymbol* low = g;
  // The strict comparison keeps the earlier of equals: heights 24, 20, 20 give the second note.
  for (; g != nullptr; g = g->voice_next)
    if (g->y_ref < low->y_ref) low = g;
  return low;
}

// Draws the group's notes, then a slur to the following note unless the voice is bagpipe, slurs
// are off, the first grace note starts a slur of its own, or no note follows directly.
void grace_group(std::string& out, const StaffSystem& sys, const VoiceLine& v, const LayoutSymbol& s,
                 const SystemDrawHooks& hooks, const SystemDrawOptions& opt) {
  const LayoutSymbol* first = s.grace_notes;
  if (first == nullptr) return;
  for (const LayoutSymbol* g = first; g != nullptr; g = g->voice_next) {
    call(hooks.grace_note, *g);
    if (g->note != nullptr && (g->note->flags & note_grace_slash) != 0) out += " ga\n";
  }
  const LayoutSymbol* next = s.voice_next;
  bool own_slur = first->note != nullptr && first->note->slurs_start > 0;
  if (v.bagpipe || !opt.graceslurs || own_slur || next == nullptr || next->type != LayoutType::note) return;
  const LayoutSymbol* low = lowest_grace(first);
  GraceSlurEnds e{low->x, static_cast<float>(low->y_ref), low == first, next->x,
                  static_cast<float>(next->low_head_y), next->stem_dir < 0};
  draw_grace_slur(out, e, sys.staves[s.staff].y);
}

// A single repeat sign is centred between its neighbours: x 100 and 180 give 140. For a higher
// count the sign sits at the preceding symbol, and the first voice adds the number above the
// staff. Missing data counts as one.
void measure_repeat(std::string& out, const StaffSystem& sys, const VoiceLine& v, const LayoutSymbol& s,
                    const SystemDrawOptions& opt) {
  const MeasureRepeatData* r = source_data<MeasureRepeatData>(s);
  int count = r != nullptr ? r->slashes : 1;
  float staff_y = sys.staves[s.staff].y;
  float prev_x = s.voice_prev != nullptr ? s.voice_prev->x : s.x;
  if (count <= 1) {
    float next_x = s.voice_next != nullptr ? s.voice_next->x : s.x;
    ps_append(out, "%.1f %.1f mrep\n", (prev_x + next_x) / 2, staff_y);
    return;
  }
  ps_append(out, "%.1f %.1f mrep2\n", prev_x, staff_y);
  if (!v.first_voice) return;
  out += opt.gchord_font;
  ps_append(out, "%.1f %.1f M (%d) cshow\n", prev_x, staff_y + 28, count);
}

void format_change(std::string& out, const StaffSystem& sys, const VoiceLine& v, const LayoutSymbol& s) {
  if (s.subtype == format_inline_postscript) {
    write_inline_postscript(out, s);
    return;
  }
  if (!v.first_voice) return;
  const LayoutSymbol* p = s.voice_prev;
  // The blanked stretch starts at the line's left end, just past a bar, or at the right edge of
  // another symbol: a bar at 200 gives 201, a note there with width_right 8 gives 208.
  float from = p == nullptr ? 0 : p->type == LayoutType::bar ? p->x + 1 : p->x + p->width_right;
  draw_staff_break(out, sys, from, s.x, s.head_shift_max);
}

}  // namespace

void write_inline_postscript(std::string& out, const LayoutSymbol& s) {
  const char* text = s.source != nullptr ? s.source->text : nullptr;
  // Text that ends with the keyword's blank has nothing to write; the length test also keeps the
  // offset inside the string.
  if (text != nullptr && std::strlen(text) > postscript_keyword) {
    out += text + postscript_keyword;
    out += '\n';
  }
}

void draw_system_symbols(std::string& out, StaffSystem& sys, VoiceLine& v, const SystemDrawHooks& hooks,
                         const SystemDrawOptions& opt, Messages& msg) {
  // The last symbol is drawn too; with a null last the walk runs to the end of the list.
  for (const LayoutSymbol* p = v.first; p != nullptr; p = p == v.last ? nullptr : p->voice_next) {
    const LayoutSymbol& s = *p;
    // The helpers below index staves by s.staff without a check of their own, so this test has to
    // come first.
    if (s.staff >= sys.staves.size()) continue;
    SystemStaff& staff = sys.staves[s.staff];
    switch (s.type) {
      case LayoutType::note: call(hooks.note, s); break;
      case LayoutType::rest: call(hooks.rest, s); break;
      case LayoutType::bar:
        if (v.first_voice) draw_bar(out, sys, s.x, s.bar_code);
        break;
      case LayoutType::clef:
        if (v.secondary) break;
        // Stored before any later key signature is drawn, because that one is placed by the
        // staff's current clef.
        staff.clef = s.clef;
        draw_clef(out, s.x, staff.y, s.clef, s.subtype == 1, msg);
        break;
      case LayoutType::meter:
        // Each voice keeps its own meter up to date, even when another voice draws it. Without
        // data the current meter is drawn again.
        if (const MeterData* m = source_data<MeterData>(s)) v.meter = *m;
        if (v.first_voice) draw_time_signature(out, sys, s.x, s.width_left, v.meter);
        break;
      case LayoutType::key: {
        KeyData next;
        if (const KeyData* k = source_data<KeyData>(s)) next = *k;
        next.sharps = s.key_sharps;
        // The old key's sharps come from the symbol's subtype, not from v.key. A secondary voice
        // draws nothing but still takes over the new key.
        KeyData old = v.key;
        old.n_acc = 0;
        old.sharps = static_cast<int8_t>(s.subtype);
        if (!v.secondary) draw_key_signature(out, s.x, staff.y, staff.clef, old, next);
        v.key = next;
        break;
      }
      case LayoutType::multi_rest:
        if (v.secondary) break;
        if (const MultiRestData* m = source_data<MultiRestData>(s))
          ps_append(out, "(%d) %.1f %.1f mrest\n", m->measures, s.x, staff.y);
        break;
      case LayoutType::measure_repeat:
        if (!v.secondary) measure_repeat(out, sys, v, s, opt);
        break;
      case LayoutType::grace: grace_group(out, sys, v, s, hooks, opt); break;
      case LayoutType::format: format_change(out, sys, v, s); break;
      case LayoutType::tempo:
      case LayoutType::part:
      case LayoutType::none: break;
    }
  }
  if (hooks.ties) hooks.ties();
  if (hooks.lyrics) hooks.lyrics();
}
