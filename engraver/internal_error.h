// Consistency failures of the engraver. A stopping one ends the current
// export (caught in engrave_abc), never the program.
#pragma once

class Messages;

struct EngraveAbort {};

// Reports message; with stop, throws EngraveAbort.
void internal_error(Messages& msg, const char* message, bool stop);
