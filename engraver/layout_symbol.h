// A music symbol as the line layout and the drawing see it: its links in its
// voice and in the time list, its vertical anchors, widths and positions.
// The few parser facts the drawing reads (heads' lengths, accidentals, ties,
// slur counts, bar code) are copied in so that layout needs nothing else.
#pragma once

#include <cstdint>

constexpr int max_layout_heads = 8;

enum LayoutType : uint8_t {
  lt_none = 0,
  lt_note = 1,
  lt_rest = 2,
  lt_bar = 3,
  lt_clef = 4,
  lt_time_sig = 5,
  lt_key_sig = 6,
  lt_tempo = 7,
  lt_staves = 8,
  lt_multi_rest = 9,
  lt_part = 10,
  lt_measure_repeat = 11,
  lt_grace = 12,
  lt_format = 13,
};

enum LayoutFlag : uint8_t {
  lf_line_end = 0x01,
  lf_word_start = 0x02,
  lf_subgroup_break = 0x04,
  lf_shared_head = 0x08,
  lf_cross_staff_beam = 0x10,
  lf_tuplet_continues = 0x20,
  lf_in_tuplet = 0x40,
  lf_bar_colon_start = 0x80,
};

enum SourceFlag : uint8_t {
  sf_invisible = 0x01,
  sf_word_end = 0x02,
  sf_no_stem = 0x04,
  sf_grace = 0x10,
};

struct LayoutSymbol {
  LayoutSymbol* voice_next = nullptr;
  LayoutSymbol* voice_prev = nullptr;
  LayoutSymbol* time_next = nullptr;
  LayoutSymbol* time_prev = nullptr;
  uint8_t type = lt_none;
  int time_order = 0;
  int8_t voice = 0;
  uint8_t staff = 0;
  int duration = 0;
  int time = 0;
  int8_t pitches[max_layout_heads] = {};
  uint8_t layout_flags = 0;
  int8_t top_head = 0;
  int8_t stem_dir = 0;
  int8_t flag_count = 0;
  int8_t dot_count = 0;
  uint8_t head_kind = 0;
  int8_t voice_side = 0;
  int16_t subtype = 0;
  int16_t dot_shift = 0;
  float x = 0;
  int16_t y_ref = 0;
  int16_t low_head_y = 0;
  int16_t high_head_y = 0;
  int16_t mean_head_y = 0;
  float head_shift_max = 0;
  float extent_top = 0;
  float extent_bottom = 0;
  float stem_x = 0;
  float stem_end_y = 0;
  float width_left = 0;
  float width_right = 0;
  float space_left = 0;
  float space_right = 0;
  float x_shrunk = 0;
  float x_stretched = 0;
  float head_offsets[max_layout_heads] = {};
  float accidental_offsets[max_layout_heads] = {};
  LayoutSymbol* grace_notes = nullptr;

  // From the parser.
  int line = 0;
  uint8_t source_flags = 0;  // SourceFlag
  int head_length[max_layout_heads] = {};
  uint8_t accidental[max_layout_heads] = {};  // Accidental codes
  uint8_t tie_to[max_layout_heads] = {};      // 1 + head reached in the next note, 0 none
  uint8_t tie_end_heads = 0;                  // bit per head that a tie reaches
  uint8_t slurs_start = 0, slurs_end = 0;
  uint8_t tuplet_p = 0;
  int bar_code = 0;
  bool has_text = false;           // annotation, lyrics or repeat text
  const char* bar_text = nullptr;  // repeat bracket text of a bar

  int heads() const { return top_head + 1; }
  bool is(LayoutType t) const { return type == t; }
  bool is_grace() const { return (source_flags & sf_grace) != 0; }
  bool word_end() const { return (source_flags & sf_word_end) != 0; }
  bool no_stem() const { return (source_flags & sf_no_stem) != 0; }
  bool invisible() const { return (source_flags & sf_invisible) != 0; }
};
