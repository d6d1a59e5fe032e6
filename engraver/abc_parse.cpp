/*
 * Turns ABC text into a linked list of tunes, each a linked list of symbols allocated in the
 * arena. parse_text pulls lines through next_line and hands them to parse_line, which sorts them
 * into pseudo-comments, information fields and music by their first characters and by state_. A
 * field first gets its symbol, then its reader stores the value there and updates shared state:
 * the voice table, the current voice and the unit lengths. Later fields depend on that state, so
 * the order of lines matters. A blank line in a header or body closes the tune.
 */
#include "engraver/abc_parse.h"

#include <algorithm>
#include <cstring>

#include "engraver/abc_fields.h"
#include "engraver/arena.h"
#include "engraver/messages.h"
#include "engraver/text_scan.h"

namespace {

// Cuts a trailing comment (an unescaped '%') and the blanks before it.
std::string_view cut_comment(std::string_view line, size_t from = 0) {
  // Callers pass 2 to keep the "%%" of a pseudo-comment or the letter and colon of a field out of
  // the search.
  for (size_t i = from; i < line.size(); ++i) {
    if (line[i] == '%' && (i == 0 || line[i - 1] != '\\')) {
      line = line.substr(0, i);
      break;
    }
  }
  while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
  return line;
}

std::string_view skip_leading_blanks(std::string_view line) {
  while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
  return line;
}

bool is_field_line(std::string_view line) {
  // Lines starting with "|:" or "::" are repeat bars, thus music, although their second character
  // is a colon.
  return line.size() >= 2 && line[1] == ':' && line[0] != '|' && line[0] != ':';
}

}  // namespace

std::string_view pseudo_keyword(std::string_view line, std::string_view* value) {
  // The first two characters are dropped unchecked; the min keeps substr from throwing on a
  // shorter line.
  TextScan s(line.substr(std::min<size_t>(2, line.size())));
  s.skip_blanks();
  s.eat("fmt ", true);
  std::string_view k = s.word();
  if (value) {
    s.skip_blanks();
    *value = s.rest();
  }
  return k;
}

// Accepts "\n", "\r" and "\r\n" as one line end each, and a line end at the very end of the text
// yields no extra empty line. The line is a view into text_, not a copy.
bool AbcParser::next_line(std::string_view& line) {
  if (read_pos_ >= text_.size()) return false;
  size_t end = read_pos_;
  while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
  line = text_.substr(read_pos_, end - read_pos_);
  read_pos_ = end;
  if (read_pos_ < text_.size()) {
    if (text_[read_pos_] == '\r' && read_pos_ + 1 < text_.size() && text_[read_pos_ + 1] == '\n')
      ++read_pos_;
    ++read_pos_;
  }
  ++line_no_;
  cur_line_ = line;
  return true;
}

AbcSymbol* AbcParser::new_symbol(AbcTune* tune, SymKind kind, std::string_view text) {
  AbcSymbol* s = arena_.make<AbcSymbol>();
  s->tune = tune;
  s->kind = kind;
  // The state is the one before the field takes effect: the X: symbol that opens a tune is marked
  // outside, not header.
  s->state = state_;
  s->line = line_no_;
  s->text = arena_.copy(text);
  s->comment = arena_.copy("");
  s->prev = tune->last;
  if (tune->last)
    tune->last->next = s;
  else
    tune->first = s;
  tune->last = s;
  return s;
}

void AbcParser::syntax_error(const char* message, const char* pos) {
  // The character offset counts from 0 in cur_line_, whose leading blanks are already stripped. A
  // pos outside that line is reported by line number alone.
  const char* b = cur_line_.data();
  if (pos && b && pos >= b && pos <= b + cur_line_.size())
    msg_.say("%s (line:%d char:%d)", message, line_no_, static_cast<int>(pos - b));
  else
    msg_.say("%s (line:%d)", message, line_no_);
}

