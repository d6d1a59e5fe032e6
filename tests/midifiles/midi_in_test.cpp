// MIDI import: maps, templates, timing, and bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "midifiles/gm_map.h"
#include "midifiles/midi_in.h"
#include "score/msg.h"
#include "score/score.h"
#include "score/scores.h"
#include "tests/midifiles/midi_bytes.h"
#include "tests/midifiles/tune_notes.h"
#include "tests/support/tune_gen.h"

namespace {

// At file scope because the sink and the meter hook are free functions that do not see the
// fixture. SetUp empties both for the next test.
std::vector<std::string> msgs;
void keep(const char* m) { msgs.emplace_back(m); }
int meter_set = 0;
void set_meter(int m) { meter_set = m; }

// Gives a test its own directory with one path for the MIDI file and one for the map. dir must
// stay declared before mid and map, whose initialisers call it. mi lives through the whole test,
// so settings that one import leaves in it can show up in the next.
struct MidiImport : testing::Test {
  TempDir dir;
  std::string mid = dir.file("in.mid"), map = dir.file("in.gm-map");
  MidiIn mi;
  void SetUp() override {
    reset_model();
    msgs.clear();
    meter_set = 0;
    set_msg_sink(keep);
    midi_in_hooks.set_meter = set_meter;
  }
  // The sink and the hooks are global. They go back to their defaults here so that a later test in
  // the same program does not write into this file's variables.
  void TearDown() override {
    set_msg_sink(nullptr);
    midi_in_hooks = MidiInHooks();
    reset_model();
  }
  // An empty map_text selects the other mode of read_mf: read_mapf is false, and the reader writes
  // a template to the map path. The old map is removed first, so a template found there afterwards
  // comes from this import and not from an earlier one in the same test.
  bool import(const Bytes& file, const std::string& map_text) {
    write_bytes(mid, file);
    std::remove(map.c_str());
    if (!map_text.empty()) write_bytes(map, Bytes(map_text.begin(), map_text.end()));
    mi.read_mapf = !map_text.empty();
    return read_mf(mi, mid.c_str(), map.c_str());
  }
  // Compares whole messages, so a text that is merely part of a longer message does not count.
  bool said(const std::string& m) const {
    for (const auto& s : msgs)
      if (s == m) return true;
    return false;
  }
  std::string all() const {
    std::string s;
    for (const auto& m : msgs) s += m + "\n";
    return s;
  }
};

// Channel 1 goes to the tune melody in colour 1 (red) and group 1, channel 10 to drums in group 2.
// A note on any other channel has no entry here and makes the import fail.
const std::string map1 =
    "set format:2 key:C acc:flat\n"
    "channel=1 time=0 \"Acoustic Grand Piano\" (1) red melody 1\n"
    "channel=10 time=0 PERCUSSION drums 2\n";

Bytes one_track(int division, const std::vector<Ev>& evs) {
  return cat({smf_header(1, division), smf_track(evs)});
}

// The number in brackets is the program byte plus one: byte 40 is written as (41). Two programs
// for channel 3 fall on tick 96, and the first of them is the one listed. The program of channel
// 10 comes at tick 96 too, yet its line says time=0 and PERCUSSION.
TEST_F(MidiImport, WithoutMapWritesTemplateOfProgramChangesAndNoNotes) {
  Bytes f = cat({smf_header(2, 96),
                 smf_track({{0, {0xC0, 0}}, {0, {0x90, 60, 100}}, {96, {0x80, 60, 0}}}),
                 smf_track({{0, {0xC2, 0}}, {96, {0xC2, 40}}, {0, {0xC2, 41}}, {0, {0xC9, 3}}})});
  ASSERT_TRUE(import(f, "")) << all();
  EXPECT_EQ(read_file(map),
            "set format:2 key:C acc:flat\n"
            "channel=1  time=0   \"Acoustic Grand Piano\" (1)     black midi 0\n"
            "channel=3  time=0   \"Acoustic Grand Piano\" (1)     black midi 0\n"
            "channel=3  time=96  \"Violin\" (41)                  black midi 0\n"
            "channel=10 time=0   PERCUSSION" +
                std::string(27, ' ') + "midi 0\n");
  EXPECT_EQ(scores.count(), 0);
  // The template is a map that the reader accepts as it is.
  GmMapSettings st;
  GmMap m;
  EXPECT_TRUE(read_gm_map(map.c_str(), st, m)) << all();
  // Channels count from 0 in chan, so index 2 is channel 3 with its entries for ticks 0 and 96.
  EXPECT_EQ(m.chan[2].size(), 2u);
}

// Files of converters often set no program: every channel with notes is listed.
TEST_F(MidiImport, TemplateListsEveryChannelWithNotesAndImportsThroughIt) {
  // Channels 1 and 5 have notes but no program and get the first piano. Channel 7 has a program
  // but no notes and is listed as well, and so is channel 6, whose one event is a note-on with
  // velocity 0.
  Bytes f = cat({smf_header(1, 96), smf_track({{0, {0xC2, 40}},
                                               {0, {0xC6, 4}},
                                               {0, {0x90, 60, 90}},
                                               {0, {0x92, 64, 90}},
                                               {0, {0x94, 67, 90}},
                                               {0, {0x95, 70, 0}},  // a stray note-off
                                               {0, {0x99, 36, 90}},
                                               {96, {0x80, 60, 0}},
                                               {0, {0x82, 64, 0}},
                                               {0, {0x84, 67, 0}},
                                               {0, {0x89, 36, 0}}})});
  ASSERT_TRUE(import(f, "")) << all();
  const std::string tmpl = read_file(map);
  EXPECT_EQ(tmpl,
            "set format:2 key:C acc:flat\n"
            "channel=1  time=0   \"Acoustic Grand Piano\" (1)     black midi 0\n"
            "channel=3  time=0   \"Violin\" (41)                  black midi 0\n"
            "channel=5  time=0   \"Acoustic Grand Piano\" (1)     black midi 0\n"
            "channel=6  time=0   \"Acoustic Grand Piano\" (1)     black midi 0\n"
            "channel=7  time=0   \"Electric Piano 1\" (5)         black midi 0\n"
            "channel=10 time=0   PERCUSSION" +
                std::string(27, ' ') + "midi 0\n");
  // Calls read_mf directly because import would delete the template that has just been written.
  mi.read_mapf = true;
  ASSERT_TRUE(read_mf(mi, mid.c_str(), map.c_str())) << all();
  Score* sc = scores.find("midi");
  ASSERT_NE(sc, nullptr);
  // The template sends all channels to one tune, midi, so keys 60, 64 and 67 and the drum note 36
  // make four notes there. The stray event of channel 6 adds none.
  EXPECT_EQ(tune_notes(sc).size(), 4u);
}

// With no time signature a quarter is 4 columns: 480 ticks give 4 and 240 ticks give 2. The second
// note ends by a note-on with velocity 0, which has to work as a note-off.
TEST_F(MidiImport, QuarterNoteAtDivision480LastsFourColumns) {
  ASSERT_TRUE(import(
      one_track(
          480,
          {{0, {0x90, 60, 90}}, {480, {0x80, 60, 0}}, {0, {0x90, 61, 90}}, {240, {0x90, 61, 0}}}),
      map1))
      << all();
  Score* sc = scores.find("melody");
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(sc->group, 1);
  // C4 is line 27; C#4 read with flats is D flat on line 26.
  std::vector<TuneNote> want = {{27, 0, 4, 1, 0, 1, false, 0, 0}, {26, 4, 2, 1, 2, 1, false, 0, 0}};
  // The fifth number of a TuneNote here is the sign: 0 for the natural C, 2 for the flat.
  EXPECT_EQ(to_string(tune_notes(sc)), to_string(want));
}

TEST_F(MidiImport, TimeFactorSetsMeterAndStretchesTimes) {
  std::string m = map1;
  // Puts the item at the end of the set line, before its line break. m is a copy, so map1 stays as
  // it is for the other tests.
  m.replace(m.find('\n'), 0, " tinc:2");
  ASSERT_TRUE(import(one_track(480, {{0, {0x90, 60, 90}}, {480, {0x80, 60, 0}}}), m)) << all();
  EXPECT_EQ(meter_set, 16);
  auto n = tune_notes(scores.find("melody"));
  ASSERT_EQ(n.size(), 1u);
  // The quarter that is 4 columns long without the factor becomes 4 x 2 = 8.
  EXPECT_EQ(n[0].dur, 8);
}

TEST_F(MidiImport, TimeSignatureUnitAndResetOnNextImport) {
  // 32nds per quarter 16: unit 8, a quarter of division 96 is 8 columns.
  Bytes f =
      one_track(96, {{0, {0xFF, 0x58, 4, 4, 2, 24, 16}}, {0, {0x90, 60, 90}}, {96, {0x80, 60, 0}}});
  ASSERT_TRUE(import(f, map1)) << all();
  EXPECT_EQ(tune_notes(scores.find("melody"))[0].dur, 8);
  // reset_model does not touch mi, so the second import starts with the reader that has just seen
  // a unit of 8. Its file has no time signature and must get 4 columns a quarter again.
  reset_model();
  ASSERT_TRUE(import(one_track(96, {{0, {0x90, 60, 90}}, {96, {0x80, 60, 0}}}), map1)) << all();
  EXPECT_EQ(tune_notes(scores.find("melody"))[0].dur, 4);
}

TEST_F(MidiImport, ShortOrZeroTimeSignatureKeepsTheUnit) {
  // The first event declares two data bytes, so the count of 32nds is absent. The second gives one
  // 32nd per quarter, and half of that is 0 in whole numbers. A unit of 0 would leave notes
  // without length, so both must keep 4 columns a quarter.
  for (Bytes ts : {Bytes{0xFF, 0x58, 2, 4, 2}, Bytes{0xFF, 0x58, 4, 4, 2, 24, 1}}) {
    reset_model();
    ASSERT_TRUE(import(one_track(96, {{0, ts}, {0, {0x90, 60, 90}}, {96, {0x80, 60, 0}}}), map1))
        << all();
    EXPECT_EQ(tune_notes(scores.find("melody"))[0].dur, 4);
  }
}

// Columns and colours of a tune's notes on one line, as "col+dur colour" words.
std::string line_notes(Score* sc, int line) {
  std::string out;
  // A missing tune gives a text that matches no expected list, so the comparison fails with a
  // readable message instead of reading through a null pointer.
  if (!sc) return "<no tune>";
  for (const TuneNote& n : tune_notes(sc))
    if (n.line == line)
      out += (out.empty() ? "" : " ") + std::to_string(n.col) + "+" + std::to_string(n.dur) +
             " " + std::to_string(n.colour);
  return out;
}

// C4 (line 27) played again at once by channel 1 while channel 2 holds it.
TEST_F(MidiImport, EveryRepeatStartsANoteAlsoWhereAnotherChannelHoldsThePitch) {
  // Channel 1 plays ticks 0 to 96, 96 to 192 and 192 to 288, while channel 2 holds the same key
  // from 0 to 384. At 96 ticks to 4 columns these are 0+4, 4+4 and 8+4 against 0+16.
  const Ev on1 = {0, {0x90, 60, 90}}, off1 = {0, {0x80, 60, 0}};
  const Ev on2 = {0, {0x91, 60, 90}}, off2 = {0, {0x81, 60, 0}};
  // Takes the event by value, so the shared on and off events keep their delta of 0.
  auto at = [](Ev e, uint32_t d) { return e.delta = d, e; };
  // Format 0: both channels in one track; format 1: a track per channel,
  // channel 2 first, so that the later notes go in before the earlier ones.
  Bytes fmt0 = cat({smf_header(1, 96, 0), smf_track({on2, on1, at(off1, 96), on1, at(off1, 96),
                                                      on1, at(off1, 96), at(off2, 96)})});
  Bytes fmt1 = cat({smf_header(2, 96), smf_track({on2, at(off2, 384)}),
                    smf_track({on1, at(off1, 96), on1, at(off1, 96), on1, at(off1, 96)})});
  // Channel 1 ends before channel 2 starts again at once: one track, the later
  // note read first.
  Bytes late_first =
      cat({smf_header(2, 96), smf_track({at(on2, 96), at(off2, 96)}), smf_track({on1, at(off1, 96)})});
  const std::string two_colours = "set format:2 key:C acc:flat\n"
                                  "channel=1 time=0 x (1) red melody 1\n"
                                  "channel=2 time=0 x (1) blue melody 1\n";
  // Both channels get the same colour, tune and group here, so their notes compete for the same
  // cells. In 8+8 the last repeat covers columns 8 to 11 and the rest of the held note 12 to 15;
  // no note starts at 12, so the two read as one.
  const std::string one_colour = "set format:2 key:C acc:flat\n"
                                 "channel=1 time=0 x (1) red melody 2\n"
                                 "channel=2 time=0 x (1) red melody 2\n";
  struct {
    const char* what;
    Bytes file;
    std::string map, want;
  } cases[] = {
      {"format 0, two colours", fmt0, two_colours, "0+4 1 0+16 2 4+4 1 8+4 1"},
      {"format 1, two colours", fmt1, two_colours, "0+4 1 0+16 2 4+4 1 8+4 1"},
      // One colour: a cell holds one note, so the long note is cut where the repeats start.
      {"format 0, one colour", fmt0, one_colour, "0+4 1 4+4 1 8+8 1"},
      {"format 1, one colour", fmt1, one_colour, "0+4 1 4+4 1 8+8 1"},
      {"later note read first", late_first, one_colour, "0+4 1 4+4 1"},
  };
  for (const auto& c : cases) {
    // The cases share the tune name melody, so notes of the previous case would mix into the next
    // without this.
    reset_model();
    ASSERT_TRUE(import(c.file, c.map)) << c.what << all();
    EXPECT_EQ(line_notes(scores.find("melody"), 27), c.want) << c.what;
  }
}

// The note-ons come at ticks 0 and 48, the note-offs at 96, 192 and 192. The first note-off closes
// just the inner note-on; the second ends the note after 192 ticks, or 8 columns. The third finds
// nothing open and is reported as lost.
TEST_F(MidiImport, NestedNoteOnsMakeOneNoteFromFirstOnToLastOff) {
  ASSERT_TRUE(import(one_track(96, {{0, {0x90, 60, 90}},
                                    {48, {0x90, 60, 90}},
                                    {48, {0x80, 60, 0}},
                                    {96, {0x80, 60, 0}},
                                    {0, {0x80, 60, 0}}}),
                     map1));
  auto n = tune_notes(scores.find("melody"));
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].dur, 8);
  EXPECT_TRUE(said("note 60 lost, channel 1, time 8")) << all();  // sixteenths
}

