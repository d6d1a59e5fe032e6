/*
 * Keeps a fixed-size table of named marks whose procedure names and texts sit in two separate slot
 * arrays, so that several entries can share one slot. The constructor fills the built-in rows,
 * parse_definition adds or replaces entries, and map turns a symbol's letters and user names into
 * table indexes that the placement code looks up again. Index 0 stands for no decoration all the
 * way through, which lets a failed lookup travel on as an ordinary value. The default letter map
 * depends on the order of the built-in rows, and the beat length of a meter is worked out here as
 * well.
 */
#include "engraver/decorations.h"

#include <cstdlib>
#include <limits>

#include "engraver/abc_parse.h"
#include "engraver/messages.h"
#include "engraver/ps_format.h"
#include "engraver/ps_string.h"
#include "engraver/text_scan.h"

namespace {

const char* const builtin_functions[ps_function_builtin] = {
    "stc",  "emb",   "sld",  "grm",  "umrd", "lmrd", "hld",    "trl",   "upb",   "dnb", "cpu",
    "fng",  "dacs",  "pf",   "sfz",  "thumb", "coda", "sgno",  "brth",  "cresc", "dplus",
    "accent", "turn", "turnx", "lphr", "mphr", "sphr", "arp",  "ltr",   "wedge", "opend", "snap",
    "dim"};

// The procedure is given by name and turned into a slot number by the constructor. A name missing
// from builtin_functions would leave the entry without a procedure and raise no error.
struct BuiltinRow {
  const char* name;
  DecoKind kind;
  const char* function;  // null: none
  int8_t h, wl, wr;
  uint8_t text;
};

constexpr uint8_t own = deco_text_own_name;
// Slot of strings_ that the constructor fills with "FINE"; the two must stay in step.
constexpr uint8_t fine_text = 1;
using K = DecoKind;

// Row i becomes entry i + 1, and the BuiltinDeco constants and default_letters count on that
// order: "slide" is row 12 and so entry 13, deco_slide. A new row belongs at the end, with
// deco_builtin raised. The start of a pair has no procedure and stands directly before its end, as
// starts_pair expects. A name listed twice, such as "emphasis", is found at its first row.
const BuiltinRow builtin_rows[deco_builtin] = {
    {"dot", K::near_head, "stc", 4, 0, 0, 0},
    {"roll", K::above, "cpu", 10, 0, 0, 0},
    {"fermata", K::above, "hld", 12, 0, 0, 0},
    {"emphasis", K::above, "accent", 8, 0, 0, 0},
    {"lowermordent", K::above, "lmrd", 10, 0, 0, 0},
    {"coda", K::above, "coda", 22, 0, 0, 0},
    {"uppermordent", K::above, "umrd", 10, 0, 0, 0},
    {"segno", K::above, "sgno", 20, 0, 0, 0},
    {"trill", K::above, "trl", 11, 0, 0, 0},
    {"upbow", K::above, "upb", 10, 0, 0, 0},
    {"downbow", K::above, "dnb", 9, 0, 0, 0},
    {"gmark", K::above, "grm", 6, 0, 0, 0},
    {"slide", K::slide, "sld", 3, 7, 0, 0},
    {"tenuto", K::near_head, "emb", 4, 0, 0, 0},
    {"crescendo(", K::hairpin, nullptr, 20, 0, 0, 0},
    {"crescendo)", K::hairpin, "cresc", 20, 0, 0, 0},
    {"diminuendo(", K::hairpin, nullptr, 20, 0, 0, 0},
    {"diminuendo)", K::hairpin, "dim", 20, 0, 0, 0},
    {"breath", K::above, "brth", 0, 0, 0, 0},
    {"longphrase", K::above, "lphr", 0, 0, 0, 0},
    {"mediumphrase", K::above, "mphr", 0, 0, 0, 0},
    {"shortphrase", K::above, "sphr", 0, 0, 0, 0},
    {"invertedfermata", K::above, "hld", 12, 0, 0, 0},
    {"arpeggio", K::arpeggio, "arp", 0, 10, 0, 0},
    {"invertedturn", K::above, "turn", 10, 0, 0, 0},
    {"invertedturnx", K::above, "turnx", 10, 0, 0, 0},
    {"0", K::above, "fng", 8, 0, 0, own},
    {"1", K::above, "fng", 8, 0, 0, own},
    {"2", K::above, "fng", 8, 0, 0, own},
    {"3", K::above, "fng", 8, 0, 0, own},
    {"4", K::above, "fng", 8, 0, 0, own},
    {"5", K::above, "fng", 8, 0, 0, own},
    {"+", K::above, "dplus", 7, 0, 0, 0},
    {"accent", K::above, "accent", 8, 0, 0, 0},
    {"D.C.", K::above, "dacs", 16, 0, 0, own},
    {"D.S.", K::above, "dacs", 16, 0, 0, own},
    {"emphasis", K::above, "accent", 8, 0, 0, 0},
    {"fine", K::above, "dacs", 16, 0, 0, fine_text},
    {"f", K::dynamic, "pf", 20, 2, 2, 0},
    {"ff", K::dynamic, "pf", 20, 2, 5, 0},
    {"fff", K::dynamic, "pf", 20, 2, 8, 0},
    {"ffff", K::dynamic, "pf", 20, 2, 11, 0},
    {"mf", K::dynamic, "pf", 20, 2, 5, 0},
    {"mordent", K::above, "lmrd", 10, 0, 0, 0},
    {"open", K::above, "opend", 10, 0, 0, 0},
    {"p", K::dynamic, "pf", 20, 2, 2, 0},
    {"pp", K::dynamic, "pf", 20, 2, 5, 0},
    {"ppp", K::dynamic, "pf", 20, 2, 8, 0},
    {"pppp", K::dynamic, "pf", 20, 2, 11, 0},
    {"pralltriller", K::above, "umrd", 10, 0, 0, 0},
    {"sfz", K::dynamic, "sfz", 20, 2, 8, 0},
    {"turn", K::above, "turn", 10, 0, 0, 0},
    {"wedge", K::above, "wedge", 8, 0, 0, 0},
    {"turnx", K::above, "turnx", 10, 0, 0, 0},
    {"trill(", K::long_trill, nullptr, 8, 0, 0, 0},
    {"trill)", K::long_trill, "ltr", 8, 0, 0, 0},
    {"snap", K::above, "snap", 14, 0, 0, 0},
    {"thumb", K::above, "thumb", 14, 0, 0, 0},
};

// function_name returns a reference, so its empty result has to be an object that outlives the
// call.
const std::string no_text;

// A whole word as an int; false for anything else. Values beyond int are
// clamped, the range checks of the caller then refuse them.
bool whole_int(std::string_view word, int& value) {
  if (word.empty()) return false;
  size_t i = word[0] == '-' || word[0] == '+' ? 1 : 0;
  // A sign with no digit after it is not a number.
  if (i == word.size()) return false;
  long long v = 0;
  for (; i < word.size(); ++i) {
    if (!is_digit(word[i])) return false;
    // v stops growing once it has reached the int maximum, so a long run of digits cannot overflow
    // it, while the characters left are still checked. For "99999999999" v stops at 9999999999 and
    // is then cut to 2147483647.
    if (v < std::numeric_limits<int>::max()) v = v * 10 + (word[i] - '0');
  }
  if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
  value = static_cast<int>(word[0] == '-' ? -v : v);
  return true;
}

// Longest name or procedure name that parse_definition accepts.
constexpr size_t deco_word_max = 15;

// The slot from first on that holds value, else the first free one (is_new);
// -1 when there is neither.
template <size_t N>
int slot_for(const std::array<std::string, N>& slots, int first, std::string_view value, bool& is_new) {
  // The first gap is only remembered while the search goes on to the end, so a value stored behind
  // a gap is found and not entered twice. is_new is written only when the value was not found, so
  // callers set it to false beforehand.
  int free_slot = -1;
  for (int i = first; i < static_cast<int>(N); ++i) {
    const std::string& s = slots[static_cast<size_t>(i)];
    if (s == value) return i;
    if (s.empty() && free_slot < 0) free_slot = i;
  }
  is_new = free_slot >= 0;
  return free_slot;
}

}  // namespace

