/*
 * Edits a heap buffer in place. Each operation that adds text calls reserve first, and all of them
 * keep len below cap and a NUL at buf[len].
 */
#include "toolkit/text_line.h"

#include <cstdlib>
#include <cstring>

#include "score/intfuncs.h"

TextLine::TextLine() : cap(50), buf(static_cast<char*>(std::calloc(50, 1))) {}

TextLine::TextLine(const char* text, int n) : TextLine() { set(text, n); }

TextLine::~TextLine() { std::free(buf); }

void TextLine::reserve(int n) {
  // Equality must grow too, as the NUL needs a byte: 50 characters in a capacity of 50 lead to
  // 100.
  if (n < cap) return;
  int c = cap;
  while (c <= n) c *= 2;
  char* nb = static_cast<char*>(std::calloc(size_t(c), 1));
  std::memcpy(nb, buf, size_t(len) + 1);
  std::free(buf);
  buf = nb;
  cap = c;
}

void TextLine::set(const char* text, int n) {
  if (!text) n = 0;
  else if (n < 0) n = int(std::strlen(text));
  reserve(n);
  if (n) std::memmove(buf, text, size_t(n));
  len = n;
  buf[len] = 0;
  // A shorter text pulls the first shown character back to its end at most.
  hoff = imin(hoff, len);
}

void TextLine::append(const char* text, int n) {
  if (n <= 0) return;
  reserve(len + n);
  std::memmove(buf + len, text, size_t(n));
  len += n;
  buf[len] = 0;
}

void TextLine::insert(int at, char c) {
  at = minmax(0, at, len);
  reserve(len + 1);
  // The extra byte moves the NUL along with the tail.
  std::memmove(buf + at + 1, buf + at, size_t(len - at) + 1);
  buf[at] = c;
  ++len;
}

void TextLine::erase(int at) {
  if (at < 0 || at >= len) return;
  // Counts the characters after at plus the NUL, so no new terminator is needed.
  std::memmove(buf + at, buf + at + 1, size_t(len - at));
  --len;
}

void TextLine::cut(int at) {
  if (at < 0 || at >= len) return;
  len = at;
  buf[len] = 0;
}

void TextLine::clear() {
  len = 0;
  hoff = 0;
  buf[0] = 0;
}

const char* TextLine::shown() const { return buf + minmax(0, hoff, len); }
