/*
 * Turns the decorations, chord texts, endings, measure numbers, tempos and part names of one music
 * line into output. place_line drives it: collect copies the line's symbols into syms_ and their
 * vertical room into the parallel cells_, and the steps that follow look up free height in a
 * Skyline over cells_ and raise it. Decorations wait as placements in list_, filled and completed
 * by several steps, and are written late, so they can still be moved. The growth of cells_ finally
 * goes back to the symbols' extents. Open endings, the current meter and the measure counter carry
 * over between calls, so one object must take the lines in order.
 */
#include "engraver/line_decorations.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "engraver/abc_parse.h"
#include "engraver/decoration_room.h"
#include "engraver/engraving.h"
#include "engraver/ps_format.h"
#include "engraver/ps_string.h"
#include "engraver/ps_text.h"
#include "engraver/symbol_facts.h"
#include "engraver/voices.h"

namespace {

// Floors for the height of brackets, tempo and part texts; a higher skyline lifts them further.
constexpr float bracket_min_height = 50;
constexpr float tempo_room_min = 36;
constexpr float parts_room_min = 38;

// One pitch step is 3 units and pitch 18 lies at 0, so pitch 22 gives 66 - 54 = 12.
float head_y(int pitch) { return static_cast<float>(3 * pitch - 54); }

// A voice's line opens with the start bar that carries an ending on.
bool opens_with_lone_start_bar(const LayoutSymbol* f) {
  // Symbols with a negative time_order are the ones the line opens with; the first bar among them
  // decides, and later ones are not looked at.
  for (const LayoutSymbol* s = f; s && s->time_order < 0; s = s->voice_next)
    if (is(s, LayoutType::bar)) return s->bar_code == bar_open && !s->bar_text;
  return false;
}

// Null means the symbol cannot carry decorations. Notes and rests use their own note copy, while
// bars reach theirs through the source symbol, so a bar without a source has none.
const DecoList* deco_list(const LayoutSymbol* s) {
  if ((is(s, LayoutType::note) || is(s, LayoutType::rest)) && s->note) return &s->note->deco;
  if (is(s, LayoutType::bar) && s->source)
    if (BarData* const* b = std::get_if<BarData*>(&s->source->data); b && *b) return &(*b)->deco;
  return nullptr;
}

// A bar's characters from its code, the first one in the highest nibble.
std::string bar_string(int code) {
  std::string s;
  // Leading zero nibbles are skipped, so a short code gives a short string: bar_dots in the second
  // lowest nibble and bar_thin in the lowest give ":|".
  for (int shift = 4 * (max_bar_chars - 1); shift >= 0; shift -= 4) {
    int c = (code >> shift) & 0xf;
    if (c == 0 && s.empty()) continue;
    s += c == bar_thin ? '|' : c == bar_open ? '[' : c == bar_close ? ']' : c == bar_dots ? ':' : '?';
  }
  return s;
}

// Symbols other than notes keep the default head and stem values; their x and voice side are still
// filled in.
NoteAnchor anchor_of(const LayoutSymbol* s) {
  NoteAnchor n;
  n.x = s->x;
  if (is(s, LayoutType::note)) {
    n.head_offset = s->head_offsets[0];
    n.stem_dir = no_stem(s) ? 0 : s->stem_dir;
    // Staff lines lie 6 apart, so a remainder of 0 means the first head sits on a line: pitch 20
    // gives 6 and counts, pitch 21 gives 9 and does not.
    n.dotted_on_line = s->dot_count > 0 && static_cast<int>(head_y(s->pitches[0])) % 6 == 0;
  }
  n.voice_side = s->voice_side;
  return n;
}

PairEnd pair_end(const LayoutSymbol* s, int decos) {
  return {s->x, is(s, LayoutType::note), decos > 1};
}

}  // namespace

// counter_ refers to the layout's own counter, so counting here moves it on for the layout too.
// meter_ is a copy of the header's meter that draw_tempo_and_parts updates.
LineDecorations::LineDecorations(Engraving& e, VoiceLayout& layout)
    : e_(e), layout_(layout), table_(e.run.decos), counter_(layout.measures), meter_(layout.header_meter) {}

