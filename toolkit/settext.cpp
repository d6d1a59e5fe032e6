/*
 * Writes short value texts into a buffer owned by the caller, allocated when the pointer is still
 * null and reused afterwards. Longer results are cut to 19 characters plus the terminator.
 */
#include "toolkit/settext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The widgets free their texts with std::free.
char* buffer(char** txt) {
  if (!*txt) *txt = static_cast<char*>(std::calloc(set_text_len, 1));
  return *txt;
}
}  // namespace

// Formats come from the program's own code, never from outside text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void set_text(char** txt, const char* fmt, int a, int b) {
  std::snprintf(buffer(txt), set_text_len, fmt, a, b);
}

void set_text(char** txt, const char* fmt, int a) {
  std::snprintf(buffer(txt), set_text_len, fmt, a);
}

void set_text(char** txt, const char* fmt, float x) {
  char* t = buffer(txt);
  std::snprintf(t, set_text_len, fmt, static_cast<double>(x));
  trim_float_text(t);
}
#pragma GCC diagnostic pop

void set_text(char** txt, const char* src) {
  // A null src gives an empty text, not a null pointer.
  std::snprintf(buffer(txt), set_text_len, "%s", src ? src : "");
}

void trim_float_text(char* t) {
  int len = static_cast<int>(std::strlen(t));
  // Returns early so that "100." becomes "100" and keeps its zeros.
  if (len > 0 && t[len - 1] == '.') {
    t[--len] = 0;
    return;
  }
  // Without a '.' the zeros count, so "100" stays; "1.500" becomes "1.5" and "0.000" becomes "0".
  if (!std::strchr(t, '.')) return;
  while (len > 0 && t[len - 1] == '0') t[--len] = 0;
  if (len > 0 && t[len - 1] == '.') t[--len] = 0;
}
