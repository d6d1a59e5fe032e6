/*
 * Says the failure before it acts on stop, so the message precedes even a throw.
 */
#include "engraver/internal_error.h"

#include "engraver/messages.h"

void internal_error(Messages& msg, const char* message, bool stop) {
  msg.say("This cannot happen! Internal error: %s", message);
  if (!stop) {
    msg.say("Trying to continue...");
    return;
  }
  msg.say("Emergency stop");
  throw EngraveAbort{};
}
