#include <cmath>
#include <string>
#include <vector>

#include "sound/wave_samples.h"
#include "tests/sound/play_fixture.h"
#include "tests/support/capture.h"

namespace {

TEST(LineFreq, TableOfPitches) {
  struct {
    int line, sign;
    float hz;
  } cases[] = {
      {0, 0, 3951.2f},   // B7
      {0, 1, 4186.4f},   // B sharp
      {6, 0, 2093.2f},   // C7
      {6, 2, 1975.6f},   // C flat = B6
      {4, 1, 2794.0f},   // E sharp = F7
      {3, 2, 2637.2f},   // F flat = E7
      {27, 0, 261.65f},  // C4
      {22, 0, 440.0f},   // A4
      {43, 1, 58.275f},  // A sharp 1
      {42, 2, 58.275f},  // B flat 1
      {44, 0, 49.0f},    // G1
  };
  for (auto c : cases) {
    EXPECT_NEAR(line_freq(c.line, c.sign), c.hz, c.hz * 1e-5) << c.line << "/" << c.sign;
    // The rate is a global that line_to_incr reads at each call. It is put back at once, because
    // later tests count on 44100.
    sample_rate = 48000;
    // The increment is frequency x 512 / rate: A4 at 48000 Hz gives 440 x 512 / 48000 = 4.69.
    EXPECT_NEAR(line_to_incr(c.line, c.sign), c.hz * 512 / 48000, c.hz * 1e-5);
    sample_rate = 44100;
  }
}

TEST(LineFreq, UnknownSignIsReportedAndTakenAsNatural) {
  MessageCapture msgs;
  EXPECT_FLOAT_EQ(line_freq(22, 3), 440.0f);
  EXPECT_TRUE(msgs.has("sign=3?"));
}

TEST(MidiAmp, ByCategory) {
  MessageCapture msgs;
  EXPECT_EQ(midi_amp(eNote), 500);
  EXPECT_EQ(midi_amp(eSynthNote), 500);
  EXPECT_EQ(midi_amp(ePhysMod), 700);
  // A category without an amplitude of its own gives 0 and is reported by its number.
  EXPECT_EQ(midi_amp(ePause), 0);
  EXPECT_TRUE(msgs.has("midi_amp: cat=2"));
}

using NoteLists = PlayFixture;

TEST_F(NoteLists, RestsBeforeNotesCountIdleThirds) {
  // Voice 0: a note at the start column, then one after two idle columns at offset 1.
  note({10, 0, 1, 0, 0, 0});
  // After line, column, length, sign, colour and group come staccato, sampled, the line step and
  // column gap of a glide, the start offset and the added length, the last two in thirds.
  note({10, 4, 1, 0, 0, 0, false, false, 0, 0, 1, 0});
  ASSERT_TRUE(fill());
  std::vector<NoteEvent> ev = events(0);
  const int decay = col2instr(0)->decay;  // thirds of black's release
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].cat, eNote);
  EXPECT_EQ(ev[0].dur, 3 * h);
  EXPECT_EQ(ev[0].decay, decay * h);
  EXPECT_EQ(ev[1].cat, ePause);
  // The note and its release keep the voice 3 + decay thirds from column 0.
  EXPECT_EQ(ev[1].dur1, 4 * 3 + 1 - (3 + decay));
  EXPECT_EQ(ev[1].dur, int64_t{ev[1].dur1} * h);
  EXPECT_EQ(ev[2].act_snr, 4);
  // The offset delays the start by one third but not the end, so the note loses that third.
  EXPECT_EQ(ev[2].dur, (3 - 1) * h);
}

TEST_F(NoteLists, IdleVoiceWaitingTwoColumnsGetsSevenThirds) {
  note({10, 2, 1, 0, 0, 0, false, false, 0, 0, 1, 0});
  ASSERT_TRUE(fill());
  std::vector<NoteEvent> ev = events(0);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].cat, ePause);
  // Two columns of three thirds plus the offset of one.
  EXPECT_EQ(ev[0].dur1, 7);
}

