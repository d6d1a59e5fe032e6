/*
 * Checks how chord and scale definitions are read from text, and how they are turned into key
 * degrees, circle positions, row colours and display names. The parser cases feed literal text
 * through parse() and compare one string from summary(), so entries, their order and the reported
 * messages are checked together. The row and name cases also use parse() to make their entries, so
 * a parser failure shows up there too. No window or X server is needed.
 */
#include "app/window/chords_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace {

// Reads the text through an in-memory FILE. The result of read_scale_entries is ignored on
// purpose: after a format error the entries read so far are still returned. If the stream can't be
// opened, the vector is empty.
std::vector<ScaleEntry> parse(const std::string& text) {
  std::vector<ScaleEntry> out;
  // fmemopen takes a non-const pointer, but mode "r" never writes. The stream uses the string's
  // own bytes, so it is closed while text still lives.
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!f) return out;
  read_scale_entries(f, out);
  std::fclose(f);
  return out;
}

// Lists the semitones whose flag is set, so flags 0, 4 and 7 give "0,4,7".
std::string notes_of(const ScaleEntry& e) {
  std::string s;
  for (int i = 0; i < scale_notes; ++i)
    if (e.notes[i]) s += (s.empty() ? "" : ",") + std::to_string(i);
  return s;
}

// Every entry as "name|notes|type|two-octave", the messages after them.
std::string summary(const std::string& text) {
  // The capture has to exist before parse() runs, or the messages of the reader would be missed.
  MessageCapture cap;
  std::string s;
  for (const ScaleEntry& e : parse(text))
    s += e.name + "|" + notes_of(e) + "|" + std::to_string(e.type) + (e.two_octaves ? "|2" : "") + ";";
  for (const std::string& m : cap.copy()) s += " !" + m;
  return s;
}

struct ParseCase {
  const char* text;
  const char* expect;
};

