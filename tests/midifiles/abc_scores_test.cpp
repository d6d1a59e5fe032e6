// lirn's ABC export of generated music scores: long, dense, with many
// overlapping notes of one colour and with grids of 2, 3, 4 and 6 units per
// quarter. abc2midi must read the text without a word and hear the notes of
// lirn's own MIDI export; the sheet music must render in Ghostscript.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/file_cmds.h"
#include "engraver/engrave.h"
#include "midifiles/abc_out.h"
#include "midifiles/file_hooks.h"
#include "score/pitch.h"
#include "score/score.h"
#include "tests/engraver/export/lirn_export.h"
#include "tests/engraver/export/page_check.h"
#include "tests/midifiles/heard_notes.h"
#include "tests/support/capture.h"
#include "tests/support/tune_gen.h"

namespace {

struct Piece {
  const char* what;
  int voices;  // colours 0.., group 0; from the fifth on group 1
  int measures, nupq, meter;
  std::vector<int> lead;  // note lengths of the first line of each voice
  std::vector<int> held;  // lengths of the notes that sound over it
  int overlap;            // most notes of one voice at a time
  bool engrave;
};

// Lengths the writer keeps as they are: a tail of a note over the bar line that
// is one of the lengths it writes as one note.
bool kept_length(int n) {
  for (int a : {32, 24, 16, 14, 12, 8, 7, 6, 4, 3, 2, 1})
    if (a == n) return true;
  return false;
}

// A length from unit r of a measure that the writer keeps and that ends
// within room units.
int fitting(int r, int dur, int meter, int room) {
  if (dur <= room && (r + dur <= meter || (dur < meter && kept_length(r + dur - meter))))
    return dur;
  int d = std::min(meter - r, room);
  while (!kept_length(d)) --d;
  return d;
}

// The notes of a piece in the music score. Lines stay in MIDI keys 41..93, and
// no two notes of one key sound at once, so that either reader pairs every
// note-on with its own note-off.
int fill_piece(Score* sc, const Piece& p, unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int end = p.measures * p.meter, placed = 0;
  std::map<int, std::vector<int>> busy;  // key -> last column + 1 of each note on it
  auto free_key = [&](int key, int from, int to) {
    for (int c = from; c < to; ++c)
      if (busy[key].size() > static_cast<size_t>(c) && busy[key][static_cast<size_t>(c)])
        return false;
    return true;
  };
  auto take = [&](int key, int from, int to) {
    auto& b = busy[key];
    if (b.size() < static_cast<size_t>(to)) b.resize(static_cast<size_t>(to), 0);
    for (int c = from; c < to; ++c) b[static_cast<size_t>(c)] = 1;
  };
  for (int v = 0; v < p.voices; ++v) {
    int colour = v % 6, group = v / 6;
    for (int lane = 0; lane < p.overlap; ++lane) {
      const std::vector<int>& lengths = lane == 0 ? p.lead : p.held;
      for (int col = lane == 0 ? 0 : pick(0, p.meter); col < end;) {
        int dur = lengths[static_cast<size_t>(pick(0, static_cast<int>(lengths.size()) - 1))];
        dur = fitting(col % p.meter, dur, p.meter, end - col);
        int sign = pick(0, 5) == 0 ? pick(1, 2) : 0;
        for (int tries = 0; tries < 8; ++tries) {
          int line = pick(8, 40);
          int key = lnr_to_midinr(line, sign);
          if (!free_key(key, col, col + dur)) continue;
          if (place_note(sc, {line, col, dur, sign, colour, group})) {
            take(key, col, col + dur);
            ++placed;
          }
          break;
        }
        // The first line keeps on; the others leave gaps.
        col += dur + (lane == 0 ? (pick(0, 7) == 0) : pick(0, 2 * p.meter));
      }
    }
  }
  sc->end = end;
  return placed;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

const Piece pieces[] = {
    {"four voices, 256 measures of eighths", 4, 256, 4, 8, {2}, {}, 1, true},
    {"one melody of 400 measures of sixteenths", 1, 400, 4, 16, {1}, {}, 1, true},
    {"two voices of four notes at a time", 2, 32, 4, 16, {1, 2}, {2, 4, 8, 12}, 4, true},
    {"four voices of six notes at a time", 4, 16, 4, 16, {2, 4}, {4, 6, 8, 12, 16}, 6, true},
    {"three notes on a grid of 2", 3, 512, 2, 8, {1, 2}, {2, 3, 4, 8}, 3, false},
    {"triplets: 3 units a quarter", 3, 64, 3, 12, {1, 2}, {3, 4, 6, 12}, 3, true},
    {"triplets in a measure of 8 thirds", 1, 24, 3, 8, {1, 2, 3}, {4, 6}, 2, true},
    {"sixths of a quarter, six at a time", 2, 48, 6, 24, {1, 2, 3}, {3, 4, 6, 8, 12}, 6, true},
    {"sixths of a quarter in 3/8", 4, 128, 6, 9, {1, 2, 3}, {2, 3, 6}, 2, false},
    {"fifths of a quarter", 2, 8, 5, 10, {1, 2, 3, 4}, {6, 8}, 3, true},
};

struct AbcScores : ::testing::Test {
  MessageCapture msgs;
  TempDir dir;
};

TEST_F(AbcScores, Abc2midiHearsTheNotesOfTheMidiExport) {
  if (!have_mido_and_abc2midi()) GTEST_SKIP() << "no abc2midi or python3-mido";
  unsigned seed = 29;
  for (const Piece& p : pieces) {
    SCOPED_TRACE(p.what);
    LirnExport lirn;
    lirn.app.score_name = "piece.sco";
    lirn.app.meter = p.meter;
    lirn.app.nupq = p.nupq;
    lirn.app.tempo_setting = 6 + seed % 11;  // the tempo slider's 60 to 160
    int placed = fill_piece(lirn.app.music, p, ++seed);
    msgs.lines.clear();
    std::string mid = dir.file("ours.mid"), abc = dir.file("ours.abc"), amid = dir.file("abc.mid");
    ASSERT_TRUE(midi_export_cmd(mid.c_str())) << joined(msgs.copy());
    ASSERT_TRUE(lirn.save(abc)) << joined(msgs.copy());
    EXPECT_EQ(lirn.result, "abc file created");
    EXPECT_EQ(msgs.copy(), std::vector<std::string>{});
    std::string log = command_output("abc2midi " + abc + " -o " + amid + " 2>&1");
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    EXPECT_EQ(log.find("arning"), std::string::npos) << log;
    NoteSet ours = heard_notes(dir.path, mid, p.nupq), theirs = heard_notes(dir.path, amid, p.nupq);
    EXPECT_EQ(static_cast<int>(ours.size()), placed);
    EXPECT_EQ(note_difference(ours, theirs), "");
    // The tempo, to a whole number of quarters a minute.
    double ours_bpm = 60e6 / first_tempo(dir.path, mid),
           abc_bpm = 60e6 / first_tempo(dir.path, amid);
    EXPECT_NEAR(abc_bpm, ours_bpm, 0.501);
  }
}

TEST_F(AbcScores, TheSheetMusicRendersInGhostscript) {
  std::string pages = LIRN_PAGES_DIR;
  std::filesystem::create_directories(pages);
  unsigned seed = 29;
  int n = 0;
  for (const Piece& p : pieces) {
    ++seed;
    if (!p.engrave) continue;
    SCOPED_TRACE(p.what);
    LirnExport lirn;
    lirn.app.score_name = "piece.sco";
    lirn.app.meter = p.meter;
    lirn.app.nupq = p.nupq;
    int tempo = 6 + (seed - 1) % 11;
    lirn.app.tempo_setting = tempo;
    fill_piece(lirn.app.music, p, seed);
    std::string stem = "abc-piece-" + std::to_string(++n), ps = pages + "/" + stem + ".ps";
    ASSERT_TRUE(lirn.save(ps)) << joined(msgs.copy());
    EXPECT_EQ(lirn.result, "postscript file created");
    // The tempo over the first staff: quarters a minute, 40 x tempo/10 / nupq.
    std::string beats = std::to_string((40 * tempo + p.nupq / 2) / p.nupq);
    EXPECT_NE(read_file(ps).find("( = " + beats + ") show"), std::string::npos) << beats;
    SheetPages sheet = check_pages(ps, pages, stem);
    EXPECT_EQ(page_faults(sheet), std::vector<std::string>{});
    EXPECT_EQ(msgs.copy(), std::vector<std::string>{});
    msgs.lines.clear();
  }
}

}  // namespace

namespace {

// Eighteen (group, colour) voices of two overlapping notes each, four in
// black group 0, and percussion: 19 staves of 39 voices, more than the
// engraver holds. The sheet music leaves out the voices beyond 16 staves and
// the sub-voices beyond 32 voices, and says which notes; the ABC file keeps
// them all.
TEST_F(AbcScores, SubVoicesBeyondTheEngraversVoicesAreReported) {
  AbcOut a;
  auto fill = [&] {
    a.init(8, 4, 0, "crowd");
    for (int c = 0; c < 6; ++c)
      for (int g = 0; g < 3; ++g) {
        int at = (c * 3 + g) * 8;
        a.insert_note(c, g, at, 20, 0, 4);
        a.insert_note(c, g, at, 22 + g, 0, 2);
      }
    a.insert_note(0, 0, 0, 26, 0, 1);
    a.insert_note(0, 0, 0, 25, 0, 3);
    a.insert_perc_note(0, 0, 4);
  };
  fill();
  std::string all;
  ASSERT_TRUE(a.build(all));
  a.free_measures();
  EXPECT_EQ(msgs.copy(), std::vector<std::string>{});
  EXPECT_NE(all.find("\nV:brown2v2\n[K:C]"), std::string::npos);
  EXPECT_NE(all.find("\nV:black0v4\n[K:C]"), std::string::npos);
  if (have_mido_and_abc2midi()) {
    // Eighteen voices on fifteen MIDI channels.
    write_file(dir.file("crowd.abc"), all);
    std::string log = command_output("abc2midi " + dir.file("crowd.abc") + " -o " +
                                     dir.file("crowd.mid") + " 2>&1");
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    EXPECT_EQ(heard_notes(dir.path, dir.file("crowd.mid"), 4).size(), 39u);
  }
  EXPECT_NE(all.find("\nV:P1\nz4"), std::string::npos);
  std::string pages = LIRN_PAGES_DIR, ps = pages + "/abc-crowd.ps";
  std::filesystem::create_directories(pages);
  fill();
  a.out_name = ps;
  file_hooks.engrave_abc = engrave_abc;
  EXPECT_TRUE(a.write_abc(false));
  file_hooks = FileHooks();
  a.free_measures();
  EXPECT_EQ(msgs.copy(), (std::vector<std::string>{
                             "warning: column 128 line 20: note left out (more than 16 staves)",
                             "warning: column 128 line 23: note left out (more than 16 staves)",
                             "warning: column 136 line 20: note left out (more than 16 staves)",
                             "warning: column 136 line 24: note left out (more than 16 staves)",
                             "warning: column 4: percussion note left out (more than 16 staves)",
                             "warning: column 0 line 26: note left out (more than 32 voices)",
                             "warning: column 0 line 25: note left out (more than 32 voices)",
                         }));
  SheetPages sheet = check_pages(ps, pages, "abc-crowd");
  EXPECT_EQ(page_faults(sheet), std::vector<std::string>{});
}

}  // namespace
