/*
 * Feeds short tune bodies to the parser and compares the symbols it reads, printed as text, and
 * the messages it gives. A table runs one body line per case; separate tests cover what one line
 * cannot show, such as items that wait for a later line, overlay voices and the end of a tune. The
 * length reader is called directly. Durations count 1536 to a whole note, so 1/8 is 192.
 */
#include <gtest/gtest.h>

#include "tests/engraver/music/music_fixture.h"

namespace {

// After '+' come flag bits: 08 on the first note or rest of a line, 02 before a word break, 10 on
// grace notes. E ends a music line, and a lone '!' gives one too; a final backslash suppresses it.
// In a<<b the first note drops to 192/4 = 48 and the second gets the rest of the pair, 384 - 48 =
// 336.
struct ScanCase {
  const char* line;
  const char* symbols;
  const char* message;  // prefix of the one expected message, "" for none
};

// One body line (L:1/8) in, its symbols and message out.
const ScanCase scan_cases[] = {
    {"CDEF", "N16:192+08 N17:192 N18:192 N19:192 E", ""},
    {"a>b a<<b", "N28:288+08 b=1 N29:96+02 b=-1 N28:48 b=-2 N29:336 b=2 E", ""},
    {"a>>>>b", "N28:360+08 b=3 N29:24 b=-3 E", "Bad broken rhythm"},
    {"[gec]", "N23:192,25:192,27:192+08 E", ""},
    {"[c^e_g]2 [(c-e)]", "N23:384,^25:384,_27:384+0a N(23:192-,25:192) E", ""},
    {"[cdefgabc'd]", "N23:192,24:192,25:192,26:192,27:192,28:192,29:192,30:192+08 E",
     "Too many notes in chord"},
    {"[ce", "N23:192,25:192+08 E", "Chord not closed"},
    {"[]a", "B23 N28:192+08 E", ""},
    {"{/ag}b", "N28:384+30 N27:384+12 N29:192+08 E", ""},
    {"{ab", "N28:384+10 N29:384+12 E", "No end of grace note sequence"},
    {"{{a}", "N28:384+12 E", "Bad character"},
    {"}a", "N28:192+08 E", "Bad character"},
    {"|: :: |1 :|[2 |] [|] .|", "B14 B44 B1\"1\" B41 B2\"2\" B13 B23 B4 E", ""},
    {"|1,3 [\"da capo\"", "B1\"1,3\" B2\"da capo\" E", ""},
    {"||||||||||||a", "B11111111 N28:192+08 E", "Bar too long"},
    {"abc \\", "N28:192+08 N29:192 N23:192+02", ""},
    {"ab\\c", "N28:192+08 N29:192 N23:192 E", "'\\' ignored"},
    {"(3abc", "N28:192+08 t=3:2:3 N29:192 N23:192 E", ""},
    {"(5:3:4a (2a (4a (6a (8a", "N28:192+0a t=5:3:4 N28:192+02 t=2:3:2 N28:192+02 t=4:3:4 "
     "N28:192+02 t=6:2:6 N28:192 t=8:3:8 E", ""},
    {"(0a", "N28:192+08 E", "Invalid 'p' in tuplet"},
    {"(3:0a", "N28:192+08 E", "Invalid 'q' in tuplet"},
    {"(300a", "N28:192+08 E", "Invalid 'p' in tuplet"},
    {"a/0", "N28:192+08 E", "Bad length divisor"},
    {"a99999999", "N28:131072+08 E", ""},
    {"a1/2 a/// a3/4/3 a3/", "N28:96+0a N28:24+02 N28:48+02 N28:288 E", ""},
    {"a0 b", "N28:192+0e N29:192 E", ""},
    {"^^a __b =c", "N^^28:192+0a N__29:192+02 N=23:192 E", ""},
    {"^", "N^23:192+08 E", "Missing note after accidental"},
    {"c''''''''''''''", "N65:192+08 E", "Note out of range"},
    {"\"Am\"\"x\"c !trill!d Hc", "N23:192+0a g=Am\nx N24:192+02 d=-127 N23:192 d=H E", ""},
    {"!a!!b!!c!!d!!e!!f!!g!!h!c", "N23:192+08 d=-127-126-125-124-123-122-121 E",
     "Too many decorations for the note"},
    {"a !x b", "N28:192+0a E R0:192+03 N29:192 E", ""},
    {"!!a", "N28:192+08 E", ""},
    {"\"G\"|", "B1 g=G E", ""},
    {"a-a [ce]-[ce]", "N28:192-+08 N28:192~+02 N23:192-,25:192- N23:192~,25:192~ E", ""},
    {"a-b", "N28:192-+08 N29:192 E", "Bad tie"},
    {"|-", "B1 E", "Bad character"},
    {"a&b|c", "N28:192+0a &0:1 N29:192 B1 N23:192 E", ""},
    {"a&&b|", "N28:192+0a &1:1 N29:192 B1 E", ""},
    {"(&ab&cd&)e|", "&2:0 N28:192+08 N29:192+02 &0:1 N23:192 N24:192+02 &4:1 N25:192 B1 E", ""},
    {"a&)", "N28:192+08 E", "Bad end of voice overlay"},
    {"Z Z3 |// Z300", "Z1 Z3 B1 /2 Z300 E", ""},
    {"z2 x y (ab) a)", "R0:384+0a R0:192+03 R0:0+01 N28:192 s=1/0 N29:192+02 s=0/1 N28:192 s=0/1 E",
     ""},
    {"(y a", "R0:0+01 s=1/0 N28:192+08 E", ""},
    {")", "E", "Bad character"},
    {"a$b", "N28:192+08 N29:192 E", "Bad character"},
    {"[K:G]a [L:1/4]a", "N28:192+0a N28:384 E", ""},
    {"[K:G a", "E", "Escape sequence [..] not closed"},
    {"a*`b % c d", "N28:192+08 N29:192+02 E", ""},
    {"a \"open chord", "N28:192+0a E", "EOF reached while parsing guitar chord"},
};

class MusicLine : public testing::TestWithParam<ScanCase> {};

TEST_P(MusicLine, SymbolsAndMessage) {
  const ScanCase& c = GetParam();
  Music m(tune_with(c.line));
  EXPECT_EQ(m.dump(), c.symbols) << c.line;
  if (*c.message) {
    ASSERT_EQ(m.cap.all().size(), 1u) << c.line;
    // With start 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(m.cap.all()[0].rfind(c.message, 0), 0u) << m.cap.all()[0];
  } else {
    // The streamed text is evaluated only on failure, so all()[0] is read only when a message
    // exists.
    EXPECT_TRUE(m.cap.all().empty()) << c.line << ": " << m.cap.all()[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MusicLine, testing::ValuesIn(scan_cases));

TEST(MusicScan, PendingItemsCarryAcrossLines) {
  // The tie, chord and tuplet wait past line ends for a note, so the second a gets ~, t=3:2:3 and
  // g=C together. The chord text split over two lines keeps its line break.
  Music m(tune_with("a-\n\"C\"(3\na b c\n\"open\nchord\"d"));
  EXPECT_EQ(m.dump(),
            "N28:192-+08 E E N28:192~+0a t=3:2:3 g=C N29:192+02 N23:192 E E "
            "N24:192+08 g=open\nchord E");
}

// The tune ends the open chord: the next tune is read as it stands.
TEST(MusicScan, ChordOpenAtTheTuneEndLeavesTheNextTune) {
  Music m(tune_with("a \"open\nb") + "\nX:2\nT:u\nK:C\nc\"C\"d|\n");
  // The unclosed text is dropped and b, which lies inside it, gives no note.
  EXPECT_EQ(m.dump(), "N28:192+0a E E N23:192+08 N24:192 g=C B1 E");
  EXPECT_TRUE(m.cap.has("EOF reached while parsing guitar chord (line:7)")) << m.cap.all()[0];
  EXPECT_EQ(m.cap.all().size(), 1u);
}

// The blank before c puts 02 on b of the line above; a line end alone does not, as d shows.
TEST(MusicScan, LineBeginningWithABlankEndsTheWord) {
  Music m(tune_with("ab\n cd\nef"));
  EXPECT_EQ(m.dump(), "N28:192+08 N29:192+02 E N23:192+08 N24:192 E N25:192+08 N26:192 E");
}

// Without a q, these tuplets take the time of 3 in compound meter and of 2 otherwise, by the meter
// in force where they stand.
TEST(MusicScan, CompoundMeterGivesThreeForFiveSevenNine) {
  Music m(tune_with("(5a (7a [M:2/4] (9a [M:9/8] (5a", "M:6/8\n"));
  EXPECT_EQ(m.dump(), "N28:192+0a t=5:3:5 N28:192+02 t=7:3:7 N28:192+02 t=9:2:9 N28:192 t=5:3:5 E");
}

TEST(MusicScan, OverlayVoicesAreReusedPerMainVoice) {
  // The second '&' of a measure takes a new voice, the next measure the first again.
  Music m(tune_with("a&b&c|d&e|"));
  EXPECT_EQ(m.dump(), "N28:192+0a &0:1 N29:192+02 &0:2 N23:192 B1 N24:192+02 &0:1 N25:192 B1 E");
  EXPECT_EQ(m.parser.voice(2).main_voice, 0);
  EXPECT_STREQ(m.parser.voice(2).name, "&");
}

TEST(MusicScan, OverlayWithNoVoiceLeftIsDropped) {
  std::string body;
  for (int v = 0; v < 32; ++v) body += "[V:v" + std::to_string(v) + "]a";
  Music m(tune_with(body + "&b|c"));
  EXPECT_TRUE(m.cap.has_prefix("Too many voices"));
  std::string d = m.dump();
  // The refused overlay has voice -1; its b is skipped, and reading resumes at the bar line.
  EXPECT_EQ(d.substr(d.rfind('&')), "&0:-1 B1 N23:192 E");
}

TEST(MusicScan, OverlayTakesUnitLengthOfItsMainVoice) {
  // Under L:1/16 a lasts 96; the header's L:1/4 would make b 384.
  Music m("X:1\nL:1/4\nK:C\nV:1\n[L:1/16]a&b|\n");
  EXPECT_EQ(m.dump(), "N28:96+0a &0:1 N29:96 B1 E");
}

// The result is the length times 1536, so "1/3c" gives 512 and leaves c unread. A divisor of 0 or
// 7 is bad: the length falls back to 1536, yet its whole text is consumed. Huge numbers stop at
// 2^20, which at a unit of 192 becomes the 131072 of a99999999 in the table.
TEST(MusicScan, LengthReader) {
  struct Case {
    const char* text;
    int mult;
    size_t used;
    bool bad;
  } cases[] = {{"", 1536, 0, false},     {"2", 3072, 1, false},   {"/", 768, 1, false},
               {"//", 384, 2, false},    {"3/2", 2304, 3, false}, {"/0", 1536, 2, true},
               {"/7/2", 1536, 4, true},  {"1/3c", 512, 3, false}, {"99999999", 1 << 20, 8, false}};
  for (const Case& c : cases) {
    LengthRead r = read_length(c.text);
    EXPECT_EQ(r.mult, c.mult) << c.text;
    EXPECT_EQ(r.used, c.used) << c.text;
    EXPECT_EQ(r.bad_divisor, c.bad) << c.text;
  }
}

}  // namespace
