// The room decorations and chord texts need beside the symbols, added to
// their widths before the lines are set.
#pragma once

#include <string_view>

#include "engraver/decorations.h"
#include "engraver/layout_symbol.h"

struct Engraving;
struct FontChoice;

// Width of a chord text or annotation line in a font; the sharp, flat and
// natural bytes count as the signs drawn for them.
struct TextMeasure {
  const FontChoice& font;
  int encoding;
  float operator()(std::string_view text) const;
};

inline bool has_chord_text(const LayoutSymbol* s) { return s && s->gchord && *s->gchord; }
inline std::string_view first_text_line(std::string_view t) { return t.substr(0, t.find('\n')); }

// Room decorations and chord texts need beside the symbols of a time list,
// added to the widths symbol_widths gave them.
void add_decoration_room(Engraving& e, LayoutSymbol* time_first);
