/*
 * Searches text for a character and unpacks integer tags into text.
 */
#include "score/intfuncs.h"

const char* find_char(const char* text, char c) {
  if (!text || !c) return nullptr;
  for (; *text; ++text)
    if (*text == c) return text;
  return nullptr;
}

const char* tag2str(int tag) {
  static char buf[5];
  int n = 0;
  unsigned u = static_cast<unsigned>(tag);
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((u >> shift) & 0xff);
    // Once n is above 0, later zero bytes are stored too.
    if (c || n) buf[n++] = c;
  }
  buf[n] = 0;
  return buf;
}
