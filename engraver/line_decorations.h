// What is drawn near the notes of one music line: decorations, chord texts
// and annotations, repeat brackets, measure numbers and the tempo and parts
// line. They are placed over the line's skyline and written with staff
// fields, before the staves are placed, so that the vertical placement
// leaves room for them.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engraver/decoration_room.h"
#include "engraver/decorations.h"
#include "engraver/decorations_place.h"

struct FontChoice;
struct Engraving;
struct LayoutSymbol;
class VoiceLayout;

class LineDecorations {
 public:
  // The measure numbers go on from where the layout's counter stands.
  LineDecorations(Engraving& e, VoiceLayout& layout);

  // Places and writes what belongs to one line. voice_first: each voice's
  // first symbol on the line (null for none), the voices' lists and the time
  // list ending at the line's end; start_x: the staff's left end. The
  // symbols' extents grow by what is put above and below them.
  void place_line(std::span<LayoutSymbol* const> voice_first, float line_width, float start_x = 0);

  // Height the last line's tempo and parts line needs above its first staff's
  // symbols (already counted in their extents).
  float tempo_height() const { return tempo_height_; }
  // Whether the voice's ending reached the last line's end open; it goes on
  // on a line that opens with a start bar '[' alone.
  bool ending_runs_on(size_t voice) const { return voice < max_voices && bracket_runs_on_[voice]; }

 private:
  bool collect(std::span<LayoutSymbol* const> voice_first);
  size_t cell_of(const LayoutSymbol* s) const;
  void build_line_decorations();
  void place_staff_decorations();
  void place_pair(size_t end, const LayoutSymbol* start);
  void draw_chords_and_brackets(std::span<LayoutSymbol* const> voice_first, const LayoutSymbol* first);
  void chord_texts_and_annotations();
  void repeat_brackets(std::span<LayoutSymbol* const> voice_first);
  void dynamics_and_hairpins();
  void measure_numbers(const LayoutSymbol* first);
  void centre_measure_rests();
  void write_decorations();
  void draw_tempo_and_parts(const LayoutSymbol* first);
  float text_width(std::string_view text, const FontChoice& font) const;

  Engraving& e_;
  const VoiceLayout& layout_;
  const DecoTable& table_;
  MeasureCounter& counter_;
  MeterData meter_;  // the first voice's, for the tempo's beat
  std::array<bool, max_voices> bracket_runs_on_{};
  float tempo_height_ = 0;
  float width_ = 0;
  float start_x_ = 0;
  int staves_ = 1;

  // Per line, in time order.
  std::vector<LayoutSymbol*> syms_;
  std::vector<SkyCell> cells_;
  std::vector<DecoPlacement> list_;
  std::vector<uint8_t> deco_count_;  // decorations of each symbol
  std::unordered_map<const LayoutSymbol*, size_t> index_;
  std::array<bool, max_staves> lyrics_{};
  const LayoutSymbol* first_note_ = nullptr;
};