// Starts a new list of tunes, but doc_unit_, the decoration names and the letter classes carry
// over from an earlier call.
AbcTune* AbcParser::parse_text(std::string_view text) {
  text_ = text;
  read_pos_ = 0;
  line_no_ = 0;
  state_ = ParseState::outside;
  first_ = last_ = nullptr;
  AbcTune* tune = nullptr;
  std::string_view line;
  while (next_line(line)) {
    began_blank_ = !line.empty() && is_blank(line[0]);
    line = skip_leading_blanks(line);
    cur_line_ = line;
    if (!tune) {
      // The first line that isn't blank opens a tune, even if it is a comment or a field ahead of
      // X:, so symbols have a tune to belong to.
      if (line.empty()) continue;
      tune = arena_.make<AbcTune>();
      tune->prev = last_;
      if (last_)
        last_->next = tune;
      else
        first_ = tune;
      last_ = tune;
      tune_unit_ = doc_unit_;
    }
    if (!parse_line(tune, line)) tune = nullptr;
  }
  if (state_ == ParseState::header) syntax_error("unexpected EOF in header definition", nullptr);
  end_of_tune();
  return first_;
}

bool AbcParser::parse_line(AbcTune* tune, std::string_view line) {
  cur_line_ = line;
  // Outside a header or body a blank line leaves the tune open: "L:1/8", a blank line and "X:1"
  // all land in the same tune.
  if (line.empty()) {
    if (state_ == ParseState::header || state_ == ParseState::body) {
      state_ = ParseState::outside;
      end_of_tune();
      return false;
    }
    return true;
  }
  if (line[0] == '%') {
    if (line.size() < 2 || line[1] != '%') return true;
    return pseudo_comment(tune, line);
  }
  if (is_field_line(line)) {
    std::string_view field = cut_comment(line, 2);
    parse_info_field(tune, field);
    if (field[0] == 'H') history_lines(tune);
    // A V: line in the body may carry music after the voice name, recognized by its last
    // character: "V:2 abc|" selects voice 2, then reads "abc|" as music.
    if (field[0] == 'V' && state_ == ParseState::body && music_hook && !field.empty() &&
        (field.back() == '|' || field.back() == ']')) {
      TextScan s(field.substr(2));
      s.word();
      s.skip_blanks();
      music_line(tune, s.rest());
    }
    return true;
  }
  // Plain text outside the body is dropped without a symbol.
  if (state_ == ParseState::body) music_line(tune, line);
  return true;
}

void AbcParser::music_line(AbcTune* tune, std::string_view line) {
  has_music_ = true;
  // The hook appends to the tune, so the old last symbol is kept to find the first new one
  // afterwards.
  AbcSymbol* before = tune->last;
  if (music_hook) chord_open_ = music_hook(*this, tune, line);
  // A line that continues the previous one keeps the earlier first symbol, so a d: line covers the
  // joined lines as one.
  if (!music_line_goes_on_) {
    music_line_first_ = before ? before->next : tune->first;
    music_line_seen_ = true;
    deco_goes_on_ = false;
  }
  // A line continued with '\' has no line end of its own.
  music_line_goes_on_ = tune->last && tune->last != before && tune->last->kind != SymKind::end_of_line;
}

// A guitar chord still open ends with its tune: the next tune is not read
// into it.
void AbcParser::end_of_tune() {
  if (chord_open_) syntax_error("EOF reached while parsing guitar chord", nullptr);
  chord_open_ = false;
  forget_music_line();
}

// The pointers lead to symbols of the tune being left; clearing them stops a d: line in the next
// tune from marking its notes.
void AbcParser::forget_music_line() {
  music_line_seen_ = music_line_goes_on_ = deco_goes_on_ = false;
  music_line_first_ = deco_resume_ = nullptr;
}

void AbcParser::history_lines(AbcTune* tune) {
  for (;;) {
    // Reads ahead of parse_text. The line that ends the history is put back by restoring position
    // and number, so a blank line still closes the tune.
    size_t save_pos = read_pos_;
    int save_no = line_no_;
    std::string_view line;
    if (!next_line(line)) return;
    line = skip_leading_blanks(line);
    if (line.empty() || is_field_line(line) || line.substr(0, 2) == "%%") {
      read_pos_ = save_pos;
      line_no_ = save_no;
      return;
    }
    // Outside the header the lines are still consumed, but make no symbol.
    if (state_ == ParseState::header) new_symbol(tune, SymKind::history, line);
  }
}

