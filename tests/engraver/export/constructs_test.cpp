// Each construct of the ABC writer's output, from a small score held in
// memory, through the writer and the engraver as lirn's export runs them:
// the document holds the construct, and its pages render cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engraver/engrave.h"
#include "midifiles/abc_out.h"
#include "midifiles/file_hooks.h"
#include "tests/engraver/export/page_check.h"
#include "tests/support/capture.h"

namespace {

// A case goes from its table row into an AbcOut, through write_abc to the engrave hook, and then
// back from the PostScript file on disk. The hook receives only its arguments, so the ABC text it
// sees is kept here at namespace scope for the tests to search. Each run overwrites it, so it must
// be searched before the next run starts.
std::string engraved_abc;

// Stands in for the engraver in the hook. The text is copied before engraving, so it can still be
// searched or printed when the engraver fails; the engraver's result passes through unchanged.
int engrave_and_keep(const char* text, const char* path, const char* name) {
  engraved_abc = text;
  return engrave_abc(text, path, name);
}

struct Note {
  // With dur 0, only colour, group and start are used; line and sign are ignored.
  int colour, group, start, line, sign, dur;  // dur 0: a percussion note
};

struct Construct {
  const char* name;
  std::vector<Note> notes;
  std::function<void(AbcOut&)> setup;  // before the notes go in
  // Meter is the columns in a measure and nupq the columns in a quarter note: 6 and 4 give 3/8, 7
  // and 2 give 7/8.
  int meter, nupq, key;
  // Each text may stand anywhere in the document and in any order; an empty list checks nothing.
  std::vector<std::string> in_abc;      // texts of the writer's document
  std::vector<std::string> in_ps;       // and of the PostScript
  // Compared as a whole list, so an empty one demands that no message appears.
  std::vector<std::string> messages;    // the writer's and engraver's messages
};

void none(AbcOut&) {}

// A run of n quarter notes of a colour from column start, stepping down the lines.
std::vector<Note> run_of(int colour, int group, int start, int n, int line) {
  std::vector<Note> v;
  for (int i = 0; i < n; ++i) v.push_back({colour, group, start + 4 * i, line + i % 5, 0, 4});
  return v;
}

// A chord of n notes a line apart from line 14 down, then a quarter note.
std::vector<Note> chord_of(int n) {
  std::vector<Note> v;
  // Two line numbers make a third: twelve notes run from 14 (b) to 36 (A,,).
  for (int i = 0; i < n; ++i) v.push_back({0, 0, 0, 14 + 2 * i, 0, 4});
  v.push_back({0, 0, 4, 20, 0, 4});
  return v;
}

std::vector<Note> join(std::vector<Note> a, const std::vector<Note>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Rest counts follow from the columns: notes at 0 and 96 in measures of 16 lie in measures 0 and
// 6, leaving five empty ones, hence Z5; a second note at 301 * 16 leaves 300.
const std::vector<Construct>& constructs() {
  static const std::vector<Construct> cases = {
      {"two voices on two staves", join(run_of(0, 0, 0, 8, 20), run_of(1, 0, 0, 8, 30)), none, 16, 4, 0,
       {"%%staves [black0 red0 ]", "V:red0 nm=\"red-0\""}, {}, {}},
      {"overlapping notes in sub-voices of one staff",
       {{0, 0, 0, 20, 0, 8}, {0, 0, 4, 25, 0, 8}, {0, 0, 6, 30, 0, 8}, {0, 0, 16, 22, 0, 16}}, none, 16, 4, 0,
       {"%%staves [(black0 black0v2 black0v3) ]", "V:black0v2\n[K:C]x4", "V:black0v3\n[K:C]x6"}, {}, {}},
      {"groups and percussion",
       {{0, 0, 0, 20, 0, 4}, {0, 1, 0, 25, 0, 4}, {0, 2, 0, 30, 0, 4}, {1, 1, 4, 0, 0, 0}, {3, 1, 8, 0, 0, 0}},
       none, 16, 4, 0, {"%%staves [black0 black1 black2 P4 ]", "clef=perc", "V:P4\n"}, {}, {}},
      {"key and its change by transposition", run_of(0, 0, 0, 8, 20),
       [](AbcOut& a) { a.transp[0][0] = 2; }, 16, 4, 2, {"K:D\n", "[K:E]"}, {}, {}},
      {"a flat key", run_of(0, 0, 0, 8, 20), none, 16, 4, 3, {"[K:Eb]"}, {}, {}},
      {"ties over bars and beats", {{0, 0, 2, 20, 0, 4}, {0, 0, 12, 22, 0, 8}, {0, 0, 24, 23, 0, 40}}, none, 16, 4,
       0, {"-|"}, {}, {}},
      {"chords", {{0, 0, 0, 20, 0, 4}, {0, 0, 0, 22, 0, 4}, {0, 0, 0, 24, 0, 4}, {0, 0, 8, 21, 1, 2}, {0, 0, 8, 25, 2, 2}},
       none, 16, 4, 0, {"[", "]"}, {}, {}},
      {"a chord of twelve notes", chord_of(12), none, 16, 4, 0, {"[b4g4e4c4A4F4D4B,4G,4E,4C,4A,,4]"}, {},
       {"Too many notes in chord (line:10 char:23)"}},
      {"rests of every length", {{0, 0, 1, 20, 0, 1}, {0, 0, 7, 20, 0, 1}, {0, 0, 31, 20, 0, 1}}, none, 16, 4, 0,
       {"z"}, {"r8", "r4", "r2"}, {}},
      {"measure rests in single-voice mode", {{0, 0, 0, 20, 0, 4}, {0, 0, 96, 20, 0, 4}},
       [](AbcOut& a) { a.single_voice = true; }, 16, 4, 0, {"Z5|"}, {}, {}},
      {"a rest of 300 measures", {{0, 0, 0, 20, 0, 4}, {0, 0, 301 * 16, 20, 0, 4}},
       [](AbcOut& a) { a.single_voice = true; }, 16, 4, 0, {"Z300|"}, {}, {}},
      {"a note tied over 38 measures", {{0, 0, 0, 20, 0, 38 * 16}}, none, 16, 4, 0, {"c16-|c16-|"}, {}, {}},
      {"percussion alone", {{0, 0, 0, 0, 0, 0}, {2, 0, 2, 0, 0, 0}, {5, 0, 2, 0, 0, 0}, {1, 0, 8, 0, 0, 0}}, none, 16,
       4, 0, {"%%staves [P1 ]", "clef=perc"}, {}, {}},
      {"rehearsal marks", run_of(0, 0, 0, 12, 20),
       [](AbcOut& a) { a.marks[0] = {0, 'A'}; a.marks[1] = {2, 'B'}; }, 16, 4, 0, {"\"^A\"", "\"^B\""}, {}, {}},
      {"accidentals", {{0, 0, 0, 20, 1, 4}, {0, 0, 4, 20, 0, 4}, {0, 0, 8, 21, 2, 4}, {0, 0, 12, 21, 0, 4}}, none,
       16, 4, 0, {"^", "_", "="}, {}, {}},
      {"high and low notes", {{0, 0, 0, 0, 0, 4}, {0, 0, 4, 44, 0, 4}, {0, 0, 8, 3, 0, 4}, {0, 0, 12, 41, 0, 4}},
       none, 16, 4, 0, {"b''", "G,,,"}, {}, {}},
      {"3/8", run_of(0, 0, 0, 6, 20), none, 6, 4, 0, {"M:3/8\n"}, {"(3) (8)"}, {}},
      {"7/8", run_of(0, 0, 0, 6, 20), none, 7, 2, 0, {"M:7/8\n"}, {"(7) (8)"}, {}},
  };
  return cases;
}

struct Engraved {
  bool ok = false;
  std::string ps_path, ps;
  std::vector<std::string> messages;
  SheetPages pages;
};

// The construct's score through the writer and the engraver into
// build/sheet-pages/constructs/<name>.ps, its pages checked.
Engraved engrave_construct(const Construct& c) {
  // Capture starts before the writer exists, so messages from setup and note insertion count too.
  MessageCapture msgs;
  std::string dir = std::string(LIRN_PAGES_DIR) + "/constructs";
  std::filesystem::create_directories(dir);
  std::string stem;
  // The cast keeps a negative char out of isalnum, where it would be undefined. "3/8" becomes
  // "3-8"; two names with the same stem would overwrite each other's pages.
  for (char ch : std::string(c.name)) stem += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
  AbcOut a;
  // Setup runs before init too, so it can only make settings that init leaves alone.
  c.setup(a);
  a.init(c.meter, c.nupq, c.key, c.name);
  for (const Note& n : c.notes) {
    if (n.dur == 0)
      a.insert_perc_note(n.colour, n.group, n.start);
    else
      a.insert_note(n.colour, n.group, n.start, n.line, n.sign, n.dur);
  }
  a.out_name = dir + "/" + stem + ".ps";
  engraved_abc.clear();
  file_hooks.engrave_abc = engrave_and_keep;
  Engraved e;
  e.ok = a.write_abc(false);
  // The hooks are shared by the whole process, so the defaults go back as soon as the writer is
  // done.
  file_hooks = FileHooks();
  a.free_measures();
  e.ps_path = a.out_name;
  e.ps = read_file(a.out_name);
  // Copied before the page check, so the list holds nothing that the check itself might report.
  e.messages = msgs.copy();
  // After a failed write the pages stay empty, so callers must assert ok before reading them.
  if (e.ok) e.pages = check_pages(a.out_name, dir, stem);
  return e;
}

struct WriterConstructs : ::testing::TestWithParam<Construct> {};

TEST_P(WriterConstructs, RenderCleanly) {
  const Construct& c = GetParam();
  Engraved e = engrave_construct(c);
  ASSERT_TRUE(e.ok);
  for (const std::string& s : c.in_abc) EXPECT_NE(engraved_abc.find(s), std::string::npos) << s << "\n" << engraved_abc;
  for (const std::string& s : c.in_ps) EXPECT_NE(e.ps.find(s), std::string::npos) << s;
  EXPECT_EQ(e.messages, c.messages) << engraved_abc;
  EXPECT_EQ(page_faults(e.pages), std::vector<std::string>{}) << engraved_abc;
  // One entry per page: every case must fit on a single page.
  EXPECT_EQ(e.pages.staves.size(), 1u);
}

// A rest sets no head position: its dots must not read one.
TEST(WriterRests, AScoreStartingWithADottedRest) {
  // The note at column 12 leaves twelve empty columns before it, a dotted half rest, written z12.
  Engraved e = engrave_construct({"first note on the last beat", {{0, 0, 12, 20, 0, 4}}, none, 16, 4, 0, {}, {}, {}});
  ASSERT_TRUE(e.ok);
  EXPECT_NE(engraved_abc.find("z12"), std::string::npos) << engraved_abc;
  EXPECT_EQ(page_faults(e.pages), std::vector<std::string>{});
}

TEST(WriterRests, MeasureRestsShowTheirSignAndCount) {
  Engraved e = engrave_construct({"measure rest drawn", {{0, 0, 0, 20, 0, 4}, {0, 0, 96, 20, 0, 4}},
                                  [](AbcOut& a) { a.single_voice = true; }, 16, 4, 0, {}, {}, {}});
  ASSERT_TRUE(e.ok);
  EXPECT_NE(e.ps.find(" mrest"), std::string::npos);
  EXPECT_NE(e.ps.find("(5)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Writer, WriterConstructs, ::testing::ValuesIn(constructs()),
                         [](const auto& info) {
                           std::string n;
                           // GoogleTest wants unique parameter names without spaces or
                           // punctuation, so "3/8" becomes "38"; names that differ only in
                           // punctuation would clash.
                           for (char ch : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(ch))) n += ch;
                           return n;
                         });

}  // namespace
