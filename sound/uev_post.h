// Hands user events (tag, two ints) from the sound engine's threads to the
// GUI thread. The application installs the toolkit's queue; until then the
// events are dropped.
#pragma once

using UevPostFn = void (*)(int tag, int a, int b);

void set_uev_post(UevPostFn fn);  // null drops events
void post_uev(int tag, int a, int b);
