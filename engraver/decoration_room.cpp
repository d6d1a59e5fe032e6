#include "engraver/decoration_room.h"

#include <algorithm>
#include <string>

#include "engraver/abc_parse.h"
#include "engraver/decorations_place.h"
#include "engraver/engraving.h"
#include "engraver/ps_text.h"
#include "engraver/symbol_facts.h"
#include "engraver/voices.h"

namespace {
constexpr size_t max_chord_chars = 256;
constexpr float grace_note_overlap = 4.5f;  // a black head's half width
}  // namespace

float TextMeasure::operator()(std::string_view text) const {
  std::string tmp;
  // Room for every character escaped (at most four output characters each),
  // so the whole text is measured.
  float w = to_ps_string(tmp, text, 4 * std::min(text.size(), max_chord_chars) + 1, encoding);
  // The sharp, flat and natural signs are drawn, each as wide as the
  // prologue moves on after one.
  constexpr float sign_advance = 0.42f;  // of the size
  for (unsigned char c : text.substr(0, max_chord_chars))
    if (c >= sign_sharp && c <= sign_natural) w += sign_advance - ps_char_width(encoding, c);
  return w * font.size * font.width_factor;
}

namespace {

// The neighbour whose text could meet this one's: bars and other symbols
// without a duration or a text are passed over, their room being too small
// to part two texts; passed, when given, gets the room they take.
const LayoutSymbol* text_neighbour(const LayoutSymbol* s, bool forward, float* passed = nullptr) {
  for (s = forward ? s->voice_next : s->voice_prev; s; s = forward ? s->voice_next : s->voice_prev) {
    if (has_chord_text(s) || s->duration > 0) return s;
    if (passed) *passed += s->width_left + s->width_right;
  }
  return nullptr;
}

// A chord name's box: its frame 2 left of the text and 4 right of it, and
// half its line.
constexpr float box_left = 2 + 0.3f, box_right = 4 + 0.3f;

// A note's or rest's chord text and annotations: the room its lines need
// left and right; with box, the chord names' box counts.
void chord_room(LayoutSymbol* s, const TextMeasure& width, float space, bool box) {
  float left = 0, right = 0;
  std::string_view text = s->gchord;
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string_view l = text.substr(start, end - start);
    start = end + 1;
    if (l.empty()) continue;
    if (l[0] == '<') {
      left = std::max(left, width(l) - width("<") + s->width_left);
    } else if (l[0] == '>') {
      right = std::max(right, width(l) - width(">") + s->width_right);
    } else if (l[0] != '@') {
      bool marked = l[0] == '^' || l[0] == '_';
      float w = width(marked ? l.substr(1) : l);
      float lw = std::min(0.4f * w, 8.0f);
      bool boxed = box && !marked;
      left = std::max(left, lw + (boxed ? box_left : 0));
      right = std::max(right, w - lw + (boxed ? box_right : 0));
    }
  }
  if (has_chord_text(text_neighbour(s, false))) {
    s->width_left = std::max(s->width_left, left);
    s->space_left = std::max(s->space_left, left);
  }
  // The bars between this text and the next part them by their own room.
  float between = 0;
  const LayoutSymbol* next = text_neighbour(s, true, &between);
  if (has_chord_text(next)) {
    s->width_right = std::max(s->width_right, right + space - between);
    s->space_right = std::max(s->space_right, right + space - between);
  }
}

void bar_text_room(LayoutSymbol* s, const TextMeasure& width, float space) {
  if (s->bar_text || !has_chord_text(s->voice_prev)) return;
  float w = width(first_text_line(s->gchord)) + 1.5f * space;
  float lw = std::min(0.4f * w, 8.0f);
  s->width_left = std::max(s->width_left, lw);
  s->space_left = std::max(s->space_left, lw);
  const LayoutSymbol* next = s->voice_next;
  while (next && (is(next, LayoutType::tempo) || is(next, LayoutType::part))) next = next->voice_next;
  if (next && has_chord_text(next) &&
      (is(next, LayoutType::note) || is(next, LayoutType::rest) || is(next, LayoutType::bar))) {
    s->width_right = std::max(s->width_right, w - lw);
    s->space_right = std::max(s->space_right, w - lw);
  }
}

// A note after a grace group stands close to it: the group's right room
// takes the note's head. A text left of the note reaching past the group's
// x widens the group's left room to the text's reach.
void after_grace_room(LayoutSymbol* s, float own_left) {
  LayoutSymbol* g = s->voice_prev;
  if (!g || !is(g, LayoutType::grace)) return;
  float reach = s->width_left;  // texts included
  s->width_left = std::max(own_left - grace_note_overlap, 0.0f);
  s->space_left = 0;
  g->width_left = std::max(g->width_left, reach - g->width_right - s->width_left);
}

}  // namespace

void add_decoration_room(Engraving& e, LayoutSymbol* time_first) {
  const DecoTable& table = e.run.decos;
  const LetterMap& letters = e.letters;
  const FormatParams& fmt = e.run.format;
  TextMeasure width{fmt.gchordfont, fmt.encoding};
  float space = width(" ");
  for (LayoutSymbol* s = time_first; s; s = s->time_next) {
    bool note_or_rest = is(s, LayoutType::note) || is(s, LayoutType::rest);
    if (note_or_rest && s->note) {
      DecoIndexes d = table.map_quietly(s->note->deco, letters, e.parser);
      s->width_left += decoration_left_room(table, std::span<const uint8_t>(d.d, d.n));
    }
    float own_left = s->width_left;
    if (has_chord_text(s)) {
      if (note_or_rest) chord_room(s, width, space, fmt.gchordbox != 0);
      else if (is(s, LayoutType::bar)) bar_text_room(s, width, space);
    }
    if (note_or_rest) after_grace_room(s, own_left);
  }
}

