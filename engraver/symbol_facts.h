// What the layout and the drawing read of a layout symbol's parsed note.
#pragma once

#include <algorithm>

#include "engraver/layout_symbol.h"

inline bool is(const LayoutSymbol* s, LayoutType t) { return s->type == t; }
// A symbol without a parsed note reads as having no flags set, so the flag tests below are false
// for it and need no null check of their own.
inline uint8_t note_flags(const LayoutSymbol* s) { return s->note ? s->note->flags : 0; }
inline bool is_grace(const LayoutSymbol* s) { return (note_flags(s) & note_grace) != 0; }
inline bool word_end(const LayoutSymbol* s) { return (note_flags(s) & note_word_end) != 0; }
inline bool no_stem(const LayoutSymbol* s) { return (note_flags(s) & note_no_stem) != 0; }
inline bool invisible(const LayoutSymbol* s) { return (note_flags(s) & note_invisible) != 0; }
// Clamped so the result can index arrays of max_heads entries: a top_head of -1 gives 0, and one
// of max_heads gives max_heads - 1.
inline int top_index(const LayoutSymbol* s) { return std::clamp<int>(s->top_head, 0, max_heads - 1); }
inline int head_kind(const LayoutSymbol* s) { return static_cast<int>(s->head_kind); }
inline int source_line(const LayoutSymbol* s) { return s->source ? s->source->line : s->line; }
// Only the note pointer is checked, so i must already be a valid head index; 0 also stands for a
// symbol without a note.
inline int head_length(const LayoutSymbol* s, int i) { return s->note ? s->note->length[i] : 0; }
inline int accidental(const LayoutSymbol* s, int i) { return s->note ? s->note->acc[i] : 0; }
// 1 + the head of the next note that the tie from head i reaches; 0 none.
inline int tie_target(const LayoutSymbol* s, int i) { return s->note ? s->note->tie_start[i] : 0; }
inline bool tie_ends_at(const LayoutSymbol* s, int i) { return s->note && s->note->tie_end[i]; }
inline int slurs_started(const LayoutSymbol* s) { return s->note ? s->note->slurs_start : 0; }
inline int slurs_ended(const LayoutSymbol* s) { return s->note ? s->note->slurs_end : 0; }
// An empty gchord string counts as no text; the pointer is tested before its first character is
// read.
inline bool has_text(const LayoutSymbol* s) {
  return s->lyric_lines || (s->note && s->note->gchord && *s->note->gchord);
}