TEST_F(MidiImport, EntryInForceIsTheLastBeforeTheTick) {
  // The time of an entry is in ticks, and the entry takes effect after that tick. Key 62 starts at
  // 96 and stays in melody; key 64 starts at 97 and goes to second. Key 62 ends at tick 192, when
  // the new entry is in force, and still has to be closed in melody.
  std::string m = map1 + "channel=1 time=96 \"Violin\" (41) green second 0 12\n";
  ASSERT_TRUE(import(one_track(96, {{0, {0x90, 60, 90}},
                                    {96, {0x80, 60, 0}},  // at 96: still melody
                                    {0, {0x90, 62, 90}},
                                    {1, {0x90, 64, 90}},  // at 97: second
                                    {95, {0x80, 62, 0}},
                                    {0, {0x80, 64, 0}}}),
                     m))
      << all();
  EXPECT_EQ(tune_notes(scores.find("melody")).size(), 2u);
  auto s = tune_notes(scores.find("second"));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].colour, 3);
  EXPECT_EQ(s[0].line, 27 - 7 - 2);  // E5: a shift of 12
}

TEST_F(MidiImport, PercussionColoursAndOutOfRangeKey) {
  // Key 90 lies outside the percussion range and is kept as a brown note, with one warning at the
  // end. Key 38 gets a second note-off at tick 24, which is column 1, and that one is reported as
  // lost.
  ASSERT_TRUE(import(one_track(96, {{0, {0x99, 36, 90}},
                                    {0, {0x99, 38, 90}},
                                    {0, {0x99, 90, 90}},
                                    {24, {0x89, 36, 0}},
                                    {0, {0x89, 90, 0}},
                                    {0, {0x89, 38, 0}},
                                    {0, {0x89, 38, 0}}}),
                     map1));
  Score* sc = scores.find("drums");
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(sc->group, 2);
  auto n = tune_notes(sc);
  ASSERT_EQ(n.size(), 3u);
  // black on line 44, red on 43, brown (key 90) on 39
  EXPECT_EQ(n[0].line, 39);
  // A percussion line is 44 less the colour number: black 0 on 44, red 1 on 43, brown 5 on 39. The
  // notes come sorted by line, so the brown one is first.
  EXPECT_EQ(n[0].colour, 5);
  EXPECT_EQ(n[1].line, 43);
  EXPECT_EQ(n[2].line, 44);
  EXPECT_TRUE(n[2].sampled);
  EXPECT_TRUE(said("percussion note 38 lost, time 1")) << all();
  EXPECT_EQ(msgs.back(), "warning: out-of-range percussion instruments");
}

