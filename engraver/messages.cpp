/*
 * Formats printf-style messages and reports the first 199; the 200th becomes a closing notice and
 * later ones vanish.
 */
#include "engraver/messages.h"

#include <cstdarg>

#include "score/msg.h"

void Messages::say(const char* fmt, ...) {
  ++count_;
  if (count_ > max_messages) return;
  if (count_ == max_messages) {
    report("Too many messages; the rest are not shown");
    return;
  }
  char buf[msg_len];
  va_list ap;
  va_start(ap, fmt);
  format_msg(buf, fmt, ap);
  va_end(ap);
  report("%s", buf);
}
