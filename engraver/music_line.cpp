/*
 * Turns the text of a music line into symbols of the tune: scan_line classifies the character at
 * the cursor and hands the cursor to a reading method, which takes its text and either adds a
 * symbol or stores something for later. Chord texts, decorations, slurs and tuplets wait in
 * members until a note, or for some of them a bar, picks them up. Ties and broken rhythms wait per
 * voice, because they join two notes of one voice. Written lengths are fixed-point factors in
 * which whole_note stands for 1.
 */
#include "engraver/music_line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engraver/abc_parse.h"
#include "engraver/abc_fields.h"
#include "engraver/arena.h"
#include "engraver/text_scan.h"

namespace {

// What a character starts in a music line. cc_bad has to stay 0, since table entries that
// base_classes does not set are left at 0 and are then reported as bad characters.
enum CharClass : uint8_t {
  cc_bad = 0,
  cc_ignored = 1,
  cc_note = 2,
  cc_rest = 3,
  cc_accidental = 4,
  cc_grace = 5,
  cc_deco = 6,
  cc_gchord = 7,
  cc_continue = 8,
  cc_open = 9,
  cc_bar = 10,
  cc_paren = 11,
  cc_overlay = 12,
  cc_overlay_end = 13,
  cc_blank = 14,
  cc_tie = 15,
  cc_slur_end = 16,
  cc_broken = 17,
};

constexpr int default_unit = eighth_note;
constexpr size_t max_repeat_text = 31;
constexpr int max_count = 1 << 20;  // numbers of the line are cut here
constexpr int max_tuplet_value = 255;
constexpr int max_multi_rest = 10000;

// '}' is left out on purpose of the table's use: scan_line accepts it just inside a grace group,
// so a stray one is reported.
std::array<uint8_t, 128> base_classes() {
  std::array<uint8_t, 128> t{};
  auto set = [&](const char* chars, uint8_t cls) {
    for (const char* p = chars; *p; ++p) t[static_cast<unsigned char>(*p)] = cls;
  };
  set("*`", cc_ignored);
  set("ABCDEFGabcdefg", cc_note);
  set("Zxyz", cc_rest);
  set("=^_", cc_accidental);
  set("{", cc_grace);
  set("!.~HIJKLMNOPQRSTUVWXYhijklmnopqrstuvw", cc_deco);
  set("\"", cc_gchord);
  set("\\", cc_continue);
  set("[", cc_open);
  set(":]|", cc_bar);
  set("(", cc_paren);
  set("&", cc_overlay);
  set(" \t", cc_blank);
  set("-", cc_tie);
  set(")", cc_slur_end);
  set("<>", cc_broken);
  return t;
}

bool is_bar_char(char c) { return c == ':' || c == '[' || c == ']' || c == '|'; }

// Anything but the three listed characters gives bar_dots, so callers test with is_bar_char first.
uint8_t bar_char_code(char c) {
  switch (c) {
    case '|': return bar_thin;
    case '[': return bar_open;
    case ']': return bar_close;
    default: return bar_dots;
  }
}

// Digits at text[i], saturated at max_count; advances i.
int read_count(std::string_view text, size_t& i) {
  int v = 0;
  while (i < text.size() && is_digit(text[i])) {
    // The cap is tested before the multiplication, so v stays below about 10.5 million and cannot
    // overflow; further digits are still consumed, and do not turn up as bad characters.
    if (v < max_count) v = v * 10 + (text[i] - '0');
    ++i;
  }
  return std::min(v, max_count);
}

int clamp_length(int64_t len) { return static_cast<int>(std::clamp<int64_t>(len, 0, max_note_length)); }

void set_min_length(NoteData& n) {
  n.length_min = n.length[0];
  for (int h = 1; h <= n.heads; ++h) n.length_min = std::min(n.length_min, n.length[h]);
}

// Scales every head by num/den.
void scale_heads(NoteData& n, int num, int den) {
  // The product is formed in 64 bits and then divided, so a factor such as 3/2 keeps its precision
  // and a long note cannot overflow before it is clamped.
  for (int h = 0; h <= n.heads; ++h) n.length[h] = clamp_length(int64_t{n.length[h]} * num / den);
  set_min_length(n);
}

// Insertion sort by rising pitch. The arrays of a head are parallel, so a new per-head field of
// NoteData must be swapped here too. Heads of equal pitch keep their written order.
void sort_heads(NoteData& n) {
  int count = n.heads + 1;
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && n.pitch[j] < n.pitch[j - 1]; --j) {
      std::swap(n.pitch[j], n.pitch[j - 1]);
      std::swap(n.length[j], n.length[j - 1]);
      std::swap(n.acc[j], n.acc[j - 1]);
      std::swap(n.slur_start[j], n.slur_start[j - 1]);
      std::swap(n.slur_end[j], n.slur_end[j - 1]);
      std::swap(n.tie_start[j], n.tie_start[j - 1]);
      std::swap(n.tie_end[j], n.tie_end[j - 1]);
    }
}

