// PostScript of notes and rests once their positions are known: heads with
// ledger lines, dots and accidentals, stems and flags, rests.
#pragma once

#include <span>

class OutBuffer;
struct LayoutSymbol;

struct NoteDrawEnv {
  std::span<const float> staff_y;  // absolute y of each staff
  int measure_length = 1536;       // of the voice's meter; 0 without meter
  bool straight_flags = false;     // bagpipe-like voice with straightflags
  bool square_breve = false;       // else a breve is a whole head between bars
  float line_width = 0;            // the line's real width
};

void draw_note(OutBuffer& out, const LayoutSymbol& n, bool with_flag, const NoteDrawEnv& env);
void draw_head(OutBuffer& out, float x, const LayoutSymbol& n, int head, const NoteDrawEnv& env);
void draw_rest(OutBuffer& out, const LayoutSymbol& r, const NoteDrawEnv& env);
