// Str: bounded text of at most 100 characters that remembers the delimiter
// that ended the last word read and its comment character.
#pragma once

#include <cstdio>

#include "score/intfuncs.h"

struct Str {
  static constexpr int cap = 100;       // characters kept
  static constexpr char eof = '\xff';   // sep at the end of a file

  char sep = 0;   // delimiter that ended the last word
  char cmt = 0;   // comment character, 0 = none
  bool cut = false;  // set when the last cpy/cat/strtok/rword had to cut the text
  char s[cap + 1] = {};

  Str() = default;
  Str(const char* src) { cpy(src); }  // NOLINT: implicit on purpose, like a C string

  void cpy(const char* src);
  void cat(const char* src);
  // Next word of text from *pos, delimited by the characters of delims;
  // text_len, when known, spares measuring the text at every word.
  void strtok(const char* text, const char* delims, int* pos, int text_len = -1);
  // Next word of an open file, delimited by the characters of delims.
  void rword(FILE* file, const char* delims);

  bool operator==(const char* other) const;
  bool operator!=(const char* other) const { return !(*this == other); }
  int find_in(const char** names, int count) const;
  const char* get_ext() const;     // last '.' of the last path component, null when none
  const char* strip_dir() const;   // text behind the last '/'
  void new_ext(const char* ext);   // replace the extension of the last path component
  const char* get_dir() const;     // directory part in a static Str, null when no '/'
  const char* from_int(int n);
  bool empty() const { return s[0] == 0; }
  int len() const;

 private:
  void append(const char* src, const char* opname);
};
