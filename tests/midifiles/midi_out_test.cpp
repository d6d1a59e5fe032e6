// MIDI export: the bytes of small note lists, and what independent readers
// and players make of a larger one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <random>
#include <string>

#include "midifiles/file_hooks.h"
#include "midifiles/gm_names.h"
#include "midifiles/midi_out.h"
#include "score/msg.h"
#include "tests/midifiles/midi_bytes.h"
#include "tests/midifiles/export_capture.h"
#include "tests/midifiles/note_events.h"
#include "tests/midifiles/tune_notes.h"

namespace {


// gtest builds a new fixture for each test, so the captured messages and the output path start
// fresh every time.
struct MidiExport : ExportCapture {
  // Must stay declared before out: members are initialised in declaration order, and the
  // initialiser of out calls dir.file().
  TempDir dir;
  std::string out = dir.file("out.mid");
  // With the default units a quarter is 4 columns and the header division is 12, so one column is
  // 3 ticks; the expected delta times below rest on that. The checks are EXPECT because gtest's
  // ASSERT macros need a function that returns void, so a refused open still goes on to the read.
  Bytes run(const NoteBufs& b, int nupq = 4, int meter = 8, int tempo = 11) {
    EXPECT_TRUE(midi_out().open(out.c_str(), 3, nupq, meter, midi_time_factor(tempo)));
    EXPECT_TRUE(midi_out().export_midi(b));
    std::string s = read_file(out);
    return Bytes(s.begin(), s.end());
  }
};

// The tempo track for the default units of run(). Length 19 is 8 bytes of time signature (2, 2
// stands for 2/4), 7 of tempo and 4 of end marker; 0x0852AE is 545454 microseconds per quarter.
// Calls with other units give other bytes here.
const Bytes tempo_default = {'M',  'T',  'r',  'k',  0,    0,    0,    19,   0,
                             0xFF, 0x58, 4,    2,    2,    0x18, 8,    0,    0xFF,
                             0x51, 3,    0x08, 0x52, 0xAE, 0,    0xFF, 0x2F, 0};

// A track name event at delta 0. The length is a single byte, which is a valid MIDI
// variable-length number only up to 127.
Bytes name_event(const std::string& s) {
  Bytes b = {0, 0xFF, 0x03, static_cast<uint8_t>(s.size())};
  for (char c : s) b.push_back(static_cast<uint8_t>(c));
  return b;
}

// Track length 0x37 is 55: 30 bytes of name event and 25 for the rest. Volume (0x07) and pan
// (0x0A) carry no status byte, as they run on under the 0xB0 of the pedal event. The note lasts 4
// columns, so its note-off has delta 12.
TEST_F(MidiExport, OneNoteGivesTheWorkedBytes) {
  auto b = make_bufs({{0, eNote, 0, 0, 0, 4, 27, 0, 60, 5, 77}});
  Bytes want = cat({{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 12},
                    tempo_default,
                    {'M', 'T', 'r', 'k', 0, 0, 0, 0x37},
                    name_event("track 1 - Electric Piano 2"),
                    {0, 0xB0, 0x40, 0,  0,    0x07, 0x50, 0, 0x0A, 0x1E, 0,    0xC0, 5,
                     0, 0x90, 0x3C, 77, 0x0C, 0x80, 0x3C, 0, 0,    0xFF, 0x2F, 0}});
  EXPECT_EQ(run(*b), want);
  EXPECT_EQ(labels, std::vector<std::string>{"midi file created"});
}

// A pause opens no track of its own, so the track count in the header is 1.
TEST_F(MidiExport, NoNotesGiveHeaderAndTempoTrack) {
  auto b = make_bufs({{0, ePause, 0, 0, 0, 4}});
  EXPECT_EQ(run(*b), cat({{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 12}, tempo_default}));
}

// Drums go to channel 9 with the row's instr (38, 46) as the key byte, while the row's key of 0 is
// ignored. Both categories share one track, merged by time across voices: voice 1 starts at column
// 0 and so precedes voice 0 at column 1, delta 3. Drum hits get no note-off.
TEST_F(MidiExport, SampledNotesMakeThePercussionTrack) {
  auto b = make_bufs(
      {{0, eSampled, 2, 1, 1, 1, 27, 0, 0, 46, 90}, {1, ePhysMod, 3, 0, 0, 1, 27, 0, 0, 38, 80}});
  Bytes f = run(*b);
  Bytes trk = cat(
      {name_event("track 1 - Percussion"), {0,    0xC9, 0,  0, 0xB9, 7,  0x7F, 0, 0x0A, 60,   0,
                                            0x99, 38,   80, 3, 0x99, 46, 90,   0, 0xFF, 0x2F, 0}});
  Bytes want = cat(
      {{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 12}, tempo_default, smf_chunk("MTrk", trk)});
  EXPECT_EQ(f, want);
}

// Body of track 1 after its opening block (the first note-on included).
Bytes first_track_events(const Bytes& f) {
  // Skips the 14-byte header, the 27-byte tempo track and the 8 bytes of tag and length, so the
  // result starts at the name event and runs to the end of the file. Valid only for files made
  // with the default units.
  size_t t1 = 14 + tempo_default.size();
  return Bytes(f.begin() + long(t1) + 8, f.end());
}

// Key 60 ends at column 2, tick 6, just where 62 and 64 begin. Its note-off must come first; the
// two note-ons then follow in the order of the voices, as do their note-offs 3 ticks later.
TEST_F(MidiExport, OffBeforeOnAtOneTimeAndTogetherInInsertionOrder) {
  auto b = make_bufs({{0, eNote, 1, 0, 0, 2, 27, 0, 60, 0},
                      {0, eNote, 1, 0, 2, 1, 27, 0, 62, 0},
                      {1, eNote, 1, 0, 2, 1, 27, 0, 64, 0}});
  Bytes e = first_track_events(run(*b));
  Bytes tail = {6, 0x80, 60, 0, 0, 0x90, 62, 100, 0, 0x90, 64,   100,
                3, 0x80, 62, 0, 0, 0x80, 64, 0,   0, 0xFF, 0x2F, 0};
  ASSERT_GE(e.size(), tail.size());
  EXPECT_EQ(Bytes(e.end() - long(tail.size()), e.end()), tail);
}

// The first note ends at tick 3 and the second starts at column 44, tick 132. The gap of 129 ticks
// is written as 0x81 0x01 and stands before the pan event: name, pedal and volume still fall at
// tick 3, while pan, program and note-on fall at 132.
TEST_F(MidiExport, ProgramChangeRepeatsTheOpeningBlock) {
  auto b = make_bufs({{0, eNote, 0, 0, 0, 1, 27, 0, 60, 5},
                      {0, eNote, 0, 0, 44, 1, 27, 0, 60, 101},
                      {0, eNote, 0, 0, 45, 1, 27, 0, 60, 127}});
  Bytes e = first_track_events(run(*b));
  Bytes second =
      cat({name_event("track 1 - FX 6 (goblins)"),
           {0, 0xB0, 0x40, 0, 0, 7, 0x50, 0x81, 0x01, 0x0A, 0x1E, 0, 0xC0, 101, 0, 0x90, 60, 100}});
  EXPECT_NE(std::search(e.begin(), e.end(), second.begin(), second.end()), e.end());
  std::string s(e.begin(), e.end());
  EXPECT_NE(s.find("track 1 - Gunshot"), std::string::npos);
}

// Seventeen notes, each with its own pair of group and colour, need 17 channels where 15 are free
// for melody. Channel 9 is skipped, the 16th and 17th lists fall back to channel 0, and the
// message comes once, not once per list.
TEST_F(MidiExport, SixteenListsShareChannelZeroOnce) {
  std::vector<EvRow> rows;
  for (int i = 0; i < 17; ++i) rows.push_back({i, eNote, i % 6, i / 6, i, 1, 27, 0, 60, 0});
  auto b = make_bufs(rows);
  Bytes f = run(*b);
  std::vector<int> chans;
  // Finds program changes by pattern: delta 0, status 0xCn, program 0. f[i - 1] is never read at i
  // = 0, because the first byte is 'M' and fails the status test before it.
  for (size_t i = 0; i + 2 < f.size(); ++i)
    if ((f[i] & 0xF0) == 0xC0 && f[i + 1] == 0 && f[i - 1] == 0) chans.push_back(f[i] & 15);
  EXPECT_EQ(chans, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 0, 0}));
  EXPECT_EQ(std::count(msgs.begin(), msgs.end(), "midi: channels > 16"), 1);
}

