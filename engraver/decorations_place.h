// Placement of what is drawn near the notes: decorations, chord texts and
// annotations, repeat brackets and measure numbers, over the skyline of a
// music line. Texts with staff positions go through the output buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engraver/decorations.h"
#include "engraver/measure_counter.h"

class Messages;
class OutBuffer;

constexpr float staff_top_line = 24;
constexpr float sky_top_min = 26;  // the staff itself
constexpr float sky_bottom_max = -2;

// One symbol of the line, in time order, as the skyline sees it.
struct SkyCell {
  float x = 0;
  int staff = 0;
  float top = 0;  // extent above and below, relative to the staff
  float bottom = 0;
};

class Skyline {
 public:
  explicit Skyline(std::span<SkyCell> cells) : cells_(cells) {}
  // Raises every top to the staff's top and lowers every bottom to its bottom.
  void cover_staves();
  // Highest top (above) or lowest bottom - h (below) over the symbols of i's
  // staff from x0 to x0 + width around symbol i.
  float reach(size_t i, bool above, float x0, float width, float h) const;
  void raise(size_t i, bool above, float x0, float width, float y);
  SkyCell& cell(size_t i) { return cells_[i]; }

 private:
  void span_of(size_t i, float x0, float width, size_t& lo, size_t& hi) const;
  std::span<SkyCell> cells_;
};

// What the placement needs to know of a note.
struct NoteAnchor {
  float x = 0;
  float head_offset = 0;  // of the first head
  int stem_dir = 0;       // 1 up, -1 down, 0 none
  int voice_side = 0;
  bool dotted_on_line = false;  // dotted, with its head on a line
};

struct DecoPlacement {
  size_t symbol = 0;  // index of its cell
  uint8_t deco = 0;
  uint8_t staff = 0;
  bool inverted = false;
  bool has_value = false;
  bool above = false;
  bool done = false;  // the end of a pair already placed
  bool forced_below = false;
  float x = 0;
  float y = 0;
  float value = 0;
  std::string_view text;
};

// A dot or tenuto beside the head: into the nearest space inside the staff.
void place_near_head(DecoPlacement& p, SkyCell& c, const NoteAnchor& n);

// Marks above or below the staff (kinds 3 and 4). next_x: the x of the next
// symbol of the voice, or a negative value at the voice's end.
void place_staff_mark(DecoPlacement& p, SkyCell& c, const DecoDef& d, const NoteAnchor& n, float next_x);

// The x and length of a long trill or hairpin.
struct PairEnd {
  float x = 0;
  bool is_note = false;
  bool several_decorations = false;
};
struct PairSpan {
  float x0 = 0;
  float length = 0;
};
// start null: the pair began on an earlier line; line_start is then the x of
// the line's first note less its left width. end null: the pair runs to the
// line's end.
PairSpan pair_span(DecoKind kind, const PairEnd* start, const PairEnd* end, float line_start,
                   float line_width);

// Writes one placement that has a procedure, its staff at staff_y.
void write_placement(std::string& out, const DecoTable& table, const DecoPlacement& p, float staff_y);
// The same with the staff's y as a field of out, filled once the staves are placed.
void write_placement(OutBuffer& out, const DecoTable& table, const DecoPlacement& p);

// Chord texts and annotations of one symbol; updates its top and bottom.
struct ChordFont {
  float size = 0;
  float width_factor = 1;
  std::function<float(std::string_view)> width;  // of a text in this font
};
struct ChordAnchor {
  float x = 0;
  float y_ref = 0;
  float highest = 0;  // the staff's highest reach over the line's texts
  int staff = 0;
  int line = 0;  // source line for messages
  float right = 1e9f;  // the line's right end, which texts keep inside
};
void write_chord_texts(OutBuffer& out, SkyCell& c, const ChordAnchor& a, std::string_view text,
                       const ChordFont& f, bool box, Messages& msg);

// Repeat brackets: the bars of a voice's line after an opening one.
struct BracketStep {
  bool is_bar = false;
  std::string_view chars;  // of a bar
  bool opens_bracket = false;
  float x = 0;
};
// Index into steps of the bracket's end; -1 for none (the line's end).
int bracket_end(std::span<const BracketStep> steps);
struct Bracket {
  float x0 = 0;
  float length = 0;
  int kind = 0;  // 2 closed, 0 open, minus 1 without text
  bool drawn = true;
};
// start_chars: the opening bar; end null: to the line's end.
Bracket bracket_shape(float start_x, std::string_view start_chars, const BracketStep* end,
                      bool has_text, bool first_voice, float line_width);
void write_bracket(OutBuffer& out, const Bracket& b, std::string_view text, int staff, float height);

// The measure number at a line start: 38 above the first staff when it is 2 or more.
void write_line_measure_number(OutBuffer& out, int number, bool boxed);

// Heads of a note for the slide and the arpeggio, lowest first.
struct HeadRoom {
  float y = 0;
  float offset = 0;  // head offset
  bool accidental = false;
  float accidental_offset = 0;
};
struct ChordHeads {
  float x = 0;
  std::span<const HeadRoom> heads;
  bool wide_head = false;  // whole or breve
  float low_y = 0, high_y = 0, mean_y = 0;
};
void place_slide(DecoPlacement& p, const ChordHeads& n);
void place_arpeggio(DecoPlacement& p, const ChordHeads& n);

// Room decorations need left of a note: 7 per slide, 10 per arpeggio.
float decoration_left_room(const DecoTable& table, std::span<const uint8_t> decos);

// Side of a dynamic mark: the voice side, else the format's choice, else
// above when the staff has lyrics on this line.
bool dynamic_above(int voice_side, bool exprabove, bool exprbelow, bool staff_has_lyrics);

// Places the dynamics and hairpins of the line's list (their x, side and,
// for hairpins, signed length set) on one level per staff and side, and
// reserves the skyline under them.
void align_dynamics(std::span<DecoPlacement> list, const DecoTable& table, Skyline& sky, int staves);

// One tempo text of the tempo line: at x - 5, b under the line's top (b the
// tempo font size + 4); beat is the first voice's meter beat for a value of 0.
void write_tempo(std::string& out, float x, float b, const TempoData& t, int beat, float font_size,
                 Messages& msg);
// What write_tempo writes after its moveto.
void write_tempo_values(std::string& out, const TempoData& t, int beat, float font_size, Messages& msg);
// One part text of the parts line (the text after its 2-character prefix).
void write_part(std::string& out, float x, float b, float c, std::string_view part, bool boxed);

// Adds dx to the x of every placement of a symbol (a centred measure rest).
void shift_decorations(std::span<DecoPlacement> list, size_t symbol, float dx);
// Marks at the head (kinds 0 to 2) go on notes only; false, reported, for
// a rest or a bar.
bool decoration_fits(const DecoDef& d, bool on_note, int line, Messages& msg);
