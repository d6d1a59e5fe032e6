// How the ABC writer writes time: the lengths one note can have, the unit
// note length, tuplets for units that are no power of two of a whole note,
// the time signature and the tempo.
#pragma once

#include <cstddef>
#include <string>

// Lengths written as one note or rest (with up to two dots), in units.
bool abc_allowed_length(int n);
// The largest of them below n (n > 1).
int abc_lower_length(int n);

// The open tuplet of a sub-voice's text.
struct AbcTuplet {
  size_t at = 0;  // where its mark goes
  int notes = 0;  // notes and rests in it; 0: none is open
};

// A unit of nupq = 2^a x cell units a quarter (cell odd) is written as
// 1/(4 x 2^a x cell_written) of a whole note, in a tuplet of cell notes in
// the time of cell_written, unless the note fills whole cells.
class AbcTime {
 public:
  void init(int meter, int nupq);
  int unit_denominator() const { return 4 * (nupq / cell) * cell_written; }
  // The measure is a time signature with a power of two below.
  bool meter_written() const { return meter_ok; }
  // A note or rest from unit t of a measure over n units.
  bool in_tuplet(int t, int n) const;
  int written(int t, int n) const;  // in units of L
  std::string length_text(int t, int n) const;
  // The units of the longest length below n from t that is written as one
  // note, when n is not; 0 when it is.
  int drawable_cut(int t, int n) const;
  // Where to cut a note or rest in two when it would be a tuplet of its own
  // (readers want two notes at least); 0: no cut.
  int alone_cut(const AbcTuplet& open, int t, int n) const;
  // Around each note, chord or rest written to text: opens a tuplet, or
  // closes it (writes its mark) at the end of a cell or of the measure.
  void begin(std::string& text, AbcTuplet& open, int t, int n) const;
  void end(std::string& text, AbcTuplet& open, int t, int n) const;

 private:
  int meter = 8, nupq = 4;
  int cell = 1, cell_written = 1;
  bool meter_ok = true;
};

// The Q: field's value for tempo/10 tempo and nupq units a quarter:
// "1/4=110"; a shorter beat when that gives the exact rate; "" for none.
std::string abc_tempo(int tempo, int nupq);