// Null for a null symbol and for one whose data is no NoteData, so callers can test the result
// alone.
NoteData* note_of(AbcSymbol* s) {
  if (!s) return nullptr;
  NoteData** n = std::get_if<NoteData*>(&s->data);
  return n ? *n : nullptr;
}

// A plain function for the parser's hook; it relies on music_data holding the scanner that attach
// put there.
bool music_line_hook(AbcParser& parser, AbcTune* tune, std::string_view line) {
  return static_cast<MusicScanner*>(parser.music_data)->scan_line(parser, tune, line);
}

}  // namespace

// Reads a length suffix as a multiple of whole_note: "3/2" gives whole_note * 3 / 2, "/" a half
// and "//" a quarter. An empty suffix gives whole_note, that is a factor of 1, with used at 0.
LengthRead read_length(std::string_view text) {
  LengthRead r;
  size_t i = 0;
  int64_t len = whole_note;
  if (i < text.size() && is_digit(text[i])) len *= read_count(text, i);
  while (i < text.size() && text[i] == '/') {
    ++i;
    int m = 2;
    if (i < text.size() && is_digit(text[i])) m = read_count(text, i);
    // After a bad divisor the loop goes on reading without dividing, so used covers the whole
    // suffix and the caller skips it in one go.
    if (r.bad_divisor) continue;
    if (m == 0 || len % m != 0)
      r.bad_divisor = true;
    else
      len /= m;
  }
  r.mult = clamp_length(len);
  r.used = i;
  return r;
}

// Reading position in one line. peek gives '\0' beyond the end, so readers can look ahead without
// a bounds test of their own; pos and rest are clamped to the end for the same reason.
struct MusicScanner::Cursor {
  std::string_view line;
  size_t i = 0;
  bool done() const { return i >= line.size(); }
  char peek(size_t ahead = 0) const { return i + ahead < line.size() ? line[i + ahead] : '\0'; }
  const char* pos() const { return line.data() + std::min(i, line.size()); }
  std::string_view rest() const { return line.substr(std::min(i, line.size())); }
};

// The parser keeps a bare pointer to this scanner, which must therefore outlive the parser's use
// of the hook.
void MusicScanner::attach(AbcParser& parser) {
  parser.music_hook = music_line_hook;
  parser.music_data = this;
}

// Drops what was pending from the tune before, such as an unclosed chord text or a tie. With seen_
// null, follow_fields begins at the new tune's first symbol.
void MusicScanner::start_tune(AbcTune* tune) {
  tune_ = tune;
  discard_ = AbcTune{};
  discarding_ = false;
  seen_ = nullptr;
  meter_top_ = 0;
  voices_ = {};
  classes_ = base_classes();
  gchord_.clear();
  gchord_open_ = false;
  deco_ = {};
  slurs_pending_ = 0;
  std::fill(std::begin(tuplet_), std::end(tuplet_), 0);
  overlay_open_ = overlay_pending_ = false;
}

// Follows the M: fields met since the last line (for the default q of tuplets).
void MusicScanner::follow_fields(AbcTune* tune) {
  // seen_ marks the last symbol looked at, so a call visits just those added since. A meter whose
  // top does not begin with a number, or one without entries, leaves meter_top_ at 0, which counts
  // as simple time.
  for (const AbcSymbol* s = seen_ ? seen_->next : tune->first; s; s = s->next) {
    if (s->kind == SymKind::info && s->text && s->text[0] == 'M')
      if (const MeterData* m = std::get_if<MeterData>(&s->data))
        meter_top_ = m->n_entries > 0 ? std::atoi(m->entries[0].top) : 0;
    seen_ = s;
  }
}

// Scan state of the parser's current voice. The index is clamped, so a voice number out of range
// still gives a valid slot.
MusicScanner::VoiceScan& MusicScanner::voice() {
  int v = std::clamp(parser_->current_voice(), 0, max_voices - 1);
  return voices_[static_cast<size_t>(v)];
}

// Where notes, rests, bars and line ends go: to discard_ while an overlay found no voice. Overlay
// marks bypass this and go to tune_ directly.
AbcTune* MusicScanner::target() { return discarding_ ? &discard_ : tune_; }