TEST_F(NoteLists, FiftyFirstNoteIsDroppedWithMeasure) {
  sc->ensure(40);
  // One note for each of the 45 lines; the second loop adds six of another colour to make 51 in
  // the same column.
  for (int l = 0; l < 45; ++l) note({l, 17, 2, 0, 0, 0});
  for (int l = 0; l < 6; ++l) note({l, 17, 2, 0, 1, 0});
  MessageCapture msgs;
  ASSERT_TRUE(fill());
  EXPECT_TRUE(msgs.has("voices > 50 at measure 2"));
  // highest is an index, so 49 means that all 50 voices are in use. The surplus note is dropped,
  // yet the fill succeeds.
  EXPECT_EQ(note_bufs().highest, 49);
  int notes = 0;
  for (int v = 0; v < max_voices; ++v)
    for (const NoteEvent& e : events(v)) notes += e.cat == eNote;
  EXPECT_EQ(notes, 50);
}

TEST_F(NoteLists, NoteLengthLimitCutsOnlyInPlay) {
  col2instr(1)->note_limit = 2;
  note({20, 0, 5, 0, 1, 0});
  struct {
    // Audio and wave output cut the length of 5 to the limit of 2; the export tasks keep the
    // written length.
    int task;
    int dur1;
  } cases[] = {{task_audio, 2}, {task_wave, 2}, {task_midi, 5}, {task_ps, 5}, {task_abc, 5}};
  for (auto c : cases) {
    play_ctx().task = c.task;
    ASSERT_TRUE(fill());
    sc->clear_marks(0);
    EXPECT_EQ(events(0)[0].dur1, c.dur1) << "task " << c.task;
  }
}

TEST_F(NoteLists, TwentiethEventGrowsTheArrayFirst) {
  // n separate notes give n notes, n - 1 rests between them and a final eSleep, so 2n events, and
  // one more with a final rest. 19 events still fit into the first 20 places; the 20th makes the
  // array grow to 40.
  struct {
    int notes;
    bool end;  // a final rest
    int events, capacity;
  } cases[] = {{9, false, 18, 20}, {9, true, 19, 20}, {10, false, 20, 40}, {19, false, 38, 40}};
  for (auto c : cases) {
    reset_model();
    delete sc;
    sc = new Score("t", 80, kind_tune);
    for (int i = 0; i < c.notes; ++i) note({5, 2 * i, 1, 0, 0, 0});  // note, rest, note, ...
    if (c.end) sc->end = 2 * c.notes;
    ASSERT_TRUE(fill());
    EXPECT_EQ(voice(0).last + 1, c.events) << c.notes;
    EXPECT_EQ(voice(0).capacity(), c.capacity) << c.notes;
    EXPECT_EQ(voice(0).events[c.events - 1].cat, eSleep);
    // The last note sits at index 2n - 2 and also at column 2n - 2, so a growth that lost or moved
    // events would show here.
    EXPECT_EQ(voice(0).events[2 * c.notes - 2].act_snr, 2 * c.notes - 2);
  }
}

// A full voice grows to what the walk so far says it needs, but never beyond
// what the notes left can fill: a rest and a note each, the closing rest and end.
TEST_F(NoteLists, AFullVoiceGrowsByTheWalksCount) {
  col2instr(0)->decay = 0;  // a voice is free again right after its note
  struct {
    int notes, len;
    int events, most;  // events in the list; the capacity at most
  } cases[] = {
      {1000, 2000, 2000, 2002},  // evenly spread: one growth to the need
      {30, 20000, 60, 62},       // all at the start of a long tune
  };
  for (auto c : cases) {
    reset_model();
    delete sc;
    sc = new Score("t", c.len, kind_tune);
    for (int i = 0; i < c.notes; ++i) note({5, 2 * i, 1, 0, 0, 0});
    NoteBufs bufs;  // fresh arrays of 20, as at start-up
    ASSERT_TRUE(bufs.fill_note_bufs(0, 0, sc));
    EXPECT_EQ(bufs.highest, 0) << c.notes;
    EXPECT_EQ(bufs.voices[0].last + 1, c.events) << c.notes;
    EXPECT_GT(bufs.voices[0].capacity(), c.events) << c.notes;
    EXPECT_LE(bufs.voices[0].capacity(), c.most) << c.notes;
  }
}

