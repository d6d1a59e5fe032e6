/*
 * Cuts the voices' lists at a line's end and gives the next line its opening. cut_line leaves the
 * rest of each voice, with a bar half or ending text that goes over, in that voice's carry.
 * begin_line takes this up, absorbs changes of clef, key and meter that would now stand at the
 * front, and links fresh start symbols into the voice and time lists. The two therefore take turns
 * line by line, and the constructor fills the carry for the first line. The symbols made here live
 * in the arena.
 */
#include "engraver/line_glue.h"

#include <algorithm>
#include <variant>

#include "engraver/arena.h"
#include "engraver/draw_staves_symbols.h"
#include "engraver/symbol_facts.h"

namespace {

constexpr int code_dots = bar_dots;
constexpr int code_double_dots = 0x44;
constexpr int code_end_repeat = 0x41;
constexpr int code_start_repeat = 0x14;
constexpr int code_open_alone = bar_open;
constexpr int bagpipe_mixed_sharps = 2;     // 'Hp'
constexpr int bagpipe_mixed_shown = 3;

// Counts the nibbles up to the highest one in use: 0x14 gives 2, and 0 gives 0.
int bar_length(unsigned code) {
  int n = 0;
  for (; code; code >>= 4) ++n;
  return n;
}

bool is_front_change(const LayoutSymbol* s) {
  return is(s, LayoutType::clef) || is(s, LayoutType::key) || is(s, LayoutType::meter) ||
         (is(s, LayoutType::format) && s->subtype == format_inline_postscript);
}

// Anchors of a symbol without pitch, as the preparation gives them.
void plain_anchors(LayoutSymbol* s) {
  s->y_ref = -6;
  s->low_head_y = -6;
  s->high_head_y = 30;
  s->extent_top = 26;
  s->extent_bottom = -2;
}

}  // namespace

LayoutSymbol* drop_doubled_bars(VoiceLayout& layout, LayoutSymbol* time_first) {
  constexpr int code_double = 0x11;
  LayoutSymbol* first = time_first;
  for (LayoutSymbol* s = time_first; s;) {
    LayoutSymbol* next = s->time_next;
    const LayoutSymbol* n = s->voice_next;
    // A thin or double bar right before a fuller textless bar of its voice is taken out of both
    // lists. A single thin bar as the second is not enough, so both stay. If the dropped bar
    // headed a list, that list's head moves on.
    bool plain = is(s, LayoutType::bar) && (s->bar_code == bar_thin || s->bar_code == code_double) && !s->bar_text;
    if (plain && n && is(n, LayoutType::bar) && !n->bar_text &&
        (bar_length(static_cast<unsigned>(n->bar_code)) > 1 || n->bar_code == code_dots)) {
      VoiceState& v = layout.voices[static_cast<size_t>(std::clamp<int>(s->voice, 0, max_voices - 1))];
      if (s->voice_prev) s->voice_prev->voice_next = s->voice_next;
      else v.first = s->voice_next;
      s->voice_next->voice_prev = s->voice_prev;
      if (s->time_prev) s->time_prev->time_next = next;
      else first = next;
      if (next) next->time_prev = s->time_prev;
    }
    s = next;
  }
  return first;
}

BarCut cut_bar_code(int code) {
  unsigned c = static_cast<unsigned>(code);
  // Only a code that ends in dots is cut, and lone dots stay whole. If it does not also begin with
  // dots, it is a start repeat and moves entirely to the next line.
  if ((c & 0xf) != code_dots || c == code_dots) return {code, 0};
  int n = bar_length(c);
  unsigned first = c >> (4 * (n - 1));
  if (first != code_dots) return {0, code};
  if (c == code_double_dots) return {code_end_repeat, code_start_repeat};
  // Both halves keep the middle character of an odd code: 0x414 has n = 3, so here is 0x414 >> 4 =
  // 0x41 and next is its low two nibbles, 0x14. An even 0x4114 splits into the same two.
  unsigned here = c >> (4 * (n / 2));
  int give = (n + 1) / 2;
  unsigned next = give >= 8 ? c : c & ((1u << (4 * give)) - 1);
  return {static_cast<int>(here), static_cast<int>(next)};
}

