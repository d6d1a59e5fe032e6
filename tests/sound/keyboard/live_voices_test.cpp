/*
 * Presses and releases keys directly on the shared live voices and checks which voices they take,
 * what gets recorded and how the sound fades in and out. A note on claims a voice at the column in
 * keyb_pos; the note off, or a second note on for the same key, ends that note and records it.
 * Voices change from attack to sustain and from release to free only as periods are mixed, so the
 * tests call mix between steps. Voices, recording and position are global, which is why the
 * fixture resets them before and after each test.
 */
#include "sound/live_voices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "score/pitch.h"
#include "score/section.h"
#include "sound/instrument.h"
#include "sound/instruments.h"
#include "sound/mixer.h"
#include "sound/play_context.h"
#include "sound/rate.h"
#include "tests/support/capture.h"

namespace {

class Live : public ::testing::Test {
 protected:
  void SetUp() override {
    period_size = 1024;
    alloc_sound_bufs();
    lv.reset();
    lv.recording.reset();
    lv.colour = 0;
    play_ctx().keyb_pos = 0;
  }
  void TearDown() override {
    lv.reset();
    lv.recording.reset();
    play_ctx().keyb_pos = 0;
  }
  // A voice in its release still counts as busy until a mix has freed it.
  int busy() const {
    int n = 0;
    for (int v = 0; v < nr_live_voices; ++v) n += lv.state_of(v) != live_free;
    return n;
  }
  // One period of the live voices into black's buffer; its peak.
  float mix_black(int n = 1024) {
    float* out = col2instr(0)->out_buf;
    // Cleared first, so the peak belongs to this period alone. Black is the colour chosen in
    // SetUp, hence buffer 0.
    std::memset(out, 0, sizeof(float) * n);
    bool touched[nr_colours] = {};
    lv.mix(n, touched);
    float peak = 0;
    for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(out[i]));
    return peak;
  }
  LiveVoices& lv = live_voices();
};

TEST_F(Live, SixthKeyIsNeitherHeardNorRecorded) {
  // Six keys meet five voices, so the last one, 69, gets none. Its note off must not record
  // anything either, which leaves five notes and a last index of 4.
  const int keys[6] = {60, 62, 64, 65, 67, 69};
  for (int k : keys) lv.note_on(k);
  EXPECT_EQ(busy(), 5);
  EXPECT_EQ(lv.voice_of(69), no_live_voice);
  for (int k : keys) lv.note_off(k);
  ASSERT_EQ(lv.recording.last(), 4);
  int line69, sign69;
  ASSERT_TRUE(midinr_to_lnr_int(69, line69, sign69, signs_mixed));
  for (const KeybNote& n : lv.recording.notes()) EXPECT_NE(n.line, line69);
}

TEST_F(Live, KeysOffTheScoreAreIgnored) {
  // 30 and 108 lie just outside the playable range 31 to 107; 128 and 255 are no MIDI keys at all.
  for (int k : {-1, 0, 30, 108, 127, 128, 255}) {
    lv.note_on(k);
    lv.note_off(k);
  }
  EXPECT_EQ(busy(), 0);
  EXPECT_EQ(lv.recording.last(), -1);
  lv.note_on(31);   // G1, the lowest line
  lv.note_on(107);  // B7, the highest
  EXPECT_EQ(busy(), 2);
}

TEST_F(Live, RecordsLineSignStartAndDuration) {
  play_ctx().keyb_pos = 7;
  // The offset is added to the play position: 100 + 7 gives the start 107 below, and 100 + 9 gives
  // 109.
  lv.recording.advance(100);
  lv.colour = 3;
  lv.note_on(61);
  lv.note_off(61);  // same column: one column long
  play_ctx().keyb_pos = 9;
  lv.note_on(72);
  play_ctx().keyb_pos = 13;
  lv.note_off(72);
  std::vector<KeybNote> notes = lv.recording.notes();
  ASSERT_EQ(notes.size(), 2u);
  int line, sign;
  ASSERT_TRUE(midinr_to_lnr_int(61, line, sign, signs_mixed));
  EXPECT_EQ(notes[0].line, line);
  // The sign sits above the low four bits, which hold the colour, here 3.
  EXPECT_EQ(notes[0].sign_col, sign << 4 | 3);
  EXPECT_EQ(notes[0].start, 107);
  EXPECT_EQ(notes[0].dur, 1);
  EXPECT_EQ(notes[1].start, 109);
  // Column 13 minus column 9. The first note had a difference of 0 and was raised to 1.
  EXPECT_EQ(notes[1].dur, 4);
  lv.recording.reset();
  EXPECT_EQ(lv.recording.offset(), 0);
  EXPECT_TRUE(lv.recording.notes().empty());
}

TEST_F(Live, SecondNoteOnRestartsTheHeldVoice) {
  lv.note_on(60);
  const int v = lv.voice_of(60);
  play_ctx().keyb_pos = 3;
  // The restart closes the first note at column 3, so it is recorded with length 3, and the same
  // voice goes back to its attack. With the release that makes two notes.
  lv.note_on(60);
  EXPECT_EQ(lv.voice_of(60), v);
  EXPECT_EQ(busy(), 1);
  EXPECT_EQ(lv.state_of(v), live_attack);
  lv.note_off(60);
  // The key was released during its attack, so the voice gets two periods to run out.
  mix_black();
  mix_black();
  EXPECT_EQ(busy(), 0);  // nothing stuck
  ASSERT_EQ(lv.recording.last(), 1);
  EXPECT_EQ(lv.recording.notes()[0].dur, 3);
}

TEST_F(Live, FullRecordingDropsWithAMessage) {
  MessageCapture msgs;
  // Filling up to the exact capacity is still silent; the message comes with the first note beyond
  // it.
  for (int i = 0; i < KeybRecording::capacity; ++i) lv.recording.add(10, 0, i, i + 1, 0);
  EXPECT_TRUE(msgs.copy().empty());
  lv.note_on(60);
  lv.note_off(60);
  EXPECT_EQ(lv.recording.last(), KeybRecording::capacity - 1);
  EXPECT_TRUE(msgs.has("more then 10000 notes"));
  // The last note is still the one added in the loop, so the extra note was dropped and overwrote
  // nothing.
  EXPECT_EQ(lv.recording.notes().back().start, KeybRecording::capacity - 1);
}

TEST_F(Live, FadesInOverOnePeriodAndOutOverOne) {
  lv.note_on(69);
  const int v = lv.voice_of(69);
  float* out = col2instr(0)->out_buf;
  float attack_peak = mix_black();
  EXPECT_GT(attack_peak, 0);
  float early = 0, late = 0;
  // At 44100 Hz a wave of key 69 (440 Hz) takes about 100 frames, so each window holds roughly one
  // whole wave and its peak follows the fade, not the phase.
  for (int i = 0; i < 100; ++i) early = std::max(early, std::fabs(out[i]));
  for (int i = 924; i < 1024; ++i) late = std::max(late, std::fabs(out[i]));
  EXPECT_LT(early, late / 5);
  EXPECT_EQ(lv.state_of(v), live_sustain);
  EXPECT_GT(mix_black(), 0);
  lv.note_off(69);
  mix_black();
  early = late = 0;
  for (int i = 0; i < 100; ++i) early = std::max(early, std::fabs(out[i]));
  for (int i = 924; i < 1024; ++i) late = std::max(late, std::fabs(out[i]));
  EXPECT_GT(early, late * 5);
  EXPECT_EQ(lv.state_of(v), live_free);
  EXPECT_EQ(mix_black(), 0);
}

}  // namespace