TEST_F(NoteLists, EmptyRangesAnswerEmptyScore) {
  note({5, 10, 1, 0, 2, 0});
  // The causes in turn: stopping before the note, starting after it, starting further on, asking
  // for another colour, and starting far beyond the notes. A stop of 0 sets no limit, and -99
  // selects no single colour.
  struct {
    int start, stop, only;
  } cases[] = {{0, 5, -99}, {11, 0, -99}, {40, 0, -99}, {0, 0, 3}, {1000, 0, -99}};
  for (auto c : cases) {
    play_ctx().only_colour = c.only;
    MessageCapture msgs;
    EXPECT_FALSE(fill(c.start, c.stop)) << c.start << " " << c.stop << " " << c.only;
    EXPECT_TRUE(msgs.has("empty score"));
    sc->clear_marks(0);
  }
}

TEST_F(NoteLists, OnlyColourTakesItsSampledOrInstrumentNotes) {
  note({5, 0, 1, 0, 2, 0});
  note({6, 0, 1, 0, 2, 0, false, true});
  note({7, 0, 1, 0, 3, 0});
  // Only one of the two colour 2 notes may be taken each time, depending on only_sampled. The note
  // of colour 3 must not appear in either case.
  struct {
    bool sampled;
    int line;
  } cases[] = {{false, 5}, {true, 6}};
  for (auto c : cases) {
    play_ctx().only_colour = 2;
    play_ctx().only_sampled = c.sampled;
    ASSERT_TRUE(fill());
    sc->clear_marks(0);
    EXPECT_EQ(note_bufs().highest, 0);
    EXPECT_EQ(events(0)[0].line, c.line);
  }
}

TEST_F(NoteLists, EndColumnWithRepeatEndsInAStoppingRest) {
  sc->end = 6;
  note({10, 0, 2, 0, 0, 0});
  note({11, 0, 4, 0, 1, 0});
  play_ctx().repeat = true;
  ASSERT_TRUE(fill());
  // Voice 0 is free again before voice 1: the rest goes there and ends at column 6.
  std::vector<NoteEvent> ev = events(0);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[1].cat, ePause);
  EXPECT_TRUE(ev[1].stop);
  // The end at column 6 is third 18. Voice 0 is busy for two columns, or 6 thirds, and then for
  // its release; the rest fills what remains.
  EXPECT_EQ(ev[1].dur1, 18 - (6 + col2instr(0)->decay));
  EXPECT_EQ(play_ctx().pass_len.load(), 6);
}

TEST_F(NoteLists, FinalRestMayOpenAVoiceAboveTheHighest) {
  // The note lasts three columns, so no used voice is free at column 2. The final rest opens voice
  // 1 and fills it from the start: 2 x 3 = 6 thirds.
  sc->end = 2;  // the only voice is still busy there
  note({10, 0, 3, 0, 0, 0});
  ASSERT_TRUE(fill());
  EXPECT_EQ(note_bufs().highest, 1);
  std::vector<NoteEvent> ev = events(1);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].dur1, 6);
}

