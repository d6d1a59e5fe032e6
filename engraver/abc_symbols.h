// Parsed ABC documents: tunes and their symbols, with the data of each kind.
// Symbols live in the export's arena, so every record here is plain data.
#pragma once

#include <cstdint>
#include <variant>

constexpr int max_voices = 32;  // voices of one tune
constexpr int max_staves = 16;
constexpr int max_key_accidentals = 8;
constexpr int max_meter_entries = 25;
constexpr int max_tempo_beats = 4;
constexpr int max_staves_entries = 32;
constexpr int voice_name_max = 31;

// Pitches are steps, middle C 16; they are kept within seven octaves of it.
constexpr int middle_c = 16;
constexpr int min_pitch = middle_c - 49;
constexpr int max_pitch = middle_c + 49;
constexpr int max_transpose = 49;

// Lengths count 1536 to a whole note.
constexpr int whole_note = 1536;
constexpr int eighth_note = 192;

enum class SymKind : uint8_t {
  comment = 0,
  info = 1,
  pseudo = 2,
  clef = 3,
  note = 4,
  rest = 5,
  bar = 6,
  end_of_line = 7,
  history = 8,
  multi_rest = 9,
  measure_repeat = 10,
  overlay = 11,
};

enum class ParseState : uint8_t { outside = 0, header = 1, body = 2, inline_field = 3 };

enum class ClefType : int8_t { treble = 0, c_clef = 1, bass = 2, perc = 3 };

enum Accidental : uint8_t { acc_none, acc_sharp, acc_natural, acc_flat, acc_dsharp, acc_dflat };

struct ClefData {
  ClefType type = ClefType::treble;
  int8_t line = 2;  // 1 to 5 from the bottom
  int8_t octave = 0;
  int transpose = 0;  // steps
  bool invisible = false;
  bool by_name = false;
};

struct KeyData {
  int8_t sharps = 0;  // negative: flats
  bool bagpipe = false;
  bool minor = false;
  bool empty = false;
  uint8_t n_acc = 0;
  int8_t acc_pitch[max_key_accidentals] = {};
  uint8_t acc[max_key_accidentals] = {};
};

struct UnitLengthData {
  int length = 0;  // 1536ths
};

struct MeterEntry {
  char top[9] = {};
  char bot[3] = {};
};

struct MeterData {
  int wmeasure = 0;  // 1536ths; 0 for no meter
  int n_entries = 0;
  MeterEntry entries[max_meter_entries] = {};
};

struct TempoData {
  const char* before = nullptr;
  int beats[max_tempo_beats] = {};
  int bpm = 0;
  const char* after = nullptr;
};

struct UserDecoData {
  char letter = 0;
  int deco = 0;  // index in the decoration name table
};

enum class StemDir : int8_t { down = -1, none = 0, up = 1 };

struct VoiceData {
  const char* name = nullptr;
  const char* full_name = nullptr;
  const char* short_name = nullptr;
  int index = 0;
  bool merge = false;
  StemDir stem = StemDir::none;
};

// Marks of a staves entry: opening ones on the voice after them, closing ones
// on the voice before them.
enum StavesFlag : uint8_t {
  staves_open_brace = 0x01,
  staves_close_brace = 0x02,
  staves_open_bracket = 0x04,
  staves_close_bracket = 0x08,
  staves_open_paren = 0x10,
  staves_close_paren = 0x20,
  staves_bar = 0x40,
};

struct StavesEntry {
  int voice = 0;
  char name[voice_name_max + 1] = {};
  uint8_t flags = 0;
};

struct StavesData {
  int n = 0;
  StavesEntry entries[max_staves_entries] = {};
};

// Music of a body line.
constexpr int max_heads = 8;
constexpr int max_note_decos = 7;
// Lengths beyond this are cut, so that sums over a tune stay within int.
constexpr int max_note_length = 1 << 20;

enum NoteFlag : uint8_t {
  note_invisible = 0x01,
  note_word_end = 0x02,  // beams break after the note
  note_no_stem = 0x04,
  note_line_first = 0x08,
  note_grace = 0x10,
  note_grace_slash = 0x20,
};

// A decoration letter as its character, or a named one as its table index - 128.
struct DecoList {
  uint8_t n = 0;
  int8_t d[max_note_decos] = {};
};

struct NoteData {  // notes, rests and spacers
  int8_t pitch[max_heads] = {};
  int length[max_heads] = {};
  uint8_t acc[max_heads] = {};
  uint8_t slur_start[max_heads] = {};
  uint8_t slur_end[max_heads] = {};
  uint8_t tie_start[max_heads] = {};
  uint8_t tie_end[max_heads] = {};
  int length_min = 0;  // the shortest head
  uint8_t flags = 0;
  int8_t heads = 0;  // number of heads - 1
  uint8_t tuplet_p = 0, tuplet_q = 0, tuplet_r = 0;
  uint8_t slurs_start = 0, slurs_end = 0;
  int8_t broken = 0;
  DecoList deco;
  const char* gchord = nullptr;
};

// 4 bits per bar character, the first one highest.
enum BarChar : uint8_t { bar_thin = 1, bar_open = 2, bar_close = 3, bar_dots = 4 };
constexpr int max_bar_chars = 8;

struct BarData {  // the repeat text is the symbol's text
  int code = 0;
  bool has_text = false;
  DecoList deco;
  const char* gchord = nullptr;
};

struct MultiRestData {
  int measures = 1;
};
struct MeasureRepeatData {
  int slashes = 1;
};
enum class OverlayKind : uint8_t { next = 0, next_double = 1, open = 2, open_double = 3, close = 4 };
struct OverlayData {
  OverlayKind kind = OverlayKind::next;
  int voice = 0;
};

using SymData = std::variant<std::monostate, ClefData, KeyData, UnitLengthData, MeterData,
                             TempoData, UserDecoData, VoiceData, StavesData*, NoteData*,
                             BarData*, MultiRestData, MeasureRepeatData, OverlayData>;

struct AbcTune;

struct AbcSymbol {
  AbcTune* tune = nullptr;
  AbcSymbol* next = nullptr;
  AbcSymbol* prev = nullptr;
  SymKind kind = SymKind::comment;
  ParseState state = ParseState::outside;
  int line = 0;  // source line, 1 = first
  const char* text = nullptr;
  const char* comment = nullptr;
  SymData data;
};

struct AbcTune {
  AbcTune* next = nullptr;
  AbcTune* prev = nullptr;
  AbcSymbol* first = nullptr;
  AbcSymbol* last = nullptr;
  int extra = 0;
};
