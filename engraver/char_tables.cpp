/*
 * Answers questions about characters in six encodings: how wide one is, which two-character
 * mnemonic stands for it, and which character a mnemonic means. All answers come from tables
 * derived once from the glyph names of each encoding, so widths and mnemonics follow the names
 * that glyph_name gives. Names are looked up whole first, then split into a letter and an accent
 * suffix.
 */
#include "engraver/char_tables.h"

#include <array>
#include <string>

#include "engraver/prologue.h"

namespace {

// Times-Roman widths of the ASCII glyphs, 32 to 126.
constexpr short ascii_widths[95] = {
    250, 333, 408, 500, 500, 833, 778, 333, 333, 333, 500, 564, 250, 333, 250, 278,  // space-/
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444,  // 0-?
    921, 722, 667, 667, 722, 611, 556, 722, 722, 333, 389, 722, 611, 889, 722, 722,  // @-O
    556, 722, 667, 556, 611, 722, 722, 944, 722, 722, 611, 333, 278, 333, 469, 500,  // P-_
    333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778, 500, 500,  // `-o
    500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541};      // p-~

// The mnemonic needs two characters, since build copies exactly the first two. Names that share
// one, such as Dcroat and Dbar, can be told apart only by the encoding in use.
struct Named {
  const char* glyph;
  short width;
  const char* mnemonic;
};

// Glyphs of the upper halves that are not a letter with an accent.
constexpr Named named[] = {
    {"space", 250, "NS"},        {"exclamdown", 333, "!I"},    {"cent", 500, "Ct"},
    {"sterling", 500, "Pd"},     {"currency", 500, "Cu"},      {"yen", 500, "Ye"},
    {"brokenbar", 200, "BB"},    {"section", 500, "SE"},       {"dieresis", 333, "':"},
    {"copyright", 760, "Co"},    {"ordfeminine", 276, "-a"},   {"guillemotleft", 500, "<<"},
    {"logicalnot", 564, "NO"},   {"hyphen", 333, "--"},        {"registered", 760, "Rg"},
    {"macron", 333, "'m"},       {"degree", 400, "DG"},        {"plusminus", 564, "+-"},
    {"twosuperior", 300, "2S"},  {"threesuperior", 300, "3S"}, {"acute", 333, "''"},
    {"mu", 500, "My"},           {"paragraph", 453, "PI"},     {"periodcentered", 250, ".M"},
    {"cedilla", 333, "',"},      {"onesuperior", 300, "1S"},   {"ordmasculine", 310, "-o"},
    {"guillemotright", 500, ">>"}, {"onequarter", 750, "14"},  {"onehalf", 750, "12"},
    {"threequarters", 750, "34"}, {"questiondown", 444, "?I"}, {"multiply", 564, "*X"},
    {"divide", 564, "-:"},       {"germandbls", 500, "ss"},    {"AE", 889, "AE"},
    {"ae", 667, "ae"},           {"Eth", 722, "D-"},           {"eth", 500, "d-"},
    {"Thorn", 556, "TH"},        {"thorn", 500, "th"},         {"Oslash", 722, "O/"},
    {"oslash", 500, "o/"},       {"Lslash", 611, "L/"},        {"lslash", 278, "l/"},
    {"Dcroat", 722, "D/"},       {"dcroat", 500, "d/"},        {"Dbar", 722, "D/"},
    {"dbar", 500, "d/"},         {"Hbar", 722, "H/"},          {"hbar", 500, "h/"},
    {"Tbar", 611, "T/"},         {"tbar", 278, "t/"},          {"dotlessi", 278, "i."},
    {"kgreenlandic", 500, "kk"}, {"kra", 500, "kk"},           {"Eng", 722, "NG"},
    {"eng", 500, "ng"},          {"breve", 333, "'("},         {"ogonek", 333, "';"},
    {"caron", 333, "'<"},        {"dotaccent", 333, "'."},     {"hungarumlaut", 333, "'\""},
    {"ring", 333, "'0"},
};

// Accent suffixes of glyph names and the mark that stands for them; the ring
// is written as the letter doubled.
struct Accent {
  // Compared with everything after the first letter of the glyph name, so it has to match in full.
  const char* suffix;
  char mark;
};
constexpr Accent accents[] = {
    {"grave", '!'}, {"acute", '\''}, {"circumflex", '>'}, {"tilde", '?'},    {"dieresis", ':'},
    {"cedilla", ','}, {"ring", 0},   {"caron", '<'},      {"breve", '('},    {"ogonek", ';'},
    {"dotaccent", '.'}, {"macron", '-'}, {"hungarumlaut", '"'},
};

// Widths are indexed by the character itself, mnemonics by the character minus 160. A pair of
// zeros means that the character has no mnemonic.
struct Table {
  std::array<short, 256> width{};
  std::array<std::array<char, 2>, 96> mnemonic{};
};

// Characters without a known glyph keep width 500 and an empty mnemonic, as do control characters
// and 127 to 159. The ASCII part is the same for every encoding.
Table build(int encoding) {
  Table t;
  t.width.fill(500);
  for (int c = 32; c <= 126; ++c) t.width[static_cast<size_t>(c)] = ascii_widths[c - 32];
  for (int c = 160; c <= 255; ++c) {
    std::string_view g = glyph_name(encoding, c);
    auto& m = t.mnemonic[static_cast<size_t>(c - 160)];
    short w = 500;
    bool found = false;
    for (const Named& n : named)
      if (g == n.glyph) {
        w = n.width;
        m = {n.mnemonic[0], n.mnemonic[1]};
        found = true;
        break;
      }
    // The letter test also keeps the index into ascii_widths within range below.
    if (!found && g.size() > 1 && ((g[0] >= 'A' && g[0] <= 'Z') || (g[0] >= 'a' && g[0] <= 'z'))) {
      std::string_view rest = g.substr(1);
      for (const Accent& a : accents)
        if (rest == a.suffix) {
          // The accented glyph takes the width of its bare letter. "eacute" splits into e and
          // "acute", giving width 444 and the mnemonic e followed by an apostrophe; "aring" has
          // mark 0 and becomes "aa".
          int base = static_cast<unsigned char>(g[0]);
          w = ascii_widths[base - 32];
          m = {g[0], a.mark ? a.mark : g[0]};
          break;
        }
    }
    t.width[static_cast<size_t>(c)] = w;
  }
  return t;
}

const Table& table(int encoding) {
  // Built on the first call for all six encodings and kept until the program ends; initialization
  // of a local static is thread-safe. The views that accent_mnemonic returns rely on this
  // lifetime.
  static const std::array<Table, 6> tables = [] {
    std::array<Table, 6> all;
    for (int e = 1; e <= 6; ++e) all[static_cast<size_t>(e - 1)] = build(e);
    return all;
  }();
  // Encodings count from 1; a number outside 1 to 6 is treated as 1, so the index stays valid.
  int e = encoding >= 1 && encoding <= 6 ? encoding : 1;
  return tables[static_cast<size_t>(e - 1)];
}

}  // namespace

int char_width(int encoding, unsigned char c) { return table(encoding).width[c]; }

// The view is empty below 160 and for characters without a mnemonic. Otherwise it has two
// characters and no terminating NUL, so it must be used with its length.
std::string_view accent_mnemonic(int encoding, unsigned char c) {
  if (c < 160) return {};
  const auto& m = table(encoding).mnemonic[static_cast<size_t>(c - 160)];
  if (m[0] == 0) return {};
  return std::string_view(m.data(), 2);
}

// Accepts the pair in either order, so "e:" and ":e" find the same character, and the lowest
// matching code wins. 0 means not found and cannot be mistaken for a match, as matches start at
// 160.
unsigned char char_of_mnemonic(int encoding, char a, char b) {
  const Table& t = table(encoding);
  for (int i = 0; i < 96; ++i) {
    const auto& m = t.mnemonic[static_cast<size_t>(i)];
    if ((m[0] == a && m[1] == b) || (m[0] == b && m[1] == a)) return static_cast<unsigned char>(160 + i);
  }
  return 0;
}