TEST_F(NoteLists, GlideToTheNextNote) {
  // Line 20 for two columns, gliding over one column to line 22.
  note({20, 0, 2, 0, 0, 0, false, false, 2, 1, 0, 1});
  note({22, 3, 2, 1, 0, 0, false, false, 0, 0, 2, 0});
  ASSERT_TRUE(fill());
  std::vector<NoteEvent> ev = events(0);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].cat, ePortaNote);
  // The glide fills the time between the notes: three thirds for the gap column, plus two for the
  // target's offset, minus the one by which the first note is lengthened. That makes 4 thirds.
  EXPECT_EQ(ev[0].decay, (3 * 1 + 2 - 1) * h);
  EXPECT_EQ(ev[1].cat, eNote);
  EXPECT_EQ(ev[1].line, 22);
  EXPECT_EQ(ev[1].sign, 1);
  EXPECT_EQ(ev[1].act_snr, 3);
  EXPECT_FLOAT_EQ(ev[1].freq, line_to_incr(22, 1));
  // The target starts two thirds late and keeps its end, which leaves 4 of its 6 thirds.
  EXPECT_EQ(ev[1].dur, (3 * 2 - 2) * h);
  EXPECT_EQ(note_bufs().highest, 0);  // the glided-to note is not placed again
}

TEST_F(NoteLists, GlideOffTheScoreIsUnterminated) {
  struct {
    int line, delta;
  } cases[] = {{1, -3}, {43, 4}, {20, 1}};  // above line 0, below line 44, no note there
  for (auto c : cases) {
    note({c.line, 0, 1, 0, 0, 0, false, false, c.delta, 0});
    MessageCapture msgs;
    ASSERT_TRUE(fill());
    EXPECT_TRUE(msgs.has("unterminated portando"));
    std::vector<NoteEvent> ev = events(0);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].cat, ePortaNote);
    // Without a target the note keeps its glide category, but gets a decay of just one third.
    EXPECT_EQ(ev[0].decay, h);
    reset_model();
    delete sc;
    sc = new Score("t", tune_len0, kind_tune);
  }
}

TEST_F(NoteLists, StaccatoAndSynthDurations) {
  // A release of 5 thirds makes the staccato's single third stand out from the normal one.
  col2instr(0)->decay = 5;
  note({10, 0, 2, 0, 0, 0, true});
  colour_settings[1].mode = mode_msynth;
  note({12, 0, 2, 0, 1, 0, false, false, 0, 0, 0, 2});
  ASSERT_TRUE(fill());
  NoteEvent stacc = events(0)[0];
  EXPECT_EQ(stacc.decay, h);
  NoteEvent syn = events(1)[0];
  EXPECT_EQ(syn.cat, eSynthNote);
  // Two columns and two added thirds make 8 thirds; a synth note sounds one less, so 7. dur1 still
  // holds the written two columns.
  EXPECT_EQ(syn.dur, (3 * 2 + 2 - 1) * h);
  EXPECT_EQ(syn.dur1, 2);
  EXPECT_EQ(syn.decay, 0);
}

TEST_F(NoteLists, OffsetsBeyondTheCellStayInside) {
  // Both the offset and the added length are 7, but a column has only thirds 0 to 2, so they are
  // limited to 2. The rest is then 3 + 2 = 5 thirds, and the note 3 - 2 + 2 = 3.
  note({10, 1, 1, 0, 0, 0, false, false, 0, 0, 7, 7});
  ASSERT_TRUE(fill());
  std::vector<NoteEvent> ev = events(0);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].dur1, 3 + 2);
  EXPECT_EQ(ev[1].dur, 3 * h);
}

