// The music of a tune, prepared, set into lines and drawn: line starts and
// cuts, spacing and justification, the near-symbol pass (beams, tuplets,
// slurs), the vertical placement of the staves, the staff lines with the
// voice names, then every voice's symbols and ties.
#pragma once

#include <span>
#include <string>

struct AbcSymbol;
struct Engraving;
struct LayoutSymbol;
class Messages;
class OutBuffer;
class VoiceLayout;

// Beams, tuplet numbers and brackets, and slurs of one line, written with
// staff fields. voice_first: each voice's first symbol on the line (null for
// none), the voices' lists ending at the line's end; flat_beams: by voice,
// whether its beams are flat at a fixed height (flatbeams, bagpipe voices).
void draw_system_extras(OutBuffer& out, Messages& msg, std::span<LayoutSymbol* const> voice_first,
                        float line_width, float slur_height, std::span<const bool> flat_beams = {});

// tempo: the tune header's Q: field, shown once at the first line's start.
void render_music_lines(Engraving& e, VoiceLayout& layout, LayoutSymbol* time_first,
                        const AbcSymbol* tempo = nullptr);

// Test hook: while set, every tune's layout dump is appended here.
void set_layout_dump_target(std::string* dump);

// Sets the music the layout's voices hold so far and empties their lists: what
// tune processing calls before a text in the body and at the tune's end.
void engrave_tune_music(Engraving& e, VoiceLayout& layout);
