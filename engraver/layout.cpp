/*
 * Turns a time-ordered list of symbols into music lines with final x positions. Each symbol first
 * gets ink widths and natural room from symbol_widths, which must run before the line setter
 * because set_line reads those values. set_line adds up three running positions per time step
 * (shrunk, natural and stretched), picks the cut, and justify blends two of the three so the line
 * meets the page width. In tunes with one voice a small random move follows. The setter carries
 * the line number and the last shrink and stretch from line to line, and start resets them for a
 * new tune.
 */
#include "engraver/layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <variant>

#include "engraver/format.h"
#include "engraver/grace_words.h"
#include "engraver/jitter.h"
#include "engraver/symbol_facts.h"
#include "engraver/messages.h"
#include "engraver/ps_format.h"

namespace {

// Half widths from the head's centre, indexed by head_kind; callers cap the index at 3.
constexpr float head_widths[] = {4.5f, 5, 6, 8};
constexpr int bar_open_alone = 0x2;  // '[' alone

// Goes by type and not by the duration field, so a note of duration 0 still counts.
bool has_duration(const LayoutSymbol* s) {
  return is(s, LayoutType::note) || is(s, LayoutType::rest) || is(s, LayoutType::multi_rest) || is(s, LayoutType::measure_repeat);
}
bool is_music(const LayoutSymbol* s) { return has_duration(s) || is(s, LayoutType::bar); }
// Such symbols are left out of the voice and staff bookkeeping in set_line, so they never push a
// neighbour away.
bool takes_no_room(const LayoutSymbol* s) { return is(s, LayoutType::tempo) || is(s, LayoutType::part); }

// How far a note's ledger lines reach left of its head.
float ledger_reach(const LayoutSymbol* s) {
  // Heads strictly between -6 and 30 need no ledger lines. Beyond that both branches come to 2,
  // the part by which the ledger line outreaches the head.
  if (!is(s, LayoutType::note) || (s->low_head_y > -6 && s->high_head_y < 30)) return 0;
  return head_kind(s) >= 2 ? 8.0f - 6 : 6.5f - 4.5f;
}

// Index of the top head, held inside the head arrays even if the stored value is out of range.
int top(const LayoutSymbol* s) { return std::clamp<int>(s->top_head, 0, max_heads - 1); }

// Characters of a bar code, first one highest.
int bar_chars(int code, int* brackets, int* colons) {
  int n = 0;
  *brackets = *colons = 0;
  // Takes the code four bits at a time from the low end, so 0x441 gives n = 3 and two colons. A
  // code of 0 gives no characters.
  for (unsigned c = static_cast<unsigned>(code); c; c >>= 4) {
    unsigned ch = c & 0xf;
    ++n;
    if (ch == 2 || ch == 3) ++*brackets;
    if (ch == 4) ++*colons;
  }
  return n;
}

// Ink is measured from the bar's x, nearly all of it to the left. Codes without a case of their
// own use the formula: 0x441 has three characters and two colons, so left = 5 + 6 + 4 = 15 and
// space_left = 16.5. Codes 0x2 and 0x32 take no width at all.
void bar_widths(LayoutSymbol* s) {
  float left;
  int brackets, colons;
  int n = bar_chars(s->bar_code, &brackets, &colons);
  switch (s->bar_code) {
    case 0x1: left = 5; break;
    case 0x14: case 0x41: left = 16; break;
    case 0x44: left = 24; break;
    case 0x2: case 0x32: left = 0; break;
    default: left = 5.0f + 3.0f * static_cast<float>(std::max(n - 1, 0)) + 3.0f * brackets + 2.0f * colons;
  }
  s->width_left = left;
  s->width_right = (s->bar_code == 0x2 || s->bar_code == 0x32) ? 0 : 5;
  s->space_left = 1.1f * s->width_left;
  s->space_right = 1.1f * s->width_right;
}

// Works out the ink first, then the natural room from the space table. It reads neighbours' types,
// heads, stems and durations but not their widths, so those fields must be final before it runs.
void note_widths(LayoutSymbol* s, const LayoutParams& p) {
  float left = head_widths[std::min(head_kind(s), 3)];
  float right = left;
  for (int i = 0; i <= top(s); ++i) {
    float off = s->head_offsets[i];
    // A head shifted to the left by 8 reaches 5 + 8 = 13 left of the note's x; the line below does
    // the same to the right.
    if (off < 0) left = std::max(left, 5 - off);
    if (off > 0) right = std::max(right, off + 5);
    if (accidental(s, i)) {
      // A double flat's two signs reach 3 further left than any other sign.
      float wide = accidental(s, i) == acc_dflat ? 3.0f : 0.0f;
      left = std::max(left, s->accidental_offsets[i] + 4.5f - off + wide);
    }
  }
  // A single head with an upward stem that is a word of its own carries a flag instead of a beam,
  // and the flag needs room on the right.
  bool lone_flag_up = is(s, LayoutType::note) && s->top_head == 0 && s->flag_count > 0 && s->stem_dir > 0 &&
                      (s->layout_flags & lf_word_start) && word_end(s);
  if (lone_flag_up) right = std::max(right, s->head_shift_max + 10);
  if (s->dot_count > 0) {
    // The dots start beyond the furthest shifted head. With no shift, two dots and head kind 1, d
    // = 12 + 3.5 + 1 = 16.5.
    float d = s->head_shift_max + 12;
    if (s->dot_count >= 2) d += 3.5f;
    if (head_kind(s) == 1) d += 1;
    if (head_kind(s) >= 2) d += 2;
    if (lone_flag_up && s->pitches[0] % 2 == 0) d += 5;
    right = std::max(right, d);
  }
  const LayoutSymbol* prev = s->voice_prev;
  while (prev && !is(prev, LayoutType::note) && !is(prev, LayoutType::rest)) prev = prev->voice_prev;
  // prev is the nearest earlier note or rest of the voice, with bars and other signs skipped;
  // these minimums apply only between two notes.
  if (prev && is(prev, LayoutType::note) && is(s, LayoutType::note)) {
    if (prev->stem_dir > 0 && s->stem_dir < 0) left = std::max(left, 7.0f);
    // When both notes lie outside the staff on the same side, the wider minimum keeps their ledger
    // lines from running together.
    bool both_high = prev->low_head_y > 27 && s->low_head_y > 27;
    bool both_low = prev->high_head_y < -3 && s->high_head_y < -3;
    if (both_high || both_low) left = std::max(left, 7.5f);
  }
  s->width_left = left;
  s->width_right = right;
  // Without a duration there is no length class to look up, so a fixed room is used and the
  // adjustments below are skipped.
  if (s->duration <= 0) {
    s->space_left = s->space_right = 10;
    return;
  }
  // No flags give entry 4, and four or more give entry 0. The upper limit of 8 matters: entry 9 of
  // the table is the factor, not a base space.
  int entry = std::clamp(4 - s->flag_count, 0, 8);
  float space = p.space_table[static_cast<size_t>(entry)];
  if (s->dot_count > 0) space *= 1.2f;
  // A tenth of the room goes before the note and the rest after it. A table value of 20 with a dot
  // becomes 24, split into 2.4 and 21.6.
  s->space_left = 0.1f * space;
  s->space_right = 0.9f * space;
  const LayoutSymbol* next = s->voice_next;
  while (next && takes_no_room(next)) next = next->voice_next;
  // A symbol without duration, such as a bar, follows closer: 21.6 becomes 17.28.
  if (next && next->duration == 0) s->space_right *= 0.8f;
  if (prev && is(prev, LayoutType::note) && is(s, LayoutType::note)) {
    // A jump in pitch brings the notes closer by 1% per unit of height, at most 10%.
    float dy = static_cast<float>(std::abs(s->mean_head_y - prev->mean_head_y));
    s->space_left *= std::max(1 - 0.01f * dy, 0.9f);
    if (prev->stem_dir > 0 && s->stem_dir < 0) s->space_left *= 1.1f;
    if (prev->stem_dir < 0 && s->stem_dir > 0) s->space_left *= 0.9f;
  }
}

// The room right of a grace group before its note: less when the last grace
// note is not below the note's top head, more when it is unbeamed and well
// below the note's lowest head.
float grace_right(LayoutSymbol* group, LayoutSymbol* last) {
  // The group's note must follow it directly in the voice; with anything else there the default
  // room applies.
  const LayoutSymbol* note = group->voice_next;
  if (!last || !note || !is(note, LayoutType::note)) return 12;
  if (last->low_head_y >= note->high_head_y) return 11;
  LayoutSymbol* word_first = group->grace_notes;
  // Finds where the group's final word starts, since only that word decides whether the last grace
  // note is beamed.
  each_grace_word(group->grace_notes, [&](LayoutSymbol* first, LayoutSymbol* word_last) {
    if (word_last == last) word_first = first;
  });
  if (!grace_word_beamed(word_first, last) && last->low_head_y <= note->low_head_y - 7) return 14;
  return 12;
}

// Each grace note's x becomes its offset from the group's first note; a
// break in their beam leaves 2 more.
void grace_widths(LayoutSymbol* s) {
  // An accidental shifts its own note as well. Three beamed notes, the second with an accidental
  // and no large drop, land at 0, 11.5 and 19.5, which makes width_left 25.9.
  float run = 0;
  LayoutSymbol* prev = nullptr;
  for (LayoutSymbol* g = s->grace_notes; g; g = g->voice_next) {
    if (prev) {
      run += 8;
      if (word_end(prev)) run += 2;
      if (prev->low_head_y - g->low_head_y > 8) run -= 1.6f;
    }
    if (accidental(g, 0)) run += 3.5f;
    g->x = run;
    prev = g;
  }
  s->width_left = 6.4f + run;
  s->width_right = grace_right(s, prev);
  // The step below changes the previous symbol's space_right, so that symbol's widths must be set
  // before the group's, or they would overwrite the change. A width_left of 25.9 takes 15.9 from
  // it.
  s->space_left = s->space_right = 0;
  // The group takes of the room after the symbol before it what its notes
  // reach beyond 10.
  if (LayoutSymbol* before = s->voice_prev)
    before->space_right = std::max(before->space_right - (s->width_left - 10), 0.0f);
}

// Half the room of a time signature: 3 per blank item, 3.5 per character of
// the longer string of the others.
float meter_width(const LayoutSymbol* s) {
  // Without meter data the loop does not run and the minimum of 3.5 is returned.
  const MeterData* m = s->source ? std::get_if<MeterData>(&s->source->data) : nullptr;
  float w = 0;
  for (int i = 0; m && i < std::clamp(m->n_entries, 0, max_meter_entries); ++i) {
    const MeterEntry& e = m->entries[i];
    // The length is bounded by the array, so a string that fills it without a terminator is not
    // read past its end.
    size_t top = strnlen(e.top, sizeof e.top), bot = strnlen(e.bot, sizeof e.bot);
    // An item "12" over "8" adds 7; an item with two empty strings still counts as one character.
    if (top == 1 && e.top[0] == ' ') w += 3;
    else w += 3.5f * static_cast<float>(std::max<size_t>({top, bot, 1}));
  }
  return std::max(w, 3.5f);
}

// Room of the signs a key change draws: naturals of the old key and the new
// signs when their kinds differ, else the larger count.
float key_width(const LayoutSymbol* s) {
  const KeyData* k = s->source ? std::get_if<KeyData>(&s->source->data) : nullptr;
  // An explicit list of signs wins over the sharps count.
  if (k && k->n_acc > 0) {
    int n = std::min<int>(k->n_acc, max_key_accidentals);
    auto kind = [](int acc) { return acc == acc_flat || acc == acc_dflat ? 1 : acc == acc_natural ? 2 : 0; };
    float d = 4;
    // A change of kind costs 3 more: two sharps followed by a flat need 4 + 3 + 15 = 22.
    for (int i = 1; i < n; ++i)
      if (kind(k->acc[i]) != kind(k->acc[i - 1])) d += 3;
    return d + 5.0f * static_cast<float>(n);
  }
  // For key symbols subtype holds the old key's count, with the sign telling its kind. From 2 to
  // -1 both sets are drawn: 7 + 15 = 22. From 3 to 1 the larger count rules: 4 + 15 = 19.
  int old_n = std::min(std::abs(static_cast<int>(s->subtype)), 7), new_n = std::min(std::abs(static_cast<int>(s->key_sharps)), 7);
  bool differ = old_n > 0 && new_n > 0 && (s->subtype > 0) != (s->key_sharps > 0);
  int n = differ ? old_n + new_n : std::max(old_n, new_n);
  if (n == 0) return 0;
  return (differ ? 7.0f : 4.0f) + 5.0f * static_cast<float>(n);
}

// The arguments are ink left and right, then natural room left and right.
void set(LayoutSymbol* s, float wl, float wr, float sl, float sr) {
  s->width_left = wl;
  s->width_right = wr;
  s->space_left = sl;
  s->space_right = sr;
}

}  // namespace