float LineDecorations::text_width(std::string_view text, const FontChoice& font) const {
  return TextMeasure{font, e_.run.format.encoding}(text);
}

// A symbol that is not on the line falls back to cell 0. That index is valid because place_line
// stops when collect finds no symbols.
size_t LineDecorations::cell_of(const LayoutSymbol* s) const {
  auto it = index_.find(s);
  return it == index_.end() ? 0 : it->second;
}

// The line's symbols in time order: from the one of the voices' lists that
// no other precedes, along the time list while the symbols are on the line.
bool LineDecorations::collect(std::span<LayoutSymbol* const> voice_first) {
  syms_.clear();
  cells_.clear();
  list_.clear();
  deco_count_.clear();
  index_.clear();
  lyrics_.fill(false);
  first_note_ = nullptr;
  // The set marks where the line ends in the time list, which may run on past it, and tells which
  // symbol has no predecessor on the line.
  std::unordered_set<const LayoutSymbol*> on_line;
  for (LayoutSymbol* f : voice_first)
    for (LayoutSymbol* s = f; s; s = s->voice_next) on_line.insert(s);
  LayoutSymbol* start = nullptr;
  for (LayoutSymbol* f : voice_first) {
    for (LayoutSymbol* s = f; s && !start; s = s->voice_next)
      if (!s->time_prev || !on_line.count(s->time_prev)) start = s;
    if (start) break;
  }
  staves_ = 1;
  for (LayoutSymbol* s = start; s && on_line.count(s); s = s->time_next) {
    // An index into syms_ also serves cells_, deco_count_ and the symbol field of a placement, so
    // these must stay parallel.
    index_[s] = syms_.size();
    syms_.push_back(s);
    cells_.push_back({s->x, s->staff, s->extent_top, s->extent_bottom});
    staves_ = std::max(staves_, s->staff + 1);
    if (s->lyric_lines && s->staff < max_staves && !e_.run.format.musiconly) lyrics_[s->staff] = true;
    if (!first_note_ && (is(s, LayoutType::note) || is(s, LayoutType::rest) || is(s, LayoutType::multi_rest)))
      first_note_ = s;
  }
  // Staff numbers at or above max_staves are cut off here; the per-staff arrays are indexed with
  // the same limit elsewhere.
  staves_ = std::min(staves_, max_staves);
  return !syms_.empty();
}

// Every decoration becomes a placement; those beside the heads are placed now.
void LineDecorations::build_line_decorations() {
  deco_count_.assign(syms_.size(), 0);
  for (size_t i = 0; i < syms_.size(); ++i) {
    const LayoutSymbol* s = syms_[i];
    const DecoList* dl = deco_list(s);
    if (!dl || dl->n == 0) continue;
    DecoIndexes ix = table_.map_decorations(*dl, e_.letters, e_.parser, source_line(s), e_.msg);
    // The count covers what map_decorations returned, including entries skipped below. pair_end
    // later uses it to tell whether a symbol has more than one.
    deco_count_[i] = ix.n;
    bool on_note = is(s, LayoutType::note);
    // The decorations are taken last to first, so list_ runs forward by symbol but backward within
    // one symbol.
    for (int k = ix.n - 1; k >= 0; --k) {
      uint8_t d = ix.d[k];
      if (d == 0) continue;
      const DecoDef& def = table_.entry(d);
      if (!decoration_fits(def, on_note, source_line(s), e_.msg)) continue;
      DecoPlacement p;
      p.symbol = i;
      p.deco = d;
      p.staff = s->staff;
      p.forced_below = def.kind == DecoKind::below;
      p.text = table_.text(d);
      if (def.kind == DecoKind::near_head) {
        place_near_head(p, cells_[i], anchor_of(s));
      } else if (def.kind == DecoKind::slide || def.kind == DecoKind::arpeggio) {
        HeadRoom heads[max_heads];
        // note->heads is the index of the last head, so a single note has 0 and the count is one
        // more. Without a note one head is assumed.
        int n = std::clamp<int>(s->note ? s->note->heads + 1 : 1, 1, max_heads);
        for (int h = 0; h < n; ++h)
          heads[h] = {head_y(s->pitches[h]), s->head_offsets[h], accidental(s, h) != 0, s->accidental_offsets[h]};
        // An insertion sort that moves whole HeadRoom entries, so every head keeps its own offset
        // and accidental.
        for (int h = 1; h < n; ++h)  // lowest first
          for (int k = h; k > 0 && heads[k].y < heads[k - 1].y; --k) std::swap(heads[k], heads[k - 1]);
        ChordHeads c{s->x, std::span<const HeadRoom>(heads, static_cast<size_t>(n)),
                     s->head_kind == HeadKind::whole || s->head_kind == HeadKind::breve,
                     static_cast<float>(s->low_head_y), static_cast<float>(s->high_head_y),
                     static_cast<float>(s->mean_head_y)};
        if (def.kind == DecoKind::slide) place_slide(p, c);
        else place_arpeggio(p, c);
      }
      // Kinds not handled above are stored without a position; place_staff_decorations and
      // dynamics_and_hairpins find them in the list by kind.
      list_.push_back(p);
    }
  }
}

