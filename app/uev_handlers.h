// The application's user events: one table from tag to handler.
#pragma once

// Handlers get their tag too, so that one handler can serve a family of tags.
using UevHandler = void (*)(int tag, int param1, int param2);

// Replaces or adds the handler of tag (the panels and the sound engine bring theirs).
void set_uev_handler(int tag, UevHandler fn);
UevHandler uev_handler(int tag);
// Runs the handler of tag; an unknown tag gives "unk client message '%s'".
void dispatch_uev(int tag, int param1, int param2);

// What 'done' does once a play or an export ended: the WAVE export is
// finished, a repeating tune starts again.
void play_done();