bool AbcParser::pseudo_comment(AbcTune* tune, std::string_view line) {
  std::string_view text = cut_comment(line, 2);
  AbcSymbol* s = new_symbol(tune, SymKind::pseudo, text);
  std::string_view value;
  std::string_view keyword = pseudo_keyword(text, &value);
  if (keyword == "begintext") {
    std::string_view l;
    for (;;) {
      if (!next_line(l)) {
        syntax_error("EOF while parsing %%begintext pseudo-comment", nullptr);
        // Leaving the header state here keeps parse_text from reporting the same end of text a
        // second time.
        state_ = ParseState::outside;
        return false;
      }
      l = skip_leading_blanks(l);
      // Each line up to and including "%%endtext" becomes a symbol of its own; blank lines are
      // kept and don't end the tune.
      new_symbol(tune, SymKind::pseudo, l);
      if (l.substr(0, 2) == "%%" && pseudo_keyword(l) == "endtext") return true;
    }
  }
  if (keyword == "staves") staves_list(s, value);
  return true;
}

// An unclosed tune is reported, then the new one starts anyway. Voices are emptied and the unit
// length returns to the document's, so nothing set by the previous tune leaks in.
void AbcParser::begin_tune() {
  if (state_ != ParseState::outside) syntax_error("Previous tune not closed properly", nullptr);
  voices_ = {};
  voice_count_ = 0;
  current_voice_ = 0;
  has_music_ = false;
  forget_music_line();
  tune_unit_ = doc_unit_;
  state_ = ParseState::header;
}

// The line must hold at least the letter and the colon, since substr(2) throws on less. The symbol
// is made even for fields that are otherwise ignored, such as K: outside a tune.
void AbcParser::parse_info_field(AbcTune* tune, std::string_view line) {
  cur_line_ = line;
  AbcSymbol* s = new_symbol(tune, SymKind::info, line);
  char letter = line[0];
  std::string_view value = skip_leading_blanks(line.substr(2));
  switch (letter) {
    case 'X': begin_tune(); break;
    case 'T':
      if (state_ == ParseState::outside) {
        msg_.say("T: without X: (line %d)", line_no_);
        begin_tune();
      }
      break;
    case 'K':
      if (state_ != ParseState::outside) key_field(tune, s, value);
      break;
    case 'L': unit_length_field(s, value); break;
    case 'M': meter_field(s, value); break;
    case 'Q': tempo_field(s, value); break;
    case 'U': user_deco_field(s, value); break;
    case 'd': deco_line(value); break;
    case 'V':
      if (state_ != ParseState::outside) voice_field(tune, s, value);
      break;
    default: break;
  }
}

// Outside a tune this sets the default for later tunes. In the body the current voice remembers it
// too: after L:1/16 its unit is 96, and voice_field brings that back when the voice is selected
// again.
void AbcParser::set_unit_length(int length) {
  if (state_ == ParseState::outside) {
    doc_unit_ = length;
    return;
  }
  tune_unit_ = length;
  if (state_ == ParseState::body || state_ == ParseState::inline_field)
    voices_[static_cast<size_t>(current_voice_)].unit_length = length;
}

void AbcParser::unit_length_field(AbcSymbol* s, std::string_view value) {
  int len = 0;
  // Refused lengths still go on with the 1/8 put in len; an unreadable one returns early, leaving
  // the unit and the symbol's data untouched.
  switch (read_unit_length(value, len)) {
    case UnitLength::ok: break;
    case UnitLength::incompatible:
      syntax_error("Length incompatible with BASE, using 1/8", value.data());
      break;
    case UnitLength::incorrect:
      syntax_error("Incorrect unit note length, using 1/8", value.data());
      break;
    case UnitLength::unreadable:
      syntax_error("Bad unit note length: unchanged", value.data());
      return;
  }
  s->data = UnitLengthData{len};
  set_unit_length(len);
}

void AbcParser::meter_field(AbcSymbol* s, std::string_view value) {
  MeterData m;
  if (const char* err = read_meter(value, m)) {
    syntax_error(err, value.data());
    return;
  }
  s->data = m;
  // Without an L: the meter picks the unit: 2/4 is 768, below 1152 (three quarters of a whole
  // note), and gives a sixteenth, 96; 4/4 or no meter gives an eighth, 192. Once set, a second M:
  // doesn't change it.
  if (state_ == ParseState::header && tune_unit_ == 0)
    tune_unit_ = m.wmeasure != 0 && m.wmeasure < 1152 ? eighth_note / 2 : eighth_note;
}