TEST_F(NoteLists, ExportFieldsFromTheMaps) {
  play_ctx().task = task_midi;
  // The defaults must be set first, as they would overwrite the two changed entries. Both tables
  // are indexed by group and then colour.
  play_ctx().midi.set_defaults();
  play_ctx().midi.program[1][3] = -1;
  play_ctx().midi.perc[0][4] = 0;
  colour_settings[1].ampl[2] = 9;
  colour_settings[4].wave_ampl = 3;
  note({22, 0, 1, 0, 1, 2});                      // A4, red, group 2
  note({22, 0, 1, 0, 3, 1});                      // green, group 1: unmapped
  note({30, 0, 1, 0, 4, 0, false, true});         // purple sampled: unmapped
  note({31, 0, 1, 0, 5, 0, false, true});         // brown sampled
  MessageCapture msgs;
  ASSERT_TRUE(fill());
  // Unmapped notes are not dropped: they are reported and exported with instrument 0, as checked
  // below.
  EXPECT_TRUE(msgs.has("warning: unmapped midi instrument, color green, group 1"));
  EXPECT_TRUE(msgs.has("warning: unmapped midi perc. instr., color purple, group 0"));
  // Sampled notes keep no voice busy in an export: both share voice 2.
  EXPECT_EQ(note_bufs().highest, 2);
  std::vector<NoteEvent> sampled = events(2);
  ASSERT_EQ(sampled.size(), 2u);
  NoteEvent red = events(0)[0], green = events(1)[0], purple = sampled[0], brown = sampled[1];
  EXPECT_EQ(red.midi_key, 69);
  EXPECT_EQ(red.midi_instr, 24);
  EXPECT_EQ(red.velocity, 127);  // 500 x 1.0, clamped
  EXPECT_EQ(green.midi_instr, 0);
  EXPECT_EQ(purple.midi_instr, 0);
  EXPECT_EQ(brown.cat, eSampled);
  EXPECT_EQ(brown.midi_instr, 42);
  // 700 x 0.12 is about 84, but the cast cuts off the fraction of a float product, so the test
  // repeats the calculation instead of naming a number.
  EXPECT_EQ(brown.velocity, static_cast<int>(700 * 0.12f));
  EXPECT_EQ(brown.dur, 0);
}

// A sample of len frames for colour c's wave notes.
void set_wave(int c, int len) {
  // A negative len stands for no sample at all, and 0 for a sample without frames.
  SampleData* d = len >= 0 ? new_sample_data(len) : nullptr;
  wave_samples().bufs[c].set(d, true);
  wave_samples().use(c, &wave_samples().bufs[c]);
}

TEST_F(NoteLists, SampledNotesTakeTheSampleLength) {
  colour_settings[2].sample_mode = sample_wave_file;
  set_wave(2, 30000);
  // Each sample frame takes 11 units. With follow set, the length scales with the pitch of C4
  // divided by that of the note, so a higher note is shorter.
  struct {
    bool follow;
    int line;
    int64_t n;  // units before rounding up to a third
  } cases[] = {
      {false, 23, 30000 * 11},
      {true, 27, 30000 * 11},                                     // C4: its own pitch
      {true, 20, static_cast<int64_t>(30000 * 11 * (261.65 / 523.3))},  // C5: half as long
      {true, 34, static_cast<int64_t>(30000 * 11 * 2.0)},          // C3: twice
  };
  for (auto c : cases) {
    colour_settings[2].ctr_pitch = c.follow;
    note({c.line, 0, 1, 0, 2, 0, false, true});
    ASSERT_TRUE(fill());
    NoteEvent e = events(0)[0];
    EXPECT_EQ(e.cat, eSampled);
    // The length goes up to whole thirds. With an h of 22050, 330000 units become 15 thirds, or
    // 330750. The tolerance of one third allows for rounding in the pitch ratio.
    EXPECT_NEAR(double(e.dur), double(c.n - c.n % h + h), h) << c.line;
    EXPECT_EQ(e.dur % h, 0);
    EXPECT_GT(e.dur, c.n - 2);
    EXPECT_EQ(voice(0).busy + 3 * sc->len, e.dur / h);  // lowered by each column walked
    reset_model();
    delete sc;
    sc = new Score("t", tune_len0, kind_tune);
  }
  // The sample buffers outlive the test, so the sample is taken out again for those that follow.
  set_wave(2, -1);
}