// The end placement of a long trill or hairpin gets its x and length; start
// null: the pair began on an earlier line.
void LineDecorations::place_pair(size_t end, const LayoutSymbol* start) {
  // The reference stays valid because nothing is added to list_ in this method; the caller appends
  // a missing end before calling.
  DecoPlacement& p = list_[end];
  const DecoDef& d = table_.entry(p.deco);
  const LayoutSymbol* es = syms_[p.symbol];
  PairEnd a{}, b = pair_end(es, deco_count_[p.symbol]);
  if (start) a = pair_end(start, deco_count_[cell_of(start)]);
  float line_start = first_note_ ? first_note_->x - first_note_->width_left : 0;
  // A null first end means the pair came in from an earlier line, and line_start stands for it. An
  // end on the start's own symbol is passed as null too, which is how an end added for an unclosed
  // pair is recognised; width_ then bounds the span.
  PairSpan span = pair_span(d.kind, start ? &a : nullptr, start == es ? nullptr : &b, line_start, width_);
  p.x = span.x0;
  p.value = span.length;
  p.has_value = true;
  p.done = true;
  // A hairpin gets its side but no height here. It is lined up with the dynamics by
  // align_dynamics, after chord texts and brackets are in place.
  if (d.kind == DecoKind::hairpin) {
    p.above = dynamic_above(es->voice_side, e_.run.format.exprabove != 0, e_.run.format.exprbelow != 0,
                            lyrics_[std::min<size_t>(p.staff, max_staves - 1)]);
    return;
  }
  Skyline sky(cells_);
  p.above = es->voice_side >= 0;
  float y = sky.reach(p.symbol, p.above, span.x0, span.length, d.h);
  p.y = p.above ? std::max(y, sky_top_min) : std::min(y, sky_bottom_max);
  // The new edge of the skyline is the mark's far side: its top, p.y + d.h, when above, and p.y
  // itself when below.
  sky.raise(p.symbol, p.above, span.x0, span.length, p.above ? p.y + d.h : p.y);
}

