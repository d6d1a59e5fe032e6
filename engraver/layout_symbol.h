// Symbols of the layout lists: one time-ordered list per voice, and one list
// of all voices in time order. Made from the parsed symbols of a tune (their
// source) or by the layout itself (fills, clef changes); they live in the arena.
#pragma once

#include <cstdint>

#include "engraver/abc_symbols.h"

struct LyricLines;  // engraver/lyrics.h

enum class LayoutType : uint8_t {
  none = 0,
  note = 1,
  rest = 2,
  bar = 3,
  clef = 4,
  meter = 5,
  key = 6,
  tempo = 7,
  multi_rest = 9,
  part = 10,
  measure_repeat = 11,
  grace = 12,
  format = 13,
};

// Subtypes of a format change.
enum FormatChange : int16_t { format_staff_break = 0, format_inline_postscript = 1 };

enum LayoutFlag : uint8_t {
  lf_line_end = 0x01,
  lf_word_start = 0x02,
  lf_subgroup_break = 0x04,
  lf_shared_head = 0x08,
  lf_cross_staff_beam = 0x10,
  lf_tuplet_more = 0x20,  // a tuplet note other than the last
  lf_tuplet_cont = 0x40,  // a tuplet note other than the first
  lf_bar_dots_first = 0x80,
};

enum class HeadKind : uint8_t { black = 0, open = 1, whole = 2, breve = 3 };

struct LayoutSymbol {
  const AbcSymbol* source = nullptr;
  NoteData* note = nullptr;  // own copy for notes, rests and grace notes
  LayoutSymbol* voice_next = nullptr;
  LayoutSymbol* voice_prev = nullptr;
  LayoutType type = LayoutType::none;
  int time_order = 0;
  int8_t voice = 0;
  uint8_t staff = 0;
  int duration = 0;
  int8_t pitches[max_heads] = {};
  LayoutSymbol* time_next = nullptr;
  LayoutSymbol* time_prev = nullptr;
  int time = 0;
  uint8_t layout_flags = 0;
  int8_t top_head = 0;
  int8_t stem_dir = 0;
  int8_t flag_count = 0;
  int8_t dot_count = 0;
  HeadKind head_kind = HeadKind::black;
  int8_t voice_side = 0;
  int16_t subtype = 0;  // bars: a measure number given by %%setbarnb, 0 none
  int16_t dot_shift = 0;
  float x = 0;
  int16_t y_ref = 0;
  int16_t low_head_y = 0, high_head_y = 0, mean_head_y = 0;
  float head_shift_max = 0;
  float extent_top = 0, extent_bottom = 0;
  float stem_x = 0;
  float stem_end_y = 0;
  float width_left = 0, width_right = 0;
  float space_left = 0, space_right = 0;
  float x_shrunk = 0, x_stretched = 0;
  float head_offsets[max_heads] = {};
  float accidental_offsets[max_heads] = {};
  LyricLines* lyric_lines = nullptr;  // null: no syllable on this note
  LayoutSymbol* grace_notes = nullptr;
  const char* gchord = nullptr;  // converted chord text and annotations
  // Bars: their code and repeat text (a merged ending moves its text here).
  int bar_code = 0;
  const char* bar_text = nullptr;
  // Clefs and key changes.
  ClefData clef;
  int8_t key_sharps = 0;
  // The source line of a symbol the layout made (overlay bars and fills).
  int line = 0;
};