// Tracks are read one after another, so the note-off at tick 0 arrives when the note-on at tick 96
// is already known. The end lies before the start, and the note must get the least length of one
// column instead of a negative one.
TEST_F(MidiImport, NoteOffInLaterTrackBeforeItsNoteOnGivesOneColumn) {
  Bytes f =
      cat({smf_header(2, 96), smf_track({{96, {0x90, 60, 90}}}), smf_track({{0, {0x80, 60, 0}}})});
  ASSERT_TRUE(import(f, map1)) << all();
  auto n = tune_notes(scores.find("melody"));
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].col, 4);
  EXPECT_EQ(n[0].dur, 1);
}

TEST_F(MidiImport, RunningStatusAndForeignChunks) {
  Bytes body;
  // One status byte, 0x90, serves four events. The hexadecimal 0x60 is a delta of 96 ticks, while
  // the decimal 60 after it is a key. The last two events have velocity 0 and end the notes.
  for (int b : {0x00, 0x90, 60, 90, 0x00, 64, 90, 0x60, 60, 0, 0x00, 64, 0})
    body.push_back(uint8_t(b));
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  // The chunk of unknown kind stands before the track; its length field is what lets the reader
  // step over it.
  Bytes f = cat({smf_header(1, 96), smf_chunk("XFIH", {1, 2, 3}), smf_chunk("MTrk", body)});
  ASSERT_TRUE(import(f, map1)) << all();
  EXPECT_EQ(tune_notes(scores.find("melody")).size(), 2u);
}

