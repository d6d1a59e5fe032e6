/*
 * Decides whether two neighbouring bar codes make one bar and, if so, folds the second into the
 * symbol already laid out. join_bar asks joined_bar_code for the surviving code, then refuses when
 * both bars bring a repeat text or both bring a chord or decorations.
 */
#include "engraver/bar_join.h"

#include <tuple>
#include <variant>

#include "engraver/layout_symbol.h"

namespace {

bool has_dots(int code) {
  for (; code; code >>= 4)
    if ((code & 0xf) == bar_dots) return true;
  return false;
}

// A bar that marks a measure: not an overlay's, nor an ending's '[', a ']'
// or a dotted bar alone.
bool measure_bar(int code) { return code != 0 && (bar_code_length(code) > 1 || code == bar_thin); }

bool decorated(const LayoutSymbol& bar) {
  if (bar.gchord) return true;
  if (!bar.source) return false;
  BarData* const* b = std::get_if<BarData*>(&bar.source->data);
  return b && *b && (*b)->deco.n > 0;
}

}  // namespace

int bar_code_length(int code) {
  int n = 0;
  for (unsigned c = static_cast<unsigned>(code); c; c >>= 4) ++n;
  return n;
}

bool bar_dots_first(int code) {
  int n = bar_code_length(code);
  return n > 1 && (code >> (4 * (n - 1))) == bar_dots;
}

int joined_bar_code(int first, int second) {
  if (!measure_bar(first) || !measure_bar(second)) return 0;
  if (has_dots(first) && has_dots(second)) return first == second ? first : 0;
  // Tuples compare from the left, so dots outweigh length: a two-character code with dots beats a
  // three-character one without.
  auto strength = [](int code) { return std::make_tuple(has_dots(code), bar_code_length(code)); };
  return strength(second) > strength(first) ? second : first;
}

bool join_bar(LayoutSymbol& last, const AbcSymbol& s, const BarData& b, const char* chord) {
  int code = joined_bar_code(last.bar_code, b.code);
  if (!code || (last.bar_text && b.has_text)) return false;
  bool own_marks = (chord && *chord) || b.deco.n > 0;
  if (own_marks && decorated(last)) return false;
  // Every refusal comes before this first write, so a false result leaves last unchanged.
  last.bar_code = code;
  last.layout_flags = static_cast<uint8_t>((last.layout_flags & ~lf_bar_dots_first) |
                                           (bar_dots_first(code) ? lf_bar_dots_first : 0));
  if (b.has_text) last.bar_text = s.text;
  if (own_marks) {
    // decorated() finds a bar's decorations through source, so pointing it at s brings them along.
    last.source = &s;
    last.gchord = chord;
  }
  return true;
}
