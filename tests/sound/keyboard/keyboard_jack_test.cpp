// Live notes from the FIFO heard through a dummy JACK server during a play
// (and recorded at their columns) and between plays.
#include <jack/jack.h>

#include <cmath>
#include <memory>

#include "score/pitch.h"
#include "sound/jack_out.h"
#include "sound/player.h"
#include "sound/wave_listen.h"
#include "tests/sound/jack_player.h"
#include "tests/sound/keyboard/keyboard_fixture.h"
#include "tests/support/jack_server.h"

namespace {

using namespace keyboard_test;

// Peak of the recorded left side between two frame counts.
float peak(const JackRecorder& rec, int from, int to) {
  float p = 0;
  for (int i = std::max(0, from); i < to && i < rec.cap; ++i) p = std::max(p, std::fabs(rec.in[0][i]));
  return p;
}

TEST_F(Keyboard, JackPlaysAndRecordsLiveNotesAtTheirColumns) {
  JackServer server(48000, 256);
  ASSERT_TRUE(server.ready);
  std::unique_ptr<JackOut> out = open_test_player_jack();
  ASSERT_NE(out, nullptr);
  out->idle_fill = mix_live_period;
  set_player_jack(out.get());
  ASSERT_EQ(period_size, 256);  // the server's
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
