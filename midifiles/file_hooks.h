// What the exports show and call outside the model: every pointer may be null.
#pragma once

struct FileHooks {
  // The result text on the prompt bar ("midi file created").
  void (*show_label)(const char* text) = nullptr;
  // Engraves ABC text into the PostScript file ps_path; name is what the
  // document calls itself. Returns the severity, 0 = fine; the file is
  // written whole or, after a failure, not at all.
  int (*engrave_abc)(const char* abc_text, const char* ps_path, const char* name) = nullptr;
  bool debug = false;  // -db: traces on standard output
};

extern FileHooks file_hooks;

// Shows text through show_label when there is one.
void show_result(const char* text);

// Measure of meter units with nupq units per quarter as a time signature:
// whole quarters over 4 when they fit, else the reduced fraction of a whole
// note (meter 6, nupq 4: 3/8).
struct MeterFraction {
  int num, den;
};
MeterFraction meter_fraction(int meter, int nupq);
