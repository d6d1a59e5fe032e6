// One line of editable text: a NUL-terminated buffer that doubles as it fills,
// with the index of the first character shown.
#pragma once

struct TextLine {
  int len = 0;
  int hoff = 0;  // first character shown
  int cap = 0;
  char* buf = nullptr;

  TextLine();  // capacity 50, empty
  explicit TextLine(const char* text, int n = -1);
  ~TextLine();
  TextLine(const TextLine&) = delete;
  TextLine& operator=(const TextLine&) = delete;

  // Grows until n characters and the NUL fit.
  void reserve(int n);
  void set(const char* text, int n = -1);
  void append(const char* text, int n);
  void insert(int at, char c);
  void erase(int at);  // removes the character at index at
  void cut(int at);    // drops everything from at on
  void clear();
  // Text shown from the horizontal offset on; never past the end.
  const char* shown() const;
};
