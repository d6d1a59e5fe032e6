/*
 * Starts a play or an export and brings it to its end. start_play waits until no audio thread
 * renders, resets the voices, fills the note lists and then hands over to the JACK callback, a
 * player thread or, for MIDI, ABC and PostScript, its caller. The player thread calls mix_period
 * until it returns false and posts 'done', after which finish_play joins it, closes a WAVE export
 * and restores the rate. Both sides communicate through the atomic flags of the play context.
 */
#include "sound/player.h"

#include <thread>

#include "score/msg.h"
#include "score/score.h"
#include "sound/alsa_out.h"
#include "sound/instruments.h"
#include "sound/jack_out.h"
#include "sound/mixer.h"
#include "sound/msynths.h"
#include "sound/note_bufs.h"
#include "sound/play_context.h"
#include "sound/rate.h"
#include "sound/uev_post.h"
#include "sound/wave_dump.h"
#include "sound/wave_listen.h"
#include "sound/wavebuf.h"

namespace {
JackOut* jack = nullptr;
// Never destroyed: a thread still joinable at exit must not end the program.
std::thread& the_player() {
  static std::thread* t = new std::thread;
  return *t;
}
int saved_rate = 0;  // the rate to restore after a WAVE export at 44100 Hz

bool is_export(int task) { return task == task_midi || task == task_ps || task == task_abc; }

void set_rate(int rate) {
  // The constants are derived from sample_rate, so it is assigned first; instruments and
  // synthesizers are told once both agree.
  sample_rate = rate;
  set_rate_consts();
  instruments_rate_changed();
  for (int c = 0; c < nr_colours; ++c) colour_msynth(c).own.edit([](MSynthSettings& s) { s.rate_changed(); });
}

void restore_rate() {
  // saved_rate is 0 unless start_play switched the rate, so a repeated call changes nothing.
  if (saved_rate > 0) set_rate(saved_rate);
  saved_rate = 0;
}

// No audio thread renders afterwards: the JACK callback has left the mixer
// and the player thread has ended.
void quiesce() {
  PlayContext& pc = play_ctx();
  // The flag is cleared before the wait, so that the callback does not begin another period once
  // it has been found idle.
  pc.jack_run.store(false);
  if (jack) jack->wait_idle();
  // The join is also needed for the next start: assigning a new thread to one that is still
  // joinable ends the program.
  if (the_player().joinable()) the_player().join();
}

void reset_voices(bool repeat) {
  InstrumentSet& is = instruments();
  for (int c = 0; c < nr_colours; ++c) {
    // With repeat the instruments' delays, the sounding synths and the reverb are left alone, so
    // what they still hold carries over into the next pass.
    if (repeat) {
      colour_msynth(c).reset(false);
    } else {
      col2instr(c)->clear_delay();
      colour_msynth(c).reset(true);
    }
  }
  if (!repeat) {
    clear_sounding_synths();
    is.reverb.clear();
  }
}
}  // namespace

void set_player_jack(JackOut* out) { jack = out; }
JackOut* player_jack() { return jack; }

bool fill_jack(float* left, float* right) {
  // One flag per thread: the setup runs in the first period of whichever thread calls, and again
  // if the callback moves to another thread.
  static thread_local bool marked = false;
  if (!marked) {
    mark_mixing_thread();
    flush_denormals();
    marked = true;
  }
  return mix_period(left, right);
}

void player_thread() {
  mark_mixing_thread();
  flush_denormals();
  PlayContext& pc = play_ctx();
  if (pc.task.load() == task_wave) {
    while (mix_period(nullptr, nullptr)) {
    }
    post_uev('done', 0, 0);
    return;
  }
  AlsaOut out(pc.alsa_device);
  // Opening the device may have changed period_size. Clearing opened sends a period that is too
  // large down the same path as a device that did not open.
  if (out.opened && period_size > max_period_size) {
    report("ALSA period %d above %d frames", period_size, max_period_size);
    out.opened = false;
  }
  if (!out.opened) {
    pc.is_playing.store(false);
    return;
  }
  set_mixer_alsa(&out);
  post_uev('repm', pc.cur_col.load(), 0);
  while (mix_period(nullptr, nullptr)) {
  }
  // out is a local object, so the mixer must let go of it before this function returns.
  set_mixer_alsa(nullptr);
  post_uev('done', 0, 0);
}

bool prepare_play(int start, int stop) {
  PlayContext& pc = play_ctx();
  if (pc.tempo.load() < 1) {
    report("tempo %d: below 1", pc.tempo.load());
    return false;
  }
  pc.periods.store(0);
  pc.keyb_pos.store(0);
  pc.cur_col.store(0);
  pc.clipped.store(false);
  reset_scope_posts();
  pc.export_failed.store(false);
  reset_voices(pc.repeat.load());
  Score* sc = pc.score.load();
  bool ok = note_bufs().fill_note_bufs(start, stop, sc);
  if (sc) sc->clear_marks(start < 0 ? 0 : start);
  return ok;
}

PlayStart start_play(int start, int stop) {
  PlayContext& pc = play_ctx();
  quiesce();
  // A rate left by an unfinished export goes back first. If 48000 had been switched to 44100, a
  // following audio play would otherwise still run at 44100.
  restore_rate();
  const int task = pc.task.load();
  if (task == task_wave && sample_rate != 44100) {
    saved_rate = sample_rate;
    set_rate(44100);
  }
  if (!prepare_play(start, stop)) {
    restore_rate();
    if (task == task_wave) wave_dump().abandon();
    pc.is_playing.store(false);
    if (!is_export(task)) pc.task.store(task_audio);
    return PlayStart::failed;
  }
  if (is_export(task)) return PlayStart::export_ready;
  if (task == task_wave) {
    pc.is_playing.store(true);
    the_player() = std::thread(player_thread);
    return PlayStart::started;
  }
  if (task != task_audio) {
    report("task?");
    return PlayStart::failed;
  }
  const int port = pc.output_port.load();
  if (port == output_port_alsa) {
    // Set before the thread exists, because player_thread clears the flag when the device does not
    // open; a later store here could overwrite that.
    pc.is_playing.store(true);
    the_player() = std::thread(player_thread);
    return PlayStart::started;
  }
  if (port == output_port_jack) {
    post_uev('repm', pc.cur_col.load(), 0);
    if (jack && jack->is_open()) {
      pc.is_playing.store(true);
      // Stored last, as this flag lets the callback render; the lists and is_playing are ready by
      // then.
      pc.jack_run.store(true);
      return PlayStart::started;
    }
    report("jack not running?");
    pc.is_playing.store(false);
    return PlayStart::failed;
  }
  report("task?");
  return PlayStart::failed;
}

void stop_play() {
  PlayContext& pc = play_ctx();
  // Without the flag, the join in quiesce would wait for the music to reach its end.
  pc.stop.store(true);
  quiesce();
  pc.is_playing.store(false);
}

bool finish_play() {
  PlayContext& pc = play_ctx();
  quiesce();
  // Draining after the join also passes on what the player thread posted just before it ended.
  drain_mixer_ring();
  pc.is_playing.store(false);
  bool ok = true;
  if (pc.task.load() == task_wave) {
    // finish stands first in the condition, so it runs even when export_failed is already set.
    if (!wave_dump().finish() || pc.export_failed.load()) {
      report("wave file closing problem: %s: %s", wave_dump().name(), wave_dump().reason());
      ok = false;
    }
    pc.task.store(task_audio);
  }
  restore_rate();
  collect_retired_samples();
  return ok;
}
