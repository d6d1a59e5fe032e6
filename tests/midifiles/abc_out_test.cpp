// ABC export: the text of small scores, and abc2midi's reading of a larger one
// against our own MIDI export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "midifiles/abc_out.h"
#include "midifiles/file_hooks.h"
#include "midifiles/midi_out.h"
#include "score/msg.h"
#include "score/pitch.h"
#include "score/safe_file.h"
#include "tests/midifiles/export_capture.h"
#include "tests/midifiles/note_events.h"
#include "tests/midifiles/tune_notes.h"

namespace {


struct N {
  int colour, group, start, line, sign, dur;
};

struct AbcExport : ExportCapture {
  AbcOut a;
  TempDir dir;
  std::string doc(std::initializer_list<N> notes, int meter = 8, int nupq = 4, int key = 0) {
    a.init(meter, nupq, key, "tune");
    for (const N& n : notes) {
      if (n.dur == 0)
        a.insert_perc_note(n.colour, n.group, n.start);
      else
        a.insert_note(n.colour, n.group, n.start, n.line, n.sign, n.dur);
    }
    std::string d;
    EXPECT_TRUE(a.build(d));
    a.free_measures();
    return d;
  }
  // The body of voice id ("1", "P1"): its text line.
  std::string body(const std::string& d, const std::string& id) {
    std::string tag = "\nV:" + id + "\n";
    size_t p = d.find(tag);
    if (p == std::string::npos) return "<none>";
    p += tag.size();
    return d.substr(p, d.find('\n', p) - p);
  }
};

TEST_F(AbcExport, OneNoteGivesTheWholeDocument) {
  EXPECT_EQ(doc({{0, 0, 0, 27, 0, 4}}),
            "X:1\nT:tune\nM:2/4\nL:1/16\nK:C\n%%staves [1 ]\n"
            "V:1\tnm=\"black-0\"\tsnm=\"black-0\"\tclef=treble\nV:1\n[K:C]C4 z4||\n");
}

TEST_F(AbcExport, BodiesOfSmallScores) {
  struct Case {
    const char* what;
    std::vector<N> notes;
    std::string id, want;
    std::vector<std::string> warnings;
  } cases[] = {
      {"length 5 becomes 4",
       {{0, 0, 0, 27, 0, 5}},
       "1",
       "[K:C]C4 z4||",
       {"warning: measure 0: note length 5 -> 4"}},
      {"5 from unit 6 tied over the bar", {{0, 0, 6, 27, 0, 5}}, "1", "[K:C]z6C2-|C3z1 z4||", {}},
      {"beat split", {{0, 0, 2, 27, 0, 4}}, "1", "[K:C]z2C2-C2z2||", {}},
      {"20 units over four measures",
       {{0, 0, 6, 27, 0, 20}},
       "1",
       "[K:C]z6C2-|C8-|C8-|C2z2 z4||",
       {}},
      {"chord", {{0, 0, 0, 27, 0, 1}, {0, 0, 0, 25, 0, 1}}, "1", "[K:C][CE]z3 z4||", {}},
      {"chord of 4", {{1, 0, 0, 27, 0, 4}, {1, 0, 0, 25, 0, 4}}, "4", "[K:C][C4E4] z4||", {}},
      {"first note in measure 3", {{0, 0, 24, 27, 0, 4}}, "1", "[K:C]z8|z8|z8|C4 z4||", {}},
      {"sharp then natural",
       {{0, 0, 0, 27, 1, 2}, {0, 0, 2, 27, 0, 2}},
       "1",
       "[K:C]^C2=C2 z4||",
       {}},
      {"flat in key, natural, flat",
       {{0, 0, 0, 21, 0, 2}, {0, 0, 2, 21, 2, 2}},
       "1",
       "[K:C]B2_B2 z4||",
       {}},
      {"sharp E is F", {{0, 0, 0, 25, 1, 4}}, "1", "[K:C]F4 z4||", {}},
      {"sharp E after a sharp F",
       {{0, 0, 0, 24, 1, 4}, {0, 0, 4, 25, 1, 4}},
       "1",
       "[K:C]^F4 =F4||",
       {}},
      {"an accidental of another octave",
       {{0, 0, 0, 20, 1, 4}, {0, 0, 4, 27, 0, 2}, {0, 0, 6, 20, 1, 2}},
       "1",
       "[K:C]^c4 =C2^c2||",
       {}},
      {"percussion",
       {{1, 2, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0}, {4, 2, 3, 0, 0, 0}},
       "P7",
       "[E2C2]z1^d2z3||",
       {}},
      {"low and high octaves",
       {{0, 0, 0, 44, 0, 1}, {0, 0, 1, 0, 0, 1}, {0, 0, 2, 7, 0, 2}},
       "1",
       "[K:C]G,,,b''b'2 z4||",
       {}},
  };
  for (const Case& c : cases) {
    msgs.clear();
    a.init(8, 4, 0, "t");
    for (const N& n : c.notes) {
      if (n.dur == 0)
        a.insert_perc_note(n.colour, n.group, n.start);
      else
        a.insert_note(n.colour, n.group, n.start, n.line, n.sign, n.dur);
    }
    std::string d;
    ASSERT_TRUE(a.build(d)) << c.what;
    a.free_measures();
    EXPECT_EQ(body(d, c.id), c.want) << c.what << "\n" << d;
    EXPECT_EQ(msgs, c.warnings) << c.what;
  }
}

TEST_F(AbcExport, OverlappingNotesGoToASecondSubVoice) {
  std::string d = doc({{0, 0, 8, 27, 0, 4}, {0, 0, 10, 25, 0, 4}});
  EXPECT_EQ(body(d, "1"), "[K:C]z8|C4 z4||");
  EXPECT_EQ(body(d, "2"), "[K:C]x8|x2E2-E2x2||");
  EXPECT_NE(d.find("%%staves [(1 2) ]\n"), std::string::npos) << d;
}

TEST_F(AbcExport, SingleVoiceRestsAndWarnings) {
  a.single_voice = true;
  std::string d = doc({{0, 0, 24, 27, 0, 4},
                       {0, 0, 26, 25, 0, 4},
                       {0, 0, 32, 27, 0, 1},
                       {0, 0, 32, 25, 0, 1},
                       {0, 0, 40, 27, 0, 1},
                       {0, 0, 40, 25, 0, 1}});
  EXPECT_EQ(body(d, "1"), "[K:C]Z3|C4 z4|[CE]z3 z4|[CE]z3 z4||");
  EXPECT_EQ(body(d, "2"), "[K:C]Z3|z2E2-E2z2||");
  EXPECT_EQ(std::count(msgs.begin(), msgs.end(),
                       "warning: multiple voice in measure 3 (color:black group:0)"),
            1);
  EXPECT_EQ(
      std::count(msgs.begin(), msgs.end(), "warning: chord in measure 4 (color:black group:0)"), 1);
}

TEST_F(AbcExport, RehearsalMarksOnRestsAndNotes) {
  a.marks[0] = {1, 'A'};
  a.marks[1] = {2, 'B'};
  std::string d = doc({{0, 0, 0, 27, 0, 4}, {0, 0, 16, 27, 0, 4}});
  EXPECT_EQ(body(d, "1"), "[K:C]C4 z4|\"^A\"z8|\"^B\"C4 z4||");
  a.marks[0] = {0, 'A'};
  a.marks[1] = {-1, 'B'};
  a.marks[2] = {2, 'C'};  // behind the end of the used marks: not seen
  d = doc({{0, 0, 16, 27, 0, 4}});
  EXPECT_EQ(body(d, "1"), "[K:C]\"^A\"z8|z8|C4 z4||");
}

TEST_F(AbcExport, TransposedVoicesGetTheirKeyOnEverySubVoice) {
  a.transp[0][1] = 5;
  std::string d = doc({{1, 0, 0, 27, 0, 4}, {1, 0, 2, 25, 0, 4}}, 8, 4, 1);  // key Db
  EXPECT_EQ(body(d, "4"), "[K:Gb]F4 z4||");                                  // C + 5 = F
  EXPECT_EQ(body(d, "5"), "[K:Gb]x2=A2-A2x2||");  // E + 5 = A, natural against the key
  struct Case {
    int key, shift, want;
  } cases[] = {{1, 5, 7},   {6, 1, 8},  {0, 0, 0},   {0, 6, 7},
               {0, -1, 12}, {12, 1, 0}, {3, -15, 0}, {0, 25, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(transpose_key(c.key, c.shift), c.want) << c.key << " " << c.shift;
}

TEST_F(AbcExport, MeterHeadersAreReducedFractions) {
  struct Case {
    int meter, nupq;
    const char* m;
  } cases[] = {
      {8, 4, "M:2/4"}, {6, 4, "M:3/8"}, {12, 4, "M:3/4"}, {7, 2, "M:7/8"}, {16, 4, "M:4/4"}};
  for (const Case& c : cases) {
    std::string d = doc({{0, 0, 0, 27, 0, 1}}, c.meter, c.nupq);
    EXPECT_NE(d.find(std::string("\n") + c.m + "\n"), std::string::npos) << d;
  }
  // nupq 1: percussion notes still last a unit
  std::string d = doc({{0, 0, 0, 0, 0, 0}}, 4, 1);
  EXPECT_EQ(body(d, "P1"), "Cz3||");
}

TEST_F(AbcExport, LongNotesAndMeasuresBeyondFiveThousand) {
  // A note of 300 units over 38 measures; in single-voice mode a note in measure 6000.
  std::string b = body(doc({{0, 0, 0, 27, 0, 300}}), "1");
  EXPECT_EQ(std::count(b.begin(), b.end(), '|'), 38 + 1);
  EXPECT_EQ(b.substr(0, 15), "[K:C]C8-|C8-|C8");
  EXPECT_EQ(b.substr(b.size() - 11), "C8-|C4 z4||");
  a.single_voice = true;
  EXPECT_EQ(body(doc({{2, 1, 6000 * 8, 27, 0, 2}}), "25"), "[K:C]Z6000|C2z2 z4||");
}

TEST_F(AbcExport, OverflowOfASubVoiceWritesNothing) {
  a.out_name = dir.file("x.abc");
  write_bytes(a.out_name, {'o', 'l', 'd'});
  a.init(8, 4, 0, "t");
  for (int i = 0; i < 3000; ++i) a.insert_note(0, 0, i, 27, i % 2, 1);
  EXPECT_FALSE(a.write_abc(true));
  EXPECT_EQ(msgs.back(), "fill_subvoice: buffer overflow");
  EXPECT_EQ(read_file(a.out_name), "old");
  a.free_measures();
}

TEST_F(AbcExport, ExportShowsCreatedOnlyAfterACompleteWrite) {
  auto b = make_bufs({{0, eNote, 0, 0, 0, 4, 27, 0}, {1, eSampled, 2, 0, 0, 1}});
  AbcOut& x = abc_out();
  x.reset();
  x.out_name = dir.file("song.abc");
  ASSERT_TRUE(x.export_abc(*b, 8, 4, 0, "song\x01", true));
  EXPECT_EQ(labels, std::vector<std::string>{"abc file created"});
  std::string t = read_file(x.out_name);
  EXPECT_EQ(t.substr(0, 13), "X:1\nT:song\nM:");
  EXPECT_NE(t.find("V:P1\nG2z2 z4||\n"), std::string::npos) << t;
  // PostScript without an engraver fails with a message.
  labels.clear();
  x.out_name = dir.file("song.ps");
  EXPECT_FALSE(x.export_abc(*b, 8, 4, 0, "song", false));
  EXPECT_EQ(msgs.back(), "postscript: no engraver in this build (save as .abc instead)");
  EXPECT_TRUE(labels.empty());
  // A header file that is missing.
  x.header_file = dir.file("none.hdr");
  x.out_name = dir.file("h.abc");
  EXPECT_FALSE(x.export_abc(*b, 8, 4, 0, "song", true));
  EXPECT_EQ(msgs.back(), "header " + dir.file("none.hdr") + " not found");
  x.reset();
}

TEST_F(AbcExport, EngraverGetsTheTextAndTheFileIsRenamed) {
  static std::string seen;
  file_hooks.engrave_abc = [](const char* text, const char* path, const char*) {
    seen = text;
    FILE* f = std::fopen(path, "w");
    std::fputs("%!PS\n", f);
    std::fclose(f);
    return 0;
  };
  auto b = make_bufs({{0, eNote, 0, 0, 0, 4, 27, 0}});
  AbcOut& x = abc_out();
  x.out_name = dir.file("song.ps");
  ASSERT_TRUE(x.export_abc(*b, 8, 4, 0, "song", false));
  EXPECT_EQ(read_file(x.out_name), "%!PS\n");
  EXPECT_NE(seen.find("[K:C]C4 z4||"), std::string::npos);
  EXPECT_EQ(labels, std::vector<std::string>{"postscript file created"});
}

TEST_F(AbcExport, AFailedEngravingKeepsTheOldFile) {
  file_hooks.engrave_abc = [](const char*, const char* path, const char*) {
    SafeFile f;  // as the engraver: a failed file is dropped
    f.open(path);
    f.write("%!PS\npartial", 12);
    return 3;
  };
  auto b = make_bufs({{0, eNote, 0, 0, 0, 4, 27, 0}});
  AbcOut& x = abc_out();
  x.out_name = dir.file("song.ps");
  write_file(x.out_name, "old");
  EXPECT_FALSE(x.export_abc(*b, 8, 4, 0, "song", false));
  file_hooks.engrave_abc = nullptr;
  EXPECT_EQ(read_file(x.out_name), "old");
  EXPECT_EQ(std::fopen((x.out_name + ".part").c_str(), "r"), nullptr);
  EXPECT_EQ(msgs.back(), "postscript file '" + x.out_name + "' not written");
  EXPECT_TRUE(labels.empty());
}

// abc2midi's notes of our ABC text against our own MIDI export of the same
// note lists: key, start and length in units.
using NoteSet = std::multiset<std::tuple<int, int, int>>;

NoteSet mido_notes(const std::string& dirp, const std::string& mid, int ticks_per_unit,
                   int shift_chan1) {
  std::string py =
      "import sys, mido\n"
      "m = mido.MidiFile(sys.argv[1])\n"
      "for t in m.tracks:\n"
      "  now = 0; held = {}\n"
      "  for e in t:\n"
      "    now += e.time\n"
      "    if e.type == 'note_on' and e.velocity > 0: held.setdefault((e.channel, e.note), "
      "[]).append(now)\n"
      "    elif e.type in ('note_off', 'note_on') and held.get((e.channel, e.note)):\n"
      "      s = held[(e.channel, e.note)].pop(0); print(e.channel, e.note, s, now - s)\n";
  write_bytes(dirp + "/n.py", std::vector<unsigned char>(py.begin(), py.end()));
  std::istringstream in(command_output("/usr/bin/python3 " + dirp + "/n.py " + mid));
  NoteSet s;
  int ch, key, start, len;
  int tpu = ticks_per_unit;
  while (in >> ch >> key >> start >> len)
    s.insert({key + (ch == 1 ? shift_chan1 : 0), (start + tpu / 2) / tpu, (len + tpu / 2) / tpu});
  return s;
}

TEST_F(AbcExport, Abc2midiHearsTheNotesOfOurMidiExport) {
  if (std::system("command -v abc2midi >/dev/null 2>&1") != 0 ||
      std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0)
    GTEST_SKIP() << "no abc2midi or python3-mido";
  // Black group 0 (channel 0): accidentals, ties, beat splits; red group 0
  // (channel 1): chords, transposed by +2; blue group 1: overlapping notes.
  std::vector<EvRow> rows = {
      {0, eNote, 0, 0, 0, 2, 27, 1},  {0, eNote, 0, 0, 2, 2, 27, 0},
      {0, eNote, 0, 0, 4, 2, 24, 1},  {0, eNote, 0, 0, 6, 6, 24, 0},
      {0, eNote, 0, 0, 12, 4, 22, 2}, {0, eNote, 0, 0, 18, 20, 26, 2},
      {0, eNote, 0, 0, 40, 3, 25, 1}, {0, eNote, 0, 0, 43, 1, 21, 0},
      {1, eNote, 1, 0, 0, 4, 27, 0},  {2, eNote, 1, 0, 0, 4, 25, 0},
      {3, eNote, 1, 0, 0, 4, 23, 1},  {1, eNote, 1, 0, 8, 12, 20, 2},
      {2, eNote, 1, 0, 8, 12, 18, 0}, {4, eNote, 2, 1, 16, 8, 30, 0},
      {5, eNote, 2, 1, 18, 4, 32, 1}, {5, eNote, 2, 1, 24, 2, 33, 0},
  };
  for (EvRow& s : rows) s.key = lnr_to_midinr(s.line, s.sign);
  auto b = make_bufs(rows);
  std::string mid = dir.file("ours.mid"), abc = dir.file("ours.abc"), amid = dir.file("abc.mid");
  ASSERT_TRUE(midi_out().open(mid.c_str(), 3, 4, 8, midi_time_factor(11)));
  ASSERT_TRUE(midi_out().export_midi(*b));
  AbcOut& x = abc_out();
  x.reset();
  x.transp[0][1] = 2;
  x.out_name = abc;
  ASSERT_TRUE(x.export_abc(*b, 8, 4, 0, "ours", true));
  x.reset();
  std::string log = command_output("abc2midi " + abc + " -o " + amid + " 2>&1");
  EXPECT_EQ(log.find("Bar"), std::string::npos) << log << read_file(abc);
  EXPECT_EQ(log.find("rror"), std::string::npos) << log;
  NoteSet ours = mido_notes(dir.path, mid, 3, 2), theirs = mido_notes(dir.path, amid, 120, 0);
  // abc2midi plays every voice on its own channel: compare without channels.
  EXPECT_EQ(ours, theirs) << read_file(abc);
  EXPECT_EQ(ours.size(), rows.size());
}

TEST_F(AbcExport, Abc2midiAgreesOnSeededScores) {
  if (std::system("command -v abc2midi >/dev/null 2>&1") != 0 ||
      std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0)
    GTEST_SKIP() << "no abc2midi or python3-mido";
  const int lengths[] = {1, 2, 3, 4, 6, 8, 12, 16};
  int compared = 0;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<EvRow> rows;
    // Two voices for each of four (group, colour) pairs, notes apart within a voice.
    for (int v = 0; v < 8; ++v) {
      int colour = (v / 2) % 3 * 2, group = v / 6, t = static_cast<int>(rng() % 5);
      for (int i = 0; i < 25; ++i) {
        // The two voices of a pair keep apart in pitch: MIDI cannot tell overlapping notes of one
        // key.
        int dur = lengths[rng() % 8], line = 12 + (v % 2) * 13 + static_cast<int>(rng() % 11);
        int sign = static_cast<int>(rng() % 3);
        // Lengths that need no rounding: a long note starts a measure, a short one
        // crossing the bar leaves an allowed length (not 5) behind it.
        int r = t % 8;
        if ((dur >= 8 && r != 0) || (dur < 8 && r + dur > 8 && r + dur - 8 == 5)) dur = 8 - r;
        if (dur == 5) dur = 4;
        if (line % 7 == 0 || line % 7 == 4) sign = sign == 1 ? 0 : sign;  // no B or E sharp
        if (line % 7 == 3 || line % 7 == 6) sign = sign == 2 ? 0 : sign;  // no F or C flat
        rows.push_back({v, eNote, colour, group, t, dur, line, sign, lnr_to_midinr(line, sign)});
        t += dur + static_cast<int>(rng() % 4);
      }
    }
    auto b = make_bufs(rows);
    std::string mid = dir.file("r.mid"), abc = dir.file("r.abc"), amid = dir.file("ra.mid");
    ASSERT_TRUE(midi_out().open(mid.c_str(), 3, 4, 8, midi_time_factor(11)));
    ASSERT_TRUE(midi_out().export_midi(*b));
    msgs.clear();
    AbcOut& x = abc_out();
    x.reset();
    x.out_name = abc;
    ASSERT_TRUE(x.export_abc(*b, 8, 4, 0, "r", true));
    std::string log = command_output("abc2midi " + abc + " -o " + amid + " 2>&1");
    EXPECT_EQ(log.find("Bar"), std::string::npos) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log << read_file(abc);
    bool quantised = false;
    for (const auto& m : msgs) quantised |= m.rfind("warning: measure", 0) == 0;
    if (!quantised) {
      NoteSet ours = mido_notes(dir.path, mid, 3, 0), theirs = mido_notes(dir.path, amid, 120, 0);
      std::string only;
      for (const auto& [key, start, len] : ours)
        if (!theirs.count({key, start, len}))
          only += " ours:" + std::to_string(key) + "@" + std::to_string(start) + "/" +
                  std::to_string(len);
      for (const auto& [key, start, len] : theirs)
        if (!ours.count({key, start, len}))
          only += " abc2midi:" + std::to_string(key) + "@" + std::to_string(start) + "/" +
                  std::to_string(len);
      EXPECT_EQ(only, "") << read_file(abc);
      ++compared;
    }
  }
  EXPECT_GE(compared, 2);
}

}  // namespace