TEST_F(NoteLists, MissingOrHugeSamplesFailTheFill) {
  colour_settings[0].sample_mode = sample_wave_file;
  note({10, 0, 1, 0, 0, 0, false, true});
  struct {
    int len;
    std::string msg;
  } cases[] = {{-1, "black: no wave data"},
               {0, "black: no wave data"},
               {100 * 44100 + 1, "wave data corrupted? (size=4410001)"}};
  // The last case is one frame more than 100 seconds at 44100 Hz. The capture is made anew for
  // each case, so a message from an earlier one cannot satisfy the check.
  for (const auto& c : cases) {
    set_wave(0, c.len);
    MessageCapture msgs;
    EXPECT_FALSE(fill());
    EXPECT_TRUE(msgs.has(c.msg)) << c.msg;
    sc->clear_marks(0);
  }
  set_wave(0, -1);
}

TEST_F(NoteLists, TimedSettingsRunBeforeAndDuringTheWalk) {
  // The callback has no capture list and can reach these variables only because they are static.
  // That also means they keep their values, so they are reset before use.
  static std::vector<std::pair<int, bool>> calls;
  static int fail_at;
  calls.clear();
  fail_at = -1;
  play_ctx().exec_info_col = [](int col, Score*, bool show) {
    calls.emplace_back(col, show);
    return col != fail_at;
  };
  note({10, 3, 1, 0, 0, 0});
  ASSERT_TRUE(fill(2, 4));
  // Columns 0 and 1 lie before the start but are still run, so that settings made there apply.
  // Columns 2 to 4 follow during the walk, the stop column included, and finally column 0 is run
  // once more with show set.
  std::vector<std::pair<int, bool>> want = {{0, false}, {1, false}, {2, false},
                                            {3, false}, {4, false}, {0, true}};
  EXPECT_EQ(calls, want);
  sc->clear_marks(0);
  // Column 1 is before the start at 3, and column 4 is reached during the walk. A failing callback
  // must stop the fill in both phases.
  fail_at = 1;
  EXPECT_FALSE(fill(3, 0));
  fail_at = 4;
  EXPECT_FALSE(fill(3, 0));
}

TEST_F(NoteLists, ChordsOfManyNotesInOneCell) {
  // All six colours in three groups on one line: 18 notes in one chain.
  for (int c = 0; c < nr_colours; ++c)
    for (int g = 0; g < 3; ++g) note({15, 0, 2, 0, c, g});
  ASSERT_TRUE(fill());
  // Each of the 18 notes needs a voice of its own, as they all start together.
  EXPECT_EQ(note_bufs().highest, 17);
  for (int v = 0; v < 18; ++v) EXPECT_EQ(events(v).size(), 1u);
}

TEST_F(NoteLists, VerboseFillDumpsTheVoices) {
  note({22, 1, 1, 0, 1, 2});
  note({23, 0, 1, 0, 0, 0, false, true});
  // The dump is written to stdout while filling, so the flag is set and the capture started before
  // fill().
  play_ctx().verbose = true;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(fill());
  std::string out = testing::internal::GetCapturedStdout();
  play_ctx().verbose = false;
  char note[200];
  // The expected line is built from the instrument's own attack and decay, so it holds when their
  // defaults change.
  std::snprintf(note, sizeof note, "  cat=eNote act_snr=1 dur=%d dur1=1 freq=%0.2f col=1 group=2 attack=%d decay=%d \n",
                3 * h, line_to_incr(22, 0), h * col2instr(1)->attack / 2, col2instr(1)->decay * h);
  // The sampled note is so short that it takes a single third, 22050 units; divided by the 11
  // units of a frame this gives 2004.
  EXPECT_NE(out.find("-----------\nVoice 0\n  cat=ePhysMod act_snr=0 dur=22050 dur1=1 col=0 group=0 dur/tempo=2004\n"),
            std::string::npos) << out;
  // The sampled note keeps the voice one third: the note follows it there.
  EXPECT_NE(out.find(std::string("  cat=ePause act_snr=1 dur=44100 dur1=2 \n") + note + "  cat=eSleep \n"),
            std::string::npos) << out;
}

}  // namespace