// Cleans the format's values for the line setter: a maxshrink that is not finite becomes 0.9, and
// a negative bar count becomes 0, which turns counting off.
LayoutParams LayoutParams::from(const FormatParams& fmt, float width) {
  LayoutParams p;
  p.width = width;
  p.maxshrink = std::isfinite(fmt.maxshrink) ? std::clamp(fmt.maxshrink, 0.0f, 1.0f) : 0.9f;
  p.continueall = fmt.continueall != 0;
  p.stretchstaff = fmt.stretchstaff != 0;
  p.stretchlast = fmt.stretchlast != 0;
  p.bars_per_staff = std::max(fmt.barsperstaff, 0);
  p.space_table = fmt.space_table;
  return p;
}

// Call this in voice order, since a grace group alters the room of the symbol before it.
void symbol_widths(LayoutSymbol* s, const LayoutParams& p) {
  switch (s->type) {
    case LayoutType::note:
    case LayoutType::rest: note_widths(s, p); break;
    case LayoutType::bar: bar_widths(s); break;
    case LayoutType::clef:
      if (s->clef.invisible && s->subtype == 0) set(s, 6, 6, 6, 6);
      else set(s, 12, s->subtype == 1 ? 10 : 16, 12, s->subtype == 1 ? 10 : 16);
      break;
    case LayoutType::meter: {
      // The signature is drawn from 3.5 right of its left room: its right
      // room keeps those 3.5 clear of what follows.
      float w = meter_width(s);
      set(s, w, w + 8.5f, w, w + 8.5f);
      break;
    }
    case LayoutType::key: {
      float r = key_width(s);
      set(s, 2, r, 2, r);
      break;
    }
    case LayoutType::multi_rest: set(s, 36, 36, 52, 52); break;
    case LayoutType::measure_repeat: set(s, 16, 16, 24, 24); break;
    case LayoutType::grace: grace_widths(s); break;
    case LayoutType::format: {
      // Inline PostScript takes no room.
      if (s->subtype == format_inline_postscript) {
        set(s, 0, 0, 0, 0);
        break;
      }
      // The symbol's width is kept in head_shift_max. It is limited to 0..1000, so a bad value
      // cannot spoil the running positions.
      float w = std::isfinite(s->head_shift_max) ? std::clamp(s->head_shift_max, 0.0f, 1000.0f) : 0;
      bool before_clef = s->voice_next && is(s->voice_next, LayoutType::clef);
      set(s, w, before_clef ? 2 : 8, w + 4, (before_clef ? 2 : 8) + 4);
      break;
    }
    // Tempo, part, staves and anything else take no room.
    default: set(s, 0, 0, 0, 0); break;
  }
}

