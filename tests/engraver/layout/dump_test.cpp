// Whole exports of seeded tunes, checked on the layout dump they leave.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "engraver/engrave.h"
#include "engraver/layout_symbol.h"
#include "engraver/render_lines.h"
#include "engraver/run_state.h"
#include "tests/engraver/msg_capture.h"

namespace {

// A tune of voices of one- or two-measure phrases, chords, ties, slurs and tuplets.
std::string seeded_tune(uint32_t seed, int voices, int measures) {
  static const char* phrases[] = {"cdef gabc|", "(3cde fg a4|", "[CEG]2 [DF]-[DF] G>A B2|",
                                  "A,B,CD E2-E2|", "(c8|c8)|", "z2 c2 {ag}f2 d2|",
                                  "c/d/e/f/ g/a/b/c'/ (5cdefg a2|", "[ceg]8|"};
  std::mt19937 rng(seed);
  std::string abc = "X:1\nT:Seeded\nM:4/4\nL:1/8\nK:Eb\n";
  for (int v = 1; v <= voices; ++v) {
    abc += "V:" + std::to_string(v) + "\n";
    for (int m = 0; m < measures; ++m) abc += std::string(phrases[rng() % 8]) + (m % 4 == 3 ? "\n" : " ");
    abc += "|]\n";
  }
  return abc;
}

TEST(LayoutDump, SeededTunesKeepTheInvariants) {
  const float width = (612 - 28.35f - 36.855f) / 0.65f;
  MsgCapture cap;
  std::string ps = ::testing::TempDir() + "dump_test_" + std::to_string(::getpid()) + ".ps";
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    int voices = 1 + static_cast<int>(seed % 4);
    std::string dump;
    set_layout_dump_target(&dump);
    EngraverRun run;
    ASSERT_EQ(engrave_abc_in(run, seeded_tune(seed, voices, 40).c_str(), ps.c_str()), engrave_ok);
    set_layout_dump_target(nullptr);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::istringstream lines(dump);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
      ++count;
      EXPECT_EQ(line.find("nan"), std::string::npos) << line;
      size_t staff = line.find(" staff ");
      size_t colon = line.find(':');
      ASSERT_NE(staff, std::string::npos) << line;
      ASSERT_NE(colon, std::string::npos);
      // Staves go down the page.
      std::istringstream ys(line.substr(staff + 7, line.find(';') - staff - 7));
      float y, prev_y = 1;
      int staves = 0;
      while (ys >> y) {
        EXPECT_LT(y, prev_y) << line;
        prev_y = y;
        ++staves;
      }
      EXPECT_GE(staves, 1);
      // Symbols: "voice:type@x", x increasing within each voice, inside the width.
      std::istringstream syms(line.substr(colon + 1));
      std::string sym;
      std::map<int, float> last;
      int symbols = 0;
      while (syms >> sym) {
        int v = 0, type = 0;
        float x = 0;
        ASSERT_EQ(std::sscanf(sym.c_str(), "%d:%d@%f", &v, &type, &x), 3) << sym;
        EXPECT_TRUE(std::isfinite(x));
        EXPECT_GE(x, 0);
        EXPECT_LE(x, width + 0.05f);
        if (last.count(v)) {
          EXPECT_GE(x, last[v]) << line;  // the dump keeps one decimal
        }
        last[v] = x;
        ++symbols;
      }
      EXPECT_GE(symbols, 1);
    }
    EXPECT_GE(count, 2);
  }
  ::unlink(ps.c_str());
}

// The x of each voice's first note in the first line of a dump.
std::map<int, float> first_notes(const std::string& dump) {
  std::map<int, float> x;
  std::istringstream syms(dump.substr(dump.find(':') + 1, dump.find('\n') - dump.find(':') - 1));
  std::string sym;
  while (syms >> sym) {
    int v = 0, type = 0;
    float at = 0;
    if (std::sscanf(sym.c_str(), "%d:%d@%f", &v, &type, &at) == 3 && type == 1 && !x.count(v)) x[v] = at;
  }
  return x;
}

// The line starts take the room of their clef, key and time signature; the
// header's tempo adds none.
TEST(LayoutDump, LineStartsAndTheHeaderTempo) {
  MsgCapture cap;
  std::string ps = ::testing::TempDir() + "dump_tempo_" + std::to_string(::getpid()) + ".ps";
  auto dump_of = [&](const std::string& header) {
    std::string abc = "X:1\nT:Tempo\n" + header + "L:1/8\nK:A\nV:1\nabcd efga|\nV:2\nA,B,CD EFGA|\n";
    std::string dump;
    set_layout_dump_target(&dump);
    EngraverRun run;
    EXPECT_EQ(engrave_abc_in(run, abc.c_str(), ps.c_str()), engrave_ok);
    set_layout_dump_target(nullptr);
    return dump;
  };
  std::map<int, float> plain = first_notes(dump_of("M:4/4\n"));
  std::map<int, float> tempo = first_notes(dump_of("M:4/4\nQ:1/4=90\n"));
  std::map<int, float> no_meter = first_notes(dump_of(""));
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_FLOAT_EQ(plain[0], tempo[0]);
  EXPECT_FLOAT_EQ(plain[1], tempo[1]);
  EXPECT_FLOAT_EQ(plain[0], plain[1]);
  // Clef (12 + 16) and three sharps before the first note at least.
  EXPECT_GT(no_meter[0], 28 + 19);
  // The time signature adds its room.
  EXPECT_GT(plain[0], no_meter[0] + 10);
  ::unlink(ps.c_str());
}

}  // namespace

