// The state of one script run, shared by the command readers.
#pragma once

#include "score/script.h"
#include "score/str.h"
#include "score/time_list.h"

// A time as written, M or M.B, evaluated once the meter is known.
struct ScriptTime {
  int m = 0;
  int b = 0;
  bool minus = false;  // M began with '-': B is subtracted too
  int eval(int meter) const;
};

struct ScriptRun {
  const char* text;
  int text_len;
  int pos = 0;
  int line = 1;        // line of the current command
  int counted = 0;     // newlines are counted up to here
  int colour = 0;      // colour of set commands, kept from one to the next
  char cmd_sep = 0;    // delimiter before the command word
  const ScriptEnv& env;
  Str w;
  TimeList times;
  bool word_cut = false;  // a word was too long for w: the run has failed

  ScriptRun(const char* t, int len, const ScriptEnv& e);  // t[len] is the NUL
  // Next word into w. A word too long for w fails the run with its line; the
  // word is then empty and ends the command, and say() is silent from then on.
  void word(const char* delims = " :\n;");
  bool cmd_end() const { return w.sep == ';' || w.sep == '\n' || w.sep == 0; }
  void count_lines();       // line of the text up to pos
  int line_at(int p) const;  // line of text position p, at or after the command's start
  // A message of the run, unless it has already failed on a long word.
  void say(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  bool run();
  bool cmd_copy(int which);
  bool cmd_put();
  bool cmd_set();
  bool cmd_out_par();
  void cmd_sample_dir();

  // Option values read from the text.
  ScriptTime read_time();              // M or M.B
  bool read_times();                   // a comma list into times; false on a negative one
  bool read_rt(int last_col);          // rt: one time behind last_col
  int read_int(const char* delims = " \n;");
  bool append(InfoCmd& rec);           // at every time of the list
};