void AbcParser::tempo_field(AbcSymbol* s, std::string_view value) {
  TempoData t;
  if (!read_tempo(value, arena_, tune_unit_ ? tune_unit_ : eighth_note, t))
    syntax_error("Invalid tempo", value.data());
  s->data = t;
}

// Entries fill from 1 without gaps, so the first null entry means the name is new and also where
// it goes. The name is copied because it is a view into the source text.
int AbcParser::decoration_index(std::string_view name) {
  for (int i = 1; i < max_deco_names; ++i) {
    if (!deco_names_[i]) {
      deco_names_[i] = arena_.copy(name);
      return i;
    }
    if (name == deco_names_[i]) return i;
  }
  syntax_error("Too many decoration types", nullptr);
  return 0;
}

void AbcParser::user_deco_field(AbcSymbol* s, std::string_view value) {
  TextScan sc(value);
  char letter = sc.peek();
  // The letter indexes char_class_, which has 128 entries, so bytes from 128 up are refused, as
  // are blanks and control characters.
  if (sc.done() || static_cast<unsigned char>(letter) >= 128 || static_cast<unsigned char>(letter) <= ' ') {
    syntax_error("Bad letter in U: field", value.data());
    return;
  }
  sc.advance();
  sc.skip_blanks();
  sc.eat('=');
  sc.skip_blanks();
  std::string_view name;
  char open = sc.peek();
  if (open == '!' || open == '"') {
    sc.advance();
    std::string_view r = sc.rest();
    // The closing mark must match the opening one: both !trill! and "trill" give trill.
    size_t close = r.find(open);
    if (close == std::string_view::npos) {
      syntax_error("Decoration not terminated", value.data());
      return;
    }
    name = r.substr(0, close);
  } else {
    name = sc.word();
  }
  UserDecoData d{letter, decoration_index(name)};
  char_class_[static_cast<unsigned char>(letter)] = class_deco_letter;
  s->data = d;
}

int AbcParser::find_or_add_voice(std::string_view name) {
  // Cutting before the comparison makes names that agree in their first 31 characters the same
  // voice, and leaves room for the terminating zero that the fresh ParserVoice provides.
  name = name.substr(0, voice_name_max);
  for (int i = 0; i < voice_count_; ++i)
    if (name == voices_[static_cast<size_t>(i)].name) return i;
  int v = voice_count_;
  if (v >= max_voices) {
    syntax_error("Too many voices", nullptr);
    // When the table is full the last slot is given to the new name, so callers still get a valid
    // index.
    v = max_voices - 1;
  } else {
    ++voice_count_;
  }
  ParserVoice& pv = voices_[static_cast<size_t>(v)];
  pv = ParserVoice{};
  if (!name.empty()) std::memcpy(pv.name, name.data(), name.size());
  pv.unit_length = tune_unit_;
  pv.main_voice = v;
  return v;
}

void AbcParser::voice_field(AbcTune* tune, AbcSymbol* s, std::string_view value) {
  // Music read before the first V: belongs to voice 0. Naming it "1" lets a later V:1 rejoin it,
  // while V:2 gets index 1.
  if (voice_count_ == 0 && has_music_) {
    voice_count_ = 1;
    std::strcpy(voices_[0].name, "1");
    voices_[0].unit_length = tune_unit_;
  }
  TextScan sc(value);
  std::string_view first = TextScan(value).word();
  std::string_view name = sc.name();
  // A first word with '=' is a setting, not a name; "V:name=Tenor" would otherwise make a voice
  // called name.
  if (name.empty() || first.find('=') != std::string_view::npos) {
    syntax_error("No voice name in V: field", value.data());
    return;
  }
  int v = find_or_add_voice(name);
  current_voice_ = v;
  ParserVoice& pv = voices_[static_cast<size_t>(v)];
  if (state_ == ParseState::body && pv.unit_length) tune_unit_ = pv.unit_length;

  VoiceData d;
  d.name = arena_.copy(pv.name);
  d.index = v;
  ClefWords clef(*this);
  while (!sc.done()) {
    sc.skip_blanks();
    if (sc.done()) break;
    if (clef.take(sc)) continue;
    if (sc.eat("name=") || sc.eat("nm=")) {
      d.full_name = arena_.copy(sc.word_or_quoted(63));
    } else if (sc.eat("subname=") || sc.eat("sname=") || sc.eat("snm=")) {
      d.short_name = arena_.copy(sc.word_or_quoted(63));
    } else {
      std::string_view w = sc.word();
      if (w == "merge") d.merge = true;
      else if (w == "up") d.stem = StemDir::up;
      else if (w == "down") d.stem = StemDir::down;
    }
  }
  s->data = d;
  clef.finish(tune, pv.transpose);
}