// Gives the distance between the x of two neighbours in a voice, before set_line weighs in the
// other voices and the staff.
Distance distance_to_previous(const LayoutSymbol* s, const LayoutSymbol* prev) {
  Distance d;
  if (!prev) {
    d.natural = s->space_left;
    d.shrunk = s->width_left;
    return d;
  }
  d.shrunk = prev->width_right + s->width_left;
  d.natural = prev->space_right + s->space_left;
  // The factors multiply and touch the natural distance alone. A distance of 20 inside a word and
  // a tuplet becomes 20 * 0.9 * 0.8 = 14.4.
  if ((is(s, LayoutType::note) || is(s, LayoutType::rest)) && !is(prev, LayoutType::grace)) {
    if (is(prev, LayoutType::bar)) d.natural *= 1.5f;
    if (!(s->layout_flags & lf_word_start)) d.natural *= 0.9f;
    if (s->layout_flags & lf_tuplet_cont) d.natural *= 0.8f;
  }
  // Replaces the sum, so the room after a sounding symbol does not push a clef change away.
  if (is(s, LayoutType::clef) && prev->duration > 0) {
    d.shrunk = s->width_left + 5;
    d.natural = s->space_left + 5;
  }
  return d;
}

LineSetter::LineSetter(const LayoutParams& p, Messages& msg)
    : p_(p), msg_(msg) {
  if (!std::isfinite(p_.width) || p_.width < 1) p_.width = 1;
  p_.maxshrink = std::isfinite(p_.maxshrink) ? std::clamp(p_.maxshrink, 0.0f, 1.0f) : 0.9f;
}