// Marks above and below the staff, long trills, and the x and length of hairpins.
void LineDecorations::place_staff_decorations() {
  for (size_t i = 0; i < list_.size(); ++i) {
    // This is a copy because the push_back below may move the list's storage. The loop also
    // reaches the entries appended that way, but they are marked done by then and are skipped.
    DecoPlacement p = list_[i];
    const DecoDef& d = table_.entry(p.deco);
    const LayoutSymbol* s = syms_[p.symbol];
    if (d.kind == DecoKind::above || d.kind == DecoKind::below) {
      const LayoutSymbol* next = s->voice_next;
      place_staff_mark(list_[i], cells_[p.symbol], d, anchor_of(s), next ? next->x : -1);
      continue;
    }
    if (d.kind != DecoKind::long_trill && d.kind != DecoKind::hairpin) continue;
    // Starts come before their ends in the list and mark them done, so an end still open here has
    // no start on this line.
    if (!table_.starts_pair(p.deco)) {
      if (!p.done) place_pair(i, nullptr);
      continue;
    }
    size_t end = list_.size();
    for (size_t j = i + 1; j < list_.size(); ++j) {
      const DecoPlacement& q = list_[j];
      // An end is the table entry right after its start. The done test keeps two pairs of one
      // voice from sharing an end, and the voice test keeps parallel voices apart.
      if (q.deco == p.deco + 1 && !q.done && syms_[q.symbol]->voice == s->voice) {
        end = j;
        break;
      }
    }
    // No end on this line: one is added on the start's symbol, so that place_pair draws the pair
    // towards the line's end.
    if (end == list_.size()) {
      DecoPlacement q;
      q.symbol = p.symbol;
      q.deco = static_cast<uint8_t>(p.deco + 1);
      q.staff = p.staff;
      list_.push_back(q);
    }
    place_pair(end, s);
  }
}

// Works in two passes: the first finds the greatest height needed per staff, the second writes at
// that height, so the chord texts of a staff share one level.
void LineDecorations::chord_texts_and_annotations() {
  Skyline sky(cells_);
  sky.cover_staves();
  const FormatParams& fmt = e_.run.format;
  TextMeasure width{fmt.gchordfont, fmt.encoding};
  float a_width = width("a");
  std::array<float, max_staves> highest{};
  highest.fill(sky_top_min);
  bool any = false;
  auto carries = [](const LayoutSymbol* s) {
    bool kind = is(s, LayoutType::note) || is(s, LayoutType::rest) || is(s, LayoutType::multi_rest) ||
                (is(s, LayoutType::bar) && !s->bar_text);
    return kind && has_chord_text(s);
  };
  for (size_t i = 0; i < syms_.size(); ++i) {
    const LayoutSymbol* s = syms_[i];
    if (!carries(s)) continue;
    any = true;
    // The width is an estimate from the first text line's byte count: 4 characters with an "a" of
    // 6 give 1.1 * 6 * 4 = 26.4.
    float w = 1.1f * a_width * static_cast<float>(first_text_line(s->gchord).size());
    size_t k = std::min<size_t>(s->staff, max_staves - 1);
    // The text is taken to start up to 8 left of the symbol: a width of 26.4 would give 10.56 and
    // is held to 8, while a width of 10 gives 4.
    highest[k] = std::max(highest[k], sky.reach(i, true, s->x - std::min(0.4f * w, 8.0f), w, 0));
  }
  if (!any) return;
  e_.out.set_font(fmt.gchordfont);
  OutBuffer& out = e_.out.buffer();
  ChordFont font{fmt.gchordfont.size, fmt.gchordfont.width_factor, width};
  for (size_t i = 0; i < syms_.size(); ++i) {
    const LayoutSymbol* s = syms_[i];
    if (!carries(s)) continue;
    float x = is(s, LayoutType::multi_rest) ? s->x - s->width_left : s->x;
    ChordAnchor a{x, static_cast<float>(s->y_ref), highest[std::min<size_t>(s->staff, max_staves - 1)], s->staff,
                  source_line(s), width_};
    write_chord_texts(out, cells_[i], a, s->gchord, font, fmt.gchordbox != 0, e_.msg);
  }
}