DecoTable::DecoTable() {
  // The slots from ps_function_builtin on stay empty and are the free ones parse_definition hands
  // out.
  for (int i = 0; i < ps_function_builtin; ++i) functions_[static_cast<size_t>(i)] = builtin_functions[i];
  strings_[fine_text] = "FINE";
  for (int i = 0; i < deco_builtin; ++i) {
    const BuiltinRow& r = builtin_rows[i];
    // Entry 0 is skipped and keeps its defaults, so it can serve as the answer for a bad index.
    DecoDef& d = entries_[static_cast<size_t>(i + 1)];
    d.name = r.name;
    d.kind = r.kind;
    d.h = r.h;
    d.wl = r.wl;
    d.wr = r.wr;
    d.text = r.text;
    d.function = no_ps_function;
    if (r.function == nullptr) continue;
    for (int f = 0; f < ps_function_builtin; ++f)
      if (functions_[static_cast<size_t>(f)] == r.function) d.function = static_cast<uint8_t>(f);
  }
}

const DecoDef& DecoTable::entry(int i) const {
  return i > 0 && i < deco_entries ? entries_[static_cast<size_t>(i)] : entries_[0];
}

// The empty name is refused first because free entries have empty names and would match it.
int DecoTable::find(std::string_view name) const {
  if (name.empty()) return 0;
  for (int i = 1; i < deco_entries; ++i)
    if (entries_[static_cast<size_t>(i)].name == name) return i;
  return 0;
}

