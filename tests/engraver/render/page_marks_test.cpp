// What the pages of small documents show: note heads by clef and format,
// flags and beams of bagpipe voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engraver/render/gray_image.h"
#include "tests/engraver/render/music_files.h"

namespace {

bool have_gs() { return std::system("gs --version >/dev/null 2>&1") == 0; }

// The pages of a document, without its prologue.
std::string pages_of(const std::string& ps) {
  size_t setup = ps.find("%%EndSetup");
  return setup == std::string::npos ? ps : ps.substr(setup);
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The lines of text that end with the procedure name.
std::vector<std::string> calls_of(const std::string& text, const std::string& name) {
  std::vector<std::string> calls;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.size() > name.size() && line.compare(line.size() - name.size() - 1, std::string::npos, " " + name) == 0)
      calls.push_back(line);
  return calls;
}

// The numbers of a line, in order.
std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  std::string t;
  while (in >> t) {
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    if (end && *end == 0) v.push_back(d);
  }
  return v;
}

struct PageMarks : MusicFiles {
  static constexpr int dpi = 144;
  void SetUp() override {
    if (!have_gs()) GTEST_SKIP() << "gs not installed";
    MusicFiles::SetUp();
  }
  // The first page of ps in grey.
  Gray first_page(const std::string& ps) {
    std::string src = (dir / "page.ps").string(), pgm = (dir / "page.pgm").string();
    std::ofstream(src, std::ios::binary) << ps;
    std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" + std::to_string(dpi) +
                      " -dFirstPage=1 -dLastPage=1 -o '" + pgm + "' '" + src + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return read_pgm(pgm);
  }
};

// Pixels dark in a and not in b: their count and box, in points.
struct InkBox {
  int count = 0;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
};
InkBox ink_added(const Gray& a, const Gray& b, int dpi) {
  InkBox k;
  if (a.w != b.w || a.h != b.h) return k;
  double pt = 72.0 / dpi;
  for (int r = 0; r < a.h; ++r)
    for (int c = 0; c < a.w; ++c) {
      if (!a.dark(c, r) || b.dark(c, r)) continue;
      ++k.count;
      k.x0 = std::min(k.x0, c * pt);
      k.x1 = std::max(k.x1, (c + 1) * pt);
      k.y0 = std::min(k.y0, r * pt);
      k.y1 = std::max(k.y1, (r + 1) * pt);
    }
  return k;
}

// ps with the procedures named redefined, after the setup, to draw nothing.
std::string without(const std::string& ps, const std::string& redefinitions) {
  std::string out = ps;
  size_t setup = out.find("%%EndSetup\n");
  if (setup != std::string::npos) out.insert(setup + 11, redefinitions + "\n");
  return out;
}

// Accidentals of a voice in the percussion clef make x-shaped heads; the
// notes before a change to that clef, or after one from it, keep theirs.
TEST_F(PageMarks, PercussionHeadsFollowTheClefWhereTheNotesStand) {
  struct Case {
    const char* body;
    size_t x_heads_before, x_heads_after;  // around the clef change
  } cases[] = {
      {"^c d ^e f|\nK:clef=perc\n^c d ^e f|\n", 0, 2},
      {"^c d ^e f|\nK:clef=treble\n^c d ^e f|\n", 2, 0},
  };
  for (const Case& c : cases) {
    std::string head = std::string("X:1\nT:Perc\nM:4/4\nL:1/4\nK:C") + (c.x_heads_before ? " clef=perc" : "") + "\n";
    std::string ps = pages_of(engrave_text(*this, head + c.body, "perc.abc"));
    size_t change = ps.find(c.x_heads_before ? " stclef\n" : " spclef\n");
    ASSERT_NE(change, std::string::npos) << c.body;
    std::string before = ps.substr(0, change), after = ps.substr(change);
    EXPECT_EQ(occurrences(before, " dsh0"), c.x_heads_before) << c.body;
    EXPECT_EQ(occurrences(after, " dsh0"), c.x_heads_after) << c.body;
    // An x-head's note shows no accidental of its own.
    EXPECT_EQ(occurrences(before, " sh\n") + occurrences(before, " sh "), 2 - c.x_heads_before) << c.body;
    EXPECT_EQ(occurrences(after, " sh\n") + occurrences(after, " sh "), 2 - c.x_heads_after) << c.body;
  }
}

