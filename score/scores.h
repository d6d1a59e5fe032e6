// The tunes list (Scores) and the tune-name table (TN), one global instance each.
#pragma once

struct Score;

constexpr int tune_name_max = 50;  // characters kept of a tune name

struct TN {
  int cap = 50;
  int last = -1;
  char** name_list = nullptr;

  TN();
  ~TN();
  TN(const TN&) = delete;
  TN& operator=(const TN&) = delete;

  // Appends a copy of at most 50 characters; returns its index. A double
  // quote would end the name in a score file: it becomes a single quote.
  int add(const char* name);
  void replace(int ind, const char* name);
  const char* name(int ind) const;  // "?" for an index out of range
  void reset();                     // empty the table
};

struct Scores {
  int cap = 50;
  int last = -1;
  Score** items = nullptr;

  Scores();
  ~Scores();
  Scores(const Scores&) = delete;
  Scores& operator=(const Scores&) = delete;

  void add(Score* sc);          // appends; the list owns the tune
  Score* find(const char* name);
  int get_ind(const Score* sc);
  // Index out of range: reported, and tune 0 (null for an empty list).
  Score* operator[](int ind);
  void remove(Score* sc);
  void swap(int i, int j);
  void clear();                 // deletes every tune
  int count() const { return last + 1; }
};

extern TN tn;
extern Scores scores;

// The name of a tune as written and shown: "?" when unnamed.
const char* tune_name(const Score* sc);
