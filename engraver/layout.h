// Horizontal layout: the room every symbol needs, the spacing of the time
// list into music lines (one pass per line), the choice of each line's end,
// and the stretch or shrink that justifies it to the staff width.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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
  int bars_per_staff = 0;  // without continueall: bars of the first voice per line
  int first_voice = 0;     // whose source line ends end a line without continueall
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

// Room left and right and preferred spaces of one symbol. A key signature
// reads its old key's sharps in `subtype` and the new one's in `key_sharps`,
// a time signature its meter in its source.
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

  // Called once a line's end is chosen, before it is justified: it may move
  // the line's last symbol (in the time list) and the next line's start.
  using CutHook = std::function<void(LayoutSymbol*& last, LayoutSymbol*& next)>;
  // Line by line: start() once, then set_line from each line's first symbol;
  // *next becomes the next line's first symbol (null after the last line).
  void start(int voice_count);
  MusicLine set_line(LayoutSymbol* start, LayoutSymbol** next, const CutHook& cut = {});
  // The width available to the next lines.
  void set_width(float width);

 private:
  struct Step {
    LayoutSymbol* first;
    LayoutSymbol* last;
    bool breakable_bar;
    bool key;
    bool music;
  };
  void justify(MusicLine& line, bool is_last);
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
