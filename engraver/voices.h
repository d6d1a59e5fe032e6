// Voice and staff records of tune processing, and the filling of the voices'
// layout lists from the music symbols of a tune.
#pragma once

#include <array>
#include <cstdint>

#include "engraver/layout_symbol.h"
#include "engraver/lyrics.h"
#include "engraver/measure_counter.h"

class Arena;
class Messages;
struct FormatParams;

enum VoiceFlag : uint8_t {
  vf_clef_given = 0x01,
  vf_secondary = 0x02,  // shares the staff of an earlier voice
  vf_two_staves = 0x04,
};

constexpr uint8_t no_voice_copy = 255;

struct VoiceState {
  LayoutSymbol* first = nullptr;
  LayoutSymbol* last = nullptr;
  int next = -1, prev = -1;  // staff order
  const char* name = nullptr;
  const char* full_name = nullptr;
  const char* short_name = nullptr;
  ClefData clef;
  KeyData key;
  int wmeasure = whole_note;
  int time = 0;
  uint8_t voice_flags = 0;
  int tuplet_left = 0;
  uint8_t copy_of = no_voice_copy;
  int staff = 0;
  int8_t sharps = 0;
  int8_t stem = 0;
  bool used = false;
};

enum StaffFlag : uint8_t {
  sf_brace_start = 0x01,
  sf_brace_end = 0x02,
  sf_bracket_start = 0x04,
  sf_bracket_end = 0x08,
  sf_bar_stop = 0x20,
};

struct StaffState {
  ClefData clef;
  KeyData key;
  uint8_t flags = 0;
};

struct HeadShape {
  HeadKind head_kind = HeadKind::black;
  int8_t dot_count = 0;
  int8_t flag_count = 0;
};
// Head, dots and flags of a length in 1536ths; faults are reported with line.
HeadShape note_head_shape(int length, bool square_breve, Messages& msg, int line);

// Chord symbols: '#', 'b' and '=' become the sharp, flat and natural signs
// (not in annotations, nor with free_gchord), ';' and '\n' a line break.
enum ChordSign : unsigned char { sign_sharp = 129, sign_flat = 130, sign_natural = 131 };
const char* convert_chord_text(Arena& arena, const char* text, bool free_gchord);

class VoiceLayout {
 public:
  VoiceLayout(Arena& arena, Messages& msg) : arena_(arena), msg_(msg), lyrics_(arena, msg) {}

  // Fills the voices from every music symbol of tune.
  void build(const AbcTune* tune);
  // The same a symbol at a time, as tune processing walks the tune: begin
  // it, take each symbol, end_music at the tune's end; end_section once the
  // music so far is set empties the lists and keeps the rest.
  void begin_tune();
  void take(const AbcSymbol* s) { add(s); }
  void end_music();
  void end_section();
  bool has_music() const;
  // Fills each copy voice a staves list made with copies of its voice's symbols.
  void copy_voice_symbols();
  void reset_voices();
  void append_to_voice(LayoutSymbol* s);
  LayoutSymbol* new_layout_symbol(int voice, LayoutType type);
  LayoutSymbol* insert_layout_symbol(LayoutType type, LayoutSymbol* after);
  // The same, in front of the first symbol of its voice.
  LayoutSymbol* insert_first_symbol(LayoutType type, LayoutSymbol* first);

  bool square_breve = false;
  bool free_gchord = false;
  bool auto_clef = false;
  // The format in force (vocal font, musiconly, printtempo); null: defaults.
  const FormatParams* format = nullptr;
  std::array<VoiceState, max_voices> voices{};
  std::array<StaffState, max_staves> staves{};
  // The meter in effect where the music to set starts (the header's at
  // first); its time signature is shown only while meter_request is set.
  MeterData header_meter;
  bool meter_request = true;
  // The header's Q: while tempos are printed, until the tune's first music is set.
  const AbcSymbol* header_tempo = nullptr;
  // Numbers the measures from the tune's first to its last, over its sections.
  MeasureCounter measures{whole_note};
  int voice_count = 0;  // voices met
  int staff_count = 0;
  int first_voice = 0;  // head of the staff order

 private:
  struct Tuplet {
    LayoutSymbol* first = nullptr;
    int p = 0, q = 0, r = 0, seen = 0;
  };
  LayoutSymbol* symbol_like(LayoutType type, const LayoutSymbol* ref);
  void add(const AbcSymbol* s);
  void use_voice(int v, bool merge);
  void link_after(int v, int after);
  void staves_list(const StavesData& st, int line);
  int new_copy_voice(int of);
  LayoutSymbol* copy_symbol(const LayoutSymbol* s, int voice);
  void info_field(const AbcSymbol* s);
  void lyric_line(const AbcSymbol* s);
  void body_text_symbol(const AbcSymbol* s, char letter);
  void pseudo_comment(const AbcSymbol* s);
  void find_music_line_start();
  void clef_symbol(const AbcSymbol* s);
  void note(const AbcSymbol* s, const NoteData& n);
  void end_tuplet(Tuplet& t);
  void bar(const AbcSymbol* s, const BarData& b);
  void overlay(const AbcSymbol* s, const OverlayData& o);
  void close_overlay(const AbcSymbol* s);
  void fill_overlay(int ov, int main, int start);
  LayoutSymbol* add_bar(int voice, int code, int time);
  void add_invisible_rest(int voice, int duration);
  void move_before(LayoutSymbol* s, LayoutSymbol* p);

  Arena& arena_;
  Messages& msg_;
  int cur_ = 0;
  bool in_header_ = true;
  std::array<Tuplet, max_voices> tuplets_{};
  LayoutSymbol* grace_ = nullptr;  // open grace group
  LayoutSymbol* grace_last_ = nullptr;
  // Overlays: the overlay voice in use, its main voice, a '(&' start time.
  int overlay_voice_ = -1;
  int overlay_main_ = -1;
  int overlay_start_ = -1;
  int overlay_start_voice_ = -1;  // the voice of that '(&'
  LyricReader lyrics_;
  bool music_line_next_ = true;  // the next music symbol starts a music line
  // A music line started: its voice and the symbol its own ones follow,
  // until its first note is known.
  bool line_pending_ = false;
  int line_voice_ = 0;
  LayoutSymbol* line_before_ = nullptr;
  int pending_bar_number_ = 0;   // for the next bar of the first voice
  int line_ = 0;                 // source line of the symbol being taken
};
