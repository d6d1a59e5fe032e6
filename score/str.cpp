/*
 * Implements the bounded text type: copying and appending go through one length-checked helper,
 * two word readers split a string or an open file, and path helpers look for the last slash and
 * dot. Both readers leave the word in s and what ended it in sep, so a caller tests sep after each
 * call to learn whether a line, the text or the file has ended. The string reader keeps its place
 * in the caller's *pos, the file reader in the stream itself.
 */
#include "score/str.h"

#include <cstring>

#include "score/msg.h"

namespace {
bool is_blank(int c) { return c == ' ' || c == '\t'; }
// strchr also finds the terminating 0 of set, so 0 is excluded first; otherwise the end of the
// text would count as a delimiter.
bool in_set(const char* set, int c) { return c != 0 && std::strchr(set, c) != nullptr; }
}  // namespace

int Str::len() const { return static_cast<int>(std::strlen(s)); }

void Str::append(const char* src, const char* opname) {
  int n = len();
  for (; *src; ++src) {
    if (n >= cap) {
      report("%s: buf overflow", opname);
      s[cap - 1] = 0;
      cut = true;
      return;
    }
    s[n++] = *src;
  }
  s[n] = 0;
}

// src must not point into this object's own s, which is emptied before the copying starts.
void Str::cpy(const char* src) {
  s[0] = 0;
  cut = false;
  if (src) append(src, "cpy");
}

void Str::cat(const char* src) {
  if (!src) {
    s[0] = 0;
    return;
  }
  append(src, "cat");
}

void Str::strtok(const char* text, const char* delims, int* pos, int text_len) {
  int tlen = text_len >= 0 ? text_len : static_cast<int>(std::strlen(text));
  // A position outside the text is reported and leaves the previous word and sep in place.
  if (*pos > tlen || *pos < 0) {
    report("strtok: string=\"%s\", index=%d", text, *pos);
    return;
  }
  s[0] = 0;
  cut = false;
  int i = *pos;
  while (is_blank(text[i])) ++i;
  if (!text[i]) {
    sep = 0;
    return;
  }
  // A comment runs to the end of its line; without a newline, a comment behind
  // a word leaves *pos at the end of the text, one at the start leaves it alone.
  auto skip_comment = [&](int at, bool after_word) {
    const char* nl = std::strchr(text + at, '\n');
    if (nl) {
      *pos = static_cast<int>(nl - text) + 1;
      sep = '\n';
    } else {
      if (after_word) *pos = tlen;
      sep = 0;
    }
  };
  if (cmt && text[i] == cmt) {
    skip_comment(i, false);
    return;
  }
  int n = 0;
  while (text[i] && !in_set(delims, text[i])) {
    s[n++] = text[i++];
    if (n >= cap) {  // a word of 100 characters is already too long
      report("strtok: buf overflow");
      s[cap] = 0;
      cut = true;
      sep = 0;
      *pos = i;
      return;
    }
  }
  s[n] = 0;
  if (!text[i]) {
    *pos = i;
    sep = 0;
    return;
  }
  char d = text[i];
  // Blanks after a word are swallowed together with one real delimiter behind them. With delims "
  // ,", "ab  ,cd" gives "ab", sep ',' and *pos 5, whereas "ab  cd" gives sep ' ' and *pos 4.
  if (is_blank(d)) {
    char last_blank = d;
    ++i;
    while (is_blank(text[i])) last_blank = text[i++];
    char c = text[i];
    if (cmt && c == cmt) {
      skip_comment(i, true);
    } else if (c == 0 || in_set(delims, c)) {
      sep = c;
      *pos = c ? i + 1 : i;
    } else {
      sep = last_blank;
      *pos = i;
    }
  } else {
    sep = d;
    *pos = i + 1;
  }
}

void Str::rword(FILE* file, const char* delims) {
  s[0] = 0;
  cut = false;
  auto skip_line = [&] {
    int c;
    while ((c = getc(file)) != EOF && c != '\n') {
    }
  };
  int c;
  for (;;) {
    c = getc(file);
    if (c == EOF) {
      sep = eof;
      return;
    }
    // getc yields 0 to 255 while char may be signed, hence the cast before comparing.
    if (cmt && c == static_cast<unsigned char>(cmt)) {
      skip_line();
      continue;
    }
    // Leading newlines are skipped even when delims contains one, so blank lines yield no empty
    // words.
    if (c != ' ' && c != '\t' && c != '\n') break;
  }
  int n = 0;
  for (;;) {
    // The last word can arrive together with sep == eof, so callers must look at the text before
    // stopping.
    if (c == EOF) {
      s[n] = 0;
      sep = eof;
      return;
    }
    if (cmt && c == static_cast<unsigned char>(cmt)) {
      s[n] = 0;
      skip_line();
      sep = '\n';
      return;
    }
    if (in_set(delims, c)) break;
    if (n >= cap) {
      report("rword: buf overflow");
      s[cap - 1] = 0;
      cut = true;
      ungetc(c, file);
      sep = 0;
      return;
    }
    s[n++] = static_cast<char>(c);
    c = getc(file);
  }
  s[n] = 0;
  if (!is_blank(c)) {
    sep = static_cast<char>(c);
    return;
  }
  char last_blank = static_cast<char>(c);
  while (is_blank(c = getc(file))) last_blank = static_cast<char>(c);
  if (c == EOF) {
    sep = eof;
  } else if (cmt && c == static_cast<unsigned char>(cmt)) {
    skip_line();
    sep = '\n';
  } else if (in_set(delims, c)) {
    sep = static_cast<char>(c);
  } else {
    // This character starts the next word, so it goes back to the stream.
    ungetc(c, file);
    sep = last_blank;
  }
}

bool Str::operator==(const char* other) const { return other && std::strcmp(s, other) == 0; }

int Str::find_in(const char** names, int count) const {
  for (int i = 0; i < count; ++i)
    if (*this == names[i]) return i;
  return -1;
}

const char* Str::strip_dir() const {
  const char* slash = std::strrchr(s, '/');
  return slash ? slash + 1 : s;
}

// Searching behind the last slash keeps a dot in a directory name from counting: "a.b/c" has no
// extension.
const char* Str::get_ext() const { return std::strrchr(strip_dir(), '.'); }

// ext brings its own dot: "a/t.x" with ".wav" becomes "a/t.wav". A null ext empties the whole text
// through cat.
void Str::new_ext(const char* ext) {
  if (char* dot = const_cast<char*>(get_ext())) *dot = 0;
  cat(ext);
}

const char* Str::get_dir() const {
  // Shared by all callers: the next call overwrites the text returned earlier.
  static Str dir;
  const char* slash = std::strrchr(s, '/');
  if (!slash) return nullptr;
  int n = static_cast<int>(slash - s);
  if (n == 0) n = 1;  // "/x" lives in "/"
  std::memcpy(dir.s, s, n);
  dir.s[n] = 0;
  return dir.s;
}

const char* Str::from_int(int n) {
  std::snprintf(s, sizeof s, "%d", n);
  cut = false;
  return s;
}
