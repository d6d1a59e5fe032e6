// Horizontal layout: the room every symbol needs, the spacing of the time
// list into music lines (one pass per line), the choice of each line's end,
// and the stretch or shrink that justifies it to the staff width.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Messages;
struct FormatParams;
struct LayoutSymbol;

struct LayoutParams {
  float width = 0;  // available for the music of a line
  float maxshrink = 0.9f;
  bool continueall = true;
  bool stretchstaff = true;
  bool stretchlast = false;
  std::array<float, 10> space_table{};

  static LayoutParams from(const FormatParams& fmt, float width);
};

struct MusicLine {
  LayoutSymbol* first = nullptr;  // in the time list
  LayoutSymbol* last = nullptr;
  float shrink = 0;
  float stretch = 0;
  float real_width = 0;
  std::vector<float> staff_y;  // once the system is placed
};

// Room left and right and preferred spaces of one symbol. For a time
// signature `subtype` is the count of characters of its longest string, for a
// key signature the count of accidentals to draw.
void symbol_widths(LayoutSymbol* s, const LayoutParams& p);

// Natural and shrunk distance of s to prev, its previous symbol in the voice.
struct Distance {
  float natural = 0;
  float shrunk = 0;
};
Distance distance_to_previous(const LayoutSymbol* s, const LayoutSymbol* prev);

class LineSetter {
 public:
  LineSetter(const LayoutParams& p, Messages& msg);
  // Makes the single-voice jitter repeatable (it is seeded from the clock).
  static void set_jitter_seed(uint32_t seed);

  // Sets every symbol of the time list that starts at first into lines; x of
  // each symbol becomes its position from its line's start.
  std::vector<MusicLine> set_lines(LayoutSymbol* first, int voice_count);

 private:
  struct Step {
    LayoutSymbol* first;
    LayoutSymbol* last;
    bool breakable_bar;
    bool key;
    bool music;
  };
  MusicLine set_line(LayoutSymbol* start, LayoutSymbol** next);
  void justify(MusicLine& line, const std::vector<Step>& steps, bool is_last);
  void jitter(const MusicLine& line);

  LayoutParams p_;
  Messages& msg_;
  float prev_shrink_ = 0.1f;
  float prev_stretch_ = 0;
  int line_number_ = 0;
  bool single_voice_ = false;
};

// One line per music line: its ratios and width, the staves' y when placed
// ("staff y0 y1 ...;"), then "voice:type@x" per symbol.
std::string layout_dump(const std::vector<MusicLine>& lines);
