// Colour words of scripts and channel maps versus note colours.
#pragma once

#include "score/section.h"

extern const char* const colour_names[nr_colours];  // "black" ... "brown"

// The colour of a word. A word that is no colour gives black and either clears
// *found or, without a flag, reports "unknown color %s".
int name2col(const char* word, bool* found = nullptr);