// A breve is a whole head between two bars unless squarebreve asks for the
// square head; a longa is always square with its tail.
TEST_F(PageMarks, BreveHeadsFollowSquarebreve) {
  struct Case {
    const char* format;
    const char* breve;
    const char* not_drawn;
  } cases[] = {
      {"", " HDD\n", " breve\n"},
      {"%%squarebreve 1\n", " breve\n", " HDD\n"},
  };
  for (const Case& c : cases) {
    std::string abc = std::string("X:1\nT:Long notes\n") + c.format + "M:4/4\nL:1/1\nK:C\nc2|d2|e4|\n";
    std::string ps = pages_of(engrave_text(*this, abc, "breve.abc"));
    EXPECT_EQ(occurrences(ps, c.breve), 2u) << c.format;
    EXPECT_EQ(occurrences(ps, c.not_drawn), 0u) << c.format;
    EXPECT_EQ(occurrences(ps, " longa\n"), 1u) << c.format;
  }
}

// In a bagpipe voice straightflags draws straight flags on the stems (all
// down, so of negative length) and flatbeams sets every beam level 11 under
// the staff; other voices keep curved flags and sloped beams.
TEST_F(PageMarks, StraightFlagsAndFlatBeamsOfBagpipeVoices) {
  struct Case {
    const char* format;
    const char* key;
    bool straight, flat;
  } cases[] = {
      {"%%straightflags 1\n%%flatbeams 1\n", "Hp", true, true},
      {"", "Hp", false, false},
      {"%%straightflags 1\n%%flatbeams 1\n", "A", false, false},
  };
  for (const Case& c : cases) {
    std::string abc = std::string("X:1\nT:Pipes\n") + c.format + "M:4/4\nL:1/8\nK:" + c.key +
                      "\nAc eg fd B2|A3/2 c/ e4 z2|\n";
    std::string ps = pages_of(engrave_text(*this, abc, "pipes.abc"));
    SCOPED_TRACE(abc);
    std::vector<std::string> staff = calls_of(ps, "staff");
    ASSERT_EQ(staff.size(), 1u);
    double staff_y = numbers_of(staff[0]).back();
    // The dotted eighth and the sixteenth have their own flags.
    EXPECT_EQ(occurrences(ps, " sfs\n") + occurrences(ps, " sfs "), c.straight ? 2u : 0u);
    for (const std::string& f : calls_of(ps, "sfs")) EXPECT_LT(numbers_of(f).back(), 0) << f;
    std::vector<std::string> beams = calls_of(ps, "bm");
    ASSERT_EQ(beams.size(), 3u);
    bool sloped = false;
    for (const std::string& b : beams) {
      std::vector<double> n = numbers_of(b);  // step width rise x y
      ASSERT_EQ(n.size(), 5u) << b;
      sloped |= n[2] != 0;
      if (c.flat) {
        EXPECT_EQ(n[2], 0) << b;
        EXPECT_NEAR(n[4], staff_y - 11, 0.051) << b;
      }
    }
    EXPECT_EQ(sloped, !c.flat);
  }
}

// The common-time signs after the header's tempo: their ink is their own,
// no line runs to them from the tempo text.
TEST_F(PageMarks, CommonTimeSignsAfterATempoDrawOnlyThemselves) {
  for (const char* meter : {"C", "C|"}) {
    std::string abc = std::string("X:1\nT:Common time\nM:") + meter + "\nL:1/8\nQ:1/4=96\nK:C\nCDEF GABc|c8|]\n";
    std::string ps = engrave_text(*this, abc, "common.abc");
    ASSERT_NE(ps.find(meter == std::string("C") ? " csig\n" : " ctsig\n"), std::string::npos);
    InkBox k = ink_added(first_page(ps), first_page(without(ps, "/csig{pop pop}def /ctsig{pop pop}def")), dpi);
    EXPECT_GT(k.count, 20) << meter;
    EXPECT_LE(k.width(), 14) << meter;
    EXPECT_LE(k.height(), 16) << meter;
  }
}

// The arpeggio's wave runs beside the chord from its lowest head to its
// highest, a few points past them at most.
TEST_F(PageMarks, TheArpeggioSpansTheChordsHeads) {
  for (const char* chord : {"[CEGc]", "[EG]", "[G,CEGce]", "[ceg]"}) {
    std::string abc = std::string("X:1\nT:Arpeggio\nM:4/4\nL:1/4\nK:C\n!arpeggio!") + chord + "4|]\n";
    std::string ps = engrave_text(*this, abc, "arpeggio.abc");
    ASSERT_NE(ps.find(" arp\n"), std::string::npos) << chord;
    Gray page = first_page(ps);
    InkBox heads = ink_added(page, first_page(without(ps, "/HD{xymove}def")), dpi);
    InkBox wave = ink_added(page, first_page(without(ps, "/arp{pop pop pop}def")), dpi);
    ASSERT_GT(heads.count, 20) << chord;
    ASSERT_GT(wave.count, 20) << chord;
    // Page rows grow downwards: y0 is the top.
    EXPECT_LE(wave.y0, heads.y0 + 1) << chord;
    EXPECT_GE(wave.y1, heads.y1 - 1) << chord;
    EXPECT_GE(wave.y0, heads.y0 - 7) << chord;
    EXPECT_LE(wave.y1, heads.y1 + 7) << chord;
    EXPECT_LE(wave.x1, heads.x0) << chord;  // left of the heads
  }
}

