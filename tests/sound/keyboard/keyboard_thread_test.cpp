// The keyboard thread on a FIFO standing in for the raw MIDI device, and the
// sequencer's failure path.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sound/event_ring.h"
#include "sound/live_voices.h"
#include "sound/midi_keyboard.h"
#include "sound/mixer.h"
#include "sound/uev_post.h"
#include "tests/sound/keyboard/keyboard_fixture.h"
#include "tests/sound/play_fixture.h"
#include "tests/support/capture.h"

namespace {

using namespace keyboard_test;

// Sums user and system time of the whole process, so a reader thread that spins shows up here even
// while the test thread itself only sleeps.
double cpu_seconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

// Runs the normal life of the thread: keys arrive, voices start and end, notes are recorded, and a
// stop ends the thread within half a second.
TEST_F(Keyboard, FifoNotesStartAndEndVoices) {
  ASSERT_TRUE(start_fifo());
  send({0x90, 60, 100, 64, 90});  // running status for the second key
  ASSERT_TRUE(wait_for([&] { return held(60) >= 0 && held(64) >= 0; }));
  // Active sensing (0xFE) and a sysex block stand before the releases, and neither may disturb
  // them. Key 60 ends by a real note off, key 64 by a note on with velocity 0.
  send({0xFE, 0xF0, 1, 2, 0xF7, 0x80, 60, 0, 0x90, 64, 0});
  ASSERT_TRUE(wait_for([&] { return held(60) < 0 && held(64) < 0; }));
  // last() is an index, so 1 means that both notes were recorded.
  EXPECT_EQ(live_voices().recording.last(), 1);
  EXPECT_TRUE(live_voices().run.load());
  stop_midi_keyboard();
  ASSERT_TRUE(wait_for([] { return !midi_keyboard_alive(); }, 500));
  EXPECT_EQ(unchecks.load(), 0);  // the box is already off
}

TEST_F(Keyboard, ClosedWriterNeitherSpinsNorBlocksTheStop) {
  ASSERT_TRUE(start_fifo());
  send({0x90, 50, 1});
  ASSERT_TRUE(wait_for([&] { return held(50) >= 0; }));
  // With no writer left, reads on a FIFO return end of file at once instead of waiting. A loop
  // that simply read again would use a whole core, about 0.5 s of CPU in the sleep below; the
  // limit is 0.2 s.
  close_writer();
  double before = cpu_seconds();
  std::this_thread::sleep_for(500ms);
  EXPECT_LT(cpu_seconds() - before, 0.2);
  // A new writer is read again.
  wfd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  // A non-blocking open for writing fails when nobody has the FIFO open for reading, so success
  // also shows that the thread kept its end open.
  ASSERT_GE(wfd, 0);
  send({0x80, 50, 0});
  ASSERT_TRUE(wait_for([&] { return held(50) < 0; }));
  stop_midi_keyboard();
  EXPECT_TRUE(wait_for([] { return !midi_keyboard_alive(); }, 500));
}

// Mixes on one thread while keys arrive on another, so both work on the shared live voices at the
// same time.
TEST_F(Keyboard, AudioThreadRendersBesideTheKeyboard) {
  ASSERT_TRUE(start_fifo());
  std::atomic<bool> go{true};
  std::atomic<int> loud{0};
  std::thread audio([&] {
    std::vector<float> l(1024), r(1024);
    while (go.load()) {
      mix_live_period(l.data(), r.data());
      for (float v : l)
        if (v != 0) {
          loud++;
          break;
        }
    }
  });
  for (int k = 0; k < 40; ++k) {
    // Each round presses one key and releases the one of the round before: k = 1 presses 51 and
    // releases 50. Round 0 releases 61, which is not held yet.
    send({0x90, 50 + k % 12, 64});
    send({0x80, 50 + (k + 11) % 12, 0});
  }
  EXPECT_TRUE(wait_for([&] { return loud.load() > 0; }));
  go = false;
  audio.join();
  // The last round, k = 39, leaves key 53 held, so every key gets a release before the check that
  // none is held.
  for (int k = 0; k < 12; ++k) send({0x80, 50 + k, 0});
  EXPECT_TRUE(wait_for([&] {
    for (int k = 0; k < 12; ++k)
      if (held(50 + k) >= 0) return false;
    return true;
  }));
}

TEST_F(Keyboard, OneThreadAtATime) {
  ASSERT_TRUE(start_fifo());
  MessageCapture msgs;
  stop_midi_keyboard();
  KeybOptions o;
  o.device = fifo;
  // The old thread may or may not have ended by now, so both results are accepted. Only a refusal
  // has to come with its message.
  bool again = start_midi_keyboard(o);
  if (!again) {
    EXPECT_TRUE(msgs.has("midi keyboard: the previous input is still ending"));
  }
  // Whichever way the race went, no thread is left after the join, and the next start has to
  // succeed.
  join_midi_keyboard();
  EXPECT_FALSE(midi_keyboard_alive());
  EXPECT_TRUE(start_midi_keyboard(o));
}

TEST_F(Keyboard, MissingDeviceTellsWhatToCheck) {
  MessageCapture msgs;
  KeybOptions o;
  o.device = dir.file("no-such-midi");
  // The start succeeds although the path does not exist. The failure shows later, when the thread
  // ends with its messages, clears run and unchecks the box once.
  ASSERT_TRUE(start_midi_keyboard(o));
  ASSERT_TRUE(wait_for([] { return !midi_keyboard_alive(); }));
  EXPECT_TRUE(msgs.has("open " + o.device + " failed"));
  EXPECT_TRUE(msgs.has("If midi keyboard connected correctly,"));
  EXPECT_TRUE(msgs.has("   then check 'midi_input' in .lirnrc file"));
  EXPECT_FALSE(live_voices().run.load());
  EXPECT_EQ(unchecks.load(), 1);
}

TEST_F(Keyboard, SequencerMissingUnchecksTheBox) {
  // Runs only where the sequencer node is absent, since the open has to fail here.
  if (access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "a sequencer exists here";
  MessageCapture msgs;
  KeybOptions o;
  o.sequencer = true;
  ASSERT_TRUE(start_midi_keyboard(o));
  ASSERT_TRUE(wait_for([] { return !midi_keyboard_alive(); }));
  EXPECT_TRUE(msgs.has("Error opening ALSA sequencer"));
  EXPECT_EQ(unchecks.load(), 1);
  EXPECT_FALSE(live_voices().run.load());
}

TEST_F(Keyboard, RealSequencerPortStartsAndStops) {
  if (access("/dev/snd/seq", F_OK) != 0) GTEST_SKIP() << "no /dev/snd/seq: the real sequencer is not tested";
  MessageCapture msgs;
  KeybOptions o;
  o.sequencer = true;
  ASSERT_TRUE(start_midi_keyboard(o));
  // A failed open would end the thread within this pause, so being alive afterwards stands for an
  // open port. The empty capture at the end confirms that nothing was reported.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(midi_keyboard_alive());
  stop_midi_keyboard();
  EXPECT_TRUE(wait_for([] { return !midi_keyboard_alive(); }, 2500));
  EXPECT_TRUE(msgs.copy().empty());
}

TEST_F(Keyboard, ChordOfSequencerEventsStartsEveryNote) {
  // No thread runs in this test: the flag is set by hand and the messages go straight to
  // seq_message.
  live_voices().run = true;
  const uint8_t chord[3][3] = {{0x90, 60, 80}, {0x90, 64, 80}, {0x90, 67, 80}};
  for (auto& m : chord) seq_message(m, 3, false);
  EXPECT_GE(held(60), 0);
  EXPECT_GE(held(64), 0);
  EXPECT_GE(held(67), 0);
  // The note off has two bytes and no velocity, and must still end its key. The other one is a
  // note on with velocity 0.
  const uint8_t off[2] = {0x80, 64}, zero[3] = {0x90, 67, 0};
  seq_message(off, 2, false);
  seq_message(zero, 3, false);
  EXPECT_LT(held(64), 0);
  EXPECT_LT(held(67), 0);
  live_voices().run = false;
  const uint8_t late[3] = {0x90, 70, 80};
  seq_message(late, 3, false);  // notes act only while the keyboard runs
  EXPECT_LT(held(70), 0);
}

}  // namespace
