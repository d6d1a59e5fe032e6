// Music documents through the driver: Ghostscript renders them cleanly and
// keeps the ink inside the margins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engraver/output/out_fixture.h"
#include "tests/engraver/render/dsc_check.h"
#include "tests/engraver/render/music_files.h"

namespace {

namespace fs = std::filesystem;

const std::string fixtures = std::string(LIRN_SOURCE_DIR) + "/tests/engraver/fixtures/";

struct MusicRender : MusicFiles, ::testing::WithParamInterface<const char*> {};

TEST_P(MusicRender, RendersCleanlyInsideTheMargins) {
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  EXPECT_GE(check_document(fixtures + GetParam()), 1);
}

TEST_F(MusicFiles, ALongTuneFillsSeveralPages) {
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  static const char* measures[] = {"cdef gabc|", "(3cde fg a4|", "[CEG]2 [DF]-[DF] G>A B2|",
                                   "A,B,CD E2-E2|", "(c8|c8)|"};
  std::string abc = "X:1\nT:Long\nM:4/4\nL:1/8\nK:A\n";
  for (int v = 1; v <= 2; ++v) {
    abc += "V:" + std::to_string(v) + "\n";
    for (int m = 0; m < 160; ++m) abc += std::string(measures[(m * 7 + v) % 5]) + (m % 4 == 3 ? "\n" : " ");
  }
  std::string path = (dir / "long.abc").string();
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(abc.c_str(), f);
  std::fclose(f);
  EXPECT_GE(check_document(path), 2);
}

// Every music line opens with its clef and key signature before its first
// bar; the time signature is drawn once, on the first line only.
struct LineStartCase {
  const char* header;  // the meter and key fields
  const char* clef;    // the clef procedure
  const char* sign;    // of the key signature
  int signs;
  const char* meter;   // the time signature's text
};

struct LineStart : MusicFiles, ::testing::WithParamInterface<LineStartCase> {};

TEST_P(LineStart, EachLineStartsWithClefAndKey) {
  const LineStartCase& c = GetParam();
  std::string abc = std::string("X:1\nT:Start\nL:1/8\n") + c.header;
  for (int m = 0; m < 40; ++m) abc += std::string(m % 2 ? "gfed B2|" : "GABc d2|") + (m % 4 == 3 ? "\n" : " ");
  std::string path = (dir / "start.abc").string();
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(abc.c_str(), f);
  std::fclose(f);
  check_document(path);
  std::string text = read_file((dir / "out.ps").string());
  std::vector<std::string> lines;
  for (size_t at = text.find(" staff\n"); at != std::string::npos;) {
    size_t next = text.find(" staff\n", at + 1);
    lines.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_GE(lines.size(), 2u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    size_t bar = l.find(" bar ");
    ASSERT_NE(bar, std::string::npos) << i;
    size_t clef = l.find(c.clef);
    EXPECT_LT(clef, bar) << "line " << i;
    size_t sign = clef;
    for (int k = 0; k < c.signs; ++k) {
      sign = l.find(c.sign, sign + 1);
      EXPECT_LT(sign, bar) << "line " << i << " sign " << k;
    }
    EXPECT_GE(l.find(c.sign, sign + 1), bar) << "line " << i;
    size_t meter = l.find(c.meter);
    if (i == 0) {
      EXPECT_LT(meter, bar);
      EXPECT_GT(meter, sign);
    } else {
      EXPECT_EQ(meter, std::string::npos) << "line " << i;
    }
  }
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The bars of a system by their drawing: the characters are drawn from the
// last to the first, so '|:' starts with its dots and ends with its thick bar.
enum class BarKind { plain, start, end, both, other };
std::vector<BarKind> bars_of(const std::string& system) {
  std::vector<BarKind> bars;
  std::istringstream in(system);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream tokens(line);
    std::string t;
    std::vector<std::string> procs;
    bool only_bars = true;
    while (tokens >> t) {
      if (std::isdigit(static_cast<unsigned char>(t.back()))) continue;
      procs.push_back(t);
      only_bars &= t == "bar" || t == "thbar" || t == "rdots";
    }
    if (procs.empty() || !only_bars) continue;
    bool dots_first = procs.front() == "rdots", dots_last = procs.back() == "rdots";
    BarKind k = BarKind::other;
    if (procs.size() == 1 && procs[0] == "bar") k = BarKind::plain;
    else if (dots_first && dots_last) k = BarKind::both;
    else if (dots_first) k = BarKind::start;
    else if (dots_last) k = BarKind::end;
    bars.push_back(k);
  }
  return bars;
}

// '::' at a line end is drawn ':|' there and '|:' at the next line's start;
// '|:' at a line end moves to the next line. Repeats are neither lost nor doubled.
TEST_F(MusicFiles, RepeatBarsAreCutAtLineEnds) {
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  static const char* measures[] = {"|: GABc d2e2 ", ":: fgab c'2a2 ", ":| edcB A4 "};
  std::string abc = "X:1\nT:Repeats\nM:4/4\nL:1/8\nK:D\n";
  for (int m = 0; m < 30; ++m) abc += measures[m % 3];
  abc += "|]\n";
  std::vector<std::string> systems = split_at(engrave_text(*this, abc, "repeats.abc"), " staff\n");
  ASSERT_GE(systems.size(), 3u);
  int starts = 0, ends = 0, moved = 0;
  for (size_t i = 0; i < systems.size(); ++i) {
    std::vector<BarKind> bars = bars_of(systems[i]);
    ASSERT_FALSE(bars.empty()) << i;
    for (BarKind k : bars) {
      starts += k == BarKind::start || k == BarKind::both;
      ends += k == BarKind::end || k == BarKind::both;
    }
    if (i + 1 < systems.size()) {
      EXPECT_NE(bars.back(), BarKind::start) << "system " << i;
      EXPECT_NE(bars.back(), BarKind::both) << "system " << i;
    }
    if (i > 0 && bars.front() == BarKind::start) ++moved;
  }
  EXPECT_EQ(starts, 20);  // ten '|:' and ten '::'
  EXPECT_EQ(ends, 20);    // ten '::' and ten ':|'
  EXPECT_GE(moved, 1);
}

// A key and a meter change inside a line are drawn there (naturals before the
// new signs); the next lines open with the new key and no time signature.
TEST_F(MusicFiles, KeyAndMeterChangesInsideALine) {
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  std::string abc = "X:1\nT:Changes\nM:3/4\nL:1/8\nK:G\nGA Bc d2|e2 d2 B2|[K:F][M:4/4] FG AB c2 A2|";
  for (int m = 0; m < 40; ++m) abc += m % 2 ? "cB AG F2 A2|" : "FG AB c2 d2|";
  abc += "\n";
  std::vector<std::string> systems = split_at(engrave_text(*this, abc, "changes.abc"), " staff\n");
  ASSERT_GE(systems.size(), 2u);
  const std::string& first = systems[0];
  size_t sharp = first.find(" sh0 "), natural = first.find(" nt0 "), flat = first.find(" ft0 ");
  size_t three = first.find("(3) (4) "), four = first.find("(4) (4) ");
  ASSERT_NE(sharp, std::string::npos);
  ASSERT_NE(natural, std::string::npos);
  ASSERT_NE(flat, std::string::npos);
  ASSERT_NE(four, std::string::npos);
  EXPECT_LT(sharp, three);
  EXPECT_LT(three, natural);
  EXPECT_LT(natural, flat);
  EXPECT_LT(flat, four);
  EXPECT_EQ(count_of(first, " nt0 "), 1u);
  EXPECT_EQ(count_of(first, " ft0 "), 1u);
  for (size_t i = 1; i < systems.size(); ++i) {
    EXPECT_EQ(count_of(systems[i], " ft0 "), 1u) << i;
    EXPECT_EQ(count_of(systems[i], " sh0 ") + count_of(systems[i], " nt0 "), 0u) << i;
    EXPECT_EQ(systems[i].find(" tsig\n"), std::string::npos) << i;
  }
}

// Full names on the first line, short names after; every system has its
// brace and bracket, left of the music by the names' indent.
TEST_F(MusicFiles, NamedVoicesOverStaffGroups) {
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  std::string abc =
      "X:1\nT:Groups\nM:4/4\nL:1/8\n%%staves {(S A) T} [B1 B2]\nK:D\n"
      "V:S name=\"Soprano\" sname=\"S.\"\nV:A\nV:T name=\"Tenor\\nvoice\" sname=\"T.\"\n"
      "V:B1 name=\"Bass\" sname=\"B.\" clef=bass\nV:B2 clef=bass\n";
  const char* music[] = {"fgab a2f2|d8|", "d4 d4|A8|", "A4 A4|F8|", "D,4 D,4|D,8|", "D,,8|D,,8|"};
  const char* voices[] = {"S", "A", "T", "B1", "B2"};
  for (int v = 0; v < 5; ++v) {
    abc += std::string("V:") + voices[v] + "\n";
    for (int m = 0; m < 24; ++m) abc += music[v];
    abc += "\n";
  }
  std::string ps = engrave_text(*this, abc, "groups.abc");
  std::vector<std::string> systems;
  for (const std::string& piece : split_at(ps, " 0 T\n"))
    if (piece.find("staff\n") != std::string::npos) systems.push_back(piece);
  ASSERT_GE(systems.size(), 2u);
  for (size_t i = 0; i < systems.size(); ++i) {
    const std::string& s = systems[i];
    EXPECT_EQ(count_of(s, " staff\n"), 4u) << i;
    EXPECT_EQ(count_of(s, " brace\n"), 1u) << i;
    EXPECT_EQ(count_of(s, " bracket\n"), 1u) << i;
    bool first = i == 0;
    EXPECT_EQ(s.find("(Soprano) cshow") != std::string::npos, first) << i;
    EXPECT_EQ(s.find("(voice) cshow") != std::string::npos, first) << i;
    EXPECT_EQ(s.find("(Bass) cshow") != std::string::npos, first) << i;
    EXPECT_EQ(s.find("(S.) cshow") != std::string::npos, !first) << i;
    EXPECT_EQ(s.find("(B.) cshow") != std::string::npos, !first) << i;
  }
}

// A plain bar just before or after a repeat or double bar of the same voice
// is dropped.
TEST_F(MusicFiles, PlainBarsBeforeRepeatsAreDropped) {
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  struct Case {
    const char* music;
    std::vector<BarKind> bars;
  } cases[] = {
      {"cdef gabc | |: gabc cdef :|\n", {BarKind::start, BarKind::end}},
      {"cdef gabc :| | cdef gabc |\n", {BarKind::end, BarKind::plain}},
      {"cdef gabc | || cdef gabc |\n", {BarKind::other, BarKind::plain}},
  };
  for (const Case& c : cases) {
    std::string abc = std::string("X:1\nT:Bars\nM:4/4\nL:1/8\nK:C\n") + c.music;
    EXPECT_EQ(bars_of(engrave_text(*this, abc, "bars.abc")), c.bars) << c.music;
  }
}

// When the first voice of a shared staff ends, the next voice of the staff
// opens the later lines with the clef and key.
TEST_F(MusicFiles, ALaterVoiceOfAStaffTakesOverItsLineStarts) {
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  std::string abc = "X:1\nT:Shared\nM:4/4\nL:1/8\n%%staves (1 2)\nK:Bb\nV:1\nfedc BAGF|B8|\nV:2\n";
  for (int m = 0; m < 60; ++m) abc += "B,2D2 F2D2|";
  abc += "\n";
  std::vector<std::string> systems = split_at(engrave_text(*this, abc, "shared.abc"), " staff\n");
  ASSERT_GE(systems.size(), 2u);
  for (size_t i = 0; i < systems.size(); ++i) {
    EXPECT_EQ(count_of(systems[i], " tclef\n"), 1u) << i;
    EXPECT_EQ(count_of(systems[i], " ft0 "), 2u) << i;
  }
}

// Symbols inside a line reach the page through the system drawing.
TEST_F(MusicFiles, SymbolsInsideALineAreDrawn) {
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  struct Case {
    const char* music;
    const char* drawn;
  } cases[] = {
      {"cdef gabc|Z4|cdef gabc|]\n", "(4) "},
      {"cdef gabc|/|cdef gabc|]\n", " mrep\n"},
      {"cdef gabc|//|cdef gabc|]\n", " mrep2\n"},
      {"cdef gabc|[K:clef=bass] C,D,E,F, G,A,B,C|]\n", " sbclef\n"},
      {"{ag}f2 c2 d4|]\n", " gsl\n"},
  };
  for (const Case& c : cases) {
    std::string abc = std::string("X:1\nT:Inside\nM:4/4\nL:1/8\nK:C\n") + c.music;
    std::string ps = engrave_text(*this, abc, "inside.abc");
    EXPECT_NE(ps.find(c.drawn), std::string::npos) << c.music;
  }
}

// A staff whose voice has ended keeps its clef and key at each line start,
// and the music after them clears its signs.
TEST_F(MusicFiles, AStaffWhoseVoiceEndedKeepsItsLineStarts) {
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  std::string abc = "X:1\nT:Ended\nM:4/4\nL:1/8\nK:C\nV:1\n";
  for (int m = 0; m < 60; ++m) abc += "c2e2 g2e2|";
  abc += "\nV:2\n[K:Ab] EFGA B4|E8|\n";
  std::vector<std::string> pieces = split_at(engrave_text(*this, abc, "ended.abc"), " staff\n");
  ASSERT_GE(pieces.size(), 4u);
  ASSERT_EQ(pieces.size() % 2, 0u);
  for (size_t i = 0; i < pieces.size(); i += 2) {
    std::string system = pieces[i] + pieces[i + 1];
    EXPECT_EQ(count_of(system, " tclef\n"), 2u) << i / 2;
    EXPECT_EQ(count_of(system, " ft0 "), 4u) << i / 2;
    // The last flat lies left of the first note head.
    float flat_x = 0, note_x = 1e9f, x, y;
    std::istringstream in(system);
    std::string line;
    while (std::getline(in, line)) {
      for (size_t at = line.find(" ft0 "); at != std::string::npos; at = line.find(" ft0 ", at + 1)) {
        size_t from = line.rfind("ft0 ", at - 1);
        from = from == std::string::npos ? 0 : from + 4;
        if (std::sscanf(line.c_str() + from, "%f %f", &x, &y) == 2) flat_x = std::max(flat_x, x);
      }
      if (line.find(" hd ") != std::string::npos && std::sscanf(line.c_str(), "%f %f", &x, &y) == 2)
        note_x = std::min(note_x, x);
    }
    EXPECT_LT(flat_x + 8, note_x) << i / 2;
  }
}

// The format's indent moves the first line only.
TEST_F(MusicFiles, TheIndentMovesTheFirstLine) {
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  std::string abc = "X:1\nT:Indent\n%%indent 40\nM:4/4\nL:1/8\nK:C\n";
  for (int m = 0; m < 40; ++m) abc += "cdef gabc|";
  abc += "\n";
  std::string ps = engrave_text(*this, abc, "indent.abc");
  std::vector<std::string> systems = split_at(ps, " staff\n");
  ASSERT_GE(systems.size(), 2u);
  EXPECT_EQ(count_of(ps, "\n40.00 0 T\n"), 1u);
  EXPECT_EQ(count_of(ps, "\n-40.00 0 T\n"), 1u);
  EXPECT_LT(ps.find("\n40.00 0 T\n"), ps.find(" staff\n"));
  EXPECT_GT(ps.find("\n-40.00 0 T\n"), ps.find(" staff\n"));
  EXPECT_LT(ps.find("\n-40.00 0 T\n"), ps.find(" staff\n", ps.find(" staff\n") + 1));
}

INSTANTIATE_TEST_SUITE_P(Keys, LineStart,
                         ::testing::Values(LineStartCase{"M:3/4\nK:G\n", " tclef\n", " sh0 ", 1, "(3) (4) "},
                                           LineStartCase{"M:C\nK:Eb clef=bass\n", " bclef\n", " ft0 ", 3,
                                                         " csig\n"},
                                           // The mixed bagpipe key shows its natural G on every line.
                                           LineStartCase{"M:3/4\nK:Hp\n", " tclef\n", " nt0 ", 1, "(3) (4) "}));

INSTANTIATE_TEST_SUITE_P(Documents, MusicRender,
                         ::testing::Values("music_phrases.abc",
                                           "layout_hostile.abc",
                                           "narrow_start_bar.abc",
                                           "notation_changes.abc",
                                           "notation_choir.abc",
                                           "notation_chords.abc",
                                           "notation_double_signs.abc",
                                           "notation_endings.abc",
                                           "notation_grace.abc",
                                           "notation_joined.abc",
                                           "notation_long_slurs.abc",
                                           "notation_longchoir.abc",
                                           "notation_lyrdyn.abc",
                                           "notation_melody.abc",
                                           "notation_mrest.abc",
                                           "notation_overlay.abc",
                                           "notation_piano.abc",
                                           "notation_ties.abc",
                                           "notation_triplets.abc",
                                           "notation_twovoice.abc"));

}  // namespace
