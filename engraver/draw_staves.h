// Drawing of a staff system: staff lines, voice names, system bars with
// braces and brackets, bars, clefs, key and time signatures, multi-measure
// rests, measure repeats, grace slurs, staff breaks and lyric lines. Every
// routine appends PostScript with absolute y values to a text.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engraver/abc_symbols.h"
#include "engraver/voices.h"  // StaffFlag

class Messages;

struct SystemStaff {
  float y = 0;  // bottom line
  uint8_t flags = 0;  // StaffFlag
  ClefData clef;
};

// The staves of one music line, first (top) staff first.
struct StaffSystem {
  std::vector<SystemStaff> staves;
  float width = 0;  // the line's real width
};

// "%.1f %.1f %.1f bar" over all staves, then the braces and brackets.
void draw_system_bar(std::string& out, const StaffSystem& sys, float x);

// Voice names (one text per staff, lines split at the two characters '\' 'n';
// a staff with sf_brace_end gives its name to the staff above), the staff
// lines and, with several staves, the system bar. font_selection is written
// once before the names when any name is shown.
void draw_staff_lines(std::string& out, const StaffSystem& sys, std::span<const std::string> names,
                      float indent, float vocal_font_size, std::string_view font_selection);

// A bar of the code of the scanner (4 bits per character, first highest).
void draw_bar(std::string& out, const StaffSystem& sys, float x, int code);

// The clef at x on a staff at staff_y; an unknown type is reported and drawn
// as a treble clef.
void draw_clef(std::string& out, float x, float staff_y, const ClefData& clef, bool small,
               Messages& msg);

// A time signature on every staff, starting at x - left_width.
void draw_time_signature(std::string& out, const StaffSystem& sys, float x, float left_width,
                         const MeterData& meter);

// The signs of a change from old_key to new_key for the clef.
void draw_key_signature(std::string& out, float x, float staff_y, const ClefData& clef,
                        const KeyData& old_key, const KeyData& new_key);

// Vertical shift of the sharps (sharps true) or flats of a clef from their
// treble positions.
int key_clef_shift(const ClefData& clef, bool sharps);

// Grace slur from the grace note g (not the group's first when not_first)
// to the next note; y values relative to the staff, staff_y added on output.
struct GraceSlurEnds {
  float g_x, g_y_ref;
  bool g_first;
  float note_x, note_low_head_y;
  bool note_stem_down;
};
void draw_grace_slur(std::string& out, const GraceSlurEnds& e, float staff_y);

// Blanks the staff lines of the system from x0 to a staff break at x1; a
// wide break of several staves gets a system bar.
void draw_staff_break(std::string& out, const StaffSystem& sys, float x0, float x1, float width);

// One lyric line of a voice.
enum class LyricKind : uint8_t {
  syllable,
  extender,     // continues the previous syllable
  hyphen_only,  // a hyphen before the next syllable
  silence,      // a rest without syllable: ends an extender
};
struct LyricItem {
  LyricKind kind = LyricKind::syllable;
  float x = 0;            // the note's x
  std::string_view text;  // a trailing hyphen code already removed
  bool trailing_hyphen = false;
  float width = 0;  // of text in its font
  int font = 0;
  float font_size = 0;
};
struct LyricMetrics {
  float space_width = 0;  // of the font in use
  float digit_width = 0;
};
void draw_lyric_line(std::string& out, std::span<const LyricItem> items, float y, float line_width,
                     const LyricMetrics& m);

// Evenly spaced hyphens in a gap from end to start; none when the gap is empty.
void draw_hyphens(std::string& out, float end, float start, float y);