bool ending_closes_soon(const LayoutSymbol* s, int line_time) {
  constexpr int bars_looked_at = 5;
  // The first of the next five bars that has several characters, a ']' or text decides; other bars
  // are passed over. A close at the line's own start time does not count.
  for (int bars = 0; s && bars < bars_looked_at; s = s->voice_next) {
    if (!is(s, LayoutType::bar)) continue;
    ++bars;
    if (bar_length(static_cast<unsigned>(s->bar_code)) > 1 || s->bar_code == bar_close || s->bar_text)
      return s->time != line_time;
  }
  return false;
}

LineGlue::LineGlue(VoiceLayout& layout, Arena& arena, const LayoutParams& p, const AbcSymbol* header_tempo)
    : layout_(layout), arena_(arena), p_(p), tempo_(header_tempo) {
  // Later sections of a tune show no time signature unless the meter changes.
  request_ = layout.meter_request;
  // The guard ends the walk even if the next links form a ring. Voices without symbols stay out of
  // order_, so the later loops skip them.
  for (int v = layout.first_voice, guard = 0; v >= 0 && v < max_voices && guard < max_voices;
       v = layout.voices[static_cast<size_t>(v)].next, ++guard) {
    const VoiceState& vs = layout.voices[static_cast<size_t>(v)];
    if (!vs.first) continue;
    order_.push_back(v);
    VoiceCarry& c = carry[static_cast<size_t>(v)];
    c.rest = vs.first;
    c.key = layout.staves[static_cast<size_t>(std::clamp(vs.staff, 0, max_staves - 1))].key;
    c.meter = layout.header_meter;
  }
}

LayoutSymbol* LineGlue::make(int voice, LayoutType type, int order, int time) {
  LayoutSymbol* s = arena_.make<LayoutSymbol>();
  s->type = type;
  s->voice = static_cast<int8_t>(voice);
  s->staff = static_cast<uint8_t>(std::clamp(layout_.voices[static_cast<size_t>(voice)].staff, 0, max_staves - 1));
  s->time = time;
  s->time_order = order;
  plain_anchors(s);
  return s;
}

// If the line's first symbol is taken out, start moves on. The voice links are left alone, as
// absorb_front still walks along them.
void LineGlue::unlink_time(LayoutSymbol* s, LayoutSymbol*& start) {
  if (start == s) start = s->time_next;
  if (s->time_prev) s->time_prev->time_next = s->time_next;
  if (s->time_next) s->time_next->time_prev = s->time_prev;
  s->time_prev = s->time_next = nullptr;
}

void LineGlue::absorb_front(int v, LayoutSymbol*& start, std::string& out) {
  VoiceCarry& c = carry[static_cast<size_t>(v)];
  const VoiceState& vs = layout_.voices[static_cast<size_t>(v)];
  LayoutSymbol* s = c.rest;
  while (s && is_front_change(s)) {
    if (is(s, LayoutType::clef)) {
      // A secondary voice's clef change leaves the lists too, but does not alter the staff's clef.
      if (!(vs.voice_flags & vf_secondary)) layout_.staves[std::min<size_t>(s->staff, max_staves - 1)].clef = s->clef;
    } else if (is(s, LayoutType::key)) {
      if (const KeyData* k = s->source ? std::get_if<KeyData>(&s->source->data) : nullptr) c.key = *k;
      // The symbol's own sharps override those of the parsed key.
      c.key.sharps = s->key_sharps;
    } else if (is(s, LayoutType::meter)) {
      if (const MeterData* m = s->source ? std::get_if<MeterData>(&s->source->data) : nullptr) c.meter = *m;
      // A change swallowed here has to be shown in the new line's opening.
      request_ = true;
    } else {
      write_inline_postscript(out, *s);
    }
    LayoutSymbol* next = s->voice_next;
    unlink_time(s, start);
    s = next;
  }
  if (s) s->voice_prev = nullptr;
  c.rest = s;
}

