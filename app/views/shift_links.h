// Portamento links that follow a semitone shift of the selection.
#pragma once

#include <vector>

#include "score/section.h"

struct Score;

// The note that comes to (line, col) with sign glides to its target, which
// may move with the selection too, over delta lines.
struct Relink {
  int col, line, sign;
  Section note;
  int delta;
};

// The links of the selected notes about to be shifted by s semitones, bent to
// where their targets will be.
std::vector<Relink> plan_relinks(Score* sc, int s);
// The link of the note that came to r's place gets r's delta.
void relink(Score* sc, const Relink& r);
