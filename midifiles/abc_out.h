// ABC export: the note lists of a play as one ABC tune with a voice per used
// sub-voice of every (group, colour) and of the percussion; written to an
// ".abc" file or handed to the engraver for PostScript.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "midifiles/abc_time.h"
#include "score/abc_script.h"

struct NoteBufs;

constexpr int abc_groups = 3;
constexpr int abc_colours = 6;
constexpr int abc_any_subvoice = -99;
constexpr int engraver_voices = 32;  // voices the engraver keeps apart
constexpr int engraver_staves = 16;

struct AbcNote {
  int measure = 0;
  int time = 0;  // 0..meter-1
  int colour = 0, group = 0;
  int length = 0;
  int split = 0;     // part after the first beat boundary it crosses
  int overflow = 0;  // part beyond the end of the measure
  int line = 0, sign = 0;
  int pref = abc_any_subvoice;  // preferred sub-voice
  int score_line = 0;           // the line before transposition
  bool perc = false;
  bool cont = false;           // the continuation of a note of an earlier measure
  AbcNote* tied_to = nullptr;  // continuation in the next measure
};

// Where a note started: its column and score line.
struct AbcPlaced {
  int column, line;  // line -1: percussion
};

struct AbcSubVoice {
  std::string text;
  int reached = 0;     // time reached in the current measure
  int written = 0;     // measures written (single-voice mode)
  bool wrote = false;  // something was written in the current measure
  bool got_note = false;
  AbcTuplet tuplet;
  std::vector<AbcPlaced> notes;
  // A new measure: nothing reached or written yet.
  void begin_measure() {
    reached = 0;
    wrote = got_note = false;
  }
};

struct AbcVoice {
  std::vector<AbcSubVoice> sub;  // as many as the voice's overlapping notes need
  int acc[45] = {};              // running accidental of each line
  int acc_letter[7] = {};        // the last accidental of each letter (B A G F E D C) in any octave
  int key = 0;
  bool chord_warned = false;
  // Sub-voice k, null when the voice has none so far.
  AbcSubVoice* find(int k) { return k < static_cast<int>(sub.size()) ? &sub[static_cast<size_t>(k)] : nullptr; }
  const AbcSubVoice* find(int k) const {
    return k < static_cast<int>(sub.size()) ? &sub[static_cast<size_t>(k)] : nullptr;
  }
  bool used(int k) const { return find(k) && !find(k)->text.empty(); }
  AbcSubVoice& at(int k) {
    if (k >= static_cast<int>(sub.size())) sub.resize(static_cast<size_t>(k) + 1);
    return sub[static_cast<size_t>(k)];
  }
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
  int tempo = 11;    // the App's tempo/10, for the Q: field; 0: none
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
  // Builds the document; false (after a report) when memory runs out or the
  // header file is missing. For the engraver: no MIDI lines, and the
  // sub-voices beyond the voices it keeps apart are left out, each of their
  // notes reported.
  bool build(std::string& doc, bool for_engraver = false);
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
  AbcTime time;

  void shape(AbcNote& n) const;
  int letter_of(int m) const;
  // Places the notes of measure m that fit sub-voice k.
  void fill_subvoice(int m, int k, int letter);
  void fill_perc_subv(int m, int k, int letter);
  // The notes of measure m that no later pass after k can place: reported and removed.
  void drop_stuck(int m, int k);
  // What comes before a note of measure m in sub-voice k: the rests of the
  // measures a sub-voice missed, the rehearsal letter, the rests up to the
  // note's time; then the note's span counts as reached.
  void open_note(AbcSubVoice& s, int m, int k, int letter, char rest, int time, int length);
  void close_subvoice(AbcSubVoice& s, int k, int letter, char rest);
  // Closes the sub-voice's measure when it holds anything.
  void end_measure(AbcSubVoice& s, int k, int letter, char rest);
  void rest_span(AbcSubVoice& s, int t, int n, char rest);
  void rest(AbcSubVoice& s, int t, int n, char rest);
  void rest_piece(AbcSubVoice& s, int t, int n, char rest);
  void whole_rest(AbcSubVoice& s, char rest);
  void skip_measures(AbcSubVoice& s, int m);
  // Leaves out (empties) the voices beyond the engraver's staves and the
  // sub-voices beyond its voices, and reports their notes.
  void fit_engraver();
  void assemble(std::string& doc, bool with_header_text, const std::string& header_text,
                bool midi_lines);
};

AbcOut& abc_out();

// ABC voice names of coloured and percussion sub-voices.
std::string abc_voice_id(int group, int colour, int sub);
std::string abc_perc_id(int group, int sub);

// The key index a transposition by shift semitones leads to (6 gives Gb).
int transpose_key(int key, int shift);
// ABC name of the note of midi number (natural, sharp or flat spelling).
enum AbcSpelling { spell_natural, spell_sharp, spell_flat };
std::string abc_pitch_name(int midi, AbcSpelling spelling);