LayoutSymbol* LineGlue::begin_line(LayoutSymbol* start, std::string& out) {
  // Every voice is absorbed before start is tested, since each may move it; null then means that
  // no music is left.
  for (int v : order_) absorb_front(v, start, out);
  if (!start) return nullptr;
  int time = start->time;
  int first_voice = -1;
  for (int v : order_)
    if (carry[static_cast<size_t>(v)].rest) {
      first_voice = v;
      break;
    }
  if (first_voice < 0) return start;
  meter_line_ = request_ && carry[static_cast<size_t>(first_voice)].meter.n_entries > 0;
  request_ = false;
  std::vector<LayoutSymbol*> made;
  std::array<LayoutSymbol*, max_voices> tail{};
  std::array<LayoutSymbol*, max_voices> head{};
  // The order of the add calls is kept in made and becomes the order in the time list: all clefs,
  // then keys, meters, the tempo and bars.
  auto add = [&](int v, LayoutSymbol* s) {
    size_t k = static_cast<size_t>(v);
    if (tail[k]) {
      tail[k]->voice_next = s;
      s->voice_prev = tail[k];
    } else {
      head[k] = s;
    }
    tail[k] = s;
    made.push_back(s);
  };
  // Voices with music open their lines; a staff whose voices have all ended
  // is opened by the first of them.
  std::array<bool, max_voices> opens{};
  std::array<bool, max_staves> staff_open{};
  auto staff_of = [&](int v) {
    return static_cast<size_t>(std::clamp(layout_.voices[static_cast<size_t>(v)].staff, 0, max_staves - 1));
  };
  for (int v : order_)
    if (carry[static_cast<size_t>(v)].rest) opens[static_cast<size_t>(v)] = staff_open[staff_of(v)] = true;
  for (int v : order_)
    if (!staff_open[staff_of(v)]) opens[static_cast<size_t>(v)] = staff_open[staff_of(v)] = true;
  for (int v : order_) {
    if (!opens[static_cast<size_t>(v)]) continue;
    LayoutSymbol* c = make(v, LayoutType::clef, order_clef, time);
    c->clef = layout_.staves[c->staff].clef;
    add(v, c);
  }
  for (int v : order_) {
    VoiceCarry& cv = carry[static_cast<size_t>(v)];
    if (!opens[static_cast<size_t>(v)]) continue;
    LayoutSymbol* k = make(v, LayoutType::key, order_key, time);
    AbcSymbol* src = arena_.make<AbcSymbol>();
    src->kind = SymKind::info;
    src->text = "K:";
    src->data = cv.key;
    k->source = src;
    // No naturals at a line start, but the bagpipe key of two sharps shows
    // its natural G as a drop from three.
    k->subtype = cv.key.bagpipe && cv.key.sharps == bagpipe_mixed_sharps ? bagpipe_mixed_shown : cv.key.sharps;
    k->key_sharps = cv.key.sharps;
    add(v, k);
  }
  if (meter_line_) {
    const MeterData& meter = carry[static_cast<size_t>(first_voice)].meter;
    AbcSymbol* src = arena_.make<AbcSymbol>();
    src->kind = SymKind::info;
    src->text = "M:";
    src->data = meter;
    // The voices share one source. A voice that only opens its staff has no music left and gets a
    // clef and key but no meter.
    for (int v : order_) {
      if (!carry[static_cast<size_t>(v)].rest) continue;
      LayoutSymbol* m = make(v, LayoutType::meter, order_meter, time);
      m->source = src;
      add(v, m);
    }
  }
  if (tempo_) {
    LayoutSymbol* t = make(first_voice, LayoutType::tempo, order_tempo, time);
    t->source = tempo_;
    // Cleared so that the header's tempo is shown on one line only.
    tempo_ = nullptr;
    add(first_voice, t);
  }
  for (int v : order_) {
    VoiceCarry& cv = carry[static_cast<size_t>(v)];
    if (cv.ending_runs_on && !cv.pending_bar && !cv.pending_text) cv.pending_bar = code_open_alone;
    cv.ending_runs_on = false;
    // A lone '[' without text only carries an ending on to a close soon after.
    if (cv.rest && cv.pending_bar == code_open_alone && !cv.pending_text && !ending_closes_soon(cv.rest, time))
      cv.pending_bar = 0;
    if (!cv.rest || (!cv.pending_bar && !cv.pending_text)) continue;
    LayoutSymbol* b = make(v, LayoutType::bar, order_start_bar, time);
    b->bar_code = cv.pending_bar ? cv.pending_bar : code_open_alone;
    b->bar_text = cv.pending_text;
    cv.pending_bar = 0;
    cv.pending_text = nullptr;
    add(v, b);
  }
  for (int v : order_) {
    VoiceCarry& cv = carry[static_cast<size_t>(v)];
    size_t k = static_cast<size_t>(v);
    if (!head[k]) continue;
    tail[k]->voice_next = cv.rest;
    if (cv.rest) cv.rest->voice_prev = tail[k];
    cv.rest = head[k];
  }
  // Into the time list ahead of start, widths set as they are linked.
  LayoutSymbol* prev = start->time_prev;
  for (LayoutSymbol* s : made) {
    s->pitches[0] = s->voice_next ? s->voice_next->pitches[0] : 0;
    symbol_widths(s, p_);
    // The time list stays joined to the line before; only the voices' lists are cut between lines.
    s->time_prev = prev;
    if (prev) prev->time_next = s;
    prev = s;
  }
  if (made.empty()) return start;
  prev->time_next = start;
  start->time_prev = prev;
  return made.front();
}