TEST(ChordsFile, ReadsEntries) {
  // The type is 1 for chord, 2 for scale and 0 for "no" or a missing word. Note 12 alone leaves an
  // entry at one octave, while 12 with 23 marks it as two. A tab inside quotes becomes a space,
  // and a name is cut to 30 characters.
  const ParseCase cases[] = {
      {"maj 0,4,7 chord\ndim7 0,3,6,9 chord\nfifth 0,7\n",
       "maj|0,4,7|1;dim7|0,3,6,9|1;fifth|0,7|0;"},
      {"\"major scale\" 0,2,4,5,7,9,11 scale\n", "major scale|0,2,4,5,7,9,11|2;"},
      {"# comment\nmaj 0,4,7 chord # trailing\n\n  m\t0,3,7\tchord\n", "maj|0,4,7|1;m|0,3,7|1;"},
      {"wide 0,12,23 scale\n", "wide|0,12,23|2|2;"},
      {"oct 0,12 no\n", "oct|0,12|0;"},
      {"last 0,7", "last|0,7|0;"},
      {"\"a\tb\" 0 no\n", "a b|0|0;"},
      {"abcdefghijklmnopqrstuvwxyz0123456789 0 no\n", "abcdefghijklmnopqrstuvwxyz0123|0|0;"},
      {"fifth 0,7 \n", "fifth|0,7|0;"},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(summary(c.text), c.expect) << c.text;
}

TEST(ChordsFile, FormatErrorsKeepEarlierEntries) {
  // An error ends the reading: in the first case "never" is valid but doesn't appear. The huge
  // negative number is clamped to the smallest int, and so still fails the >= 0 check.
  const ParseCase cases[] = {
      {"ok 0 no\nbad 0,24 chord\nnever 0 no\n", "ok|0|0; !note nr 24 (should be < 24)"},
      {"ok 0 no\nbad 0,-1 chord\n", "ok|0|0; !note nr -1 (should be >= 0)"},
      {"bad 0,-99999999999999999999 chord\n", " !note nr -2147483648 (should be >= 0)"},
      {"ok 0 no\nbad 0,4 triad\n", "ok|0|0; !scale/chord type should be 'no', 'chord' or 'scale'"},
      {"ok 0 no\n\"open quote 0,4\n", "ok|0|0; !missing '\"'"},
      {"ok 0 no\n\"open quote at the end", "ok|0|0; !missing '\"'"},
      {"ok 0 no\n\"\" 0,4 chord\n", "ok|0|0; !empty chord or scale name"},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(summary(c.text), c.expect) << c.text;
}

TEST(ChordsFile, StopsAtOneHundredEntries) {
  std::string text;
  // One entry more than the limit: e0 to e100 are written, and e99 must be the last one kept.
  for (int i = 0; i < 101; ++i) text += "e" + std::to_string(i) + " 0," + std::to_string(i % 12) + " chord\n";
  MessageCapture cap;
  std::vector<ScaleEntry> out = parse(text);
  ASSERT_EQ(out.size(), 100u);
  EXPECT_EQ(out.front().name, "e0");
  EXPECT_EQ(out.back().name, "e99");
  EXPECT_TRUE(cap.has("more than 100 chords and scales"));
}

TEST(ChordsFile, BinaryAndCutInputEnds) {
  std::string bin;
  // 73 is odd, so each run of 256 steps gives every byte value once, zero bytes included.
  for (int i = 0; i < 4096; ++i) bin += static_cast<char>((i * 73 + 11) & 0xff);
  MessageCapture cap;
  EXPECT_LE(parse(bin).size(), 100u);
  std::string good = "\"major\" 0,2,4,5,7,9,11 scale\nCm 0,3,7 chord\n";
  // Cuts the text at each length from empty to complete, so it ends inside quotes, numbers and
  // type words. Only the upper bound is fixed, since a cut entry may or may not count.
  for (size_t n = 0; n <= good.size(); ++n) EXPECT_LE(parse(good.substr(0, n)).size(), 2u);
}

TEST(ChordsFile, ShippedFileReadsClean) {
  MessageCapture cap;
  std::vector<ScaleEntry> out;
  ASSERT_TRUE(read_scales(LIRN_SOURCE_DIR "/data", out));
  EXPECT_TRUE(cap.copy().empty());
  ASSERT_GE(out.size(), 20u);
  for (const ScaleEntry& e : out) EXPECT_TRUE(e.notes[0]) << e.name;
  TempDir empty;
  // One entry is put in first to show that a failed read leaves the caller's list as it was.
  out.assign(1, ScaleEntry{});
  EXPECT_FALSE(read_scales(empty.path.c_str(), out));
  EXPECT_EQ(out.size(), 1u);
}

TEST(ChordsKeys, DegreesOfD) {
  // Row semitones C..B and the degree each gets in D major.
  const int expect[12] = {0, 7, 1, 0, 2, 0, 3, 4, 0, 5, 0, 6};
  const int key_d = 2;
  for (int semi = 0; semi < 12; ++semi) EXPECT_EQ(major_degree(semi, key_d), expect[semi]) << semi;
  // Key numbers run to 12 because F# (6) and Gb (7) are separate keys. Key 7 therefore maps back
  // to semitone 6, which is degree 3 in D.
  EXPECT_EQ(major_degree(key_semitone(7), key_d), 3);  // Gb like F#
  EXPECT_EQ(key_circle_pos(key_d), 10);
}

TEST(ChordsKeys, CircleOrderMatchesPositions) {
  for (int pos = 0; pos < 12; ++pos) EXPECT_EQ(key_circle_pos(circle_keys[pos]), pos);
  // Positions go clockwise from the top around the centre (95,95) with radius 60: position 3 is at
  // x = 95 + 60 = 155. y grows downwards.
  const CirclePoint top = circle_marker(0), right = circle_marker(3), bottom = circle_marker(6);
  EXPECT_EQ(top.x, 95);
  EXPECT_EQ(top.y, 35);
  EXPECT_EQ(right.x, 155);
  EXPECT_EQ(right.y, 95);
  EXPECT_EQ(bottom.y, 155);
  EXPECT_EQ(circle_label(0).x, 89);
  EXPECT_EQ(circle_label(0).y, 15);
}

// Makes one letter per row, top row first. A colour outside the known four shows as '?', so it
// can't pass unseen.
std::string rows_text(const ScaleEntry& e, bool swap) {
  uint32_t rows[scale_notes];
  scale_row_colours(e, swap, rows);
  std::string s;
  for (uint32_t r : rows)
    s += r == chord_row_none ? '.' : r == chord_row_root ? 'R' : r == chord_row_note ? 'n' : r == chord_row_upper ? 'u' : '?';
  return s;
}

TEST(ChordsRows, OneAndTwoOctaveEntries) {
  std::vector<ScaleEntry> e = parse("maj 0,4,7 chord\nten 0,4,16 chord\n");
  ASSERT_EQ(e.size(), 2u);
  // Index 23 - i is semitone i above the key; one octave repeats in both halves.
  EXPECT_EQ(rows_text(e[0], false), "....n..n...R....n..n...R");
  EXPECT_EQ(rows_text(e[0], true), rows_text(e[0], false));
  // Swap off: the first octave of the entry lies above the second.
  EXPECT_EQ(rows_text(e[1], false), ".......n...R.......u....");
  // Semitone 16 now sits at 23 - 16 = 7. Without the swap it is drawn an octave lower, at 23 - 4 =
  // 19.
  EXPECT_EQ(rows_text(e[1], true), ".......u...........n...R");
}

TEST(ChordsNames, ByType) {
  std::vector<ScaleEntry> e = parse("Cmaj7 0,4,7,11 chord\n\"harmonic minor\" 0,2,3 scale\nfifth 0,7\n");
  ASSERT_EQ(e.size(), 3u);
  // A chord has its leading C replaced by the key's name, a scale gets the key in front, and type
  // 0 shows the bare name. A key out of range, such as 99, leaves the chord at C.
  EXPECT_EQ(chord_or_scale_text(e[0], 6), "chord: F#maj7");
  EXPECT_EQ(chord_or_scale_text(e[1], 12), "scale: B harmonic minor");
  EXPECT_EQ(chord_or_scale_text(e[2], 3), "fifth");
  EXPECT_EQ(chord_or_scale_text(e[0], 99), "chord: Cmaj7");
}

}  // namespace