// Supplies q when "(p" stands without it, q being the time that p notes fill: "(3" puts three
// notes in the time of two. For "(5" the meter decides: 6/8 gives 3, while 3/4 gives 2 because its
// top is not above 3.
uint8_t MusicScanner::default_tuplet_q(int p) const {
  switch (p) {
    case 2: case 4: case 8: return 3;
    case 3: case 6: return 2;
    case 5: case 7: case 9:
      // Compound meters (6/8, 9/8, 12/8) count in threes.
      return meter_top_ > 3 && meter_top_ % 3 == 0 ? 3 : 2;
    default: return 2;
  }
}

// Reads one source line into the tune. The result is true while a quoted text is still open at the
// line's end; the next call then goes on inside that text.
bool MusicScanner::scan_line(AbcParser& parser, AbcTune* tune, std::string_view line) {
  parser_ = &parser;
  if (tune != tune_) start_tune(tune);
  follow_fields(tune);
  // A comment runs from '%' to the line's end, unless a backslash stands before it. The cut comes
  // first, so it also applies within quoted texts.
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '%' && (i == 0 || line[i - 1] != '\\')) {
      line = line.substr(0, i);
      break;
    }
  Cursor c{line};
  // A blank before the line splits the beam as a blank within it would, so the note that ended the
  // previous line gets its word end here.
  if (parser.line_began_with_blank())
    if (NoteData* n = note_of(voice().last_note)) n->flags |= note_word_end;
  first_note_done_ = false;
  in_grace_ = false;
  grace_slash_ = false;
  last_grace_ = nullptr;
  // The line starts inside a quoted text, and its characters up to the closing quote must not be
  // read as music.
  if (gchord_open_) read_gchord(c);
  bool continued = false;
  while (!c.done()) {
    size_t start = c.i;
    unsigned char ch = static_cast<unsigned char>(c.peek());
    uint8_t cls = ch < 128 ? classes_[ch] : uint8_t{cc_bad};
    // The parser's own classes override the table, so a character it has made a decoration letter
    // is read as one. The grace and overlay cases below come later and thus win over both.
    if (parser.char_class(ch) == class_deco_letter) cls = cc_deco;
    if (in_grace_ && ch == '{') cls = cc_bad;
    if (in_grace_ && ch == '}') cls = cc_grace;
    // While an overlay opened by "(&" runs, ')' closes the overlay and not a slur.
    if (overlay_open_ && ch == ')') cls = cc_overlay_end;
    switch (cls) {
      case cc_ignored: ++c.i; break;
      case cc_note:
      case cc_accidental: read_note(c); break;
      case cc_rest: read_rest(c); break;
      case cc_grace:
        ++c.i;
        if (ch == '{') {
          in_grace_ = true;
          last_grace_ = nullptr;
          grace_slash_ = c.peek() == '/';
          if (grace_slash_) ++c.i;
        } else {
          // The group's last grace note ends a beam, so it cannot be joined to notes after the
          // '}'.
          if (NoteData* n = note_of(last_grace_)) n->flags |= note_word_end;
          in_grace_ = false;
        }
        break;
      case cc_deco:
        if (ch == '.' && c.peek(1) == '|')
          read_bar(c);
        else
          read_decorations(c);
        break;
      case cc_gchord: read_gchord(c); break;
      case cc_continue:
        // A backslash with nothing but blanks after it suppresses the end_of_line symbol, so the
        // next source line continues this music line.
        if (trim_blanks(c.line.substr(c.i + 1)).empty()) {
          continued = true;
          c.i = c.line.size();
        } else {
          parser.syntax_error("'\\' ignored", c.pos());
          ++c.i;
        }
        break;
      case cc_open: {
        char n1 = c.peek(1);
        // '[' has three uses. A quote, digit, ']' or '|' after it makes a bar or an ending, a
        // letter with a colon an inline field such as "[M:6/8]", and anything else a chord. The
        // field test must precede the chord, whose notes are letters as well.
        if (n1 == '"' || is_digit(n1) || n1 == ']' || n1 == '|') {
          read_bar(c);
        } else if (is_alpha(n1) && c.peek(2) == ':') {
          size_t close = c.line.find(']', c.i);
          if (close == std::string_view::npos) {
            parser.syntax_error("Escape sequence [..] not closed", c.pos());
            c.i = c.line.size();
          } else {
            parser.parse_inline_field(tune, c.line.substr(c.i + 1, close - c.i - 1));
            // Taken in at once, so that a meter changed in mid-line already counts for the tuplets
            // after it.
            follow_fields(tune);
            c.i = close + 1;
          }
        } else {
          read_note(c);
        }
        break;
      }
      case cc_bar: read_bar(c); break;
      case cc_paren: read_paren(c); break;
      case cc_overlay: read_overlay(c); break;
      case cc_overlay_end:
        ++c.i;
        end_overlay_voice();
        break;
      case cc_blank:
        ++c.i;
        // Inside a grace group the blank breaks the grace notes' beam.
        if (NoteData* n = note_of(in_grace_ ? last_grace_ : voice().last_note)) n->flags |= note_word_end;
        break;
      case cc_tie: {
        AbcSymbol* last = voice().last_note;
        NoteData* n = note_of(last);
        if (n && last->kind == SymKind::note) {
          // The tie goes on each head of the chord; finish_note looks for the matching pitches
          // when the next note arrives.
          for (int h = 0; h <= n->heads; ++h) n->tie_start[h] = 1;
          voice().tie_pending = true;
        } else {
          parser.syntax_error("Bad character", c.pos());
        }
        ++c.i;
        break;
      }
      case cc_slur_end:
        if (NoteData* n = note_of(voice().last_note)) {
          if (n->slurs_end < 255) ++n->slurs_end;
        } else {
          parser.syntax_error("Bad character", c.pos());
        }
        ++c.i;
        break;
      case cc_broken: read_broken(c); break;
      default:
        parser.syntax_error("Bad character", c.pos());
        ++c.i;
        break;
    }
    if (c.i == start) ++c.i;  // every path takes at least one character
  }
  // A grace group does not reach past its line: it is closed here, with the word end that '}'
  // would have given.
  if (in_grace_) {
    parser.syntax_error("No end of grace note sequence", c.pos());
    if (NoteData* n = note_of(last_grace_)) n->flags |= note_word_end;
    in_grace_ = false;
  }
  if (!continued) parser.new_symbol(target(), SymKind::end_of_line, "");
  return gchord_open_;
}