TEST_F(MidiImport, TooManyNotesLostAreReportedOnlyUpToACap) {
  std::vector<Ev> evs;
  // None of these 500 note-offs has a note to end, so each would give a message of its own. The
  // one message allowed beyond the cap says that the rest is suppressed.
  for (int i = 0; i < 500; ++i) evs.push_back({1, {0x80, 61, 0}});
  ASSERT_TRUE(import(one_track(96, evs), map1));
  EXPECT_LE(msgs.size(), size_t(max_import_alerts + 1));
  EXPECT_EQ(msgs.back(), "midi file: further messages of this import suppressed");
}

TEST_F(MidiImport, HugeTicksDropNotesInsteadOfGrowingTunes) {
  // 0x0FFFFFFF is the largest delta that four bytes can hold. At division 1 a tick is a quarter,
  // or 4 columns, so the notes would start beyond column 1,000,000,000. The import still succeeds,
  // but no tune may be made for them.
  ASSERT_TRUE(import(one_track(1, {{0x0FFFFFFF, {0x90, 60, 90}},
                                   {1, {0x80, 60, 0}},
                                   {0, {0x90, 62, 90}},
                                   {0, {0x80, 62, 0}}}),
                     map1));
  EXPECT_TRUE(said("midi file: notes after column 65536 dropped")) << all();
  EXPECT_EQ(scores.count(), 0);
}

