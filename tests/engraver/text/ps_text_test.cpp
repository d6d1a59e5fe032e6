// Text made PostScript string content: escapes, accent pairs, widths, limits.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engraver/char_tables.h"
#include "engraver/ps_text.h"

namespace {

struct Case {
  const char* in;
  const char* out;
  int encoding;
};

TEST(ToPsString, EscapesAndAccentPairs) {
  const Case cases[] = {
      {"a(b)c", "a\\(b\\)c", 1},
      {"{x}y", "xy", 1},
      {"back\\\\slash", "back\\\\slash", 1},
      {"a\\ b", "a b", 1},
      {"\\351t\\351", "\\351t\\351", 1},
      {"caf\\'e", "caf\xe9", 1},
      {"caf\\e'", "caf\xe9", 1},         // either order
      {"\\\"u", "\xfc", 1},
      {"\\ss", "\xdf", 1},
      {"\\cc", "\xe7", 1},
      {"\\cC", "\xc7", 1},
      {"\\O", "\xd8", 1},
      {"\\ore", "\xf8re", 1},
      {"\\`a\\^o\\~n", "\xe0\xf4\xf1", 1},
      {"\\qz", "qz", 1},                  // no such pair: the first character, then text
      {"\\<S", "\xa9", 2},                // S caron in Latin-2
      {"\\L/", "\xa3", 2},
      {"\\'e", "\xe9", 2},
      {"\\G(", "\xd0", 5},                // G breve in Latin-5
      {"\\A;", "\xa1", 6},
      {"end\\", "end", 1},
      {"tab\there", "tab\\011here", 1},
  };
  for (const Case& c : cases) {
    std::string out;
    to_ps_string(out, c.in, 100, c.encoding);
    EXPECT_EQ(out, c.out) << c.in << " in encoding " << c.encoding;
  }
}

TEST(ToPsString, CutsOnlyBetweenUnits) {
  // Room for 5 characters: an escape that does not fit whole is left out.
  std::string out;
  to_ps_string(out, "abcd(e", 6, 1);
  EXPECT_EQ(out, "abcd");
  out.clear();
  to_ps_string(out, "ab\\351\\351", 6, 1);
  EXPECT_EQ(out, "ab");
  out.clear();
  EXPECT_EQ(to_ps_string(out, "abc", 0, 1), 0.0f);
  EXPECT_EQ(out, "");
}

// True when s is the content of a PostScript string: no bare parenthesis, no
// control byte, every backslash starting a whole escape.
bool valid_string_content(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '(' || c == ')' || c < 32 || c == 127) return false;
    if (c != '\\') continue;
    if (i + 1 >= s.size()) return false;
    char n = s[i + 1];
    if (n == '(' || n == ')' || n == '\\') {
      ++i;
    } else if (n >= '0' && n <= '3' && i + 3 < s.size()) {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

TEST(ToPsString, RandomBytesGiveValidStringsWithinTheRoom) {
  std::mt19937 rng(11);
  const char alphabet[] = "ab(){}\\\\'\"^`~oOcC0123 7\x01\t\xe9\xff";
  for (int round = 0; round < 3000; ++round) {
    std::string in;
    size_t len = rng() % 40;
    for (size_t i = 0; i < len; ++i) in += alphabet[rng() % (sizeof alphabet - 1)];
    size_t size = 1 + rng() % 30;
    std::string out;
    to_ps_string(out, in, size, 1 + static_cast<int>(rng() % 6));
    ASSERT_LE(out.size(), size - 1) << in;
    ASSERT_TRUE(valid_string_content(out)) << in << " -> " << out;
  }
}

TEST(ToPsString, MeasuresWhatItWrites) {
  std::string out;
  // Times-Roman: a 444, ( 333, W 944; an accented letter as its base letter.
  EXPECT_NEAR(to_ps_string(out, "a(W", 100, 1), 0.444 + 0.333 + 0.944, 1e-4);
  out.clear();
  EXPECT_NEAR(to_ps_string(out, "\\'E\\351", 100, 1), 0.611 + 0.444, 1e-4);
}

TEST(CharWidth, UnknownAndControlCharactersCount500) {
  for (int c : {0, 1, 31, 127, 130, 159}) EXPECT_EQ(char_width(1, static_cast<unsigned char>(c)), 500) << c;
  EXPECT_EQ(char_width(1, 'm'), 778);
  EXPECT_EQ(char_width(0, 0xc6), 889);  // AE, encoding 0 as 1
  EXPECT_EQ(char_width(2, 0xa3), 611);  // L stroke
}

TEST(AccentMnemonic, EveryEncodingNamesItsLetters) {
  EXPECT_EQ(accent_mnemonic(1, 0xc0), "A!");
  EXPECT_EQ(accent_mnemonic(1, 0xc7), "C,");
  EXPECT_EQ(accent_mnemonic(1, 0xdf), "ss");
  EXPECT_EQ(accent_mnemonic(1, 0xd8), "O/");
  EXPECT_EQ(accent_mnemonic(1, 0xd7), "*X");
  EXPECT_EQ(accent_mnemonic(1, 0xa0), "NS");
  EXPECT_EQ(accent_mnemonic(1, 0xc5), "AA");  // ring: the letter doubled
  EXPECT_EQ(accent_mnemonic(3, 0xa9), "I.");
  EXPECT_EQ(accent_mnemonic(3, 0xb9), "i.");
  EXPECT_EQ(accent_mnemonic(1, 'a'), "");
}

}  // namespace
