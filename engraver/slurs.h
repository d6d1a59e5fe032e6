// Slurs and ties: the curve writer, the slur ends and heights, the matching
// of slur starts and ends in a voice, and the ties of a voice.
#pragma once

#include <span>

class Messages;
class OutBuffer;
struct LayoutSymbol;

enum TieKind { tie_between = 0, tie_from_start = 1, tie_to_end = 2 };

struct SlurEnv {
  Messages& msg;
  float line_width = 0;  // the line's real width
  float slur_height = 1;
};

// 1 (above) or -1 (below) for a slur from a to b.
int slur_direction(const LayoutSymbol* a, const LayoutSymbol* b);
// The next bar of the voice that closes a section, else the voice's last symbol.
LayoutSymbol* repeat_end_after(LayoutSymbol* s);
// Back in the voice, the first bar that closes a section, else the symbol
// before the line's first note, rest or bar.
LayoutSymbol* repeat_start_before(LayoutSymbol* s);

// One curve; staff negative for absolute coordinates.
void draw_curve(OutBuffer& out, int dir, int staff, float x1, float y1, float x2, float y2,
                float height);
// A slur from p to q; p == q runs to the line end.
void draw_slur(OutBuffer& out, const SlurEnv& env, LayoutSymbol* p, LayoutSymbol* q);
// Matches the slur starts and ends of the voice that begins at first and draws them.
void draw_voice_slurs(OutBuffer& out, const SlurEnv& env, LayoutSymbol* first);

// Ties of one voice, with the staves' absolute y.
void draw_voice_ties(OutBuffer& out, const SlurEnv& env, LayoutSymbol* first,
                     std::span<const float> staff_y);
void draw_tie_set(OutBuffer& out, const SlurEnv& env, LayoutSymbol* left, TieKind kind,
                  LayoutSymbol* right, std::span<const float> staff_y);
