/*
 * Turns the text of L:, M:, Q: and K: fields and of clef words into numbers and records. The free
 * readers work on a TextScan and report a bad value through their result, leaving the message to
 * the parser. ClefWords gathers clef words one at a time while a field's loop runs, and finish()
 * then makes one clef symbol of them and sets the voice's transposition. key_field belongs to
 * AbcParser: it writes the key into the symbol it is given and, when the parser is in the header,
 * moves it on to the body. Lengths are 1536ths of a whole note and pitches are step numbers, seven
 * to the octave.
 */
#include "engraver/abc_fields.h"

#include <algorithm>
#include <cstring>

#include "engraver/abc_parse.h"
#include "engraver/arena.h"
#include "engraver/text_scan.h"

namespace {

constexpr int max_measure = 32767;  // a measure length must fit 16 bits

// v & (v - 1) clears the lowest set bit: 8 & 7 is 0, but 6 & 5 is 4.
bool is_power_of_two(int v) { return v > 0 && (v & (v - 1)) == 0; }

// n or n/m as 1536ths of a whole note; false when unreadable or not positive.
bool read_fraction(TextScan& s, int& length) {
  int n = 0;
  if (!s.number(n)) return false;
  int m = 1;
  if (s.eat('/') && !s.number(m)) return false;
  if (n <= 0 || m <= 0) return false;
  // 3/8 gives 1536 * 3 / 8 = 576. A fraction too small for the unit, such as 1/2000, divides to 0
  // and is refused. On refusal length is untouched but the scanner may have moved, so the caller
  // has to skip what is left.
  long v = static_cast<long>(whole_note) * n / m;
  if (v <= 0 || v > max_measure) return false;
  length = static_cast<int>(v);
  return true;
}

// Cuts src to room - 1 characters and adds the terminator, so room must be at least 1. The test of
// n keeps memcpy away from the null pointer of an empty view, which read_meter passes for entries
// without a bottom.
void copy_text(char* dst, size_t room, std::string_view src) {
  size_t n = std::min(room - 1, src.size());
  if (n) std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// The signature of the major key on this letter, with flats as negative numbers.
struct KeyTonic {
  char letter;
  int sharps;
};
constexpr KeyTonic tonics[] = {{'A', 3}, {'B', 5}, {'C', 0}, {'D', 2},
                               {'E', 4}, {'F', -1}, {'G', 1}};

// shift is added to the tonic's major signature: D has 2 sharps, so D dorian has 2 - 2 = 0, and A
// minor has 3 - 3 = 0.
struct KeyMode {
  const char* prefix;
  int shift;
  bool minor;
};
constexpr KeyMode modes[] = {{"aeo", -3, true}, {"dor", -2, false}, {"ion", 0, false},
                             {"loc", -5, false}, {"lyd", 1, false}, {"maj", 0, false},
                             {"mix", -1, false}, {"min", -3, true},  {"phr", -4, false}};

// A mode word: its first three letters, or "m" alone.
const KeyMode* find_mode(std::string_view w) {
  static constexpr KeyMode m_alone{"m", -3, true};
  if (w.size() == 1 && ascii_lower(w[0]) == 'm') return &m_alone;
  if (w.size() < 3) return nullptr;
  for (const KeyMode& m : modes)
    if (ascii_lower(w[0]) == m.prefix[0] && ascii_lower(w[1]) == m.prefix[1] &&
        ascii_lower(w[2]) == m.prefix[2])
      return &m;
  return nullptr;
}

// The doubled signs are tried first. Otherwise "^^" would be taken as one sharp and leave a '^'
// where the caller expects a note letter.
bool read_accidental(TextScan& s, uint8_t& acc) {
  if (s.eat("^^")) acc = acc_dsharp;
  else if (s.eat("__")) acc = acc_dflat;
  else if (s.eat('^')) acc = acc_sharp;
  else if (s.eat('_')) acc = acc_flat;
  else if (s.eat('=')) acc = acc_natural;
  else return false;
  return true;
}

// transpose counts steps, so 7 is an octave. Each lower-case letter stands an octave below its
// capital: F has -7, f has -14.
struct ClefLetter {
  char letter;
  ClefType type;
  int8_t line;
  int transpose;
};
constexpr ClefLetter clef_letters[] = {
    {'G', ClefType::treble, 2, 0}, {'C', ClefType::c_clef, 3, 0}, {'F', ClefType::bass, 4, -7},
    {'P', ClefType::perc, 2, 0},   {'g', ClefType::treble, 2, -7}, {'c', ClefType::c_clef, 3, -7},
    {'f', ClefType::bass, 4, -14}};

bool starts_with(std::string_view w, std::string_view p) { return w.substr(0, p.size()) == p; }

// Tests prefixes, so a word with a line number or octave mark on its end, such as "alto1" or
// "treble-8", is still a clef word.
bool is_clef_word(std::string_view w) {
  for (const char* p : {"clef=", "bass", "treble", "alto", "tenor", "perc", "none", "middle="})
    if (starts_with(w, p)) return true;
  return false;
}

}  // namespace

UnitLength read_unit_length(std::string_view value, int& length) {
  // Set before any test, so each refusal leaves 1/8 in length.
  length = eighth_note;
  TextScan s(value);
  s.skip_blanks();
  int n = 0;
  int m = 0;
  if (!s.number(n) || !s.eat('/') || !s.number(m)) return UnitLength::unreadable;
  if (n != 1) return UnitLength::incorrect;
  // The second test refuses powers of two too fine for the unit: 1/512 gives 3, but 1536 % 1024 is
  // 512. 1/16 gives 96, while 1/6 already fails as no power of two.
  if (!is_power_of_two(m) || whole_note % m != 0) return UnitLength::incompatible;
  length = whole_note / m;
  return UnitLength::ok;
}

// Walks the value term by term, storing the printed pieces in m.entries and adding up the measure
// in total. wmeasure is written at the very end, so after a fault m holds just the entries read so
// far and should be dropped.
const char* read_meter(std::string_view value, MeterData& m) {
  m = MeterData{};
  TextScan s(value);
  s.skip_blanks();
  if (s.done()) return "Empty meter string";
  // No entries and a measure of 0, which meter_field reads as free of any length.
  if (s.rest().substr(0, 4) == "none") return nullptr;
  long total = 0;
  auto add_entry = [&](std::string_view top, std::string_view bot) {
    // Entries beyond the table are dropped from what is stored, yet their terms still count in the
    // measure.
    if (m.n_entries >= max_meter_entries) return;
    MeterEntry& e = m.entries[m.n_entries++];
    copy_text(e.top, sizeof e.top, top);
    copy_text(e.bot, sizeof e.bot, bot);
  };
  bool after_term = false;
  while (!s.done()) {
    char c = s.peek();
    if (c == '(' || c == ')') {
      add_entry(std::string_view(&value[s.pos()], 1), {});
      s.advance();
      continue;
    }
    if (is_blank(c) || c == '+') {
      // A blank or '+' that joins two terms gets an entry of its own.
      s.skip_blanks();
      bool plus = s.eat('+');
      s.skip_blanks();
      if (after_term && !s.done()) add_entry(plus ? "+" : " ", {});
      continue;
    }
    if (c == 'C') {
      s.advance();
      bool cut = s.eat('|');
      add_entry(cut ? "C|" : "C", {});
      total += whole_note;
      after_term = true;
      continue;
    }
    if (!is_digit(c)) return "Cannot identify meter top";
    // Top: numbers joined by '+' (added) or blanks (the largest kept).
    size_t top_start = s.pos();
    // One '+' makes the whole top a sum: "2 3+2/8" counts 7 eighths, 7 * 1536 / 8 = 1344. With
    // blanks alone, "2 3/4" counts the largest, 3 quarters or 1152.
    long sum = 0;
    long largest = 0;
    bool plus = false;
    for (;;) {
      int n = 0;
      if (!s.number(n)) return "Cannot identify meter top";
      sum += n;
      largest = std::max<long>(largest, n);
      if (sum > max_measure) return "Cannot identify meter top";
      size_t save = s.pos();
      s.skip_blanks();
      if (s.peek() == '+' && is_digit(s.peek(1))) {
        s.advance();
        plus = true;
        continue;
      }
      if (is_digit(s.peek()) && !plus) continue;
      // Blanks before '/' belong to nothing; before another term they join it.
      if (s.peek() != '/') s.seek(save);
      break;
    }
    std::string_view top = trim_blanks(value.substr(top_start, s.pos() - top_start));
    if (!s.eat('/')) return "Cannot identify meter bottom";
    size_t bot_start = s.pos();
    int bot = 0;
    // The bottom has one or two digits, and zero is refused here before the division below.
    if (!s.number(bot) || s.pos() - bot_start > 2 || bot == 0) return "Cannot identify meter bottom";
    long top_value = plus ? sum : largest;
    total += top_value * whole_note / bot;
    if (total > max_measure) return "Cannot identify meter top";
    add_entry(top, value.substr(bot_start, s.pos() - bot_start));
    after_term = true;
  }
  m.wmeasure = static_cast<int>(total);
  return nullptr;
}

// The order is a quoted text, beat lengths, '=', the number and another quoted text, with each
// part optional. A fault clears ok and reading goes on, so the caller can keep the valid parts.
bool read_tempo(std::string_view value, Arena& arena, int unit_length, TempoData& t) {
  t = TempoData{};
  bool ok = true;
  TextScan s(value);
  auto quoted = [&]() -> const char* {
    s.skip_blanks();
    if (s.peek() != '"') return nullptr;
    return arena.copy(s.word_or_quoted(std::string_view::npos));
  };
  t.before = quoted();
  s.skip_blanks();
  int nbeats = 0;
  auto add_beat = [&](int len) {
    if (nbeats >= max_tempo_beats) {
      ok = false;
      return;
    }
    t.beats[nbeats++] = len;
  };
  // C or L stands for the unit note length, with an optional factor: at a unit of 1/8, which is
  // 192, "C3" is one beat of 576.
  if (s.peek() == 'C' || s.peek() == 'L') {
    s.advance();
    int mult = 1;
    if (is_digit(s.peek()) && !s.number(mult)) ok = false;
    long len = static_cast<long>(unit_length) * mult;
    if (len <= 0 || len > max_measure) ok = false;
    else add_beat(static_cast<int>(len));
  } else {
    // Beat lengths are numbers with '/'; a number alone is the tempo unless '=' follows.
    for (;;) {
      s.skip_blanks();
      if (!is_digit(s.peek())) break;
      // The copy looks ahead without using up the number. In "1/4=120" the '/' after the 1 marks a
      // beat, while the 120 has neither sign after it and is left for the tempo below.
      TextScan probe = s;
      int n = 0;
      probe.number(n);
      probe.skip_blanks();
      if (probe.peek() != '/' && probe.peek() != '=') break;
      int len = 0;
      if (!read_fraction(s, len)) {
        // Drops the rest of the bad fraction, so that its tail is not read as another beat or as
        // the tempo.
        ok = false;
        while (!s.done() && !is_blank(s.peek()) && s.peek() != '=') s.advance();
        continue;
      }
      add_beat(len);
    }
  }
  s.skip_blanks();
  bool eq = s.eat('=');
  s.skip_blanks();
  // A minus sign is let in so that it can be consumed and refused. An '=' with no number after it
  // is accepted and leaves bpm at its initial value.
  if (eq || is_digit(s.peek()) || s.peek() == '-') {
    bool neg = s.eat('-');
    int bpm = 0;
    if (s.number(bpm)) {
      if (neg || bpm > max_measure) ok = false;
      else t.bpm = bpm;
    } else if (neg) {
      ok = false;
    }
  }
  t.after = quoted();
  return ok;
}

// Steps count from middle_c: C is 0, B is 6, and lower case adds 7. So "c'" is middle_c + 14 and
// "B," is middle_c - 1. Without a note letter the scanner does not move.
bool read_pitch(TextScan& s, int& pitch) {
  char c = s.peek();
  static constexpr std::string_view letters = "CDEFGAB";
  bool lower = c >= 'a' && c <= 'g';
  size_t step = (c >= 'A' && c <= 'G') || lower ? letters.find(lower ? c - 32 : c) : letters.npos;
  if (step == letters.npos) return false;
  pitch = middle_c + static_cast<int>(step) + (lower ? 7 : 0);
  s.advance();
  for (;;) {
    if (s.eat('\'')) pitch += 7;
    else if (s.eat(',')) pitch -= 7;
    else break;
    // Clamped after each mark, so a long run cannot overflow. Marks the other way then count from
    // the limit.
    pitch = std::clamp(pitch, min_pitch, max_pitch);
  }
  return true;
}

void ClefWords::set_name(std::string_view w) {
  struct Named {
    const char* name;
    ClefType type;
    int8_t line;
    bool by_name;
  };
  static constexpr Named names[] = {{"bass", ClefType::bass, 4, true},
                                    {"treble", ClefType::treble, 2, false},
                                    {"alto", ClefType::c_clef, 3, true},
                                    {"tenor", ClefType::c_clef, 4, true},
                                    {"perc", ClefType::perc, 2, false}};
  clef_ = ClefData{};
  // Doubles as the "no name matched" mark. "none" and unknown names match no entry and stay
  // invisible.
  clef_.invisible = true;
  std::string_view rest = w;
  for (const Named& n : names) {
    if (starts_with(w, n.name)) {
      clef_.type = n.type;
      clef_.line = n.line;
      clef_.by_name = n.by_name;
      clef_.invisible = false;
      rest = w.substr(std::strlen(n.name));
      break;
    }
  }
  if (clef_.invisible) {
    // Another name: skip its letters.
    size_t i = 0;
    while (i < rest.size() && is_alpha(rest[i])) ++i;
    rest = rest.substr(i);
  }
  if (!rest.empty() && rest[0] >= '1' && rest[0] <= '5') {
    clef_.line = static_cast<int8_t>(rest[0] - '0');
    rest.remove_prefix(1);
  }
  if (starts_with(rest, "+8")) clef_.octave = 1;
  else if (starts_with(rest, "-8")) clef_.octave = -1;
}

bool ClefWords::take(TextScan& s) {
  s.skip_blanks();
  // Reads from a copy, so a word that is no clef word stays for the caller to interpret.
  TextScan probe = s;
  std::string_view w = probe.word();
  if (!is_clef_word(w)) return false;
  s = probe;
  // The word is a view into the field's line, which lets syntax_error work out the column.
  const char* pos = w.data();
  if (starts_with(w, "middle=")) {
    if (middle_) parser_.syntax_error("Double clef middle", pos);
    middle_ = true;
    TextScan n(w.substr(7));
    // An unreadable pitch clears middle_, so finish() then leaves the clef's own line and
    // transposition alone.
    if (!read_pitch(n, middle_pitch_)) middle_ = false;
    return true;
  }
  if (named_) parser_.syntax_error("Double clef name", pos);
  named_ = true;
  if (starts_with(w, "clef=")) {
    std::string_view v = w.substr(5);
    const ClefLetter* letter = nullptr;
    // A letter counts as a clef letter when alone or followed by a non-letter: "F," qualifies and
    // gives -7 + 7 = 0. "bass" has a letter second and goes to set_name().
    if (!v.empty() && (v.size() == 1 || !is_alpha(v[1])))
      for (const ClefLetter& l : clef_letters)
        if (l.letter == v[0]) letter = &l;
    if (letter) {
      clef_ = ClefData{};
      clef_.type = letter->type;
      clef_.line = letter->line;
      int tr = letter->transpose;
      for (char c : v.substr(1)) {
        if (c == ',') tr += 7;
        else if (c == '\'') tr -= 7;
        tr = std::clamp(tr, -max_transpose, max_transpose);
      }
      clef_.transpose = tr;
      return true;
    }
    set_name(v);
    return true;
  }
  set_name(w);
  return true;
}

// Call it after the last word, because middle= is worked out against the final clef type and may
// have come before the name. Without clef words no symbol is added and voice_transpose keeps its
// value.
void ClefWords::finish(AbcTune* tune, int& voice_transpose) {
  if (!any()) return;
  if (middle_) {
    int base = clef_.type == ClefType::c_clef ? 16 : clef_.type == ClefType::bass ? 12 : 20;
    int e = base - middle_pitch_ + 18;
    clef_.line = static_cast<int8_t>(std::clamp((e % 7) / 2 + 1, 1, 5));
    clef_.transpose = std::clamp(7 * (e / 7) - 14, -max_transpose, max_transpose);
    clef_.by_name = false;
  }
  AbcSymbol* s = parser_.new_symbol(tune, SymKind::clef, {});
  s->data = clef_;
  voice_transpose = clef_.transpose;
}

// Each word is first offered to the clef reader. The first one it declines is taken as the tonic,
// and later ones as accidentals, octave words or modes. Faults are reported and skipped, so a key
// is stored in any case.
void AbcParser::key_field(AbcTune* tune, AbcSymbol* s, std::string_view value) {
  KeyData k;
  ParserVoice& pv = voices_[static_cast<size_t>(current_voice_)];
  ClefWords clef(*this);
  TextScan sc(value);
  int sharps = 0;
  int voice_shift = 0;
  bool have_tonic = false;
  auto mode_word = [&](std::string_view w) {
    if (const KeyMode* m = find_mode(w)) {
      sharps += m->shift;
      if (m->minor) k.minor = true;
      return true;
    }
    return false;
  };
  while (!sc.done()) {
    sc.skip_blanks();
    if (sc.done()) break;
    if (clef.take(sc)) continue;
    const char* pos = value.data() + sc.pos();
    if (!have_tonic) {
      // Set before the word is examined, so an unreadable tonic is reported once and the next word
      // is not tried as one.
      have_tonic = true;
      char c = sc.peek();
      if (c == '=' || c == '^' || c == '_') {
        // Explicit accidentals only: read below as accidental words.
      } else if (c == 'H') {
        sc.advance();
        char p = sc.peek();
        if (p == 'P' || p == 'p') {
          k.bagpipe = true;
          sharps = p == 'P' ? 0 : 2;
          sc.advance();
        } else {
          syntax_error("Unknown bagpipe-like key", pos);
        }
        sc.word();
        continue;
      } else {
        const KeyTonic* t = nullptr;
        for (const KeyTonic& kt : tonics)
          if (kt.letter == c) t = &kt;
        std::string_view w = sc.word();
        if (!t) {
          syntax_error("Key not recognized", pos);
          continue;
        }
        // Letter, accidental and mode add up: "Bbm" is 5 - 7 - 3 = -5, five flats, and "F#m" is -1
        // + 7 - 3 = 3 sharps.
        sharps = t->sharps;
        std::string_view rest = w.substr(1);
        if (!rest.empty() && rest[0] == '#') {
          sharps += 7;
          rest.remove_prefix(1);
        } else if (!rest.empty() && rest[0] == 'b') {
          sharps -= 7;
          rest.remove_prefix(1);
        }
        if (!rest.empty() && !mode_word(rest)) syntax_error("Unknown token in key specifier", pos);
        continue;
      }
    }
    char c = sc.peek();
    if (c == '=' || c == '^' || c == '_') {
      uint8_t acc = acc_none;
      read_accidental(sc, acc);
      int pitch = 0;
      if (!read_pitch(sc, pitch)) {
        syntax_error("Unknown token in key specifier", pos);
        sc.word();
        continue;
      }
      if (k.n_acc >= max_key_accidentals) {
        syntax_error("Too many accidentals", pos);
      } else {
        // Stored without the voice's transposition. pv.transpose is still the value from before
        // this field, as clef.finish() runs after the loop, and voice_shift counts if its word
        // came earlier.
        int p = std::clamp(pitch - (pv.transpose + voice_shift), min_pitch, max_pitch);
        k.acc_pitch[k.n_acc] = static_cast<int8_t>(p);
        k.acc[k.n_acc] = acc;
        ++k.n_acc;
      }
      continue;
    }
    std::string_view w = sc.word();
    if (w == "+8") voice_shift = 7;
    else if (w == "-8") voice_shift = -7;
    else if (starts_with(w, "octave")) {
    } else if (!mode_word(w)) {
      syntax_error("Unknown token in key specifier", pos);
    }
  }
  if (!have_tonic) k.empty = true;
  if (sharps > 7 || sharps < -7) {
    syntax_error("Too many sharps/flats", value.data());
    // Twelve fifths lead back to the same sounding key: G# major, 1 + 7 = 8 sharps, becomes 4
    // flats.
    sharps += sharps > 0 ? -12 : 12;
  }
  k.sharps = static_cast<int8_t>(sharps);
  s->data = k;
  // finish() assigns the transposition, so the octave shift has to be added after it or it would
  // be lost.
  clef.finish(tune, pv.transpose);
  if (voice_shift) pv.transpose = std::clamp(pv.transpose + voice_shift, -max_transpose, max_transpose);
  // The K: field that ends the header also fixes the unit length. tune_unit_ is 0 if neither L:
  // nor M: set it, and all voices get the result, including those declared before the L: field.
  if (state_ == ParseState::header) {
    state_ = ParseState::body;
    if (tune_unit_ == 0) tune_unit_ = eighth_note;
    for (ParserVoice& v : voices_) v.unit_length = tune_unit_;
  }
}