struct BadCase {
  const char* what;
  Bytes file;
  std::string map;  // empty: none
  std::string msg;  // the last message
};

// fmt must hold exactly one %s. A result of 300 characters or more is cut, and the comparison with
// the full message would then fail.
std::string path_msg(const char* fmt, const std::string& p) {
  char b[300];
  std::snprintf(b, sizeof b, fmt, p.c_str());
  return b;
}

TEST_F(MidiImport, BadFilesAreRefusedWithTheirMessage) {
  Bytes note = smf_track({{0, {0x90, 60, 90}}, {96, {0x80, 60, 0}}});
  Bytes good = cat({smf_header(1, 96), note});
  // The track still declares its full length, which now runs 3 bytes past the end of the file.
  Bytes cut_track = good;
  cut_track.resize(cut_track.size() - 3);
  // Four bytes with the top bit set ask for a fifth, one more than a delta may have.
  Bytes long_vlq =
      cat({smf_header(1, 96), smf_chunk("MTrk", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1})});
  // The declared length is 4294967295 with two bytes behind it, so the reader must compare it with
  // the file before relying on it.
  Bytes bad_len =
      cat({smf_header(1, 96), Bytes{'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x90}});
  // These two tracks have a correct chunk length, but an event inside runs over it: a note-on
  // without its velocity, and a text event that claims 32 bytes and has one.
  Bytes event_past_end = cat({smf_header(1, 96), smf_chunk("MTrk", {0x00, 0x90, 60})});
  Bytes meta_past_end = cat({smf_header(1, 96), smf_chunk("MTrk", {0x00, 0xFF, 0x01, 0x20, 'a'})});
  std::string m = mid;
  // Faults of the MIDI file come with map1 and faults of the map with the good file, so that one
  // thing is wrong in a case. In 0xE728 the top bit is set, which marks SMPTE time. A meta event
  // ends running status, so data bytes straight after it are refused.
  std::vector<BadCase> cases = {
      {"empty", {}, map1, path_msg("fread problem, file %s", m)},
      {"not midi",
       {'R', 'I', 'F', 'F', 0, 0, 0, 0},
       map1,
       path_msg("unexpected start 'RIFF' in %s (should be 'MThd')", m)},
      {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}, map1, "unexpected end-of-file"},
      {"division 0", cat({smf_header(1, 0), note}), map1,
       path_msg("midi file %s: time division 0", m)},
      {"smpte", cat({smf_header(1, 0xE728), note}), map1,
       path_msg("midi file %s: SMPTE time division not supported", m)},
      {"cut track", cut_track, map1, "unexpected end-of-file"},
      {"length past file", bad_len, map1, "unexpected end-of-file"},
      {"event past track end", event_past_end, map1, "unexpected end-of-file"},
      {"meta past track end", meta_past_end, map1, "unexpected end-of-file"},
      {"5-byte number", long_vlq, map1,
       path_msg("midi file %s: variable-length number over 4 bytes", m)},
      {"running status at start", cat({smf_header(1, 96), smf_track({{0, {60, 90}}})}), map1,
       "unexpected running status"},
      {"running status after meta",
       cat({smf_header(1, 96),
            smf_track({{0, {0x90, 60, 90}}, {0, {0xFF, 0x01, 0}}, {0, {62, 90}}})}),
       map1, "unexpected running status"},
      {"data byte 200",
       cat({smf_header(1, 96), smf_track({{0, {0x90, 60, 90}}, {0, {0x80, 60, 200}}})}), map1,
       path_msg("midi file %s: data byte above 127 at tick 0", m)},
      {"unmapped channel", cat({smf_header(1, 96), smf_track({{0, {0x93, 60, 90}}})}), map1,
       ".gm-map file: unexpected channel nr 4"},
      {"format 3 map", good, "set format:3 key:C acc:flat\n",
       ".gm-map file: wrong format (expected: 2). Delete or rename it."},
      {"no set line", good, "channel=1 time=0\n", path_msg("no first 'set ...' line in %s", map)},
      {"bad acc", good, "set format:2 acc:natural\n",
       "unknown acc 'natural' (should be 'sharp' or 'flat') in " + map},
      {"bad key", good, "set format:2 key:H\n", "unknown key H"},
      {"bad item", good, "set format:2 tempo:3\n", "unknown parameter 'tempo' in " + map},
      {"tinc 0", good, "set format:2 tinc:0\n", "bad tinc '0' in " + map + " (meter 1..64 needed)"},
      {"tinc nan", good, "set format:2 tinc:nan\n",
       "bad tinc 'nan' in " + map + " (meter 1..64 needed)"},
      {"tinc huge", good, "set format:2 tinc:1e300\n",
       "bad tinc '1e300' in " + map + " (meter 1..64 needed)"},
      {"channel 0", good, "set format:2\nchannel=0 time=0 x (1) red t 0\n",
       ".gm-map file: channel nr out of range"},
      {"no channel", good, "set format:2\nchan=1 time=0 x (1) red t 0\n",
       ".gm-map file: missing 'channel' item"},
      {"items", good, "set format:2\nchannel=1 time=0 x (1) red t\n",
       "wrong nr items in .gm-map file (expected 7 or 8)"},
      {"perc items", good, "set format:2\nchannel=10 time=0 P t 0 1\n",
       "wrong nr items in .gm-map file (expected 5)"},
      {"group 3", good, "set format:2\nchannel=1 time=0 x (1) red t 3\n",
       ".gm-map file: group '3' not 0, 1 or 2"},
      {"shift 500", good, "set format:2\nchannel=1 time=0 x (1) red t 0 500\n",
       ".gm-map file: bad shift '500'"},
  };
  for (const BadCase& c : cases) {
    reset_model();
    msgs.clear();
    EXPECT_FALSE(import(c.file, c.map)) << c.what;
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(msgs.empty()) << c.what;
    EXPECT_EQ(msgs.back(), c.msg) << c.what;
  }
}

TEST_F(MidiImport, MissingFilesAreReported) {
  mi.read_mapf = true;
  // Neither file exists at this point, and the message names the map: with read_mapf set, a
  // missing map is what gets reported.
  EXPECT_FALSE(read_mf(mi, mid.c_str(), (dir.file("none.gm-map")).c_str()));
  EXPECT_EQ(msgs.back(), (dir.file("none.gm-map")) + " not opened");
  mi.read_mapf = false;
  EXPECT_FALSE(read_mf(mi, (dir.file("none.mid")).c_str(), map.c_str()));
  EXPECT_EQ(msgs.back(), "midi file '" + (dir.file("none.mid")) + "' not found");
}

TEST_F(MidiImport, EveryCutOfAFileEndsCleanly) {
  Bytes head = smf_header(2, 96);
  Bytes first = smf_track({{0, {0xFF, 0x58, 4, 4, 2, 24, 8}}, {0, {0xC0, 5}}});
  Bytes f = cat({head, first,
                 smf_track({{0, {0x90, 60, 90}},
                            {0, {0xF0, 2, 1, 0xF7}},
                            {96, {0x80, 60, 0}},
                            {0, {0x99, 36, 90}},
                            {10, {0x89, 36, 0}}})});
  // Cuts the file at each length from 0 to one byte short of whole. The complete file is imported
  // after the loop as the counterpart that must succeed.
  for (size_t n = 0; n < f.size(); ++n) {
    reset_model();
    msgs.clear();
    Bytes cut(f.begin(), f.begin() + long(n));
    // A cut between chunks leaves whole tracks: they are read, the rest counted.
    size_t found = n == head.size() ? 0 : n == head.size() + first.size() ? 1 : 9;
    // 9 stands for a cut inside a chunk, where the import must fail. Cuts after the header or
    // after the first track leave 0 or 1 complete tracks and must succeed with a message about the
    // count.
    EXPECT_EQ(import(cut, map1), found < 9) << n;
    if (found < 9) {
      EXPECT_EQ(msgs.back(), path_msg("midi file %s: only ", mid) + std::to_string(found) +
                                 " of 2 tracks found")
          << n;
    }
  }
  EXPECT_TRUE(import(f, map1)) << all();
}

// A damaged track tag makes that chunk one of another kind, passed over.
TEST_F(MidiImport, FewerTracksThanCountedKeepTheTracksFound) {
  Bytes one = smf_track({{0, {0x90, 60, 90}}, {96, {0x80, 60, 0}}});
  Bytes two = smf_track({{0, {0x90, 64, 90}}, {96, {0x80, 64, 0}}});
  Bytes damaged = two;
  // Turns the tag MTrk into MTrx. The length behind it stays right, so the chunk can be skipped to
  // its end and is counted under other chunks.
  damaged[3] = 'x';
  struct {
    const char* what;
    Bytes file;
    size_t notes;
    std::string msg;
  } cases[] = {
      {"header counts 3", cat({smf_header(3, 96), one, two}), 2, "only 2 of 3 tracks found"},
      {"damaged tag", cat({smf_header(2, 96), one, damaged}), 1,
       "only 1 of 2 tracks found (other chunks: 1)"},
  };
  for (const auto& c : cases) {
    // The count of tracks is reported both when a template is written and when notes are imported.
    // With a map the notes found are counted; without one the template must still list channel 1.
    for (bool with_map : {false, true}) {
      reset_model();
      msgs.clear();
      EXPECT_TRUE(import(c.file, with_map ? map1 : "")) << c.what;
      ASSERT_FALSE(msgs.empty()) << c.what;
      EXPECT_EQ(msgs.back(), path_msg("midi file %s: ", mid) + c.msg) << c.what;
      if (with_map)
        EXPECT_EQ(tune_notes(scores.find("melody")).size(), c.notes) << c.what;
      else
        EXPECT_NE(read_file(map).find("channel=1 "), std::string::npos) << c.what;
    }
  }
}

}  // namespace

