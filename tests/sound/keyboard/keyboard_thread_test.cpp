// The keyboard thread on a FIFO standing in for the raw MIDI device, the
// sequencer's failure path, and live notes heard through a dummy JACK server
// during a play (recorded at their columns) and between plays.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <jack/jack.h>

#include "score/pitch.h"
#include "sound/event_ring.h"
#include "sound/jack_out.h"
#include "sound/live_voices.h"
#include "sound/midi_keyboard.h"
#include "sound/player.h"
#include "sound/uev_post.h"
#include "sound/wave_listen.h"
#include "tests/sound/notes/play_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/jack_server.h"

namespace {

using namespace std::chrono_literals;

std::atomic<int> unchecks{0}, dones{0};
void count_posts(int tag, int, int) {
  if (tag == uev_uncheck_midi) unchecks++;
  if (tag == 'done') dones++;
}

template <class F>
bool wait_for(F cond, int ms = 3000) {
  for (int i = 0; i < ms; ++i) {
    if (cond()) return true;
    drain_mixer_ring();
    std::this_thread::sleep_for(1ms);
  }
  return cond();
}

double cpu_seconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

class Keyboard : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    period_size = 1024;
    alloc_sound_bufs();
    live_voices().reset();
    live_voices().colour = 0;
    play_ctx().keyb_pos = 0;
    unchecks = 0;
    dones = 0;
    set_uev_post(count_posts);
    fifo = dir.file("midi");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  }
  void TearDown() override {
    close_writer();
    join_midi_keyboard();
    set_uev_post(nullptr);
    live_voices().reset();
    live_voices().recording.reset();
    PlayFixture::TearDown();
  }
  bool start_fifo() {
    KeybOptions o;
    o.device = fifo;
    if (!start_midi_keyboard(o)) return false;
    // The reader opens without waiting for a writer; retry until it has.
    return wait_for([&] {
      if (wfd < 0) wfd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return wfd >= 0;
    });
  }
  void send(std::initializer_list<int> bytes) {
    std::vector<uint8_t> b(bytes.begin(), bytes.end());
    ASSERT_EQ(write(wfd, b.data(), b.size()), ssize_t(b.size()));
  }
  void close_writer() {
    if (wfd >= 0) close(wfd);
    wfd = -1;
  }
  int held(int key) { return live_voices().voice_of(key); }

  TempDir dir;
  std::string fifo;
  int wfd = -1;
};

TEST_F(Keyboard, FifoNotesStartAndEndVoices) {
  ASSERT_TRUE(start_fifo());
  send({0x90, 60, 100, 64, 90});  // running status for the second key
  ASSERT_TRUE(wait_for([&] { return held(60) >= 0 && held(64) >= 0; }));
  send({0xFE, 0xF0, 1, 2, 0xF7, 0x80, 60, 0, 0x90, 64, 0});
  ASSERT_TRUE(wait_for([&] { return held(60) < 0 && held(64) < 0; }));
  EXPECT_EQ(live_voices().recording.last(), 1);
  EXPECT_TRUE(live_voices().run.load());
  stop_midi_keyboard();
  ASSERT_TRUE(wait_for([] { return !midi_keyboard_alive(); }, 500));
  EXPECT_EQ(unchecks.load(), 1);
}

TEST_F(Keyboard, ClosedWriterNeitherSpinsNorBlocksTheStop) {
  ASSERT_TRUE(start_fifo());
  send({0x90, 50, 1});
  ASSERT_TRUE(wait_for([&] { return held(50) >= 0; }));
  close_writer();
  double before = cpu_seconds();
  std::this_thread::sleep_for(500ms);
  EXPECT_LT(cpu_seconds() - before, 0.2);
  // A new writer is read again.
  wfd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(wfd, 0);
  send({0x80, 50, 0});
  ASSERT_TRUE(wait_for([&] { return held(50) < 0; }));
  stop_midi_keyboard();
  EXPECT_TRUE(wait_for([] { return !midi_keyboard_alive(); }, 500));
}

TEST_F(Keyboard, OneThreadAtATime) {
  ASSERT_TRUE(start_fifo());
  MessageCapture msgs;
  stop_midi_keyboard();
  KeybOptions o;
  o.device = fifo;
  bool again = start_midi_keyboard(o);
  if (!again) {
    EXPECT_TRUE(msgs.has("midi keyboard: the previous input is still ending"));
  }
  join_midi_keyboard();
  EXPECT_FALSE(midi_keyboard_alive());
  EXPECT_TRUE(start_midi_keyboard(o));
}