// The sharp, flat and natural signs of a boxed chord name stay inside its box.
TEST_F(PageMarks, SignsOfABoxedChordNameStayInItsBox) {
  for (const char* name : {"F#", "Bb", "C=", "Eb7", "G#m7b5"}) {
    std::string abc = std::string("X:1\nT:Chord\n%%gchordbox 1\nM:4/4\nL:1/4\nK:C\n\"") + name + "\"c4|]\n";
    std::string ps = engrave_text(*this, abc, "chord.abc");
    Gray page = first_page(ps);
    InkBox frame = ink_added(page, first_page(without(ps, "/box{pop pop pop pop}def")), dpi);
    InkBox text = ink_added(page, first_page(without(ps, "/gcshow{pop}def")), dpi);
    ASSERT_GT(frame.count, 20) << name;
    ASSERT_GT(text.count, 10) << name;
    const double line = 0.6;  // of the frame
    EXPECT_GT(text.x0, frame.x0 + line) << name;
    EXPECT_LT(text.x1, frame.x1 - line) << name;
    EXPECT_GT(text.y0, frame.y0 + line) << name;
    EXPECT_LT(text.y1, frame.y1 - line) << name;
  }
}

// Boxed chord names of short notes side by side keep their boxes apart, in a
// line set as tight as it goes.
TEST_F(PageMarks, BoxedChordNamesOfNeighbouringNotesKeepApart) {
  const char* names[] = {"C", "F#m", "Bb", "G7", "Am", "Dm7", "E", "A", "Eb", "F", "G", "C#dim"};
  std::string abc = "X:1\nT:Boxes\n%%gchordbox 1\nM:4/4\nL:1/16\nK:C\n";
  for (int m = 0; m < 6; ++m) {
    for (int n = 0; n < 16; ++n) abc += std::string("\"") + names[(m * 5 + n) % 12] + "\"" + "cdefgab"[n % 7] + (n % 4 == 3 ? " " : "");
    abc += "|";
  }
  abc += "]\n";
  std::string ps = pages_of(engrave_text(*this, abc, "boxes.abc"));
  int boxes = 0;
  // A system's chord names come before its staff lines.
  std::vector<std::string> systems;
  for (size_t from = 0, at; (at = ps.find(" staff\n", from)) != std::string::npos; from = at + 1)
    systems.push_back(ps.substr(from, at - from));
  for (const std::string& system : systems) {
    std::vector<std::pair<double, double>> spans;  // left and right of each box
    for (const std::string& call : calls_of(system, "box")) {
      std::vector<double> n = numbers_of(call);
      ASSERT_GE(n.size(), 4u) << call;
      double x = n[n.size() - 4], w = n[n.size() - 2];
      spans.emplace_back(x, x + w);
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
      EXPECT_GT(spans[i].first, spans[i - 1].second + 0.6) << "box " << i << " of a system";
    boxes += static_cast<int>(spans.size());
  }
  EXPECT_EQ(boxes, 96);
}

// A blank inside a grace group breaks its beam: each word of several grace
// notes has its own beam, a grace note alone its flags.
TEST_F(PageMarks, GraceBeamsBreakAtBlanks) {
  struct Case {
    const char* group;
    size_t beams, flagged;
  } cases[] = {{"{cdef}", 2, 0}, {"{cd ef}", 4, 0}, {"{cd e}", 2, 1}, {"{c d}", 0, 2}};
  for (const Case& c : cases) {
    std::string abc = std::string("X:1\nT:Grace\nM:4/4\nL:1/8\nK:C\nG2 ") + c.group + "g2 c4|]\n";
    std::string ps = pages_of(engrave_text(*this, abc, "grace.abc"));
    EXPECT_EQ(calls_of(ps, "bm").size(), c.beams) << c.group;
    EXPECT_EQ(occurrences(ps, " sgu"), c.flagged) << c.group;
  }
}

}  // namespace
