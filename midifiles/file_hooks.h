// What the exports show and call outside the model: every pointer may be null.
#pragma once

struct FileHooks {
  // The result text on the prompt bar ("midi file created").
  void (*show_label)(const char* text) = nullptr;
  // Engraves ABC text into the PostScript file ps_path, a temporary name of
  // the file name the document shows as its own; returns the severity, 0 = fine.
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