// Finds the endings of each voice, settles one height for them and draws them at it. The voice's
// runs-on flag tells the next line whether an ending is still open.
void LineDecorations::repeat_brackets(std::span<LayoutSymbol* const> voice_first) {
  OutBuffer& out = e_.out.buffer();
  bool bracket_font = false;
  for (size_t v = 0; v < voice_first.size() && v < max_voices; ++v) {
    LayoutSymbol* f = voice_first[v];
    if (!f) continue;
    const VoiceState& vs = layout_.voices[v];
    size_t staff = std::min<size_t>(f->staff, max_staves - 1);
    if ((vs.voice_flags & vf_secondary) || (layout_.staves[staff].flags & sf_brace_end)) {
      bracket_runs_on_[v] = false;
      continue;
    }
    std::vector<const LayoutSymbol*> line;
    std::vector<std::string> chars;
    for (const LayoutSymbol* s = f; s; s = s->voice_next) {
      line.push_back(s);
      chars.push_back(is(s, LayoutType::bar) ? bar_string(s->bar_code) : std::string());
    }
    // chars is complete by now and is not changed afterwards, so views into its strings stay valid
    // while the steps and brackets are worked out.
    std::vector<BracketStep> steps(line.size());
    for (size_t k = 0; k < line.size(); ++k)
      steps[k] = {is(line[k], LayoutType::bar), chars[k], line[k]->bar_text != nullptr, line[k]->x};
    struct Open {
      int from;  // the opening bar; -1 for one running on from the last line
      int end;   // into line, -1 for none
      Bracket shape;
    };
    std::vector<Open> open;
    bool first_voice = static_cast<int>(v) == layout_.first_voice;
    auto shape = [&](int from, float x0, std::string_view start_chars, bool has_text) {
      size_t after = static_cast<size_t>(from + 1);
      // bracket_end searches from the symbol after the opening bar and answers relative to it:
      // with the bar at 4 and an answer of 2, the end is 5 + 2 = 7. For a bracket running on, from
      // is -1 and the search starts at 0.
      int rel = bracket_end(std::span<const BracketStep>(steps).subspan(after));
      int end = rel < 0 ? -1 : rel + static_cast<int>(after);
      const BracketStep* es = end < 0 ? nullptr : &steps[static_cast<size_t>(end)];
      open.push_back({from, end, bracket_shape(x0, start_chars, es, has_text, first_voice, width_)});
    };
    if (bracket_runs_on_[v] && opens_with_lone_start_bar(f)) {
      shape(-1, std::max(f->x - f->width_left - 4, 0.0f), {}, false);
      Bracket& b = open.back().shape;
      b.drawn = true;  // the line of an ending begun on the last line
      // A negative kind becomes -1 and anything else 1, so the continued bracket does not keep a
      // kind of 0.
      b.kind = b.kind < 0 ? -1 : 1;
      bracket_runs_on_[v] = false;
    }
    for (size_t k = 0; k < line.size(); ++k)
      if (is(line[k], LayoutType::bar) && line[k]->bar_text)
        shape(static_cast<int>(k), line[k]->x, chars[k], *line[k]->bar_text != '\0');
    if (open.empty()) continue;
    if (!bracket_font) e_.out.set_font(e_.run.format.repeatfont);
    bracket_font = true;
    // The height is found over all brackets of the voice before any is written, so they come out
    // level.
    float height = bracket_min_height;
    Skyline sky(cells_);
    for (const Open& o : open) {
      size_t at = cell_of(o.from < 0 ? f : line[static_cast<size_t>(o.from)]);
      height = std::max(height, sky.reach(at, true, o.shape.x0, o.shape.length, 0));
      size_t next = static_cast<size_t>(o.from + 1);
      if (next < line.size()) {
        const LayoutSymbol* n = line[next];
        float top = cells_[cell_of(n)].top;
        // The symbol after the opening bar is checked by its own top as well, since the bracket's
        // text stands near it: a top of 40 asks for 54.
        if (top > 34) height = std::max(height, top + 14);
      }
    }
    for (const Open& o : open) {
      const LayoutSymbol* at = o.from < 0 ? f : line[static_cast<size_t>(o.from)];
      std::string_view text = o.from < 0 || !at->bar_text ? std::string_view{} : at->bar_text;
      // Open at the line's last symbol: the ending goes on on the next line.
      bool to_line_end = o.end < 0 || !steps[static_cast<size_t>(o.end)].is_bar ||
                         (static_cast<size_t>(o.end) + 1 == line.size() && o.shape.kind <= 0);
      // A bracket with neither text nor a predecessor on the last line does not run on. The flag
      // was cleared above for a continued bracket and is set again here if that one also reaches
      // the line's end.
      if (to_line_end && (o.from < 0 || !text.empty())) bracket_runs_on_[v] = true;
      write_bracket(out, o.shape, text, at->staff, height);
      if (o.shape.drawn) sky.raise(cell_of(at), true, o.shape.x0, o.shape.length, height + 2);
    }
  }
}