TEST_F(Keyboard, MissingDeviceTellsWhatToCheck) {
  MessageCapture msgs;
  KeybOptions o;
  o.device = dir.file("no-such-midi");
  ASSERT_TRUE(start_midi_keyboard(o));
  ASSERT_TRUE(wait_for([] { return !midi_keyboard_alive(); }));
  EXPECT_TRUE(msgs.has("open " + o.device + " failed"));
  EXPECT_TRUE(msgs.has("If midi keyboard connected correctly,"));
  EXPECT_TRUE(msgs.has("   then check 'midi_input' in .lirnrc file"));
  EXPECT_FALSE(live_voices().run.load());
  EXPECT_EQ(unchecks.load(), 1);
}

TEST_F(Keyboard, SequencerMissingUnchecksTheBox) {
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
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(midi_keyboard_alive());
  stop_midi_keyboard();
  EXPECT_TRUE(wait_for([] { return !midi_keyboard_alive(); }, 2500));
  EXPECT_TRUE(msgs.copy().empty());
}

TEST_F(Keyboard, ChordOfSequencerEventsStartsEveryNote) {
  live_voices().run = true;
  const uint8_t chord[3][3] = {{0x90, 60, 80}, {0x90, 64, 80}, {0x90, 67, 80}};
  for (auto& m : chord) seq_message(m, 3, false);
  EXPECT_GE(held(60), 0);
  EXPECT_GE(held(64), 0);
  EXPECT_GE(held(67), 0);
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

// Peak of the recorded left side between two frame counts.
float peak(const JackRecorder& rec, int from, int to) {
  float p = 0;
  for (int i = std::max(0, from); i < to && i < rec.cap; ++i) p = std::max(p, std::fabs(rec.in[0][i]));
  return p;
}

TEST_F(Keyboard, JackPlaysAndRecordsLiveNotesAtTheirColumns) {
  JackServer server(48000, 256);
  ASSERT_TRUE(server.ready);
  testing::internal::CaptureStdout();
  std::unique_ptr<JackOut> out(open_player_jack(fill_jack, &play_ctx().jack_run, false));
  testing::internal::GetCapturedStdout();
  ASSERT_NE(out, nullptr);
  out->idle_fill = mix_live_period;
  set_player_jack(out.get());
  period_size = 256;
  JackRecorder rec(48000 * 8);
  ASSERT_NE(rec.client, nullptr);
  ASSERT_EQ(jack_connect(rec.client, "Lirn:out-left", "recorder:in_1"), 0);
  // A silent tune of 30 columns: one note whose group is at level 0.
  colour_settings[1].ampl[0] = 0;
  note({20, 29, 1, 0, 1, 0});
  play_ctx().score = sc;
  play_ctx().output_port = output_port_jack;
  ASSERT_TRUE(start_fifo());

  ASSERT_EQ(start_play(0, 0), PlayStart::started);
  ASSERT_TRUE(wait_for([] { return play_ctx().keyb_pos.load() >= 5; }));
  const int quiet_end = rec.frames.load();
  const int pos_on = play_ctx().keyb_pos.load();
  send({0x90, 69, 100});
  ASSERT_TRUE(wait_for([&] { return held(69) >= 0; }));
  const int on_frame = rec.frames.load();
  ASSERT_TRUE(wait_for([] { return play_ctx().keyb_pos.load() >= 12; }));
  const int pos_off = play_ctx().keyb_pos.load();
  send({0x80, 69, 0});
  ASSERT_TRUE(wait_for([&] { return held(69) < 0; }));
  const int off_frame = rec.frames.load();
  ASSERT_TRUE(wait_for([] { return dones.load() > 0; }, 10000));
  EXPECT_TRUE(finish_play());

  EXPECT_EQ(peak(rec, 0, quiet_end), 0);
  EXPECT_GT(peak(rec, on_frame + 2048, off_frame), 0.05);
  std::vector<KeybNote> notes = live_voices().recording.notes();
  ASSERT_EQ(notes.size(), 1u);
  int line, sign;
  ASSERT_TRUE(midinr_to_lnr_int(69, line, sign, signs_mixed));
  EXPECT_EQ(notes[0].line, line);
  EXPECT_GE(notes[0].start, pos_on);
  EXPECT_LE(notes[0].start, pos_on + 1);
  EXPECT_GE(notes[0].start + notes[0].dur, pos_off);
  EXPECT_LE(notes[0].start + notes[0].dur, pos_off + 1);

  // Between plays the JACK client renders the live voices alone.
  const int idle_start = rec.frames.load();
  send({0x90, 72, 100});
  ASSERT_TRUE(wait_for([&] { return rec.frames.load() > idle_start + 48000 / 2; }));
  EXPECT_GT(peak(rec, idle_start + 4096, rec.frames.load()), 0.05);
  send({0x80, 72, 0});
  ASSERT_TRUE(wait_for([&] { return held(72) < 0; }));
  set_player_jack(nullptr);
  out.reset();
}

}  // namespace
