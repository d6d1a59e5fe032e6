/*
 * Runs malformed and oversized tunes through parsing, layout and preparation, and checks that
 * every run ends with finite positions and extents. The hostile bodies may cause messages, which
 * are not checked there. A fixture document then takes the same path and must give no message at
 * all, with its first two voices on one staff and the third on another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engraver/prepare.h"
#include "tests/engraver/music/music_fixture.h"

namespace {

bool finite(const LayoutSymbol& s) {
  float v[] = {s.x, s.head_shift_max, s.extent_top, s.extent_bottom, s.stem_end_y, s.width_left,
               s.width_right};
  for (float f : v)
    if (!std::isfinite(f)) return false;
  // Covers all max_heads slots, not just the heads in use, so unused offsets must be finite too.
  for (int h = 0; h < max_heads; ++h)
    if (!std::isfinite(s.head_offsets[h]) || !std::isfinite(s.accidental_offsets[h])) return false;
  return true;
}

// Parses, lays out and prepares text; false when a value came out not finite.
bool prepares(const std::string& text, int* messages = nullptr) {
  Music m(text);
  FormatParams format;
  format.autoclef = 1;
  bool ok = true;
  for (const AbcTune* t = m.first; t; t = t->next) {
    VoiceLayout layout(m.arena, m.msg);
    // After a bad value finite is no longer called, but the loops go on, so later tunes are still
    // laid out.
    for (LayoutSymbol* s = lay_out_tune_music(layout, t, format, m.msg); s; s = s->time_next)
      ok = ok && finite(*s);
  }
  if (messages) *messages = static_cast<int>(m.cap.all().size());
  return ok;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

TEST(HostileMusic, EveryCaseRunsToTheEnd) {
  std::string many_voices, many_staves;
  for (int v = 0; v < 33; ++v) many_voices += "V:" + std::to_string(v) + "\nab|\n";
  // One staff more than the 16 a layout keeps.
  for (int v = 0; v < 17; ++v) many_staves += "V:s" + std::to_string(v) + "\nC,,c'|\n";
  const std::string bodies[] = {
      "[" + repeat("c", 9) + "]",
      "[" + repeat("c", 45) + "]2",
      "c" + repeat("'", 30) + " C" + repeat(",", 30),
      "a/0 a99999999 a99999999/3",
      "||||||||||||a",
      "(0a (3:0a (3(3abc (255:255:255a (2::0ab",
      "(3ab\nc d",
      "a&b&c&d&e|",
      "(((a b",
      ") a)",
      "[ceg]-[c]",
      "Z300 Z99999999 |",
      "C255 C99999",
      "!trill! \"annotation )(\\\\ \x01\" a",
      "{" + repeat("a", 40),
      "(&a(&b&)&)|",
      "a&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&b|",
      "y y y |",
      many_voices,
      many_staves,
      "%%staves " + repeat("1 ", 40) + "\nab|",
      "%%staves {1 1 1}\nab|\n%%staves (1 1) 1 [1 1]\ncd|",
      many_voices + "%%staves" + repeat(" 1", 3) + " 31 32 33\nV:1\nab|",
  };
  // The zero denominator in M:3/0 is added to every body, so each case also meets an unusable
  // metre.
  for (const std::string& b : bodies) EXPECT_TRUE(prepares(tune_with(b, "M:3/0\n"))) << b;
  EXPECT_TRUE(prepares("X:1\nL:1/4\nK:C\nV:1\nV:2\nab|\n"));
  EXPECT_TRUE(prepares("X:1\nL:1/4\nK:C\nC255\n"));
}

TEST(HostileMusic, WriterShapedDocumentPreparesWithoutMessages) {
  std::ifstream f(std::string(LIRN_SOURCE_DIR) + "/tests/engraver/fixtures/writer_shaped.abc");
  std::stringstream text;
  text << f.rdbuf();
  // A fixture that cannot be opened reads as empty text, which would otherwise pass as a tune
  // without messages.
  ASSERT_FALSE(text.str().empty());
  int messages = -1;
  EXPECT_TRUE(prepares(text.str(), &messages));
  EXPECT_EQ(messages, 0);
  Music m(text.str());
  VoiceLayout layout(m.arena, m.msg);
  lay_out_tune_music(layout, m.first, FormatParams{}, m.msg);
  EXPECT_EQ(layout.voices[0].staff, layout.voices[1].staff);
  EXPECT_NE(layout.voices[2].staff, layout.voices[0].staff);
  // Equal times on the last symbols show that voices on different staves end together.
  EXPECT_EQ(layout.voices[0].last->time, layout.voices[2].last->time);
}