// Stores a decoration, one letter or a "!name!", for the next note, rest or bar. Unknown names are
// skipped without a symbol.
void MusicScanner::read_decorations(Cursor& c) {
  char ch = c.peek();
  int8_t code = static_cast<int8_t>(ch);
  if (ch == '!') {
    // A name stops at blanks and at bar, bracket or colon characters. In "!ab|c!" the '|' comes
    // first, so the first '!' is a line break and "ab" is read as music.
    size_t end = c.i + 1;
    while (end < c.line.size() && !std::strchr("! \t:[]|", c.line[end])) ++end;
    if (end >= c.line.size() || c.line[end] != '!') {
      // An open '!' is a line break.
      parser_->new_symbol(target(), SymKind::end_of_line, "!");
      ++c.i;
      return;
    }
    std::string_view name = c.line.substr(c.i + 1, end - c.i - 1);
    c.i = end + 1;
    if (name.empty()) return;  // "!!"
    int index = parser_->decoration_index(name);
    if (index <= 0) return;
    // Indices below max_deco_names become negative codes, which keeps them apart from the letters,
    // whose codes are positive.
    code = static_cast<int8_t>(index - max_deco_names);
  } else {
    ++c.i;
  }
  // The text has been consumed by now, so a decoration too many is dropped without being read
  // again.
  if (deco_.n >= max_note_decos) {
    parser_->syntax_error("Too many decorations for the note", c.pos());
    return;
  }
  deco_.d[deco_.n++] = code;
}

// Adds a quoted text to gchord_. Several texts before one note are joined by newlines: "Am" and
// then "slow" become two lines of one string. On a continued text there is no opening quote to
// skip.
void MusicScanner::read_gchord(Cursor& c) {
  if (!gchord_open_) {
    ++c.i;  // the opening quote
    if (!gchord_.empty()) gchord_ += '\n';
  }
  size_t close = c.line.find('"', c.i);
  if (close == std::string_view::npos) {
    gchord_.append(c.line.substr(c.i));
    gchord_ += '\n';
    gchord_open_ = true;
    c.i = c.line.size();
    return;
  }
  gchord_.append(c.line.substr(c.i, close - c.i));
  gchord_open_ = false;
  c.i = close + 1;
}

