// Walks the symbols of one parsed tune: tune information, format lines and
// the start and end of the tune in the output.
#pragma once

struct AbcTune;
struct Engraving;

void process_tune(Engraving& e, AbcTune* tune);