void LineGlue::cut_bar(int v, LayoutSymbol*& end, LayoutSymbol*& last) {
  VoiceCarry& c = carry[static_cast<size_t>(v)];
  LayoutSymbol* b = end;
  // A key change may stand after the line's last bar; the bar before it is then the one to cut.
  if (is(b, LayoutType::key) && b->voice_prev && is(b->voice_prev, LayoutType::bar)) b = b->voice_prev;
  if (!is(b, LayoutType::bar)) return;
  // An ending that begins at this bar moves to the next line, whose opening bar carries its text.
  // The '[' set here gives way if the cut below has a second half.
  if (b->bar_text) {
    c.pending_text = b->bar_text;
    c.pending_bar = code_open_alone;
    b->bar_text = nullptr;
  }
  BarCut cut = cut_bar_code(b->bar_code);
  if (cut.next) c.pending_bar = cut.next;
  if (cut.here) {
    b->bar_code = cut.here;
    return;
  }
  LayoutSymbol* before = b->voice_prev;
  // Nothing of the bar stays on this line. Without a bar before it a thin one takes its place:
  // 0x14 leaves a thin bar here and opens the next line as 0x14.
  if (!before || !is(before, LayoutType::bar)) {
    b->bar_code = bar_thin;
    return;
  }
  // The bar before it ends the line.
  if (last == b) last = b->time_prev;
  if (end == b) end = before;
  before->voice_next = b->voice_next;
  if (b->voice_next) b->voice_next->voice_prev = before;
  if (b->time_prev) b->time_prev->time_next = b->time_next;
  if (b->time_next) b->time_next->time_prev = b->time_prev;
}

void LineGlue::cut_line(LayoutSymbol* first, LayoutSymbol*& last) {
  std::array<LayoutSymbol*, max_voices> end{};
  // Walking in time order leaves each voice's last symbol on the line in end. A voice without one
  // stays null, and its carry is not touched.
  for (LayoutSymbol* s = first;; s = s->time_next) {
    end[static_cast<size_t>(std::clamp<int>(s->voice, 0, max_voices - 1))] = s;
    if (s == last || !s->time_next) break;
  }
  for (int v : order_) {
    LayoutSymbol*& e = end[static_cast<size_t>(v)];
    if (!e) continue;
    // The search stops at a bar, so only a note of the last measure is marked. This flag and the
    // one set after the cut separate the notes on its two sides.
    for (LayoutSymbol* n = is(e, LayoutType::bar) ? e->voice_prev : e; n && !is(n, LayoutType::bar); n = n->voice_prev)
      if (is(n, LayoutType::note) && n->note) {
        n->note->flags |= note_word_end;
        break;
      }
    for (LayoutSymbol* n = e->voice_next; n && !is(n, LayoutType::bar); n = n->voice_next)
      if (is(n, LayoutType::note)) {
        n->layout_flags |= lf_word_start;
        break;
      }
    // cut_bar may change e and last, so the voice is split only afterwards, at the symbol that
    // really ends it.
    cut_bar(v, e, last);
    VoiceCarry& c = carry[static_cast<size_t>(v)];
    c.rest = e->voice_next;
    if (c.rest) c.rest->voice_prev = nullptr;
    e->voice_next = nullptr;
  }
}
