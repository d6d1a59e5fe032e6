/*
 * Parses the chord and scale list into ScaleEntry records and derives what the chords window draws
 * from them: degrees, circle points, row colours and name texts. read_scales opens the file and
 * hands it to read_scale_entries, which calls read_entry until that returns false. One Str is
 * reused for all entries, and its sep, the character that ended the last word, decides what is
 * read next. The key and colour functions depend on their arguments and constant tables alone, and
 * an invalid key index counts as C.
 */
#include "app/window/chords_data.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <algorithm>

#include "score/input_file.h"
#include "score/msg.h"
#include "score/str.h"

// F# (6) and Gb (7) have entries of their own, so there are 13 keys for 12 semitones. The tables
// below share this index and must stay in step with it.
const char* const chord_key_names[13] = {"C",  "Db", "D", "Eb", "E",  "F", "F#",
                                         "Gb", "G",  "Ab", "A", "Bb", "B"};
const char* const relative_minor_names[13] = {"a",  "bb", "b", "c", "c#", "d", "d#",
                                              "eb", "e",  "f", "f#", "g", "g#"};
const int key_accidentals[13] = {0, 5, 2, 3, 4, 1, 6, 6, 1, 4, 3, 2, 5};
const int key_sign_picture[13] = {0, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
// Must agree with the table in key_circle_pos: position 1 holds key 5 (F), and key 5 maps back to
// 1. Position 6 holds Gb, but F# maps there too.
const int circle_keys[12] = {0, 5, 11, 3, 9, 1, 7, 12, 4, 10, 2, 8};

namespace {
bool valid_key(int key) { return key >= 0 && key < 13; }

// Reads a name between double quotes, the opening one already read. False
// when a newline or the end of the file comes first.
bool read_quoted(FILE* file, std::string& name) {
  for (;;) {
    int c = getc(file);
    if (c == EOF || c == '\n') return false;
    if (c == '"') break;
    // Characters beyond the limit are dropped but still read, so parsing goes on behind the
    // closing quote and not inside a long name.
    if (name.size() < scale_name_max) name += static_cast<char>(c);
  }
  getc(file);  // the character behind the closing quote
  return true;
}

// Decimal note number as atoi reads it, saturated to the range of long.
long note_number(const char* s) {
  // strtol sets errno on overflow but never clears it, so an old ERANGE would be taken for a new
  // one.
  errno = 0;
  long n = std::strtol(s, nullptr, 10);
  if (errno == ERANGE) n = n < 0 ? LONG_MIN : LONG_MAX;
  return n;
}

// One entry; false ends the reading (end of file or a format error).
bool read_entry(FILE* file, Str& w, ScaleEntry& e) {
  w.rword(file, " \t\"\n");
  if (w.empty()) {
    // The quote is among the separators, so a quoted name shows up as an empty word ended by '"'.
    if (w.sep != '"') return false;  // end of the file
    if (!read_quoted(file, e.name)) {
      report("missing '\"'");
      return false;
    }
    if (e.name.empty()) {
      report("empty chord or scale name");
      return false;
    }
  } else {
    e.name.assign(w.s, std::min<size_t>(scale_name_max, std::char_traits<char>::length(w.s)));
  }
  for (char& c : e.name)
    if (c == '\t') c = ' ';
  // Reads "0,4,7" as three notes; the first separator other than a comma ends the list. A word
  // without digits reads as 0 and so marks the root.
  do {
    w.rword(file, ", \t\n");
    long n = note_number(w.s);
    if (n >= scale_notes || n < 0) {
      // The message prints an int, so a huge long is clamped to the int range before the cast.
      int shown = static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
      if (n < 0)
        report("note nr %d (should be >= 0)", shown);
      else
        report("note nr %d (should be < 24)", shown);
      return false;
    }
    // Note 12 alone leaves the entry at one octave, and scale_row_colours then ignores it.
    if (n > 12) e.two_octaves = true;
    e.notes[n] = true;
  } while (w.sep == ',');
  // A list that ends at the newline has no type word and keeps scale_type_no.
  if (w.sep == ' ' || w.sep == '\t') {
    w.rword(file, " \t\n");
    if (w == "no")
      e.type = scale_type_no;
    else if (w == "chord")
      e.type = scale_type_chord;
    else if (w == "scale")
      e.type = scale_type_scale;
    else {
      report("scale/chord type should be 'no', 'chord' or 'scale'");
      return false;
    }
  }
  return true;
}
}  // namespace

void read_scale_entries(FILE* file, std::vector<ScaleEntry>& out) {
  Str w;
  w.cmt = '#';
  for (;;) {
    ScaleEntry e;
    if (!read_entry(file, w, e)) return;
    if (out.size() >= max_scale_entries) {
      report("more than %d chords and scales", max_scale_entries);
      return;
    }
    out.push_back(std::move(e));
  }
}

bool read_scales(const char* dir, std::vector<ScaleEntry>& out) {
  std::string path = std::string(dir) + "/" + chords_file_name;
  FILE* f = open_input(path.c_str(), nullptr);
  if (!f) return false;
  // Cleared after the file has opened, so a failed open leaves the caller's list as it was.
  out.clear();
  read_scale_entries(f, out);
  std::fclose(f);
  return true;
}

int key_semitone(int key) {
  static const int semis[13] = {0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11};
  return valid_key(key) ? semis[key] : 0;
}

int key_circle_pos(int key) {
  static const int pos[13] = {0, 5, 10, 3, 8, 1, 6, 6, 11, 4, 9, 2, 7};
  return valid_key(key) ? pos[key] : 0;
}

int major_degree(int row_semi, int key) {
  static const int degree[12] = {1, 0, 2, 0, 3, 4, 0, 5, 0, 6, 0, 7};
  // The second modulo lifts negative differences: row 1 in D gives 1 - 2 = -1, then 11, which is
  // degree 7.
  int d = ((row_semi - key_semitone(key)) % 12 + 12) % 12;
  return degree[d];
}

CirclePoint circle_marker(int pos) {
  // Each position is 30 degrees. Cosine is subtracted because y grows downwards: position 0 lies
  // at (95, 35), position 3 at (155, 95).
  double a = pos * M_PI / 6;
  return {95 + static_cast<int>(std::trunc(60 * std::sin(a))),
          95 - static_cast<int>(std::trunc(60 * std::cos(a)))};
}

CirclePoint circle_label(int pos) {
  double a = pos * M_PI / 6;
  return {95 + static_cast<int>(std::trunc(80 * std::sin(a))) - 6,
          static_cast<int>(std::trunc(95 - 80 * std::cos(a)))};
}

void scale_row_colours(const ScaleEntry& e, bool octave_swap, uint32_t (&rows)[scale_notes]) {
  for (uint32_t& r : rows) r = chord_row_none;
  // Unswapped, notes 12 to 23 take the lower rows and notes 0 to 11 the upper ones. For 0,4,7,14
  // the root is at row 11 and note 14 at row 21; with octave_swap they are at rows 23 and 9.
  if (e.two_octaves) {
    for (int i = 0; i < scale_notes; ++i) {
      if (octave_swap) {
        if (e.notes[i])
          rows[23 - i] = i == 0 ? chord_row_root : i <= 12 ? chord_row_note : chord_row_upper;
      } else if (e.notes[(i + 12) % 24]) {
        rows[23 - i] = i == 12 ? chord_row_root : i < 12 ? chord_row_upper : chord_row_note;
      }
    }
    return;
  }
  // A one-octave entry is repeated in both octaves: 0,4,7 colours rows 23, 19, 16 and again 11, 7,
  // 4.
  for (int i = 0; i < 12; ++i)
    if (e.notes[i]) rows[23 - i] = rows[11 - i] = i == 0 ? chord_row_root : chord_row_note;
}

std::string chord_or_scale_text(const ScaleEntry& e, int key) {
  const char* kn = chord_key_names[valid_key(key) ? key : 0];
  std::string s;
  switch (e.type) {
    case scale_type_chord:
      // The first character of a chord's name is replaced by the key name, so "Cm7" in D becomes
      // "chord: Dm7".
      s = std::string("chord: ") + kn + (e.name.empty() ? "" : e.name.c_str() + 1);
      break;
    case scale_type_scale:
      s = std::string("scale: ") + kn + " " + e.name;
      break;
    default:
      s = e.name;
  }
  if (s.size() > 49) s.resize(49);
  return s;
}