TEST_F(MidiExport, HighKeysAreKeptAndOnlyKeysAbove127Replaced) {
  auto b = make_bufs({{0, eNote, 0, 0, 0, 1, 0, 0, 107, 0}, {0, eNote, 0, 0, 1, 1, 0, 0, 200, 0}});
  Bytes e = first_track_events(run(*b));
  std::string s(e.begin(), e.end());
  EXPECT_NE(s.find("\x90\x6B\x64"), std::string::npos);
  // The explicit length 4 is needed since the pattern starts with a NUL, which would otherwise end
  // the string at once. Key 200 comes out as 60 (0x3C).
  EXPECT_NE(s.find(std::string("\x00\x90\x3C\x64", 4)), std::string::npos);
  EXPECT_EQ(msgs, std::vector<std::string>{"midi: bad note"});
}

// The tempo value is scaled from 4 units, with fractions cut: tempo 11 gives 545454 for nupq 4 and
// 545454 * 5 / 4 = 681817 for nupq 5. A meter of 6 units at nupq 4 is one and a half quarters,
// hence 3/8, stored as 3 and the exponent 3.
TEST_F(MidiExport, TimeSignatureDivisionAndTempoFollowTheUnits) {
  struct Case {
    int nupq, meter, tempo;
    Bytes timesig;  // a, dd, 24, 8
    int division;
    int tempo_us;
  } cases[] = {
      {4, 8, 11, {2, 2, 24, 8}, 12, 545454},    {4, 6, 11, {3, 3, 24, 8}, 12, 545454},
      {4, 12, 10, {3, 2, 24, 8}, 12, 600000},   {5, 10, 11, {2, 2, 24, 8}, 15, 681817},
      {8, 12, 11, {3, 3, 24, 8}, 24, 1090908}, {2, 1, 1, {1, 3, 24, 8}, 6, 3000000},
  };
  for (const Case& c : cases) {
    auto b = make_bufs({{0, eNote, 0, 0, 1, 1}});
    Bytes f = run(*b, c.nupq, c.meter, c.tempo);
    ASSERT_GT(f.size(), 40u);
    EXPECT_EQ(f[12] << 8 | f[13], c.division) << c.nupq;
    // Offset 26 is 14 bytes of header, 8 of chunk tag and length, and the 4 bytes 0, 0xFF, 0x58,
    // 4. The tempo value follows at 34 after the same kind of prefix.
    EXPECT_EQ(Bytes(f.begin() + 26, f.begin() + 30), c.timesig) << c.nupq << " " << c.meter;
    EXPECT_EQ(f[34] << 16 | f[35] << 8 | f[36], c.tempo_us) << c.tempo;
  }
}

