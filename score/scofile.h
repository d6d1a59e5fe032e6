// Score files: the reader of all four ages and the writer of age 4, working
// on the tunes list and open streams.
#pragma once

#include <cstdio>

struct Score;

struct ScoReader {
  FILE* file;
  bool apply_meter;     // a meter record sets the global meter (load, not add)
  int* meter;           // the global meter
  int age = 0;          // format of the notes, set by the last tune header
  Score* cur = nullptr; // tune the notes go to
  bool pool_full = false;  // reported once per read; later multi-notes are dropped

  ScoReader(FILE* f, bool apply, int* global_meter) : file(f), apply_meter(apply), meter(global_meter) {}
  // Reads records up to the end of the file; false after the first error,
  // with what was read before kept.
  bool read_all();
  // One record; word is the record's text.
  bool read_sco_record(const char* word);

 private:
  bool read_words();
  Score* new_tune();
  bool read_header(const char* word, int code);
  bool read_note(const char* word);
  void read_quoted_name(char* name);
};

// True when the stream, read to its end, is text a score file can hold: no
// NUL byte and no control byte other than blanks and line ends. The stream
// is put back at its start.
bool is_score_text(FILE* f);

// Writes every tune of the tunes list. dupl is set when a cell holds two notes
// of one kind (reported, written all the same). False when a write failed.
bool write_sco(FILE* f, int global_meter, bool* dupl);
