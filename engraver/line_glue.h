// What carries over from one music line of a tune to the next: the clefs,
// keys and meters in effect and the bars cut at a line's end. Builds the
// symbols that open each voice's line (clef, key and time signature, the
// header's tempo, the start bar) and cuts the voices' lists at a line's end.
#pragma once

#include <array>
#include <string>

#include "engraver/layout.h"
#include "engraver/voices.h"

class Arena;

struct VoiceCarry {
  LayoutSymbol* rest = nullptr;  // first symbol not yet set into a line
  KeyData key;                   // in effect at the next line's start
  MeterData meter;
  int pending_bar = 0;  // bar code opening the next line
  const char* pending_text = nullptr;  // repeat-bracket text going with it
  bool ending_runs_on = false;  // an ending drawn to the last line's end
};

// Order of the line-start symbols in the time list, ahead of everything else
// at the line's time.
enum LineStartOrder : int {
  order_clef = -5,
  order_key = -4,
  order_meter = -3,
  order_tempo = -2,
  order_start_bar = -1,
};

class LineGlue {
 public:
  LineGlue(VoiceLayout& layout, Arena& arena, const LayoutParams& p, const AbcSymbol* header_tempo);

  // Clef, key and meter changes and PostScript lines at the front of each
  // voice's rest go into the line start (the PostScript to out); then each
  // voice gets its line-start symbols, linked ahead of start in the time
  // list. Returns the new first symbol of the line (null: no music left).
  LayoutSymbol* begin_line(LayoutSymbol* start, std::string& out);
  // The voices' lists end with the line that ends at last; bars at the end
  // give their repeat text and their opening half to the next line (a bar
  // may leave the line: last moves back).
  void cut_line(LayoutSymbol* first, LayoutSymbol*& last);

  // Whether the line being set opens with time signatures (full voice names).
  bool meter_line() const { return meter_line_; }
  // Voices in staff order.
  const std::vector<int>& order() const { return order_; }
  std::array<VoiceCarry, max_voices> carry{};

 private:
  LayoutSymbol* make(int voice, LayoutType type, int order, int time);
  void absorb_front(int v, LayoutSymbol*& start, std::string& out);
  void unlink_time(LayoutSymbol* s, LayoutSymbol*& start);
  void cut_bar(int v, LayoutSymbol*& end, LayoutSymbol*& last);

  VoiceLayout& layout_;
  Arena& arena_;
  LayoutParams p_;
  const AbcSymbol* tempo_;  // until its line start is built
  std::vector<int> order_;
  bool request_ = true;
  bool meter_line_ = false;
};

// A plain bar ('|' or '||' without text) directly followed in its voice by a
// bar with a colon or more characters (and no text) leaves both lists.
// Returns the time list's first symbol.
LayoutSymbol* drop_doubled_bars(VoiceLayout& layout, LayoutSymbol* time_first);

// The bar codes a bar at a line's end leaves there and gives to the next line.
struct BarCut {
  int here;  // 0: the bar leaves the line
  int next;  // 0: nothing for the next line
};
BarCut cut_bar_code(int code);

// Whether an ending run on into a line closes within the next five bars of
// the voice from s on (a bar of several characters, ']' or one opening a
// bracket), after some music of the line that starts at line_time.
bool ending_closes_soon(const LayoutSymbol* s, int line_time);