namespace {

// Per line of a dump, each voice's symbols as (type, x).
using DumpLine = std::map<int, std::vector<std::pair<int, float>>>;
std::vector<DumpLine> dump_lines(const std::string& dump) {
  std::vector<DumpLine> lines;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    DumpLine l;
    std::istringstream syms(line.substr(line.find(':') + 1));
    std::string sym;
    while (syms >> sym) {
      int v = 0, type = 0;
      float x = 0;
      if (std::sscanf(sym.c_str(), "%d:%d@%f", &v, &type, &x) == 3) l[v].emplace_back(type, x);
    }
    lines.push_back(l);
  }
  return lines;
}

std::vector<float> bars_of(const std::vector<std::pair<int, float>>& syms) {
  std::vector<float> x;
  for (auto [type, at] : syms)
    if (type == static_cast<int>(LayoutType::bar)) x.push_back(at);
  return x;
}

std::string dump_of_tune(const std::string& abc, const std::string& name) {
  std::string ps = ::testing::TempDir() + name + std::to_string(::getpid()) + ".ps";
  std::string dump;
  set_layout_dump_target(&dump);
  EngraverRun run;
  EXPECT_EQ(engrave_abc_in(run, abc.c_str(), ps.c_str()), engrave_ok);
  set_layout_dump_target(nullptr);
  ::unlink(ps.c_str());
  return dump;
}

}  // namespace

// A voice whose lines end with a bar and start with another keeps in step
// with the others: each measure's bars stand at one x on every staff.
TEST(LayoutDump, BarsAtBothEndsOfALineKeepTheVoicesInStep) {
  MsgCapture cap;
  std::string abc = "X:1\nT:Joined\nM:4/4\nL:1/8\nK:G\n";
  const char* starts[] = {"", "|", "||", "|:"};
  for (int v = 1; v <= 3; ++v) {
    abc += "V:" + std::to_string(v) + "\n";
    for (int l = 0; l < 6; ++l) {
      // Voice 1 writes plain lines, voices 2 and 3 open theirs with a bar too.
      std::string open = v == 1 ? "" : starts[l % 4];
      abc += open + (v == 3 ? "G,2B,2 D2G2|" : "GABc d2B2|") + "cBAG F4" + (l % 4 == 2 ? ":|" : "|") + "\n";
    }
  }
  std::string dump = dump_of_tune(abc, "dump_joined_");
  SCOPED_TRACE(abc + dump);
  std::vector<DumpLine> lines = dump_lines(dump);
  ASSERT_GE(lines.size(), 1u);
  int measures = 0;
  for (const DumpLine& l : lines) {
    ASSERT_EQ(l.size(), 3u);
    std::vector<float> first = bars_of(l.at(0));
    measures += static_cast<int>(first.size());
    for (int v = 1; v < 3; ++v) {
      std::vector<float> bars = bars_of(l.at(v));
      ASSERT_EQ(bars.size(), first.size()) << "voice " << v;
      for (size_t b = 0; b < bars.size(); ++b) EXPECT_NEAR(bars[b], first[b], 0.05) << "voice " << v << " bar " << b;
    }
  }
  EXPECT_EQ(measures, 12);
  for (const std::string& m : cap.all()) {
    EXPECT_EQ(m.find("Too many notes"), std::string::npos) << m;
    EXPECT_EQ(m.find("Misplaced bar"), std::string::npos) << m;
  }
}

// A tempo in the body, at a bar or inside a measure, moves no note of any
// voice; it stands over the note after it.
TEST(LayoutDump, ATempoInTheBodyTakesNoRoom) {
  MsgCapture cap;
  auto tune = [](bool tempo) {
    std::string abc = "X:1\nT:Tempo\nM:4/4\nL:1/8\nK:C\nV:1\ncdef gabc|cd ";
    abc += tempo ? "[Q:1/4=60] " : "";
    abc += "ef gabc|\n";
    abc += tempo ? "Q:\"Allegro\" 1/4=120\n" : "";
    abc += "cdef gabc|cdef gabc|\nV:2\nC4 E4|CDEF GABc|C8|CDEF GABc|\n";
    return abc;
  };
  std::vector<DumpLine> plain = dump_lines(dump_of_tune(tune(false), "dump_no_tempo_"));
  std::vector<DumpLine> tempo = dump_lines(dump_of_tune(tune(true), "dump_tempo_"));
  ASSERT_EQ(plain.size(), tempo.size());
  int tempos = 0;
  for (size_t l = 0; l < plain.size(); ++l) {
    for (int v = 0; v < 2; ++v) {
      std::vector<float> a, b;
      for (auto [type, x] : plain[l][v])
        if (type != static_cast<int>(LayoutType::tempo)) a.push_back(x);
      const auto& syms = tempo[l][v];
      for (size_t i = 0; i < syms.size(); ++i) {
        if (syms[i].first != static_cast<int>(LayoutType::tempo)) {
          b.push_back(syms[i].second);
          continue;
        }
        ++tempos;
        ASSERT_LT(i + 1, syms.size());
        EXPECT_EQ(syms[i + 1].first, static_cast<int>(LayoutType::note));
        EXPECT_FLOAT_EQ(syms[i].second, syms[i + 1].second);
      }
      EXPECT_EQ(a, b) << "line " << l << " voice " << v;
    }
  }
  EXPECT_EQ(tempos, 2);
}