// The starting shrink of 0.1 is what a tune's first line gets if it is also a short last line and
// takes over the previous values.
void LineSetter::start(int voice_count) {
  single_voice_ = voice_count == 1;
  prev_shrink_ = 0.1f;
  prev_stretch_ = 0;
  line_number_ = 0;
}

void LineSetter::set_width(float width) { p_.width = std::isfinite(width) && width >= 1 ? width : 1; }

std::vector<MusicLine> LineSetter::set_lines(LayoutSymbol* first, int voice_count) {
  std::vector<MusicLine> lines;
  start(voice_count);
  LayoutSymbol* start = first;
  while (start) {
    bool any = false;
    // Looks for music in the rest of the list. Leftover signs without any form no line of their
    // own, unless there is no line yet.
    for (LayoutSymbol* s = start; s && !any; s = s->time_next) any = is_music(s);
    if (!any && !lines.empty()) break;
    LayoutSymbol* next = nullptr;
    lines.push_back(set_line(start, &next));
    start = next;
  }
  return lines;
}

// Sets one line from start, which must not be null, and stores in *next the first symbol of the
// following line, or null at the end of the list.
MusicLine LineSetter::set_line(LayoutSymbol* start, LayoutSymbol** next, const CutHook& cut_hook) {
  ++line_number_;
  std::vector<Step> steps;
  std::array<LayoutSymbol*, 64> voice_last{};
  std::array<LayoutSymbol*, 64> staff_last{};
  // Voice and staff numbers beyond 63 share the last slot, which keeps the index in range.
  auto slot = [](int v) { return static_cast<size_t>(std::clamp(v, 0, 63)); };
  float run_s = 0, run_n = 0, run_x = 0;  // shrunk, natural, stretched
  float open_reach_s = 0, open_reach_n = 0;  // of signs that end their voice's line
  int step_time = start->time;
  size_t cut = SIZE_MAX;
  // Without continueall the first voice's source line end (or its n-th bar)
  // ends the line, once the symbols sounding with it are in.
  int end_time = -1;
  bool end_zero = false;
  int bars = 0;
  bool counting = false;
  const LayoutSymbol* first_prev = nullptr;
  std::vector<LayoutSymbol*> no_room;  // placed with the next symbol that takes room
  bool music_placed = false;
  LayoutSymbol* s = start;
  while (s) {
    Step st{s, s, false, false, false};
    // A step is the run of symbols with equal time and time_order; they share one x.
    while (st.last->time_next && st.last->time_next->time == s->time &&
           st.last->time_next->time_order == s->time_order)
      st.last = st.last->time_next;
    int dt = s->time - step_time;
    float adv_s = 0, adv_n = 0, adv_x = 0;
    bool first_step = steps.empty();
    for (LayoutSymbol* t = st.first;; t = t->time_next) {
      LayoutSymbol* prev = voice_last[slot(t->voice)];
      // The line's first symbols keep their ink inside the line.
      float lead = std::max(t->space_left, t->width_left + ledger_reach(t));
      Distance d = first_step ? Distance{lead, t->width_left} : distance_to_previous(t, prev);
      // The voice's previous symbol still sounds here, so this step takes just a share of its
      // distance. With a natural distance of 25, a duration of 8 and dt = 2, it is 20 * 2 / 8 + 5
      // = 10.
      if (prev && dt < prev->duration && prev->duration > 0) {
        if (t->duration == 0 && !is(t, LayoutType::rest)) {
          d = {0, 0};
        } else {
          d.natural = (d.natural - 5) * static_cast<float>(dt) / static_cast<float>(prev->duration) + 5;
          d.shrunk = 6;
        }
      }
      // Clear of the last symbol drawn on the staff.
      LayoutSymbol* l = staff_last[slot(t->staff)];
      if (l && !first_step && !invisible(l)) {
        // Two symbols count as near when their vertical extents come within 12 of each other; text
        // is kept clear at any height.
        bool near = l->extent_bottom - 12 < t->extent_top && t->extent_bottom - 12 < l->extent_top;
        if (has_text(l) || near)
          d.shrunk = std::max(d.shrunk, l->x_shrunk + l->width_right + t->width_left - run_s);
      }
      // Clear of the line-start signs of a staff whose voices have ended.
      if (open_reach_s > 0 && !takes_no_room(t)) {
        d.shrunk = std::max(d.shrunk, open_reach_s + t->width_left - run_s);
        d.natural = std::max(d.natural, open_reach_n + t->space_left - run_n);
      }
      // Tempo and part texts sit where the voice stands and take no room.
      if (takes_no_room(t)) d = {0, 0};
      float stretched = d.natural;
      bool after_grace = prev && is(prev, LayoutType::grace);
      if (is(t, LayoutType::rest) || is(t, LayoutType::grace) || (is(t, LayoutType::note) && after_grace)) stretched *= 2;
      if (is(t, LayoutType::bar) || is(t, LayoutType::multi_rest) || is(t, LayoutType::measure_repeat)) stretched *= 1.4f;
      adv_s = std::max(adv_s, d.shrunk);
      // The stretched advance follows the symbol with the largest natural distance, not the
      // largest stretched one.
      if (d.natural > adv_n || t == st.first) {
        adv_n = std::max(adv_n, d.natural);
        adv_x = stretched;
      }
      if (is(t, LayoutType::bar) && t->bar_code != bar_open_alone) st.breakable_bar = true;
      if (is(t, LayoutType::key)) st.key = true;
      if (is_music(t)) st.music = true;
      if (t == st.last) break;
    }
    // Keeps shrunk <= natural <= stretched for each step, which the blending in justify relies on.
    adv_n = std::max(adv_n, adv_s);
    adv_x = std::max(adv_x, adv_n);
    if (first_step) {
      run_s = adv_s;
      run_n = adv_n;
      run_x = adv_x;
    } else {
      run_s += adv_s;
      run_n += adv_n;
      run_x += adv_x;
    }
    bool texts_only = true;  // a step of texts alone leaves the time the next distances count from
    for (LayoutSymbol* t = st.first;; t = t->time_next) {
      t->x_shrunk = run_s;
      t->x = run_n;
      t->x_stretched = run_x;
      texts_only = texts_only && takes_no_room(t);
      // Tempo and part texts inside the music stand over what follows them;
      // before the line's music they stay with its opening signs.
      if (takes_no_room(t)) {
        // These texts wait for the next symbol that takes room and then get its three positions.
        if (music_placed) no_room.push_back(t);
      } else {
        for (LayoutSymbol* u : no_room) {
          u->x_shrunk = run_s;
          u->x = run_n;
          u->x_stretched = run_x;
        }
        no_room.clear();
      }
      if (!t->voice_next && (is(t, LayoutType::clef) || is(t, LayoutType::key) || is(t, LayoutType::meter))) {
        open_reach_s = std::max(open_reach_s, t->x_shrunk + t->width_right);
        open_reach_n = std::max(open_reach_n, t->x + t->space_right);
      }
      if (!takes_no_room(t)) {
        voice_last[slot(t->voice)] = t;
        LayoutSymbol*& sl = staff_last[slot(t->staff)];
        // Remembers the symbol whose ink reaches furthest right, which need not be the latest one.
        if (!sl || t->x_shrunk + t->width_right >= sl->x_shrunk + sl->width_right) sl = t;
      }
      if (t == st.last) break;
    }
    // Set after the loop, so texts in the step of the first music still count as opening signs.
    music_placed |= st.music;
    steps.push_back(st);
    if (!texts_only) step_time = s->time;
    s = st.last->time_next;
    if (!p_.continueall && end_time < 0) {
      for (LayoutSymbol* t = st.first;; t = t->time_next) {
        if (t->voice == p_.first_voice) {
          bool end = (t->layout_flags & lf_line_end) != 0;
          if (has_duration(t)) counting = true;
          // A bar counts once something has sounded in the first voice, and a bar directly after
          // another does not count again.
          if (p_.bars_per_staff > 0 && counting && is(t, LayoutType::bar) && t->bar_code != bar_open_alone &&
              !(first_prev && is(first_prev, LayoutType::bar)) && ++bars >= p_.bars_per_staff)
            end = true;
          first_prev = t;
          if (end) {
            // Lets other voices finish. If the last note starts at 96 and lasts 48, a note at 120
            // still joins this line and one at 144 begins the next.
            end_time = t->time + std::max(t->duration, 0);
            end_zero = t->duration <= 0;
          }
        }
        if (t == st.last) break;
      }
    }
    if (end_time >= 0 && (end_zero || !s || s->time >= end_time)) {
      cut = steps.size() - 1;
      break;
    }

    // Break test.
    bool over;
    // With continueall the line is full once the shrink it needs reaches maxshrink. For width 500,
    // natural 530 and shrunk 480 that is 30 / 50 = 0.6. Otherwise it is full when even the shrunk
    // width does not fit.
    if (p_.continueall) {
      float den = run_n - run_s;
      over = run_n > p_.width && (den <= 0 || (run_n - p_.width) / den >= p_.maxshrink);
    } else {
      over = p_.width <= run_s;
    }
    // A key signature never triggers the break, since it stays with the line before it. One step
    // alone cannot be split.
    if (!over || st.key || steps.size() < 2) continue;
    if (!p_.continueall) msg_.say("Line %d overfull", line_number_);
    size_t k = steps.size() - 1;
    size_t c = k - 1;
    // Goes back from the last step before the overflow to the nearest bar or key. If step 9
    // overflows and a bar stands at step 7, steps 8 and 9 move to the next line. Without such a
    // place the cut falls right before the overflowing step.
    for (size_t i = c; i >= 1; --i)
      if (steps[i].breakable_bar || steps[i].key) {
        c = i;
        break;
      }
    // A grace group stays with its note.
    while (c >= 1 && is(steps[c].last, LayoutType::grace)) --c;
    // Every line takes at least one music step.
    while (c < k && ![&] {
      for (size_t i = 0; i <= c; ++i)
        if (steps[i].music) return true;
      return false;
    }())
      ++c;
    cut = c;
    break;
  }
  // The list ended before a break was needed, so all steps belong to this line.
  if (cut == SIZE_MAX) cut = steps.size() - 1;
  // Key signatures right after the cut stay on this line.
  LayoutSymbol* after = steps[cut].last->time_next;
  while (cut + 1 < steps.size() && steps[cut + 1].key) after = steps[++cut].last->time_next;
  // The loop may have stopped before reading keys at the same time, so they are taken from the
  // list itself.
  if (cut + 1 == steps.size()) {
    while (after && is(after, LayoutType::key) && after->time == steps[cut].last->time) {
      steps[cut].last = after;
      after = after->time_next;
    }
  }
  MusicLine line;
  line.first = start;
  line.last = steps[cut].last;
  // The hook runs before justify, so x still holds the natural position at this point.
  if (cut_hook) cut_hook(line.last, after);
  *next = after;
  justify(line, after == nullptr);
  // Must follow justify, which overwrites x.
  if (single_voice_) jitter(line);
  return line;
}