// Reads one head at c; false when no note letter was found (the pitch is then c).
bool MusicScanner::read_head(Cursor& c, NoteData& n, int h) {
  // Accidentals are at most two characters: a third '^' is left for read_pitch, which then finds
  // no note letter.
  uint8_t acc = acc_none;
  if (c.peek() == '^') {
    ++c.i;
    acc = acc_sharp;
    if (c.peek() == '^') {
      ++c.i;
      acc = acc_dsharp;
    }
  } else if (c.peek() == '_') {
    ++c.i;
    acc = acc_flat;
    if (c.peek() == '_') {
      ++c.i;
      acc = acc_dflat;
    }
  } else if (c.peek() == '=') {
    ++c.i;
    acc = acc_natural;
  }
  n.acc[h] = acc;
  int pitch = middle_c + 7;
  bool found = true;
  TextScan s(c.rest());
  if (!read_pitch(s, pitch)) {
    parser_->syntax_error(acc ? "Missing note after accidental" : "Not a note", c.pos());
    found = false;
  } else {
    size_t marks = s.pos();
    int written = static_cast<int>(std::count(c.line.begin() + static_cast<long>(c.i),
                                              c.line.begin() + static_cast<long>(c.i + marks), '\''));
    // An extreme pitch is reported but kept, so the note still takes up its time in the measure.
    if (written > 7 || pitch == min_pitch || pitch == max_pitch)
      parser_->syntax_error("Note out of range", c.pos());
    c.i += marks;
  }
  int voice_index = std::clamp(parser_->current_voice(), 0, max_voices - 1);
  // Transposition comes after the range check and can leave the range again, hence the second
  // clamp before the pitch is narrowed to int8_t.
  pitch += parser_->voice(voice_index).transpose;
  n.pitch[h] = static_cast<int8_t>(std::clamp(pitch, min_pitch, max_pitch));
  // A '0' right after the pitch takes the stem away and is no length: "A02" is a stemless note of
  // length 2.
  if (c.peek() == '0') {
    n.flags |= note_no_stem;
    ++c.i;
  }
  LengthRead lr = read_length(c.rest());
  if (lr.bad_divisor) parser_->syntax_error("Bad length divisor", c.pos());
  c.i += lr.used;
  if (in_grace_) {
    // Grace notes ignore the unit length: one without a suffix is a quarter of whole_note in any
    // tune.
    n.length[h] = lr.mult / 4;
  } else {
    int unit = parser_->voice(voice_index).unit_length;
    // The voice's unit length comes first, then the tune's, then an eighth. With an eighth as
    // unit, "3/2" gives three sixteenths.
    if (unit <= 0) unit = parser_->unit_length();
    if (unit <= 0) unit = default_unit;
    n.length[h] = clamp_length(int64_t{unit} * lr.mult / whole_note);
  }
  return found;
}

// Reads a single note or a bracketed chord. The heads are gathered in a local NoteData that is
// copied to the arena once the text is complete; sorting, the shortest length and the pending
// marks are then worked out on that copy.
void MusicScanner::read_note(Cursor& c) {
  NoteData n;
  size_t start = c.i;
  if (c.peek() == '[') {
    ++c.i;
    int h = 0;
    uint8_t head_slurs = 0;
    bool closed = false;
    while (!c.done()) {
      char ch = c.peek();
      if (ch == ']') {
        ++c.i;
        closed = true;
        break;
      }
      if (ch == '(') {
        if (head_slurs < 255) ++head_slurs;
        ++c.i;
      } else if (ch == '-' && h > 0) {
        n.tie_start[h - 1] = 1;
        ++c.i;
      } else if (ch == ')' && h > 0) {
        if (n.slur_end[h - 1] < 255) ++n.slur_end[h - 1];
        ++c.i;
      } else if (ch == '^' || ch == '_' || ch == '=' || (is_alpha(ch) && std::strchr("ABCDEFGabcdefg", ch))) {
        // strchr also matches the terminating zero, so is_alpha is needed to keep a zero byte in
        // the text from passing as a note letter.
        if (h >= max_heads) {
          parser_->syntax_error("Too many notes in chord", c.pos());
          // The heads read so far are kept and the rest is skipped up to the ']', so that it is
          // not read as separate notes.
          size_t close = c.line.find(']', c.i);
          closed = close != std::string_view::npos;
          c.i = closed ? close + 1 : c.line.size();
          break;
        }
        n.slur_start[h] = head_slurs;
        head_slurs = 0;
        read_head(c, n, h);
        ++h;
      } else {
        parser_->syntax_error("Bad character", c.pos());
        ++c.i;
      }
    }
    if (!closed) parser_->syntax_error("Chord not closed", c.pos());
    // No head, no symbol; what is pending stays for the next note.
    if (h == 0) return;
    n.heads = static_cast<int8_t>(h - 1);
    // A length after the ']' multiplies those of the heads: in "[A2c]3" they become 6 and 3 units.
    LengthRead lr = read_length(c.rest());
    if (lr.used > 0) {
      if (lr.bad_divisor) parser_->syntax_error("Bad length divisor", c.pos());
      c.i += lr.used;
      for (int k = 0; k < h; ++k)
        n.length[k] = clamp_length(int64_t{n.length[k]} * lr.mult / whole_note);
    }
  } else {
    read_head(c, n, 0);
  }
  AbcSymbol* s = parser_->new_symbol(target(), SymKind::note, c.line.substr(start, c.i - start));
  NoteData* nd = parser_->arena().make<NoteData>(n);
  s->data = nd;
  sort_heads(*nd);
  set_min_length(*nd);
  finish_note(s, nd, true);
}

