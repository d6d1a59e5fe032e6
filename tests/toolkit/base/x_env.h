// Shared set-up of the GUI tests: one Xvfb and one init_xwindows per program.
#pragma once

#include <vector>

#include "toolkit/uev.h"

// User events handle_uev received, in order.
extern std::vector<Uev> received_uevs;
// Called by handle_uev for each event when set.
extern void (*on_uev)(int tag, int p1, int p2);