// Picks one shrink or stretch value for the whole line and moves x from the natural position
// towards x_shrunk or x_stretched. It reads x as the natural position, so it may run just once on
// a line.
void LineSetter::justify(MusicLine& line, bool is_last) {
  LayoutSymbol* end = line.last;
  while (end != line.first && takes_no_room(end)) end = end->time_prev;
  float ws = end->x_shrunk, wn = end->x, wx = end->x_stretched;
  // The widest symbol of the last step but bars gives the room at the end.
  float right = 0, space = 0;
  // Stays false when the last step holds only bars, so the line then ends exactly at the bar.
  bool room_needed = false;
  for (const LayoutSymbol* t = end; t && t->time == end->time && t->time_order == end->time_order; t = t->time_prev) {
    if (!is(t, LayoutType::bar) && !takes_no_room(t)) {
      room_needed = true;
      right = std::max(right, t->width_right);
      space = std::max(space, t->space_right);
    }
    if (t == line.first) break;
  }
  if (room_needed) {
    ws += right + 3;
    // With right = 5 and space = 21.6 the shrunk width grows by 8, the natural by 26.6 and the
    // stretched by about 37.2.
    float room = std::max(space, right) + 5;
    wn += room;
    wx += 1.4f * room;
  }
  const float stretch_limit = p_.continueall ? 0.1f : 1.2f;
  float shrink = 0, stretch = 0;
  bool reuse = false;
  if (wn <= p_.width) {
    float den = wx - wn;
    // For width 500, natural 440 and stretched 540 the stretch is 60 / 100 = 0.6.
    stretch = den > 1e-6f ? (p_.width - wn) / den : 0;
    if (stretch > stretch_limit) {
      if (!p_.continueall)
        msg_.say("Line %d underfull (%.0fpt of %.0fpt)", line_number_,
                 wn + stretch_limit * (wx - wn), p_.width);
      if (!p_.stretchstaff) stretch = 0;
      // Compares against stretch after the possible reset to 0 above, so without stretchstaff the
      // old values are reused only if the previous line was not stretched.
      if (is_last && !p_.stretchlast && prev_stretch_ <= stretch) reuse = true;
    }
  } else {
    float den = wn - ws;
    // A line with nothing to give counts as fully shrunk.
    shrink = den > 1e-6f ? (wn - p_.width) / den : 1;
  }
  if (reuse) {
    shrink = prev_shrink_;
    stretch = prev_stretch_;
    if (shrink != 0) stretch = 0;
  }
  // A need above 1 is cut to 1 here, and the squeeze below deals with the rest.
  shrink = std::clamp(shrink, 0.0f, 1.0f);
  stretch = std::clamp(stretch, 0.0f, 1e3f);
  for (LayoutSymbol* t = line.first;; t = t->time_next) {
    if (shrink > 0) t->x = (1 - shrink) * t->x + shrink * t->x_shrunk;
    else t->x = (1 - stretch) * t->x + stretch * t->x_stretched;
    if (!std::isfinite(t->x)) t->x = 0;
    if (t == line.last) break;
  }
  line.shrink = shrink;
  line.stretch = stretch;
  line.real_width = shrink > 0 ? (1 - shrink) * wn + shrink * ws : (1 - stretch) * wn + stretch * wx;
  // A line that does not fit even fully shrunk is squeezed into the width.
  if (line.real_width > p_.width && line.real_width > 0) {
    // Scales the positions but not the symbols: a width of 550 on a page of 500 multiplies each x
    // by about 0.909.
    float squeeze = p_.width / line.real_width;
    for (LayoutSymbol* t = line.first;; t = t->time_next) {
      t->x *= squeeze;
      if (t == line.last) break;
    }
    line.real_width = p_.width;
  }
  // Kept for a short last line, so that it can match the spacing of the line above it.
  prev_shrink_ = shrink;
  prev_stretch_ = stretch;
}