void LineDecorations::dynamics_and_hairpins() {
  const FormatParams& fmt = e_.run.format;
  Skyline sky(cells_);
  for (DecoPlacement& p : list_) {
    const DecoDef& d = table_.entry(p.deco);
    if (d.kind != DecoKind::dynamic) continue;
    const LayoutSymbol* s = syms_[p.symbol];
    p.above = dynamic_above(s->voice_side, fmt.exprabove != 0, fmt.exprbelow != 0,
                            lyrics_[std::min<size_t>(p.staff, max_staves - 1)]);
    p.x = s->x;
    // A dynamic is drawn by its name, which replaces the text stored when the placement was made.
    p.text = d.name;
  }
  // The whole list goes in, since the hairpins that place_pair prepared share a level with the
  // dynamics.
  align_dynamics(list_, table_, sky, staves_);
}

// The number of the line's first measure, 38 above the first staff, from
// the second measure on; the walk over the first voice's bars counts on.
void LineDecorations::measure_numbers(const LayoutSymbol* first) {
  const FormatParams& fmt = e_.run.format;
  // A negative setting returns before the counter is touched, so no measures are counted either.
  if (fmt.measurenb < 0 || !first) return;
  std::vector<const LayoutSymbol*> voice;
  for (const LayoutSymbol* s = first; s; s = s->voice_next) voice.push_back(s);
  // Sized in advance: growing the vector would move short strings and leave the views in earlier
  // steps dangling.
  std::vector<std::string> chars(voice.size());  // the steps point into these
  std::vector<MeasureStep> steps;
  for (size_t k = 0; k < voice.size(); ++k) {
    const LayoutSymbol* s = voice[k];
    MeasureStep m;
    m.time = s->time;
    m.x = s->x;
    const SymData* data = s->source ? &s->source->data : nullptr;
    switch (s->type) {
      case LayoutType::bar:
        m.kind = MeasureStep::bar;
        m.number = s->subtype;  // from %%setbarnb
        chars[k] = bar_string(s->bar_code);
        m.chars = chars[k];
        m.bracket = s->bar_text ? s->bar_text : "";
        break;
      case LayoutType::meter:
        m.kind = MeasureStep::time_signature;
        if (const MeterData* md = data ? std::get_if<MeterData>(data) : nullptr) m.value = md->wmeasure;
        break;
      case LayoutType::multi_rest:
        m.kind = MeasureStep::multi_rest;
        if (const MultiRestData* r = data ? std::get_if<MultiRestData>(data) : nullptr) m.value = r->measures;
        break;
      case LayoutType::measure_repeat:
        m.kind = MeasureStep::measure_repeat;
        if (const MeasureRepeatData* r = data ? std::get_if<MeasureRepeatData>(data) : nullptr) m.value = r->slashes;
        break;
      // This leaves the switch and goes to the next symbol, so notes, rests and the like add no
      // step.
      default: continue;
    }
    steps.push_back(m);
  }
  // The line's first bar goes to the counter before the number is read, so that it can affect the
  // number shown at the line's start.
  for (const MeasureStep& m : steps) {
    if (m.kind != MeasureStep::bar) continue;
    counter_.line_start(m);
    break;
  }
  // Must come before the walk, which moves the counter on through this line. Here 0 means a number
  // at the start of the line.
  if (fmt.measurenb == 0 && counter_.value() >= 2) {
    e_.out.set_font(fmt.measurefont);
    OutBuffer& out = e_.out.buffer();
    ps_append(out.text(), "gsave %.1f 0 T", start_x_);
    write_line_measure_number(out, counter_.value(), fmt.measurebox != 0);
    out.commit(" grestore\n");
  }
  counter_.walk(steps, fmt.measurenb);
}