namespace {

// A file written by a program no one here wrote: abc2midi starts notes one
// tick late and chord notes ten ticks apart; both round to the column.
TEST_F(MidiImport, FileOfAbc2midiGivesItsNotes) {
  if (std::system("command -v abc2midi >/dev/null 2>&1") != 0) GTEST_SKIP() << "no abc2midi";
  std::string abc = dir.file("a.abc");
  std::string text = "X:1\nT:t\nM:4/4\nL:1/8\nK:C\nC2 ^D E/2F/2 [GB]4|z8|\n";
  write_bytes(abc, Bytes(text.begin(), text.end()));
  ASSERT_EQ(std::system(("abc2midi " + abc + " -o " + mid + " >/dev/null 2>&1").c_str()), 0);
  write_bytes(map, Bytes(map1.begin(), map1.end()));
  mi.read_mapf = true;
  ASSERT_TRUE(read_mf(mi, mid.c_str(), map.c_str())) << all();
  std::vector<TuneNote> want = {{27, 0, 4, 1, 0, 1, false, 0, 0}, {25, 4, 2, 1, 2, 1, false, 0, 0},
                                {25, 6, 1, 1, 0, 1, false, 0, 0}, {24, 7, 1, 1, 0, 1, false, 0, 0},
                                {21, 8, 8, 1, 0, 1, false, 0, 0}, {23, 8, 8, 1, 0, 1, false, 0, 0}};
  // The list is written in playing order and has to be sorted before it can be compared with
  // tune_notes.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(to_string(tune_notes(scores.find("melody"))), to_string(want));
}

// csvmidi writes running status and a time signature of its own.
TEST_F(MidiImport, FileOfCsvmidiGivesItsNotes) {
  if (std::system("command -v csvmidi >/dev/null 2>&1") != 0) GTEST_SKIP() << "no csvmidi";
  std::string csv = dir.file("a.csv");
  // The note-off of key 70 is a note-on with velocity 0. The time signature sits in the first
  // track and the notes in the second, so it has to hold across tracks; its 8 32nds per quarter
  // give the usual unit of 4.
  std::string text =
      "0, 0, Header, 1, 2, 240\n"
      "1, 0, Start_track\n1, 0, Time_signature, 3, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
      "2, 0, Start_track\n2, 0, Program_c, 0, 19\n"
      "2, 0, Note_on_c, 0, 67, 80\n2, 240, Note_off_c, 0, 67, 0\n"
      "2, 240, Note_on_c, 0, 70, 80\n2, 360, Note_on_c, 0, 70, 0\n"
      "2, 360, Note_on_c, 9, 42, 90\n2, 380, Note_off_c, 9, 42, 0\n"
      "2, 960, End_track\n0, 0, End_of_file\n";
  write_bytes(csv, Bytes(text.begin(), text.end()));
  ASSERT_EQ(std::system(("csvmidi " + csv + " " + mid + " 2>&1").c_str()), 0);
  write_bytes(map, Bytes(map1.begin(), map1.end()));
  mi.read_mapf = true;
  ASSERT_TRUE(read_mf(mi, mid.c_str(), map.c_str())) << all();
  // A quarter (240 ticks) is 4 columns; A sharp read with flats is B flat.
  std::vector<TuneNote> want = {{23, 0, 4, 1, 0, 1, false, 0, 0}, {21, 4, 2, 1, 2, 1, false, 0, 0}};
  EXPECT_EQ(to_string(tune_notes(scores.find("melody"))), to_string(want));
  auto d = tune_notes(scores.find("drums"));
  ASSERT_EQ(d.size(), 1u);
  // The drum note starts at tick 360, and 360 x 4 / 240 = 6.
  EXPECT_EQ(d[0].col, 6);
  EXPECT_EQ(d[0].line, 44 - 3);  // key 42 is green
}

}  // namespace
