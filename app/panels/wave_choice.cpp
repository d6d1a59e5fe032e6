/*
 * Gives a colour its WAVE sample, by list index or by file number, and plays single files on their
 * own. Both ways of choosing put the colour's amplitude level at 3 and note the file's number in
 * the panel positions; the panel hears of it through wave_choice_shown or, during play, through a
 * posted event. Listening has one buffer of its own, refilled only after busy() has found neither
 * a play nor a listening.
 */
#include "app/panels/wave_choice.h"

#include "app/panels/panel_model.h"
#include "sound/jack_out.h"
#include "sound/uev_post.h"
#include "sound/wave_listen.h"
#include "sound/wave_samples.h"
#include "toolkit/alert.h"
#include "toolkit/relaxed.h"

void (*wave_choice_shown)(int col) = nullptr;

namespace {
JackOut* listen_client = nullptr;

// A null is_playing pointer counts as no play.
bool busy() {
  ListenConfig& c = listen_config();
  return (c.is_playing && c.is_playing->load()) || is_listening.load();
}

void show_choice(int col) {
  if (wave_choice_shown) wave_choice_shown(col);
}
}  // namespace

bool choose_wave_file(int col, int index) {
  WaveSamples& ws = wave_samples();
  // ws.last is the last valid index, so an empty list with last -1 refuses index 0 too.
  if (col < 0 || col >= nr_colours || index < 0 || index > ws.last) return false;
  relaxed_store(colour_settings[col].wave_ampl, 3);
  // A failed read leaves here before use() and before the file number is noted, but the level is
  // already 3.
  if (!ws.read(index, &ws.bufs[col])) return false;
  ws.use(col, nullptr);
  panel_positions().wave_file[col] = ws.files[index].number;
  show_choice(col);
  return true;
}

bool listen_wave_file(int index) {
  WaveSamples& ws = wave_samples();
  if (busy() || index < 0 || index > ws.last) return false;
  ListenConfig& c = listen_config();
  if (c.stop) c.stop->store(false);
  if (c.scope_reset) c.scope_reset();
  listen_buf().clear();
  listen_buf().position = 0;
  if (!ws.read(index, &listen_buf())) return false;
  if (c.output_port.load() == output_port_alsa) return start_wave_listen();
  if (!listen_client) return false;
  // Set only once the buffer holds the file; from then on busy() refuses another listening until
  // the flag is cleared.
  is_listening = true;
  return true;
}

void just_listen(bool on) {
  if (listen_config().output_port.load() != output_port_jack) return;
  if (on) {
    if (!listen_client) listen_client = open_listen_jack(true);
  } else {
    // The flag goes off before the client is deleted, and the null pointer lets a later "on" open
    // a new one.
    is_listening = false;
    delete listen_client;
    listen_client = nullptr;
  }
}

bool has_listen_client() { return listen_client != nullptr; }

bool read_wavef(bool during_play, int col, int nr, WaveBuf* rec, int tag) {
  WaveSamples& ws = wave_samples();
  if (col < 0 || col >= nr_colours) return false;
  if (ws.last < 0 && !during_play) sample_dirs().rescan();
  int index = ws.find(nr);
  if (index < 0) {
    if (!during_play) alert("read_wavef: wave file nr %d unknown", nr);
    return false;
  }
  panel_positions().wave_file[col] = nr;
  relaxed_store(colour_settings[col].wave_ampl, 3);
  if (during_play) {
    ws.use(col, rec);
    post_uev(tag, col, 0);
    return true;
  }
  if (!ws.read(index, rec)) return false;
  show_choice(col);
  return true;
}
