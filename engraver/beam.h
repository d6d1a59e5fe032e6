// Beams of a beam word: slope and position clear of the other voices, then
// the main beam, the secondary beams and the beamlets.
#pragma once

#include <span>

class Messages;
class OutBuffer;
struct LayoutSymbol;

struct Beam {
  LayoutSymbol* first = nullptr;
  LayoutSymbol* last = nullptr;
  float slope = 0;
  float intercept = 0;  // y = intercept + slope * x
  float step = 0;       // stem direction * 3.2 (1.6 for grace notes)
  int stem_dir = 0;
  int staff = 0;  // written with this staff's position; negative: absolute
  bool grace = false;
};

// What compute_beam needs from its surroundings.
struct BeamEnv {
  std::span<const float> staff_y;  // read for absolute beams only
  Messages& msg;
  bool flat = false;  // flatbeams in a bagpipe-like voice
};

// The shift that moves y onto a staff line.
float snap_to_line(float y);

// Computes the beam of the word starting at p; false when it is not drawn now.
// b.staff chooses the pass: not negative the normal one, negative the pass of
// the words that cross staves.
bool compute_beam(Beam& b, LayoutSymbol* p, const BeamEnv& env);
void draw_beam(OutBuffer& out, const Beam& b);
void draw_beam_segment(OutBuffer& out, const Beam& b, float x1, float x2, float dy);
