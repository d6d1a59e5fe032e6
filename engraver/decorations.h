// The decoration table: built-in marks, entries added by the "deco" format
// keyword, their PostScript procedure names and texts, and the default
// notation letters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engraver/abc_symbols.h"

class Messages;

// Where a decoration is placed and how it is drawn.
enum class DecoKind : uint8_t {
  near_head = 0,
  slide = 1,
  arpeggio = 2,
  above = 3,
  below = 4,
  long_trill = 5,
  dynamic = 6,
  hairpin = 7,
};
constexpr int deco_kind_count = 8;

constexpr int deco_entries = 128;  // entry 0: no decoration
constexpr int deco_builtin = 58;
constexpr int ps_function_slots = 64;
constexpr int ps_function_builtin = 33;
constexpr int deco_string_slots = 32;  // slot 0: no text
constexpr uint8_t no_ps_function = 255;
constexpr uint8_t deco_text_none = 0;
constexpr uint8_t deco_text_own_name = 127;

// Built-in entries the placement treats on their own.
enum BuiltinDeco : uint8_t {
  deco_dot = 1,
  deco_roll = 2,
  deco_fermata = 3,
  deco_slide = 13,
  deco_tenuto = 14,
  deco_crescendo_start = 15,
  deco_crescendo_end = 16,
  deco_diminuendo_start = 17,
  deco_diminuendo_end = 18,
  deco_breath = 19,
  deco_short_phrase = 22,
  deco_inverted_fermata = 23,
  deco_inverted_turn = 25,
  deco_inverted_turnx = 26,
  deco_trill_start = 55,
  deco_trill_end = 56,
};

struct DecoDef {
  std::string name;  // empty: a free entry
  DecoKind kind = DecoKind::near_head;
  uint8_t function = no_ps_function;
  int8_t h = 0;   // height reserved above or below
  int8_t wl = 0;  // width left and right of the reference point
  int8_t wr = 0;
  uint8_t text = deco_text_none;  // 1..31 a decoration string, or deco_text_own_name
};

// Decoration indexes of one symbol, in the order written.
struct DecoIndexes {
  uint8_t n = 0;
  uint8_t d[max_note_decos] = {};
};

using LetterMap = std::array<uint8_t, 128>;

class AbcParser;

class DecoTable {
 public:
  DecoTable();

  // Entry i; entry 0 (a free, empty one) for an index out of range.
  const DecoDef& entry(int i) const;
  // First entry 1..127 called name, 0 when none.
  int find(std::string_view name) const;
  // As find, reporting a name that is not in the table.
  int decoration_index(std::string_view name, Messages& msg) const;
  // Procedure name of a slot; empty for none.
  const std::string& function_name(uint8_t slot) const;
  // Text drawn with entry i, empty for none.
  std::string_view text(int i) const;
  // True for the start of a start/end pair (its end is entry i + 1).
  bool starts_pair(int i) const;

  // The value of a "deco" format line; a bad one leaves the table as it was.
  void parse_definition(std::string_view value, Messages& msg);

  // A symbol's decoration list as table indexes: letters through letters,
  // user names through the parser's name list. Unknown ones give 0.
  DecoIndexes map_decorations(const DecoList& list, const LetterMap& letters,
                              const AbcParser& parser, int line, Messages& msg) const;
  // The same without reports, for a second look at a symbol.
  DecoIndexes map_quietly(const DecoList& list, const LetterMap& letters, const AbcParser& parser) const;

 private:
  DecoIndexes map(const DecoList& list, const LetterMap& letters, const AbcParser& parser, int line,
                  Messages* msg) const;
  std::array<DecoDef, deco_entries> entries_;
  std::array<std::string, ps_function_slots> functions_;
  std::array<std::string, deco_string_slots> strings_;
};

// The notation letters every tune starts with.
const LetterMap& default_letters();

// Units of one beat of a meter.
int meter_beat(const MeterData& meter);
