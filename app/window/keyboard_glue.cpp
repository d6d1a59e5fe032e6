/*
 * Starts and stops MIDI keyboard input for the check box and turns the recorded notes into a tune.
 * midi_input_on is the shared state: it becomes true only after start_midi_keyboard succeeds, and
 * false on stop, on a failed start or when the uncheck event arrives. The tune is made only while
 * it is true, so the recording has to be collected before input is switched off.
 */
#include "app/window/keyboard_glue.h"

#include <vector>

#include "app/app.h"
#include "app/config.h"
#include "app/options.h"
#include "app/uev_handlers.h"
#include "score/msg.h"
#include "score/score.h"
#include "sound/live_voices.h"
#include "sound/midi_keyboard.h"
#include "toolkit/button.h"

namespace {
void uncheck_box() {
  midi_input_on = false;
  if (app && app->connect_midi) app->connect_midi->set_cbval(false, 0, true);
}

void on_uncheck(int, int gen, int how) {
  // An event left over from an earlier keyboard session carries an older generation and is
  // dropped, so it cannot switch off a newer session.
  if (gen != midi_keyboard_generation()) return;
  // With keyb_end_keep_box only the flag is cleared and the box keeps its check mark.
  if (how == keyb_end_keep_box) midi_input_on = false;
  else uncheck_box();
}

void reset_voices() { live_voices().reset(); }
}  // namespace

void midi_keyboard_cmd(bool on) {
  live_voices().recording.reset();  // on or off, the recording starts empty
  if (!on) {
    midi_input_on = false;
    stop_midi_keyboard();
    return;
  }
  if (conf.midi_mode != midi_raw && conf.midi_mode != midi_seq) {
    report("midi input mode?");
    uncheck_box();
    return;
  }
  KeybOptions o;
  o.sequencer = conf.midi_mode == midi_seq;
  o.device = conf.midi_input;
  o.print = print_midi;
  live_voices().colour = app ? app->cur_colour : 0;
  if (!start_midi_keyboard(o)) {
    uncheck_box();
    return;
  }
  midi_input_on = true;
}

void init_keyboard_glue() {
  set_uev_handler(uev_uncheck_midi, on_uncheck);
  if (app) app->hooks.reset_live_voices = reset_voices;
}

void keyboard_tune_from_recording() {
  if (!midi_input_on.load()) return;
  std::vector<KeybNote> notes = live_voices().recording.notes();
  if (notes.empty()) return;
  if (Score* sc = new_tune("keyboard")) {
    sc->ins_keyb_notes(notes.data(), static_cast<int>(notes.size()));
    if (app->hooks.tune_refreshed) app->hooks.tune_refreshed(sc);
  }
  // Emptied even when new_tune returned null, so the same notes are not offered again at the next
  // stop.
  live_voices().recording.reset();
}
