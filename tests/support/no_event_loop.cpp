// Event-loop hooks for test and benchmark programs that use the toolkit's
// alert or user events but never run the event loop.
#include "toolkit/uev.h"

void handle_uev(int, int, int) {}
void exit_hook() {}