int DecoTable::decoration_index(std::string_view name, Messages& msg) const {
  int i = find(name);
  if (i == 0) msg.say("Decoration %.*s not treated", static_cast<int>(name.size()), name.data());
  return i;
}

const std::string& DecoTable::function_name(uint8_t slot) const {
  // no_ps_function is 255, beyond the 64 slots, so an entry without a procedure gets the empty
  // name here.
  return slot < ps_function_slots ? functions_[slot] : no_text;
}

std::string_view DecoTable::text(int i) const {
  const DecoDef& d = entry(i);
  // The view points into the table and holds only until the entry is redefined.
  if (d.text == deco_text_own_name) return d.name;
  if (d.text > 0 && d.text < deco_string_slots) return strings_[d.text];
  return {};
}

// Nothing marks a pair explicitly: a start is a named entry without a procedure, followed directly
// by a named entry of the same kind. Entry 15, "crescendo(", qualifies because entry 16 is also a
// hairpin. Entries added by parse_definition are judged the same way.
bool DecoTable::starts_pair(int i) const {
  if (i <= 0 || i + 1 >= deco_entries) return false;
  const DecoDef& a = entries_[static_cast<size_t>(i)];
  const DecoDef& b = entries_[static_cast<size_t>(i + 1)];
  return !a.name.empty() && a.function == no_ps_function && !b.name.empty() && b.kind == a.kind;
}

// Reads name, kind, procedure, h, wl and wr, then an optional text. Every check and slot search
// comes before the first store, so a refused line changes nothing.
void DecoTable::parse_definition(std::string_view value, Messages& msg) {
  // Copy for the messages only; the parsing works on the value itself.
  std::string shown = without_control_bytes(value);
  const char* v = shown.c_str();
  TextScan s(value);
  std::string_view words[6];
  int fields = 0;
  int nums[4] = {};  // kind, h, wl, wr
  for (; fields < 6; ++fields) {
    std::string_view w = s.word();
    bool ok = !w.empty();
    if (ok && (fields == 0 || fields == 2)) ok = w.size() <= deco_word_max;
    if (ok && fields == 1) ok = whole_int(w, nums[0]);
    // Fields 3 to 5 land in nums[1] to nums[3], since the procedure name at field 2 takes no
    // number.
    if (ok && fields >= 3) ok = whole_int(w, nums[fields - 2]);
    if (!ok) break;
    words[fields] = w;
  }
  if (fields < 6) {
    msg.say("Invalid deco %s", v);
    return;
  }
  int kind = nums[0], h = nums[1], wl = nums[2], wr = nums[3];
  // The range check makes the later cast to DecoKind valid.
  if (kind < 0 || kind >= deco_kind_count) {
    msg.say("%%%%deco: bad C function index (%s)", v);
    return;
  }
  if (h < 0 || wl < 0 || wr < 0) {
    msg.say("%%%%deco: cannot have a negative value (%s)", v);
    return;
  }
  // These limits also keep the three values within the int8_t members of DecoDef.
  if (h > 50 || wl > 30 || wr > 30) {
    msg.say("%%%%deco: abnormal h/wl/wr value (%s)", v);
    return;
  }
  // What follows the sixth word is the text, so it may contain blanks.
  s.skip_blanks();
  std::string_view text = s.rest();
  std::string_view name = words[0];

  // A known name keeps its index, so letters mapped to a built-in mark draw the new definition.
  int slot = find(name);
  if (slot == 0) {
    for (int i = 1; i < deco_entries && slot == 0; ++i)
      if (entries_[static_cast<size_t>(i)].name.empty()) slot = i;
  }
  if (slot == 0) {
    msg.say("Decoration %.*s unknown", static_cast<int>(name.size()), name.data());
    return;
  }

  uint8_t function = no_ps_function;
  int free_function = -1;
  // A lone "-" means that the entry draws nothing itself, as for the start of a pair.
  if (words[2] != "-") {
    bool is_new = false;
    int f = slot_for(functions_, 0, words[2], is_new);
    if (f < 0) {
      msg.say("Too many postscript functions");
      return;
    }
    function = static_cast<uint8_t>(f);
    // A new name is only noted here, because the text below can still be refused.
    if (is_new) free_function = f;
  }

  uint8_t text_index = deco_text_none;
  int free_string = -1;
  // A text equal to the name needs no string slot. The marker 127 cannot clash with a slot number,
  // which is at most 31.
  if (!text.empty() && text == name) {
    text_index = deco_text_own_name;
  } else if (!text.empty()) {
    bool is_new = false;
    int t = slot_for(strings_, 1, text, is_new);
    if (t < 0) {
      msg.say("Too many decoration strings");
      return;
    }
    text_index = static_cast<uint8_t>(t);
    if (is_new) free_string = t;
  }

  // Nothing can fail from here on. Slots that a replaced entry used keep their contents, since
  // other entries may share them.
  if (free_function >= 0) functions_[static_cast<size_t>(free_function)] = words[2];
  if (free_string >= 0) strings_[static_cast<size_t>(free_string)] = text;
  DecoDef& d = entries_[static_cast<size_t>(slot)];
  d.name = name;
  d.kind = static_cast<DecoKind>(kind);
  d.function = function;
  d.h = static_cast<int8_t>(h);
  d.wl = static_cast<int8_t>(wl);
  d.wr = static_cast<int8_t>(wr);
  d.text = text_index;
}