void MusicScanner::read_rest(Cursor& c) {
  char ch = c.peek();
  size_t start = c.i;
  ++c.i;
  if (ch == 'Z') {
    int count = 1;
    // "Z" alone and "Z0" both count as one measure.
    if (is_digit(c.peek())) count = std::clamp(read_count(c.line, c.i), 1, max_multi_rest);
    AbcSymbol* s = parser_->new_symbol(target(), SymKind::multi_rest, c.line.substr(start, c.i - start));
    s->data = MultiRestData{count};
    return;
  }
  NoteData n;
  if (ch == 'y') {
    n.flags = note_invisible;
  } else {
    if (ch == 'x') n.flags = note_invisible;
    LengthRead lr = read_length(c.rest());
    if (lr.bad_divisor) parser_->syntax_error("Bad length divisor", c.pos());
    c.i += lr.used;
    int voice_index = std::clamp(parser_->current_voice(), 0, max_voices - 1);
    int unit = parser_->voice(voice_index).unit_length;
    if (unit <= 0) unit = parser_->unit_length();
    if (unit <= 0) unit = default_unit;
    n.length[0] = in_grace_ ? lr.mult / 4 : clamp_length(int64_t{unit} * lr.mult / whole_note);
  }
  AbcSymbol* s = parser_->new_symbol(target(), SymKind::rest, c.line.substr(start, c.i - start));
  NoteData* nd = parser_->arena().make<NoteData>(n);
  s->data = nd;
  set_min_length(*nd);
  // A 'y' takes the pending slurs but bypasses finish_note, so chord text, decorations, tuplet,
  // tie and broken rhythm wait for the next real note or rest. It does not become last_note
  // either.
  if (ch == 'y') {
    nd->slurs_start = static_cast<uint8_t>(std::min(slurs_pending_, 255));
    slurs_pending_ = 0;
    return;
  }
  finish_note(s, nd, false);
}

// Attaches what is pending to a note or rest just read.
void MusicScanner::finish_note(AbcSymbol* s, NoteData* n, bool is_note) {
  if (!gchord_.empty() && !gchord_open_) {
    n->gchord = parser_->arena().copy(gchord_);
    gchord_.clear();
  }
  n->deco = deco_;
  deco_ = {};
  n->slurs_start = static_cast<uint8_t>(std::min(slurs_pending_, 255));
  slurs_pending_ = 0;
  // p is at least 2 once stored, so 0 means that no tuplet waits.
  if (tuplet_[0]) {
    n->tuplet_p = tuplet_[0];
    n->tuplet_q = tuplet_[1];
    n->tuplet_r = tuplet_[2];
    std::fill(std::begin(tuplet_), std::end(tuplet_), 0);
  }
  VoiceScan& v = voice();
  if (v.tie_pending) {
    NoteData* from = note_of(v.last_note);
    if (is_note && from) {
      // Heads are matched by pitch, not by index, since chords of different size may be tied. A
      // tied head without a partner is reported, except in a grace group, where the main note is
      // still to come.
      for (int j = 0; j <= from->heads; ++j) {
        if (!from->tie_start[j]) continue;
        bool found = false;
        for (int h = 0; h <= n->heads; ++h)
          if (n->pitch[h] == from->pitch[j]) {
            n->tie_end[h] = 1;
            found = true;
          }
        if (!found && !in_grace_) parser_->syntax_error("Bad tie", nullptr);
      }
    }
    // A rest ends the tie without a message; a grace note leaves it for the main note.
    if (!in_grace_) v.tie_pending = false;
  }
  if (in_grace_) {
    n->flags |= note_grace;
    if (grace_slash_) {
      n->flags |= note_grace_slash;
      grace_slash_ = false;
    }
    last_grace_ = s;
    return;
  }
  // Second half of a broken rhythm, the mirror of what read_broken did to the first note. After
  // "A>B" A has 3/2 and B gets 1/2 of its length; after "A<B" it is the other way round, so the
  // sum is kept for equal notes.
  if (v.broken_pending) {
    int d = v.broken_pending;
    int b = 1 << std::abs(d);
    if (d > 0)
      scale_heads(*n, 1, b);
    else
      scale_heads(*n, 2 * b - 1, b);
    n->broken = static_cast<int8_t>(-d);
    v.broken_pending = 0;
  }
  if (!first_note_done_) {
    n->flags |= note_line_first;
    first_note_done_ = true;
  }
  v.last_note = s;
}