// Every step works on the heights in cells_ as the step before left them, so the order decides
// which marks lie nearer the staff.
void LineDecorations::draw_chords_and_brackets(std::span<LayoutSymbol* const> voice_first,
                                               const LayoutSymbol* first) {
  chord_texts_and_annotations();
  repeat_brackets(voice_first);
  dynamics_and_hairpins();
  measure_numbers(first);
}

// A rest of a whole measure is drawn in the middle of its measure, and its
// marks go with it.
void LineDecorations::centre_measure_rests() {
  for (size_t i = 0; i < syms_.size(); ++i) {
    const LayoutSymbol* r = syms_[i];
    if (!is(r, LayoutType::rest) || r->voice < 0 || r->voice >= max_voices) continue;
    int length = layout_.voices[static_cast<size_t>(r->voice)].wmeasure;
    if (length <= 0 || r->duration != length) continue;
    // Tempo and part symbols take no part in bounding the measure, so the search goes back past
    // them to the symbol that does.
    const LayoutSymbol* prev = r->voice_prev;
    while (prev && (is(prev, LayoutType::tempo) || is(prev, LayoutType::part))) prev = prev->voice_prev;
    float from = prev ? prev->x : 0;
    float to = r->voice_next ? r->voice_next->x : width_;
    // Moves the marks by the distance to the middle: between x 100 and 180 a rest at 120 gives 140
    // - 120 = 20. The rest's own x is not changed here.
    shift_decorations(list_, i, (from + to) / 2 - r->x);
  }
}

void LineDecorations::write_decorations() {
  // Has to run before the loop, because the positions are final once written.
  centre_measure_rests();
  OutBuffer& out = e_.out.buffer();
  for (const DecoPlacement& p : list_) write_placement(out, table_, p);
}

