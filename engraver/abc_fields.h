// Readers of the values of information fields and of clef words.
#pragma once

#include <string_view>

#include "engraver/abc_symbols.h"

class AbcParser;
class Arena;
class TextScan;

enum class UnitLength { ok, incompatible, incorrect, unreadable };
// "n/m" of an L: field; length is 1536ths (1/8 when the value is refused).
UnitLength read_unit_length(std::string_view value, int& length);

// An M: value; returns the message of a fault or null.
const char* read_meter(std::string_view value, MeterData& m);

// A Q: value; false when a beat or the tempo is invalid (the rest is still read).
bool read_tempo(std::string_view value, Arena& arena, int unit_length, TempoData& t);

// A note letter with its octave marks as a step number; false when none.
bool read_pitch(TextScan& s, int& pitch);

// Clef words met in a K: or V: field, made into one clef symbol at the end.
class ClefWords {
 public:
  explicit ClefWords(AbcParser& parser) : parser_(parser) {}
  // Takes the next word when it is a clef word.
  bool take(TextScan& s);
  bool any() const { return named_ || middle_; }
  // Adds the clef symbol to tune and sets the voice transposition from it.
  void finish(AbcTune* tune, int& voice_transpose);

 private:
  void set_name(std::string_view word);
  AbcParser& parser_;
  bool named_ = false;
  bool middle_ = false;
  int middle_pitch_ = 0;
  ClefData clef_;
};