void MusicScanner::read_broken(Cursor& c) {
  char sign = c.peek();
  int count = 0;
  while (c.peek() == sign) {
    ++count;
    ++c.i;
  }
  // With three signs the factors are 15/8 and 1/8; more are cut to that, which also keeps the
  // shift small.
  if (count > 3) {
    parser_->syntax_error("Bad broken rhythm", c.pos());
    count = 3;
  }
  VoiceScan& v = voice();
  NoteData* n = note_of(v.last_note);
  if (!n) {
    parser_->syntax_error("Bad broken rhythm", c.pos());
    return;
  }
  int d = sign == '>' ? count : -count;
  int b = 1 << count;
  if (d > 0)
    scale_heads(*n, 2 * b - 1, b);
  else
    scale_heads(*n, 1, b);
  n->broken = static_cast<int8_t>(d);
  // The next note's share is fixed in finish_note, as that note has not been read yet.
  v.broken_pending = static_cast<int8_t>(d);
}

// Reads a bar with its ending text and any slashes after it. The characters are packed four bits
// apiece, the first in the highest place, so codes can be compared as hex numbers.
void MusicScanner::read_bar(Cursor& c) {
  int code = 0;
  int chars = 0;
  if (c.peek() == '.') ++c.i;  // dotted bar
  bool dotted = c.i > 0 && c.line[c.i - 1] == '.' && c.peek() == '|';
  bool too_long = false;
  while (!c.done() && is_bar_char(c.peek())) {
    char ch = c.peek();
    // In "|[CE]" or "|[1" the '[' starts something new, so it belongs to this bar only as its
    // first character.
    if (ch == '[' && chars > 0) break;  // belongs to the chord or ending after the bar
    if (chars < max_bar_chars) {
      code = code << 4 | bar_char_code(ch);
      ++chars;
    } else {
      too_long = true;
    }
    ++c.i;
  }
  if (too_long) parser_->syntax_error("Bar too long", c.pos());
  if (code == 0x213) code = 0x23;  // '[|]'
  // A dotted bar has the same code as a lone ':'.
  if (dotted) code = bar_dots;
  // An overlay begun by a plain '&' lasts until the bar. The return must come before new_symbol,
  // so that the bar is added with the main voice current; one opened by "(&" goes on across bars.
  if (overlay_pending_ && !overlay_open_) back_to_main();

  std::string_view text;
  size_t text_start = c.i;
  if (is_digit(c.peek())) {
    while (!c.done() && c.i - text_start < max_repeat_text &&
           (is_digit(c.peek()) || c.peek() == ',' || c.peek() == '-' || c.peek() == '.'))
      ++c.i;
    text = c.line.substr(text_start, c.i - text_start);
  } else if (code == bar_open && c.peek() == '"') {
    size_t close = c.line.find('"', c.i + 1);
    size_t end = close == std::string_view::npos ? c.line.size() : close;
    // A longer quoted text is cut, but the cursor still moves past the closing quote, so the
    // remainder is not read as notes.
    text = c.line.substr(c.i + 1, std::min(end - c.i - 1, max_repeat_text));
    c.i = close == std::string_view::npos ? c.line.size() : close + 1;
  }
  AbcSymbol* s = parser_->new_symbol(target(), SymKind::bar, text);
  BarData* b = parser_->arena().make<BarData>();
  s->data = b;
  b->code = code;
  b->has_text = !text.empty();
  // A tie may run across a bar, and into an ending marked just "1". Other endings follow different
  // music, so the tie is dropped there.
  if (b->has_text && text != "1") voice().tie_pending = false;
  b->deco = deco_;
  deco_ = {};
  if (!gchord_.empty() && !gchord_open_) {
    b->gchord = parser_->arena().copy(gchord_);
    gchord_.clear();
  }
  int slashes = 0;
  while (c.peek() == '/') {
    ++slashes;
    ++c.i;
  }
  // Slashes right after a bar, as in "|//", become a measure repeat with their number.
  if (slashes) {
    AbcSymbol* r = parser_->new_symbol(target(), SymKind::measure_repeat, "");
    r->data = MeasureRepeatData{slashes};
  }
}