// The tempo and parts texts of the first voice (the tune header's tempo is a
// symbol of the first line's start), above the staff and the line's other marks.
void LineDecorations::draw_tempo_and_parts(const LayoutSymbol* first) {
  tempo_height_ = 0;
  if (!first) return;
  const FormatParams& fmt = e_.run.format;
  Skyline sky(cells_);
  // The staff's height before tempo and parts; the needed room is counted from here.
  float top = sky_top_min;
  for (size_t i = 0; i < cells_.size(); ++i)
    if (syms_[i]->staff == first->staff) top = std::max(top, cells_[i].top);
  OutBuffer& out = e_.out.buffer();
  const int staff = first->staff;
  float needed = 0;
  // Parts first: the tempo goes over them.
  bool parts_font = false;
  const float c = fmt.partsfont.size + 4;
  for (const LayoutSymbol* s = first; s && fmt.printparts; s = s->voice_next) {
    if (!is(s, LayoutType::part) || !s->source || !s->source->text) continue;
    std::string_view text = s->source->text;
    // Drops the first two characters, the field's letter and colon, so "P:A" is shown as "A".
    text = text.size() > 2 ? text.substr(2) : std::string_view{};
    float w = text_width(text, fmt.partsfont) + 15;
    size_t at = cell_of(s);
    // With a skyline of 45 and a font size of 15, y is 50 and c is 19: the skyline rises to 50 +
    // 19 - 2 = 67, and over a top of 45 the room needed is 24.
    float y = std::max(parts_room_min, sky.reach(at, true, s->x - 10, w, 0) + 5);
    if (!parts_font) e_.out.set_font(fmt.partsfont);
    parts_font = true;
    ps_append(out.text(), "%.1f ", s->x - 10);
    out.staff_y_field(staff, y);
    out.commit(" M (");
    append_ps_escaped(out.text(), text);
    out.commit(fmt.partsbox ? ") showb\n" : ") show\n");
    sky.raise(at, true, s->x - 10, w, y + c - 2);
    needed = std::max(needed, y + c - top);
  }
  const float size = fmt.tempofont.size;
  const float b = size + 4;
  const float space = text_width(" ", fmt.tempofont);
  bool tempo_font = false;
  // Places one tempo text. It reads the skyline the parts have already raised, so it clears those
  // it overlaps.
  auto tempo = [&](const TempoData& t, float x, size_t at) {
    int values = 0;
    while (values < max_tempo_beats && t.beats[values] > 0) ++values;
    // An estimate of the width: the texts, fixed gaps, and 20 for the first beat value plus 10 for
    // each further one, so three values take 40.
    float span = 6 * space + 6 + (t.before ? text_width(t.before, fmt.tempofont) : 0) +
                 (t.after ? text_width(t.after, fmt.tempofont) : 0) + (values > 0 ? 20.0f + 10.0f * static_cast<float>(values - 1) : 0) + 40;
    float room = std::max(tempo_room_min, sky.reach(at, true, x - 5, span, 0) + 2);
    if (!tempo_font) e_.out.set_font(fmt.tempofont);
    tempo_font = true;
    ps_append(out.text(), "%.1f ", x - 5);
    out.staff_y_field(staff, room + 2);
    out.commit(" M ");
    write_tempo_values(out.text(), t, meter_beat(meter_), size, e_.msg);
    sky.raise(at, true, x - 5, span, room + b);
    needed = std::max(needed, b + room - top);
  };
  // Meter changes are taken up in voice order, so a tempo uses the meter in force at its place.
  // meter_ keeps the last one for the following lines.
  for (const LayoutSymbol* s = first; s; s = s->voice_next) {
    if (is(s, LayoutType::meter) && s->source)
      if (const MeterData* m = std::get_if<MeterData>(&s->source->data)) meter_ = *m;
    if (!is(s, LayoutType::tempo) || !s->source) continue;
    if (const TempoData* t = std::get_if<TempoData>(&s->source->data)) tempo(*t, s->x, cell_of(s));
  }
  tempo_height_ = std::max(needed, 0.0f);
}

void LineDecorations::place_line(std::span<LayoutSymbol* const> voice_first, float line_width, float start_x) {
  if (!collect(voice_first)) return;
  width_ = line_width;
  start_x_ = start_x;
  // These hold the edges before any mark is placed, widened to the staff's own room, for the
  // comparison at the end.
  std::vector<float> top(cells_.size()), bottom(cells_.size());
  for (size_t i = 0; i < cells_.size(); ++i) {
    top[i] = std::max(cells_[i].top, sky_top_min);
    bottom[i] = std::min(cells_[i].bottom, sky_bottom_max);
  }
  // Tempo, parts and measure numbers follow the chosen first voice; if it has nothing on this
  // line, the first voice that does takes its place.
  size_t fv = static_cast<size_t>(std::clamp(layout_.first_voice, 0, max_voices - 1));
  const LayoutSymbol* first = fv < voice_first.size() ? voice_first[fv] : nullptr;
  for (size_t v = 0; !first && v < voice_first.size(); ++v) first = voice_first[v];
  build_line_decorations();
  place_staff_decorations();
  draw_chords_and_brackets(voice_first, first);
  write_decorations();
  draw_tempo_and_parts(first);
  // Only what the marks added reaches the symbols: the staff's own room
  // stays as the vertical placement knew it.
  for (size_t i = 0; i < cells_.size(); ++i) {
    // A symbol reaching 10 whose cell was lifted just to sky_top_min keeps 10; its extent changes
    // once a mark goes beyond that.
    if (cells_[i].top > top[i]) syms_[i]->extent_top = cells_[i].top;
    if (cells_[i].bottom < bottom[i]) syms_[i]->extent_bottom = cells_[i].bottom;
  }
}