TEST_F(MidiExport, BadUnitsAndTempoZeroAreRefused) {
  EXPECT_FALSE(midi_out().open(out.c_str(), 3, 0, 8, midi_time_factor(11)));
  EXPECT_FALSE(midi_out().open(out.c_str(), 3, 4, 0, midi_time_factor(11)));
  EXPECT_FALSE(midi_out().open(out.c_str(), 3, 4, 8, midi_time_factor(0)));
  EXPECT_EQ(msgs.back(), "midi: tempo 0, nothing exported");
  // The next test opens a file with the same units and factor, so here it is the missing directory
  // that makes the open fail.
  EXPECT_FALSE(midi_out().open((dir.file("no/such/dir.mid")).c_str(), 3, 4, 8, 1000));
  EXPECT_EQ(msgs.back(), dir.file("no/such/dir.mid") + " not opened");
}

// Opening must leave the target untouched; its old contents may be replaced only once
// export_midi() writes. A caller that closes without exporting keeps the earlier file.
TEST_F(MidiExport, AnExistingFileSurvivesAnExportThatIsNotWritten) {
  write_bytes(out, {'o', 'l', 'd'});
  ASSERT_TRUE(midi_out().open(out.c_str(), 3, 4, 8, 1000));
  midi_out().close();  // the fill found an empty score
  EXPECT_EQ(read_file(out), "old");
  EXPECT_TRUE(labels.empty());
  // A full device fails the write: reported, no "created".
  if (FILE* f = std::fopen("/dev/full", "w")) {
    std::fclose(f);
    ASSERT_TRUE(midi_out().open("/dev/full", 3, 4, 8, 1000));
    auto b = make_bufs({{0, eNote, 0, 0, 0, 4}});
    EXPECT_FALSE(midi_out().export_midi(*b));
    EXPECT_EQ(msgs.back(), "midi file not written");
    EXPECT_TRUE(labels.empty());
  }
}