// Reads what '(' starts: a tuplet when a digit follows, an overlay for "(&", otherwise a slur that
// waits for the next note.
void MusicScanner::read_paren(Cursor& c) {
  ++c.i;
  if (is_digit(c.peek())) {
    int p = read_count(c.line, c.i);
    int q = -1, r = -1;
    // Both q and r may be left out: "(3::2" gives p 3, the default q of 2 and r 2, while "(3"
    // gives r 3.
    if (c.peek() == ':') {
      ++c.i;
      if (is_digit(c.peek())) q = read_count(c.line, c.i);
      if (c.peek() == ':') {
        ++c.i;
        if (is_digit(c.peek())) r = read_count(c.line, c.i);
      }
    }
    if (p < 2 || p > max_tuplet_value) {
      parser_->syntax_error("Invalid 'p' in tuplet", c.pos());
      return;
    }
    if (q == -1) q = default_tuplet_q(p);
    if (r == -1) r = p;
    if (q < 1 || q > max_tuplet_value) {
      parser_->syntax_error("Invalid 'q' in tuplet", c.pos());
      return;
    }
    if (r > max_tuplet_value) {
      parser_->syntax_error("Invalid 'r' in tuplet", c.pos());
      return;
    }
    if (tuplet_[0]) return;  // the first of two before one note holds
    tuplet_[0] = static_cast<uint8_t>(p);
    tuplet_[1] = static_cast<uint8_t>(q);
    tuplet_[2] = static_cast<uint8_t>(r);  // below 2 is reported with the notes
    return;
  }
  if (c.peek() == '&') {
    ++c.i;
    OverlayKind kind = OverlayKind::open;
    if (c.peek() == '&') {
      ++c.i;
      kind = OverlayKind::open_double;
    }
    AbcSymbol* s = parser_->new_symbol(tune_, SymKind::overlay, "");
    s->data = OverlayData{kind, parser_->current_voice()};
    // This records the start; the voice does not change until the next '&', so the notes up to
    // there stay in the current voice.
    overlay_open_ = true;
    return;
  }
  ++slurs_pending_;
}

void MusicScanner::read_overlay(Cursor& c) {
  ++c.i;
  if (c.peek() == ')') {
    ++c.i;
    if (!overlay_open_) {
      parser_->syntax_error("Bad end of voice overlay", c.pos());
      return;
    }
    end_overlay_voice();
    return;
  }
  OverlayKind kind = OverlayKind::next;
  if (c.peek() == '&') {
    ++c.i;
    kind = OverlayKind::next_double;
  }
  if (NoteData* n = note_of(voice().last_note)) n->flags |= note_word_end;
  int cur = std::clamp(parser_->current_voice(), 0, max_voices - 1);
  int main = parser_->voice(cur).main_voice;
  int v = -1;
  // The search starts behind the current voice, so with voice 0 as main and 1 and 2 as its
  // overlays the first '&' of a measure finds 1 and the second 2. The next measure uses them
  // again, and a new voice is added when none is left.
  for (int i = cur + 1; i < parser_->voice_count(); ++i)
    if (parser_->voice(i).main_voice == main && i != main) {
      v = i;
      break;
    }
  if (v < 0) v = parser_->add_overlay_voice(main);
  AbcSymbol* s = parser_->new_symbol(tune_, SymKind::overlay, "");
  // Set even when no voice could be had, so that the next bar still reaches back_to_main and the
  // discarding ends.
  overlay_pending_ = true;
  if (v < 0) {
    parser_->syntax_error("Too many voices", c.pos());
    s->data = OverlayData{kind, -1};
    discarding_ = true;
    return;
  }
  s->data = OverlayData{kind, v};
  parser_->set_current_voice(v);
}

// '&)': the overlay voice ends a word and the main voice goes on.
void MusicScanner::end_overlay_voice() {
  if (NoteData* n = note_of(voice().last_note)) n->flags |= note_word_end;
  AbcSymbol* s = parser_->new_symbol(tune_, SymKind::overlay, "");
  // The mark names the overlay voice being closed, so it is filled in before back_to_main changes
  // the current voice.
  s->data = OverlayData{OverlayKind::close, parser_->current_voice()};
  overlay_open_ = false;
  back_to_main();
}

// Ends an overlay for the voice, the pending state and the discarding together; leaving
// discarding_ set would lose the main voice's music that follows.
void MusicScanner::back_to_main() {
  int cur = std::clamp(parser_->current_voice(), 0, max_voices - 1);
  parser_->set_current_voice(parser_->voice(cur).main_voice);
  overlay_pending_ = false;
  discarding_ = false;
}
