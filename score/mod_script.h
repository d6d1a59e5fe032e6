// "mod times": columns inserted into or deleted from the music score by
// rewriting the time lists of a script. Pure text in, text out.
#pragma once

#include <string>

#include "score/str.h"

struct ModScript {
  int from;    // start mark (column)
  int to;      // stop mark (column)
  int meter;   // columns per measure of the times
  bool insert; // from <= to: to - from + 1 columns go in at from

  ModScript(int from_, int to_, int meter_);
  // Rewrites one line (without its newline); false after an error.
  bool mod_line(const std::string& in, std::string& out);

 private:
  std::string line;  // the input line and its newline
  int pos = 0;
  Str w;

  void word(const char* delims) { w.strtok(line.c_str(), delims, &pos); }
  // The options of one command, which begins at cmd_start of out and runs to
  // the line's end or a '#'; drop is set when an add/take command has no time left.
  bool mod_times(bool copy_cmd, size_t cmd_start, std::string& out, bool& drop);
  int read_time();
  void write_time(int t, std::string& out) const;
  std::string rest_of_line(const char* stops);
};

// Rewrites text for the marks from and to (columns) with meter. False, with
// text left as it was, when the stop mark is missing (to < 0) or a line cannot
// be rewritten.
bool modify_script(std::string& text, int from, int to, int meter);