TEST(GmNames, NamesByProgram) {
  EXPECT_STREQ(gm_instr_names[0], "Acoustic Grand Piano");
  EXPECT_STREQ(gm_instr_names[5], "Electric Piano 2");
  EXPECT_STREQ(gm_instr_names[101], "FX 6 (goblins)");
  EXPECT_STREQ(gm_instr_names[127], "Gunshot");
  // Short names keep the track name event within the one length byte that name_event() assumes.
  for (const char* n : gm_instr_names) EXPECT_LT(std::strlen(n), 30u);
}

// A seeded score of many notes over all colours and groups, and some drums.
std::vector<EvRow> random_rows(unsigned seed, int n) {
  std::mt19937 rng(seed);
  std::vector<EvRow> rows;
  // End column of the last event placed in each voice. A row takes the first voice that is free at
  // its start, so events within a voice never overlap.
  std::vector<int> voice_end(max_voices, 0);
  for (int i = 0; i < n; ++i) {
    int start = static_cast<int>(rng() % 400), dur = 1 + static_cast<int>(rng() % 9);
    int v = 0;
    while (v < max_voices - 1 && voice_end[v] > start) ++v;
    // Even the last voice is busy: the row is dropped, so n is an upper limit on the rows
    // returned.
    if (voice_end[v] > start) continue;
    voice_end[v] = start + dur;
    bool drum = rng() % 8 == 0;
    int key = 30 + static_cast<int>(rng() % 78);
    // Braced initialisers are evaluated left to right, which fixes the order of the rng() calls
    // and so the score for a given seed. Keys stay within 30 to 107, below the limit where the
    // writer replaces them.
    rows.push_back({v, drum ? eSampled : eNote, int(rng() % 6), int(rng() % 3), start,
                     drum ? 1 : dur, 27, 0, key, drum ? 35 + int(rng() % 20) : int(rng() % 128),
                     1 + int(rng() % 127)});
  }
  // Each voice's events in time order.
  std::stable_sort(rows.begin(), rows.end(), [](const EvRow& a, const EvRow& b) {
    return a.voice != b.voice ? a.voice < b.voice : a.start < b.start;
  });
  return rows;
}

bool have(const char* prog) {
  return std::system((std::string("command -v ") + prog + " >/dev/null 2>&1").c_str()) == 0;
}