void AbcParser::staves_list(AbcSymbol* s, std::string_view list) {
  StavesData* st = arena_.make<StavesData>();
  // Attached before reading, so the entries found ahead of an error stay with the symbol.
  s->data = st;
  // Opening marks wait here for the next voice, while closing marks go on the last entry. In "[(A
  // B) C]" A gets 0x14, B 0x20 and C 0x08.
  uint8_t pending = 0;
  TextScan sc(list);
  auto fail = [&] { syntax_error("%%staves error", list.data() + sc.pos()); };
  while (!sc.done()) {
    char c = sc.peek();
    if (is_blank(c)) {
      sc.advance();
      continue;
    }
    if (is_alpha(c) || is_digit(c) || c == '_') {
      std::string_view name = sc.name();
      // A voice not yet declared is made here, so this list can settle the order of voice indices.
      int v = find_or_add_voice(name);
      if (st->n < max_staves_entries) {
        StavesEntry& e = st->entries[st->n++];
        e.voice = v;
        std::memcpy(e.name, voices_[static_cast<size_t>(v)].name, voice_name_max);
        e.flags = pending;
      }
      pending = 0;
      continue;
    }
    uint8_t open = c == '(' ? staves_open_paren : c == '[' ? staves_open_bracket
                 : c == '{' ? staves_open_brace : 0;
    uint8_t close = c == ')' ? staves_close_paren : c == ']' ? staves_close_bracket
                  : c == '}' ? staves_close_brace : c == '|' ? staves_bar : 0;
    if (open) {
      // A parenthesis may follow a waiting bracket or brace, but not another parenthesis; a
      // bracket or brace needs nothing waiting. So "[(" passes, while "((" and "{[" fail.
      bool after_open = c == '(' ? (pending & staves_open_paren) != 0 : pending != 0;
      if (after_open) return fail();
      pending |= open;
    } else if (close) {
      // A closing mark needs a voice before it, with no opening mark in between.
      if (st->n == 0 || pending) return fail();
      st->entries[st->n - 1].flags |= close;
    } else {
      return fail();
    }
    sc.advance();
  }
  if (pending) fail();
}

void AbcParser::set_current_voice(int v) {
  if (v < 0 || v >= voice_count_) return;
  current_voice_ = v;
  const ParserVoice& pv = voices_[static_cast<size_t>(v)];
  if (pv.unit_length) tune_unit_ = pv.unit_length;
}

// The overlay takes unit length and transposition from main at this moment; later changes to main
// don't reach it. main_voice links the two.
int AbcParser::add_overlay_voice(int main) {
  if (voice_count_ >= max_voices || main < 0 || main >= max_voices) return -1;
  if (voice_count_ == 0) voice_count_ = 1;  // the implicit first voice
  if (voice_count_ >= max_voices) return -1;
  const ParserVoice& m = voices_[static_cast<size_t>(main)];
  ParserVoice& pv = voices_[static_cast<size_t>(voice_count_)];
  pv = ParserVoice{};
  pv.name[0] = '&';
  pv.unit_length = m.unit_length ? m.unit_length : tune_unit_;
  pv.transpose = m.transpose;
  pv.main_voice = main;
  return voice_count_++;
}

void AbcParser::parse_inline_field(AbcTune* tune, std::string_view field) {
  // parse_info_field replaces cur_line_ with the field, so the music line is put back for the
  // positions of later errors.
  std::string_view line = cur_line_;
  ParseState before = state_;
  state_ = ParseState::inline_field;
  parse_info_field(tune, field);
  // A field that changed the state itself, as X: does, keeps its new state.
  if (state_ == ParseState::inline_field) state_ = before;
  cur_line_ = line;
}
