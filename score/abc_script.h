// What scripts set for the ABC export: plain data that the ABC writer reads.
#pragma once

constexpr int abc_nr_marks = 26;  // rehearsal marks A..Z

struct AbcScriptState {
  int transp[3][6] = {};         // semitones per group and colour
  bool single_voice = false;
  char header[101] = {};         // header file name, empty = none
  int marks[abc_nr_marks] = {};  // measure of mark A, B, ...
  int nr_marks = 0;

  void reset() { *this = AbcScriptState(); }
};

extern AbcScriptState abc_script;