// python3-mido, strict: the note list as "channel key start_tick length_tick" lines, sorted.
const char* mido_notes =
    "import sys, mido\n"
    "m = mido.MidiFile(sys.argv[1], clip=False)\n"
    "assert m.type == 1 and m.ticks_per_beat == int(sys.argv[2])\n"
    "out = []\n"
    "for t in m.tracks:\n"
    "  now = 0; held = {}\n"
    "  for e in t:\n"
    "    now += e.time\n"
    "    if e.type == 'note_on' and e.velocity > 0:\n"
    "      if e.channel == 9: out.append('%d %d %d 0' % (e.channel, e.note, now))\n"
    "      else: held.setdefault((e.channel, e.note), []).append(now)\n"
    "    elif e.type in ('note_off', 'note_on'):\n"
    "      s = held[(e.channel, e.note)].pop(0)\n"
    "      out.append('%d %d %d %d' % (e.channel, e.note, s, now - s))\n"
    "print('\\n'.join(sorted(out)))\n";

TEST_F(MidiExport, ReadersAndPlayersNoOneHereWroteAcceptTheFile) {
  if (!have("/usr/bin/python3") ||
      std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0)
    GTEST_SKIP() << "no python3-mido";
  std::vector<EvRow> rows = random_rows(7, 600);
  auto b = make_bufs(rows);
  run(*b);
  write_bytes(dir.file("notes.py"), Bytes(mido_notes, mido_notes + std::strlen(mido_notes)));
  // 12 is the division the script asserts. Error output is merged in, so a Python traceback shows
  // up in the failed comparison.
  std::string got = command_output("/usr/bin/python3 " + dir.file("notes.py") + " " + out + " 12 2>&1");
  // The expected list: channels as the writer hands them out, in (group, colour) order of first
  // use.
  int chan[3][6];
  int next = 0;
  for (int g = 0; g < 3; ++g)
    for (int c = 0; c < 6; ++c) {
      bool used = false;
      for (const EvRow& s : rows) used |= s.cat == eNote && s.group == g && s.colour == c;
      // Channel 9 is left out: the tenth pair in use (next = 9) gets channel 10, and from the
      // sixteenth (next = 15) on the channel is 0. Drums do not count as use, and -1 marks a pair
      // that no note refers to.
      chan[g][c] = used ? (next < 15 ? (next < 9 ? next : next + 1) : 0) : -1;
      if (used) ++next;
    }
  std::vector<std::string> want;
  char line[80];
  for (const EvRow& s : rows) {
    // Drum lines have length 0, matching what the script prints for channel 9, where it waits for
    // no note-off.
    if (s.cat == eSampled)
      std::snprintf(line, sizeof line, "9 %d %d 0", s.instr, 3 * s.start);
    else
      std::snprintf(line, sizeof line, "%d %d %d %d", chan[s.group][s.colour], s.key, 3 * s.start,
                    3 * s.dur);
    want.emplace_back(line);
  }
  // Sorted as text, like the script's sorted() on strings; a numeric sort would give another
  // order.
  std::sort(want.begin(), want.end());
  std::string w;
  for (size_t i = 0; i < want.size(); ++i) w += want[i] + (i + 1 < want.size() ? "\n" : "");
  EXPECT_EQ(got, w + "\n");
  if (have("timidity")) {
    std::string t = command_output("timidity -Ow -o " + dir.file("t.wav") + " " + out + " 2>&1");
    // The missing first letter lets one search match both "Warning" and "warning"; the same goes
    // for "rror".
    EXPECT_EQ(t.find("arning"), std::string::npos) << t;
    EXPECT_EQ(t.find("rror"), std::string::npos) << t;
  }
  if (have("fluidsynth") && std::system("test -f /usr/share/sounds/sf2/FluidR3_GM.sf2") == 0) {
    std::string t = command_output("fluidsynth -ni -F " + dir.file("f.wav") +
                            " /usr/share/sounds/sf2/FluidR3_GM.sf2 " + out + " 2>&1");
    EXPECT_EQ(t.find("arning"), std::string::npos) << t;
    EXPECT_EQ(t.find("rror"), std::string::npos) << t;
  }
}

}  // namespace
