#include "score/pitch.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"

namespace {

TEST(Pitch, LineToMidi) {
  struct { int line, sign, midi; } cases[] = {
      {0, 0, 107}, {27, 0, 60}, {44, 2, 30}, {27, 1, 61}, {26, 2, 61}, {6, 0, 96}, {44, 0, 31},
      {27, 7, 60},  // unknown sign adds nothing
      {-1, 0, 108}, // floor modulo above the score
  };
  for (auto c : cases) EXPECT_EQ(lnr_to_midinr(c.line, c.sign), c.midi) << c.line << "," << c.sign;
}

TEST(Pitch, MidiToLine) {
  struct { int midi, mode; bool ok; int line, sign; } cases[] = {
      {60, 1, true, 27, 0}, {61, 1, true, 27, 1}, {61, 2, true, 26, 2}, {61, 0, true, 27, 1},
      {63, 0, true, 25, 2}, {106, 1, true, 1, 1}, {106, 2, true, 0, 2}, {106, 0, true, 0, 2},
      {30, 2, true, 44, 2}, {30, 1, false, 0, 0}, {30, 0, false, 0, 0}, {31, 0, true, 44, 0},
      {107, 1, true, 0, 0}, {108, 0, false, 0, 0}, {108, 1, false, 0, 0}, {108, 2, false, 0, 0},
      {29, 0, false, 0, 0}, {29, 1, false, 0, 0}, {29, 2, false, 0, 0},
  };
  for (auto c : cases) {
    // The 99s show that a refused number leaves both outputs untouched.
    uint8_t line = 99, sign = 99;
    EXPECT_EQ(midinr_to_lnr(static_cast<uint8_t>(c.midi), line, sign, c.mode), c.ok) << c.midi;
    if (c.ok) {
      EXPECT_EQ(line, c.line) << c.midi << " mode " << c.mode;
      EXPECT_EQ(sign, c.sign) << c.midi << " mode " << c.mode;
    } else {
      EXPECT_EQ(line, 99);
      EXPECT_EQ(sign, 99);
    }
  }
}

TEST(Pitch, EveryMidiNumberOnTheScoreRoundTrips) {
  for (int mode = 0; mode < 3; ++mode)
    for (int m = 31; m <= 107; ++m) {
      uint8_t line, sign;
      ASSERT_TRUE(midinr_to_lnr(static_cast<uint8_t>(m), line, sign, mode));
      EXPECT_EQ(lnr_to_midinr(line, sign), m) << m << " mode " << mode;
    }
}

TEST(Pitch, BadSignsModeIsReportedAndTreatedAsMixed) {
  MessageCapture msgs;
  uint8_t line, sign;
  ASSERT_TRUE(midinr_to_lnr(60, line, sign, 7));
  EXPECT_EQ(line, 27);
  EXPECT_EQ(sign, 0);
  EXPECT_TRUE(msgs.has("midinr_to_lnr: signs_mode = 7"));
}

TEST(Pitch, IntVariantRefusesNegativeNumbers) {
  int line = -5, sign = -5;
  // As uint8_t, -1 would turn into 255, so the sign has to be tested before narrowing.
  EXPECT_FALSE(midinr_to_lnr_int(-1, line, sign, 2));
  EXPECT_FALSE(midinr_to_lnr_int(-13, line, sign, 1));
  EXPECT_EQ(line, -5);
}

TEST(Keys, SignaturesFollowTheCircleOfFifths) {
  // Number of sharps or flats of each key, and that every row holds only one kind.
  const int count[nr_keys] = {0, 5, 2, 3, 4, 1, 6, 6, 1, 4, 3, 2, 5};
  for (int k = 0; k < nr_keys; ++k) {
    int sharps = 0, flats = 0;
    for (int c = 0; c < 7; ++c) {
      sharps += key_sigs[k][c] == 1;
      flats += key_sigs[k][c] == 2;
    }
    EXPECT_EQ(sharps + flats, count[k]) << k;
    EXPECT_TRUE(sharps == 0 || flats == 0) << k;
    // Key 0 has no signs, so its mode is neither sharps nor flats; it is checked after the loop.
    if (k) {
      EXPECT_EQ(key_signs_mode[k], sharps ? 1 : 2) << k;
    }
  }
  EXPECT_EQ(key_signs_mode[0], 0);
}

TEST(Keys, Signs2Key) {
  // Each argument is a bit mask over the seven columns of a key row, with column c at bit 6 - c: B
  // is 64, A 32, G 16, F 8, E 4, D 2, C 1. So 9 is F plus C.
  EXPECT_EQ(signs2key(0, 9), 2);       // F and C sharp: D
  EXPECT_EQ(signs2key(64, 0), 5);      // B flat: F
  EXPECT_EQ(signs2key(0, 0), 0);
  EXPECT_EQ(signs2key(64 + 32 + 4, 0), 3);  // B A E flat: Eb
  EXPECT_EQ(signs2key(1, 1), 0);       // no such row
  for (int k = 0; k < nr_keys; ++k) {
    int flats = 0, sharps = 0;
    for (int c = 0; c < 7; ++c) {
      if (key_sigs[k][c] == 2) flats |= 1 << (6 - c);
      if (key_sigs[k][c] == 1) sharps |= 1 << (6 - c);
    }
    EXPECT_EQ(signs2key(flats, sharps), k);
  }
}

TEST(Keys, KeyNames) {
  // Lower-case names are minor keys, and here they give 13 plus the major key with the same signs:
  // "a" is 13 + 0, "es" is 13 + 7 (G flat), "gis" is 13 + 12 (B).
  struct { const char* name; int key; } cases[] = {
      {"C", 0}, {"F#", 6}, {"Fis", 6}, {"gis", 25}, {"g#", 25}, {"a", 13}, {"Bes", 11}, {"es", 20},
  };
  for (auto c : cases) {
    int key = -1;
    EXPECT_TRUE(keyname_to_nr(c.name, key)) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
  }
  MessageCapture msgs;
  // Starts at 5 to show that an unknown name sets the key to 0, unlike the MIDI conversion, which
  // leaves its outputs alone on failure.
  int key = 5;
  EXPECT_FALSE(keyname_to_nr("H", key));
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(msgs.has("unknown key H"));
}

TEST(Keys, StandardMeters) {
  EXPECT_EQ(std_meter_index(8), 1);
  EXPECT_EQ(std_meter_index(32), 5);
  EXPECT_EQ(std_meter_index(7), -1);
}

}  // namespace
