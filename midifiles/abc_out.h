// ABC export: the note lists of a play as one ABC tune with a voice per used
// sub-voice of every (group, colour) and of the percussion; written to an
// ".abc" file or handed to the engraver for PostScript.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "score/abc_script.h"

struct NoteBufs;

constexpr int abc_groups = 3;
constexpr int abc_colours = 6;
constexpr int abc_subvoices = 3;
constexpr int abc_any_subvoice = -99;
constexpr size_t abc_subvoice_check = 4900;  // text before a note is placed
constexpr size_t abc_subvoice_max = 5000;    // text of a sub-voice after its measure

struct AbcNote {
  int measure = 0;
  int time = 0;  // 0..meter-1
  int colour = 0, group = 0;
  int length = 0;
  int split = 0;     // part after the first beat boundary it crosses
  int overflow = 0;  // part beyond the end of the measure
  int line = 0, sign = 0;
  int pref = abc_any_subvoice;  // preferred sub-voice
  bool perc = false;
  AbcNote* tied_to = nullptr;  // continuation in the next measure
};

struct AbcSubVoice {
  std::string text;
  int reached = 0;     // time reached in the current measure
  int written = 0;     // measures written (single-voice mode)
  bool wrote = false;  // something was written in the current measure
  bool got_note = false;
  // A new measure: nothing reached or written yet.
  void begin_measure() {
    reached = 0;
    wrote = got_note = false;
  }
};

struct AbcVoice {
  AbcSubVoice sub[abc_subvoices];
  int acc[45] = {};        // running accidental of each line
  int acc_letter[7] = {};  // the last accidental of each letter (B A G F E D C) in any octave
  int key = 0;
  bool chord_warned = false;
};

struct AbcMark {
  int measure;  // -1 = none
  int letter;
};

class AbcOut {
 public:
  int meter = 8;
  int nupq = 4;
  int highest = -1;  // highest measure that holds a note
  int key = 0;       // 0..12
  int transp[abc_groups][abc_colours] = {};
  AbcMark marks[abc_nr_marks];
  bool single_voice = false;
  std::string title;
  std::string out_name;
  std::string header_file;  // empty: none

  AbcOut() { reset(); }
  // At each script start: no transpositions, marks, header or single-voice mode.
  void reset();
  // The script's out-par settings (transpositions, single voice, header, marks).
  void take_script(const AbcScriptState& s);
  void init(int meter, int nupq, int key, const char* title);
  void insert_note(int colour, int group, int start, int line, int sign, int dur);
  void insert_perc_note(int colour, int group, int start);
  // Builds the document; false (after a report) when a sub-voice overflows or
  // the header file is missing.
  bool build(std::string& doc);
  // Writes the document to out_name (to_file) or engraves it there. False after a report.
  bool write_abc(bool to_file);
  void free_measures();
  // The whole export from the note lists: "abc file created" or
  // "postscript file created" only after a complete write.
  bool export_abc(const NoteBufs& bufs, int meter, int nupq, int key, const char* title,
                  bool to_file);

 private:
  std::vector<std::list<AbcNote>> measures;
  AbcVoice voices[abc_groups][abc_colours];
  AbcVoice perc[abc_groups];

  // A note of that voice and start can be placed.
  bool takes(int colour, int group, int start) const;
  std::list<AbcNote>& measure_list(int m);
  void shape(AbcNote& n) const;
  int letter_of(int m) const;
  bool fill_subvoice(int m, int k, int letter);
  bool fill_perc_subv(int m, int k, int letter);
  // What comes before a note of measure m in sub-voice k: the rests of the
  // measures a sub-voice missed, the rehearsal letter, the rests up to the
  // note's time; then the note's span counts as reached.
  void open_note(AbcSubVoice& s, int m, int k, int letter, char rest, int time, int length);
  void close_subvoice(AbcSubVoice& s, int k, int letter, char rest);
  // Closes the sub-voice's measure when it holds anything; false, with where's
  // message, when its text grew past the limit.
  bool end_measure(AbcSubVoice& s, int k, int letter, char rest, const char* where);
  void rest_span(std::string& out, int t, int n, char rest) const;
  void rest(std::string& out, int n, char rest) const;
  std::string length_text(int n) const;
  void skip_measures(AbcSubVoice& s, int m);
  void assemble(std::string& doc, bool with_header_text, const std::string& header_text);
};

AbcOut& abc_out();

// The key index a transposition by shift semitones leads to (6 gives Gb).
int transpose_key(int key, int shift);
// ABC name of the note of midi number (natural, sharp or flat spelling).
enum AbcSpelling { spell_natural, spell_sharp, spell_flat };
std::string abc_pitch_name(int midi, AbcSpelling spelling);
