// The engraver's entry: ABC text in memory to a PostScript file.
#pragma once

struct EngraverRun;

enum EngraveResult {
  engrave_ok = 0,
  engrave_cannot_create = 1,  // the output file could not be created
  engrave_write_failed = 2,
  engrave_stopped = 3,  // an internal error stopped the export
};

// text: the whole ABC document; ps_path: the output file; name: the name the
// document shows (title, $F), ps_path when null. Returns an EngraveResult.
// Format, fonts and page number carry over to the next call of the run.
int engrave_abc(const char* text, const char* ps_path, const char* name = nullptr);

// The same with the run's carried state given (tests make a fresh one).
int engrave_abc_in(EngraverRun& run, const char* text, const char* ps_path, const char* name = nullptr);