// The generator is shared, not owned by a setter, so seed it before setting lines to get
// repeatable positions.
void LineSetter::set_jitter_seed(uint32_t seed) { seed_random(seed); }

void LineSetter::jitter(const MusicLine& line) {
  for (LayoutSymbol* t = line.first; t != line.last; t = t->time_next) {
    // The line's first and last symbols and those without duration keep their places, so bars and
    // margins do not move.
    if (t == line.first || t->duration <= 0 || !t->time_next || !t->time_prev) continue;
    // Its neighbours that take room: texts stand over other symbols.
    const LayoutSymbol* prev = t->time_prev;
    while (prev != line.first && takes_no_room(prev)) prev = prev->time_prev;
    const LayoutSymbol* next = t->time_next;
    while (next->time_next && next != line.last && takes_no_room(next)) next = next->time_next;
    // The smaller gap bounds the move. With 20 to the nearer neighbour it is at most 1 either way,
    // so the order of symbols stays.
    float d = std::min(t->x - prev->x, next->x - t->x);
    if (d <= 0) continue;
    t->x += 0.05f * random_between(-d, d);
  }
}

std::string layout_dump(const std::vector<MusicLine>& lines) {
  std::string out;
  int n = 0;
  for (const MusicLine& l : lines) {
    ps_append(out, "line %d shrink %.3f stretch %.3f width %.1f", ++n, l.shrink, l.stretch,
              l.real_width);
    if (!l.staff_y.empty()) {
      out += " staff";
      for (float y : l.staff_y) ps_append(out, " %.1f", y);
      out += ';';
    }
    out += ':';
    for (const LayoutSymbol* t = l.first; t; t = t->time_next) {
      // The type is printed as its enumerator value, so reordering LayoutType changes the dump.
      ps_append(out, " %d:%d@%.1f", t->voice, static_cast<int>(t->type), t->x);
      // The list runs on into the next line, so the walk has to stop at the line's last symbol.
      if (t == l.last) break;
    }
    out += '\n';
  }
  return out;
}
