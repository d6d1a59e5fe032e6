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
#include "tests/midifiles/export_capture.h"
#include "tests/midifiles/heard_notes.h"
#include "tests/midifiles/note_events.h"
#include "tests/midifiles/tune_notes.h"

namespace {

// One note to feed the exporter. Times count in units, nupq of them to a quarter note. line counts
// downwards in pitch, one per scale step: 20 is c, 25 is E, 27 is C. sign is 0 for natural, 1 for
// sharp, 2 for flat. A dur of 0 marks a percussion note, for which line and sign are not used.
struct N {
  int colour, group, start, line, sign, dur;
};

// gtest builds a new fixture for each test, so settings made on a end with the test. The tests
// that go through abc_out() use an object that outlives them, which is why they call reset()
// themselves.
struct AbcExport : ExportCapture {
  AbcOut a;
  TempDir dir;
  // Builds a whole document from the notes; meter is the length of a measure in units. Only the
  // notes and the init() values are new on each call: single_voice, marks, transp and tempo keep
  // what the test set on a before, and the tests below rely on that.
  std::string doc(std::initializer_list<N> notes, int meter = 8, int nupq = 4, int key = 0) {
    a.init(meter, nupq, key, "tune");
    for (const N& n : notes) {
      if (n.dur == 0)
        a.insert_perc_note(n.colour, n.group, n.start);
      else
        a.insert_note(n.colour, n.group, n.start, n.line, n.sign, n.dur);
    }
    std::string d;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do not
    // compile in a function that returns a string.
    EXPECT_TRUE(a.build(d));
    a.free_measures();
    return d;
  }
  // The body of voice id ("black0", "P1"): the text line of its last section.
  std::string body(const std::string& d, const std::string& id) {
    // The newline right after the id keeps this from matching the definition line ("V:black0
    // nm=...") or a sub-voice such as black0v2. A voice has several sections with this tag, the
    // first holding its MIDI channel, so the search runs from the end to reach the music.
    std::string tag = "\nV:" + id + "\n";
    size_t p = d.rfind(tag);
    // A text that no body can equal, so a voice that is absent shows up as a plain mismatch in the
    // caller's comparison.
    if (p == std::string::npos) return "<none>";
    p += tag.size();
    return d.substr(p, d.find('\n', p) - p);
  }
};

TEST_F(AbcExport, OneNoteGivesTheWholeDocument) {
  // With 8 units to the measure and 4 to the quarter, a unit is a sixteenth: hence M:2/4 and
  // L:1/16. The note fills 4 units and a rest fills the other 4, since each measure is written to
  // its full length.
  EXPECT_EQ(doc({{0, 0, 0, 27, 0, 4}}),
            "X:1\nT:tune\nM:2/4\nL:1/16\nQ:1/4=110\nK:C\n%%staves [black0 ]\n"
            "V:black0 nm=\"black-0\" snm=\"black-0\" clef=treble\n"
            "V:black0\n%%MIDI channel 1\n"
            "V:black0\n[K:C]C4 z4||\n");
}

TEST_F(AbcExport, BodiesOfSmallScores) {
  // Each case gives notes, the voice to look at, its expected body and the full list of warnings.
  // Splits can be checked by adding up: 20 units from unit 6 give 2 + 8 + 8 + 2 over four
  // measures, and 9 units from unit 3 give 5 up to the bar, shown as 4 tied to 1, then 4.
  // Percussion lasts 2 units here and its body carries no key field.
  struct Case {
    const char* what;
    std::vector<N> notes;
    std::string id, want;
    std::vector<std::string> warnings;
  } cases[] = {
      {"length 5 becomes 4",
       {{0, 0, 0, 27, 0, 5}},
       "black0",
       "[K:C]C4 z4||",
       {"warning: measure 0: note length 5 -> 4"}},
      {"5 from unit 6 tied over the bar",
       {{0, 0, 6, 27, 0, 5}},
       "black0",
       "[K:C]z6C2-|C3z1 z4||",
       {}},
      {"beat split", {{0, 0, 2, 27, 0, 4}}, "black0", "[K:C]z2C2-C2z2||", {}},
      {"20 units over four measures",
       {{0, 0, 6, 27, 0, 20}},
       "black0",
       "[K:C]z6C2-|C8-|C8-|C2z2 z4||",
       {}},
      {"chord", {{0, 0, 0, 27, 0, 1}, {0, 0, 0, 25, 0, 1}}, "black0", "[K:C][CE]z3 z4||", {}},
      {"chord of 4", {{1, 0, 0, 27, 0, 4}, {1, 0, 0, 25, 0, 4}}, "red0", "[K:C][C4E4] z4||", {}},
      {"a chord of 5 up to the bar, which no one chord shows",
       {{0, 0, 3, 27, 0, 9}, {0, 0, 3, 25, 0, 9}},
       "black0",
       "[K:C]z3[C4-E4-][C-E-]|[E4C4] z4||",
       {}},
      {"first note in measure 3", {{0, 0, 24, 27, 0, 4}}, "black0", "[K:C]z8|z8|z8|C4 z4||", {}},
      {"sharp then natural",
       {{0, 0, 0, 27, 1, 2}, {0, 0, 2, 27, 0, 2}},
       "black0",
       "[K:C]^C2=C2 z4||",
       {}},
      {"flat in key, natural, flat",
       {{0, 0, 0, 21, 0, 2}, {0, 0, 2, 21, 2, 2}},
       "black0",
       "[K:C]B2_B2 z4||",
       {}},
      {"sharp E is F", {{0, 0, 0, 25, 1, 4}}, "black0", "[K:C]F4 z4||", {}},
      {"sharp E after a sharp F",
       {{0, 0, 0, 24, 1, 4}, {0, 0, 4, 25, 1, 4}},
       "black0",
       "[K:C]^F4 =F4||",
       {}},
      {"an accidental of another octave",
       {{0, 0, 0, 20, 1, 4}, {0, 0, 4, 27, 0, 2}, {0, 0, 6, 20, 1, 2}},
       "black0",
       "[K:C]^c4 =C2^c2||",
       {}},
      {"percussion",
       {{1, 2, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0}, {4, 2, 3, 0, 0, 0}},
       "P7",
       "[E2C2]z1^d2z3||",
       {}},
      {"low and high octaves",
       {{0, 0, 0, 44, 0, 1}, {0, 0, 1, 0, 0, 1}, {0, 0, 2, 7, 0, 2}},
       "black0",
       "[K:C]G,,,b''b'2 z4||",
       {}},
  };
  for (const Case& c : cases) {
    // The warnings are compared as a whole list, so those of the case before must go first. An
    // empty list in a case therefore also proves that its export was silent.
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
  // The first note covers units 8 to 12 and the second 10 to 14, so one voice cannot hold both.
  // The second moves to black0v2, where x rests fill the gaps: 2 of them, E tied over the beat as
  // 2 + 2, then 2 more. The parentheses in %%staves put both voices on one staff.
  std::string d = doc({{0, 0, 8, 27, 0, 4}, {0, 0, 10, 25, 0, 4}});
  EXPECT_EQ(body(d, "black0"), "[K:C]z8|C4 z4||");
  EXPECT_EQ(body(d, "black0v2"), "[K:C]x8|x2E2-E2x2||");
  EXPECT_NE(d.find("%%staves [(black0 black0v2) ]\n"), std::string::npos) << d;
}

// A 12-unit D under three shorter notes of its voice: four sub-voices, and
// the D's tie stays in its own.
TEST_F(AbcExport, EveryOverlappingNoteGetsASubVoice) {
  // Notes that start together form a chord only when they are equally long. These four have
  // lengths 12, 4, 2 and 1, so each takes a sub-voice, in the order they were inserted.
  std::string d =
      doc({{0, 0, 0, 26, 0, 12}, {0, 0, 0, 27, 0, 4}, {0, 0, 0, 25, 0, 2}, {0, 0, 0, 23, 0, 1}});
  EXPECT_EQ(msgs, std::vector<std::string>{});
  EXPECT_NE(d.find("%%staves [(black0 black0v2 black0v3 black0v4) ]\n"), std::string::npos) << d;
  EXPECT_EQ(body(d, "black0"), "[K:C]D8-|D4 z4||");
  EXPECT_EQ(body(d, "black0v2"), "[K:C]C4 x4|x8||");
  EXPECT_EQ(body(d, "black0v3"), "[K:C]E2x2 x4|x8||");
  EXPECT_EQ(body(d, "black0v4"), "[K:C]Gx3 x4|x8||");
  // Six at once in red group 2: sub-voices 4 to 6 have names of their own.
  const int lengths[] = {8, 7, 6, 4, 3, 2};
  a.init(8, 4, 0, "six");
  for (int i = 0; i < 6; ++i) a.insert_note(1, 2, 8, 20 + i, 0, lengths[i]);
  ASSERT_TRUE(a.build(d));
  a.free_measures();
  EXPECT_NE(d.find("%%staves [(red2 red2v2 red2v3 red2v4 red2v5 red2v6) ]\n"), std::string::npos)
      << d;
  EXPECT_EQ(body(d, "red2v6"), "[K:C]x8|E2x2 x4||");
  // They share the voice's MIDI channel.
  size_t channels = 0;
  // The newline at the end of the pattern keeps channel 10 and up from counting as channel 1.
  for (size_t at = d.find("\n%%MIDI channel 1\n"); at != std::string::npos;
       at = d.find("\n%%MIDI channel 1\n", at + 1))
    ++channels;
  EXPECT_EQ(channels, 6u) << d;
}

TEST_F(AbcExport, SingleVoiceRestsAndWarnings) {
  // Single-voice mode joins empty measures into one Z rest and fills sub-voices with z instead of
  // x. It still writes overlaps and chords, but warns about them.
  a.single_voice = true;
  std::string d = doc({{0, 0, 24, 27, 0, 4},
                       {0, 0, 26, 25, 0, 4},
                       {0, 0, 32, 27, 0, 1},
                       {0, 0, 32, 25, 0, 1},
                       {0, 0, 40, 27, 0, 1},
                       {0, 0, 40, 25, 0, 1}});
  EXPECT_EQ(body(d, "black0"), "[K:C]Z3|C4 z4|[CE]z3 z4|[CE]z3 z4||");
  EXPECT_EQ(body(d, "black0v2"), "[K:C]Z3|z2E2-E2z2||");
  // Measures count from 0, so the notes at units 24 and 26 are in measure 3 and the chord at unit
  // 32 is in measure 4. The count of exactly 1 checks that a measure's warning is not repeated for
  // each note.
  EXPECT_EQ(std::count(msgs.begin(), msgs.end(),
                       "warning: multiple voice in measure 3 (color:black group:0)"),
            1);
  EXPECT_EQ(
      std::count(msgs.begin(), msgs.end(), "warning: chord in measure 4 (color:black group:0)"), 1);
}

TEST_F(AbcExport, RehearsalMarksOnRestsAndNotes) {
  // A mark is a measure number, counted from 0, and a letter. Measure 1 is empty here, so A has to
  // attach to its rest, while B goes in front of the note at unit 16, in measure 2.
  a.marks[0] = {1, 'A'};
  a.marks[1] = {2, 'B'};
  std::string d = doc({{0, 0, 0, 27, 0, 4}, {0, 0, 16, 27, 0, 4}});
  EXPECT_EQ(body(d, "black0"), "[K:C]C4 z4|\"^A\"z8|\"^B\"C4 z4||");
  a.marks[0] = {0, 'A'};
  // A negative measure ends the list, so entries behind it are ignored even when they are filled
  // in.
  a.marks[1] = {-1, 'B'};
  a.marks[2] = {2, 'C'};  // behind the end of the used marks: not seen
  d = doc({{0, 0, 16, 27, 0, 4}});
  EXPECT_EQ(body(d, "black0"), "[K:C]\"^A\"z8|z8|C4 z4||");
}

TEST_F(AbcExport, TransposedVoicesGetTheirKeyOnEverySubVoice) {
  // The first index is the group and the second the colour, so this shifts the red voice of group
  // 0 up by 5 semitones.
  a.transp[0][1] = 5;
  std::string d = doc({{1, 0, 0, 27, 0, 4}, {1, 0, 2, 25, 0, 4}}, 8, 4, 1);  // key Db
  EXPECT_EQ(body(d, "red0"), "[K:Gb]F4 z4||");                               // C + 5 = F
  EXPECT_EQ(body(d, "red0v2"), "[K:Gb]x2=A2-A2x2||");  // E + 5 = A, natural against the key
  // Keys are numbered 0 to 12, one more than there are semitones, because 6 and 7 both stand 6
  // semitones above key 0. A shift that lands there gives 7, as 1 + 5 does, and keys past it are
  // one higher than their semitone: 0 - 1 wraps to semitone 11, key 12. Shifts beyond an octave
  // wrap too: 25 acts as 1.
  struct Case {
    int key, shift, want;
  } cases[] = {{1, 5, 7},   {6, 1, 8},  {0, 0, 0},   {0, 6, 7},
               {0, -1, 12}, {12, 1, 0}, {3, -15, 0}, {0, 25, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(transpose_key(c.key, c.shift), c.want) << c.key << " " << c.shift;
}

TEST_F(AbcExport, MeterHeadersAreReducedFractions) {
  // The measure is meter / nupq quarters long: 6 / 4 is one and a half quarters, so 3/8, and 7 / 2
  // gives 7/8. The lower number does not go below 4, so 8 / 4 stays 2/4 and does not become 1/2.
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
  // At 4 units to the quarter a percussion note lasts 2 units; here it gets 1, so that it does not
  // shrink to nothing, and 3 units of rest complete the measure.
  EXPECT_EQ(body(d, "P1"), "Cz3||");
}

// Units that are thirds (fifths) of a power of two: a valid L:, tuplets
// around what does not fill whole cells, M:none for a measure no time
// signature gives; parts of notes that no one note shows are tied parts.
TEST_F(AbcExport, EveryLengthIsOneReadersCanPlayAndShow) {
  // In "(3:2:2" three lengths take the time of two over the next two notes. With 3 units to a
  // quarter, notes of 1 and 2 units become the tuplet CD2, while one of 3 units fills a whole
  // quarter and is a plain E2 in eighths. A tuplet must hold two notes, so a lone 8-unit note is
  // written as 7 tied to 1. single comes last with a default, so most cases can leave it out.
  struct Case {
    const char* what;
    int meter, nupq;
    std::vector<N> notes;
    const char *m, *l, *body;
    bool single = false;
  } cases[] = {
      {"thirds of a quarter",
       6,
       3,
       {{0, 0, 0, 27, 0, 1}, {0, 0, 1, 26, 0, 2}, {0, 0, 3, 25, 0, 3}},
       "M:2/4",
       "L:1/8",
       "[K:C](3:2:2CD2E2||"},
      {"sixths of a quarter",
       12,
       6,
       {{0, 0, 0, 27, 0, 3}, {0, 0, 3, 26, 0, 1}, {0, 0, 4, 25, 0, 2}},
       "M:2/4",
       "L:1/16",
       "[K:C]C2(3:2:2D E2z4||"},
      {"a beat split over thirds",
       6,
       3,
       {{0, 0, 1, 27, 0, 4}},
       "M:2/4",
       "L:1/8",
       "[K:C](3:2:2z1C2-(3:2:2C2z1||"},
      {"8 thirds a measure: no two-note tuplet is left with one",
       8,
       3,
       {{0, 0, 0, 27, 0, 8}, {0, 0, 16, 26, 0, 2}},
       "M:none",
       "L:1/8",
       "[K:C](3:2:2C7-C|(3:2:2z7z1|(3:2:2D2z1(3:2:2z4z1||"},
      {"halves of a quarter", 4, 2, {{0, 0, 0, 27, 0, 1}}, "M:2/4", "L:1/8", "[K:C]Cz1z2||"},
      {"a fifth of a quarter",
       10,
       5,
       {{0, 0, 0, 27, 0, 1}, {0, 0, 5, 26, 0, 4}},
       "M:2/4",
       "L:1/16",
       "[K:C](5:4:2Cz4(5:4:2D4z1||"},
      {"single voice, 8 thirds: no multi-measure rest without a time signature",
       8,
       3,
       {{0, 0, 16, 27, 0, 8}},
       "M:none",
       "L:1/8",
       "[K:C](3:2:2z7z1|(3:2:2z7z1|(3:2:2C7-C||",
       true},
      {"single voice, thirds in 2/4",
       6,
       3,
       {{0, 0, 12, 27, 0, 6}},
       "M:2/4",
       "L:1/8",
       "[K:C]Z2|C4||",
       true},
      {"a part before the beat that no one note shows",
       16,
       8,
       {{0, 0, 3, 27, 0, 15}},
       "M:2/4",
       "L:1/32",
       "[K:C]z3C4-C-C8-|C2z6 z8||"},
      {"a chord at the end of 8 thirds",
       8,
       3,
       {{0, 0, 6, 27, 0, 2}, {0, 0, 6, 25, 0, 2}},
       "M:none",
       "L:1/8",
       "[K:C]z4(3:2:2[C-E-][CE]||"},

  };
  for (const Case& c : cases) {
    std::string d;
    // Set for each case, true or false, because init() keeps the value of the case before.
    a.single_voice = c.single;
    a.init(c.meter, c.nupq, 0, "t");
    for (const N& n : c.notes) a.insert_note(n.colour, n.group, n.start, n.line, n.sign, n.dur);
    ASSERT_TRUE(a.build(d)) << c.what;
    a.free_measures();
    EXPECT_NE(d.find(std::string("\n") + c.m + "\n"), std::string::npos) << c.what << "\n" << d;
    EXPECT_NE(d.find(std::string("\n") + c.l + "\n"), std::string::npos) << c.what << "\n" << d;
    EXPECT_EQ(body(d, "black0"), c.body) << c.what;
  }
  // Checked once after the loop: none of these lengths may be rounded, since a rounded length
  // would leave a warning here.
  EXPECT_EQ(msgs, std::vector<std::string>{});
}

TEST_F(AbcExport, TempoField) {
  // The rate per quarter is tempo * 10 * 4 / nupq, rounded: 11 with 3 units gives 146.7, written
  // 147. With 16 units it would be 27.5, which is written as 55 eighths instead. Tempo 0 gives no
  // text, and the document then has no Q: line at all.
  struct Case {
    int tempo, nupq;
    const char* q;
  } cases[] = {{11, 4, "1/4=110"}, {16, 4, "1/4=160"}, {11, 2, "1/4=220"}, {11, 16, "1/8=55"},
               {12, 3, "1/4=160"}, {11, 3, "1/4=147"}, {11, 6, "1/4=73"},  {0, 4, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(abc_tempo(c.tempo, c.nupq), c.q) << c.tempo << " " << c.nupq;
  a.tempo = 7;
  EXPECT_NE(doc({{0, 0, 0, 27, 0, 1}}).find("\nL:1/16\nQ:1/4=70\nK:C\n"), std::string::npos);
  a.tempo = 0;
  EXPECT_EQ(doc({{0, 0, 0, 27, 0, 1}}).find("Q:"), std::string::npos);
}

TEST_F(AbcExport, LongNotesAndMeasuresBeyondFiveThousand) {
  // A note of 300 units over 38 measures; in single-voice mode a note in measure 6000.
  std::string b = body(doc({{0, 0, 0, 27, 0, 300}}), "black0");
  // 300 units at 8 to the measure are 37 full measures and a half one, so 38 bars, and the closing
  // double bar adds one more stroke. The last measure holds 300 - 296 = 4 units and a rest.
  EXPECT_EQ(std::count(b.begin(), b.end(), '|'), 38 + 1);
  EXPECT_EQ(b.substr(0, 15), "[K:C]C8-|C8-|C8");
  EXPECT_EQ(b.substr(b.size() - 11), "C8-|C4 z4||");
  a.single_voice = true;
  EXPECT_EQ(body(doc({{2, 1, 6000 * 8, 27, 0, 2}}), "blue1"), "[K:C]Z6000|C2z2 z4||");
}

TEST_F(AbcExport, LongSubVoicesAreWrittenWhole) {
  a.out_name = dir.file("x.abc");
  // The file exists beforehand, so the export has to replace its contents and not add to them.
  write_bytes(a.out_name, {'o', 'l', 'd'});
  a.init(8, 4, 0, "t");
  // 3000 sixteenths with accidentals: over 6,000 bytes in one sub-voice.
  for (int i = 0; i < 3000; ++i) a.insert_note(0, 0, i, 27, i % 2, 1);
  EXPECT_TRUE(a.write_abc(true));
  a.free_measures();
  EXPECT_EQ(msgs, std::vector<std::string>{});
  std::string b = body(read_file(a.out_name), "black0");
  EXPECT_GT(b.size(), 6000u);
  // 3000 units are 375 measures of 8, plus one stroke for the closing double bar.
  EXPECT_EQ(std::count(b.begin(), b.end(), '|'), 375 + 1);
  // Odd notes are sharp and even ones natural, so nearly every note needs a sign. The first C of a
  // measure has none, because the bar line cancels the sharp before it.
  EXPECT_EQ(b.substr(b.size() - 19), "|C^C=C^C =C^C=C^C||");
}

TEST_F(AbcExport, ExportShowsCreatedOnlyAfterACompleteWrite) {
  // The sampled event is the percussion note, in group 0, and comes out in voice P1.
  auto b = make_bufs({{0, eNote, 0, 0, 0, 4, 27, 0}, {1, eSampled, 2, 0, 0, 1}});
  AbcOut& x = abc_out();
  x.reset();
  x.out_name = dir.file("song.abc");
  // The control character at the end of the title must not reach the T: line, which is compared up
  // to the next field below.
  ASSERT_TRUE(x.export_abc(*b, 8, 4, 0, "song\x01", true));
  EXPECT_EQ(labels, std::vector<std::string>{"abc file created"});
  std::string t = read_file(x.out_name);
  EXPECT_EQ(t.substr(0, 13), "X:1\nT:song\nM:");
  EXPECT_NE(t.find("V:P1\nG2z2 z4||\n"), std::string::npos) << t;
  // PostScript without an engraver fails with a message.
  labels.clear();
  x.out_name = dir.file("song.ps");
  // The last argument chooses the ABC text when true and PostScript when false. PostScript needs
  // the engrave_abc hook, and without one the export fails before any label is shown.
  EXPECT_FALSE(x.export_abc(*b, 8, 4, 0, "song", false));
  EXPECT_EQ(msgs.back(), "postscript: no engraver in this build (save as .abc instead)");
  EXPECT_TRUE(labels.empty());
  // A header file that is missing.
  x.header_file = dir.file("none.hdr");
  x.out_name = dir.file("h.abc");
  EXPECT_FALSE(x.export_abc(*b, 8, 4, 0, "song", true));
  EXPECT_EQ(msgs.back(), "header " + dir.file("none.hdr") + " not found");
  // Clears header_file, which would otherwise make later exports through this shared object fail.
  x.reset();
}

TEST_F(AbcExport, EngraverGetsTheTextAndTheFileIsRenamed) {
  // Static, because the hook is a plain function pointer: only a lambda without captures converts
  // to one, and such a lambda can still reach a static variable.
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
    FILE* f = std::fopen(path, "w");
    std::fputs("%!PS\npartial", f);
    std::fclose(f);
    // Any result but 0 counts as failure here. By then the hook has already written part of its
    // output, which is the state the checks below are about.
    return 3;
  };
  auto b = make_bufs({{0, eNote, 0, 0, 0, 4, 27, 0}});
  AbcOut& x = abc_out();
  x.out_name = dir.file("song.ps");
  write_file(x.out_name, "old");
  EXPECT_FALSE(x.export_abc(*b, 8, 4, 0, "song", false));
  // Takes the hook out again, so that it does not fail the exports of later tests.
  file_hooks.engrave_abc = nullptr;
  EXPECT_EQ(read_file(x.out_name), "old");
  // The engraver writes to a ".part" file beside the target, which is renamed only on success. A
  // null result shows that the partial file was removed.
  EXPECT_EQ(std::fopen((x.out_name + ".part").c_str(), "r"), nullptr);
  EXPECT_EQ(msgs.back(), "postscript file '" + x.out_name + "' not written");
  EXPECT_TRUE(labels.empty());
}

// abc2midi's notes of our ABC text against our own MIDI export of the same
// note lists: key, start and length in units.
TEST_F(AbcExport, Abc2midiHearsTheNotesOfOurMidiExport) {
  if (!have_mido_and_abc2midi()) GTEST_SKIP() << "no abc2midi or python3-mido";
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
  // The rows give only line and sign, which the ABC text is made from. The MIDI export needs the
  // key number, so it is derived from the same two values to keep both exports at one pitch.
  for (EvRow& s : rows) s.key = lnr_to_midinr(s.line, s.sign);
  auto b = make_bufs(rows);
  std::string mid = dir.file("ours.mid"), abc = dir.file("ours.abc"), amid = dir.file("abc.mid");
  ASSERT_TRUE(midi_out().open(mid.c_str(), 3, 4, 8, midi_time_factor(11)));
  ASSERT_TRUE(midi_out().export_midi(*b));
  AbcOut& x = abc_out();
  x.reset();
  // Shifts the red voice in the ABC text only. The 2 passed to heard_notes for our own file below
  // makes up for it.
  x.transp[0][1] = 2;
  x.out_name = abc;
  ASSERT_TRUE(x.export_abc(*b, 8, 4, 0, "ours", true));
  x.reset();
  std::string log = command_output("abc2midi " + abc + " -o " + amid + " 2>&1");
  EXPECT_EQ(log.find("Bar"), std::string::npos) << log << read_file(abc);
  // Without its first letter the word matches both "Error" and "error".
  EXPECT_EQ(log.find("rror"), std::string::npos) << log;
  NoteSet ours = heard_notes(dir.path, mid, 4, 2), theirs = heard_notes(dir.path, amid, 4);
  // abc2midi plays every voice on its own channel: compare without channels.
  EXPECT_EQ(ours, theirs) << read_file(abc);
  // Two empty sets would also be equal, so this makes sure that each row was heard as a note of
  // its own.
  EXPECT_EQ(ours.size(), rows.size());
}

TEST_F(AbcExport, Abc2midiAgreesOnSeededScores) {
  if (!have_mido_and_abc2midi()) GTEST_SKIP() << "no abc2midi or python3-mido";
  const int lengths[] = {1, 2, 3, 4, 6, 8, 12, 16};
  int compared = 0;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    // The sequence of mt19937 is fixed by the standard, and plain % is used in place of a library
    // distribution, whose results may differ between implementations. A seed thus gives the same
    // score everywhere.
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
        // Both cases cut the note at the bar: 8 units from r = 5 become 3, and 6 from r = 7, which
        // would leave 5 in the next measure, become 1. From r = 3 the cut itself gives 5, which
        // the next line turns into 4.
        if ((dur >= 8 && r != 0) || (dur < 8 && r + dur > 8 && r + dur - 8 == 5)) dur = 8 - r;
        if (dur == 5) dur = 4;
        if (line % 7 == 0 || line % 7 == 4) sign = sign == 1 ? 0 : sign;  // no B or E sharp
        if (line % 7 == 3 || line % 7 == 6) sign = sign == 2 ? 0 : sign;  // no F or C flat
        rows.push_back({v, eNote, colour, group, t, dur, line, sign, lnr_to_midinr(line, sign)});
        // The next start is at or after the end of this note, with a gap of 0 to 3 units, so a
        // voice does not overlap itself.
        t += dur + static_cast<int>(rng() % 4);
      }
    }
    auto b = make_bufs(rows);
    std::string mid = dir.file("r.mid"), abc = dir.file("r.abc"), amid = dir.file("ra.mid");
    ASSERT_TRUE(midi_out().open(mid.c_str(), 3, 4, 8, midi_time_factor(11)));
    ASSERT_TRUE(midi_out().export_midi(*b));
    // Cleared after the MIDI export, so that only warnings of this seed's ABC export decide below
    // whether it can be compared.
    msgs.clear();
    AbcOut& x = abc_out();
    x.reset();
    x.out_name = abc;
    ASSERT_TRUE(x.export_abc(*b, 8, 4, 0, "r", true));
    std::string log = command_output("abc2midi " + abc + " -o " + amid + " 2>&1");
    EXPECT_EQ(log.find("Bar"), std::string::npos) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log << read_file(abc);
    bool quantised = false;
    // A warning that begins like this means a length was rounded. The ABC text then differs from
    // the MIDI file by design, and the seed is left out of the comparison.
    for (const auto& m : msgs) quantised |= m.rfind("warning: measure", 0) == 0;
    if (!quantised) {
      NoteSet ours = heard_notes(dir.path, mid, 4), theirs = heard_notes(dir.path, amid, 4);
      std::string only = note_difference(ours, theirs);
      EXPECT_EQ(only, "") << read_file(abc);
      ++compared;
    }
  }
  // Keeps the test from passing when rounding has excluded nearly every seed.
  EXPECT_GE(compared, 2);
}

}  // namespace
