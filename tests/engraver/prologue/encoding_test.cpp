// The encoding vectors: 256 glyph names in the ISO layouts, and every
// character of every encoding shown by Ghostscript.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engraver/prologue.h"

namespace {

// Splits the written vector at white space and collects the names between the brackets, without
// their slash. The vector's own name comes before "[", while open is still false, so it is not
// counted. Names must be separated by white space: two run together would count as one.
std::vector<std::string> vector_names(int encoding) {
  std::string out;
  write_encoding_vector(out, encoding);
  std::istringstream in(out);
  std::string tok;
  std::vector<std::string> names;
  bool open = false;
  while (in >> tok) {
    if (tok == "[") open = true;
    else if (tok == "]") break;
    else if (open && tok.size() > 1 && tok[0] == '/') names.push_back(tok.substr(1));
  }
  return names;
}

TEST(EncodingVector, EncodingZeroWritesNothing) {
  std::string out;
  write_encoding_vector(out, 0);
  EXPECT_EQ(out, "");
}

TEST(EncodingVector, EveryEncodingHas256NamesUnderItsOwnName) {
  for (int e = 1; e <= 6; ++e) {
    std::string out;
    write_encoding_vector(out, e);
    // rfind with start 0 can match at the very beginning only, so the result 0 means that the text
    // starts with this header.
    EXPECT_EQ(out.rfind("/ISOLatin" + std::to_string(e) + "Encoding [\n", 0), 0u) << e;
    EXPECT_EQ(out.substr(out.size() - 6), "] def\n") << e;
    EXPECT_EQ(vector_names(e).size(), 256u) << e;
  }
}

struct Slot {
  int encoding, position;
  const char* name;
};

// Times-Roman gets a re-encoded copy through mkfontext and is selected under the -ISO name; Symbol
// is selected directly, as its glyphs are not Latin letters. The last argument becomes the number
// in /F3 and /F0.
TEST(FontDefinition, SymbolIsNeverReencoded) {
  std::string sym, times;
  write_font_definition(sym, "Symbol", 3);
  write_font_definition(times, "Times-Roman", 0);
  EXPECT_EQ(sym, "/F3{dup 0.8 mul /fh exch def /Symbol exch selectfont}!\n");
  EXPECT_EQ(times,
            "/Times-Roman-ISO /Times-Roman mkfontext\n"
            "/F0{dup 0.8 mul /fh exch def /Times-Roman-ISO exch selectfont}!\n");
}

TEST(EncodingVector, GlyphsStandWhereTheChartsPutThem) {
  const Slot slots[] = {
      {1, 0, ".notdef"},       {1, 31, ".notdef"},      {1, 32, "space"},
      {1, 39, "quoteright"},   {1, 96, "quoteleft"},    {1, 126, "asciitilde"},
      {1, 127, ".notdef"},     {1, 143, ".notdef"},     {1, 144, "dotlessi"},
      {1, 153, ".notdef"},     {1, 159, "caron"},       {1, 160, "space"},
      {1, 215, "multiply"},    {1, 223, "germandbls"},  {1, 233, "eacute"},
      {1, 255, "ydieresis"},   {2, 163, "Lslash"},      {2, 169, "Scaron"},
      {2, 213, "Ohungarumlaut"}, {2, 255, "dotaccent"}, {3, 161, "Hbar"},
      {3, 165, "yen"},         {3, 169, "Idotaccent"},  {3, 195, "Atilde"},
      {3, 197, "Cdotaccent"},  {3, 254, "scircumflex"}, {4, 162, "kgreenlandic"},
      {4, 189, "Eng"},         {4, 242, "omacron"},     {5, 208, "Gbreve"},
      {5, 221, "Idotaccent"},  {5, 222, "Scedilla"},    {5, 253, "dotlessi"},
      {5, 255, "ydieresis"},   {6, 161, "Aogonek"},     {6, 174, "kra"},
      {6, 191, "eng"},         {6, 255, "umacron"},     {6, 240, "eth"},
  };
  for (const Slot& s : slots) {
    auto names = vector_names(s.encoding);
    // Fatal on purpose: positions run up to 255, and a shorter vector would be indexed past its
    // end below.
    ASSERT_EQ(names.size(), 256u);
    EXPECT_EQ(names[static_cast<size_t>(s.position)], s.name)
        << "encoding " << s.encoding << " position " << s.position;
  }
}

TEST(EncodingVector, EveryCharacterOfEveryEncodingRenders) {
  if (std::system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's files.
  fs::path dir = fs::path(::testing::TempDir()) / ("engrave_enc_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Encoding 0 re-encodes with the interpreter's own ISOLatin1Encoding.
  for (int e = 0; e <= 6; ++e) {
    std::string ps = "%!PS-Adobe-3.0\n%%BeginSetup\n";
    write_short_definitions(ps);
    write_encoding_vector(ps, e);
    // The order matters to the interpreter: mkfontext has to be defined before the Times-Roman
    // definition below, which calls it as the setup is executed.
    write_mkfontext(ps, e);
    write_font_definition(ps, "Times-Roman", 0);
    write_font_definition(ps, "Symbol", 1);
    ps += "%%EndSetup\n%%Page: 1 1\n12 F0 20 700 M ";
    std::string line;
    for (int c = 32; c < 256; ++c) {
      char oct[8];
      // Every code is written as an octal escape, so parentheses and backslashes cannot end or
      // alter the PostScript string: code 40, "(", becomes \050.
      std::snprintf(oct, sizeof oct, "\\%03o", c);
      line += oct;
      // Codes 63, 95 and so on up to 255 each complete a row of 32, giving seven rows. After show,
      // the x of the current point is dropped and 14 is taken from its y, so the rows start at x
      // 20 with y going from 700 down to 616.
      if (c % 32 == 31) {
        ps += "(" + line + ") show 20 currentpoint exch pop 14 sub M\n";
        line.clear();
      }
    }
    ps += "12 F1 (abc) show showpage\n%%EOF\n";
    fs::path src = dir / "enc.ps";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // gs opens it.
    std::ofstream(src) << ps;
    std::string err = (dir / "err").string();
    // The nullpage device interprets the page without producing output. Both output streams go to
    // one file, which must stay empty: a message fails the test even when gs exits with 0.
    std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + src.string() +
                      "' >'" + err + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "encoding " << e;
    std::ifstream in(err);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "") << "encoding " << e;
  }
  fs::remove_all(dir);
}

}  // namespace
