// Scanner of the music lines of a tune body: notes, rests, chords, bars,
// line ends, multi-measure rests, measure repeats and voice overlays.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engraver/abc_symbols.h"

class AbcParser;

// Length multiplier of a written length ("3/2", "/", "//"), 1536 for none.
struct LengthRead {
  int mult = whole_note;
  size_t used = 0;  // characters taken
  bool bad_divisor = false;
};
LengthRead read_length(std::string_view text);

class MusicScanner {
 public:
  // Makes parser hand its music lines to this scanner.
  void attach(AbcParser& parser);
  // True when the line leaves a guitar chord open.
  bool scan_line(AbcParser& parser, AbcTune* tune, std::string_view line);

 private:
  struct VoiceScan {
    AbcSymbol* last_note = nullptr;  // note or rest
    bool tie_pending = false;
    int8_t broken_pending = 0;
  };
  struct Cursor;

  void start_tune(AbcTune* tune);
  void follow_fields(AbcTune* tune);
  VoiceScan& voice();
  AbcTune* target();
  NoteData* new_note(SymKind kind, std::string_view text);
  void finish_note(AbcSymbol* s, NoteData* n, bool is_note);
  void read_note(Cursor& c);
  bool read_head(Cursor& c, NoteData& n, int h);
  void read_rest(Cursor& c);
  void read_bar(Cursor& c);
  void read_repeat_text(Cursor& c, AbcSymbol* bar);
  void read_decorations(Cursor& c);
  void read_gchord(Cursor& c);
  void read_paren(Cursor& c);
  void read_overlay(Cursor& c);
  void read_broken(Cursor& c);
  void end_overlay_voice();
  void back_to_main();
  uint8_t default_tuplet_q(int p) const;

  AbcParser* parser_ = nullptr;
  AbcTune* tune_ = nullptr;
  AbcTune discard_;  // symbols of an overlay with no voice left
  bool discarding_ = false;
  const AbcSymbol* seen_ = nullptr;  // fields followed up to here
  int meter_top_ = 0;
  std::array<VoiceScan, max_voices> voices_{};
  std::array<uint8_t, 128> classes_{};
  // Pending for the next note or bar.
  std::string gchord_;
  bool gchord_open_ = false;
  DecoList deco_;
  int slurs_pending_ = 0;
  uint8_t tuplet_[3] = {};
  // Overlays.
  bool overlay_open_ = false;  // between '(&' and '&)'
  bool overlay_pending_ = false;  // after '&': the next bar returns
  // Per line.
  bool first_note_done_ = false;
  bool in_grace_ = false;
  bool grace_slash_ = false;
  AbcSymbol* last_grace_ = nullptr;
};