DecoIndexes DecoTable::map_decorations(const DecoList& list, const LetterMap& letters,
                                       const AbcParser& parser, int line, Messages& msg) const {
  return map(list, letters, parser, line, &msg);
}

// A null message sink turns the reports off; the line number is then unused.
DecoIndexes DecoTable::map_quietly(const DecoList& list, const LetterMap& letters, const AbcParser& parser) const {
  return map(list, letters, parser, 0, nullptr);
}

DecoIndexes DecoTable::map(const DecoList& list, const LetterMap& letters, const AbcParser& parser, int line,
                           Messages* msg) const {
  DecoIndexes out;
  out.n = list.n <= max_note_decos ? list.n : max_note_decos;
  // Going backwards reports the last unknown mark first; the results still keep the written order.
  for (int i = out.n - 1; i >= 0; --i) {
    int code = list.d[i];
    int index = 0;
    // Negative codes are user names: -128 is name 0 and -1 is name 127.
    if (code < 0) {
      const char* name = parser.deco_name(code + 128);
      if (name != nullptr) index = msg ? decoration_index(name, *msg) : find(name);
    } else {
      index = letters[static_cast<size_t>(code)];
      if (index == 0 && msg) msg->say("Notation '%c' not treated (line %d)", static_cast<char>(code), line);
    }
    // An index beyond the table, which a letter map could hold, becomes 0.
    out.d[i] = static_cast<uint8_t>(index < deco_entries ? index : 0);
  }
  return out;
}

const LetterMap& default_letters() {
  static const LetterMap map = [] {
    LetterMap m{};
    const char letters[] = ".RHLMOPSTuv~J";
    // The position in the string gives the entry: '.' is 1 (dot), 'R' is 2 (roll) and 'J' is 13
    // (slide). Other letters stay 0.
    for (int i = 0; letters[i] != '\0'; ++i) m[static_cast<unsigned char>(letters[i])] = static_cast<uint8_t>(i + 1);
    return m;
  }();
  return map;
}

int meter_beat(const MeterData& meter) {
  // Without a meter the beat is 384 units, as for a top that begins with 'C'.
  if (meter.n_entries <= 0) return 384;
  const MeterEntry& e = meter.entries[0];
  int n = 0;
  int t = 0;
  read_int(e.bot, n);
  read_int(e.top, t);
  if (e.top[0] == 'C' || n <= 0) return 384;
  // Compound meters count three of the lower notes as one beat: 6/8 gives 576, while 3/8 fails t >
  // 5 and gives whole_note / 8.
  if (n > 7 && t > 5 && t % 3 == 0) return 576;
  return whole_note / n;
}
