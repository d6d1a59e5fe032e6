/*
 * Routes user events through one table from tag to handler, which starts with the handlers below
 * and can be changed or extended by set_uev_handler. The 'done' event leads to play_done, which
 * closes the play and, for a repeating tune, starts the next pass.
 */
#include "app/uev_handlers.h"

#include <vector>

#include "app/app.h"
#include "score/intfuncs.h"
#include "score/msg.h"
#include "score/score.h"
#include "score/section.h"
#include "sound/live_voices.h"
#include "sound/mixer.h"
#include "sound/player.h"
#include "sound/wave_listen.h"

namespace {
struct UevEntry {
  int tag;
  UevHandler fn;
};

void on_done(int, int, int) { play_done(); }
void on_repm(int, int slot, int) {
  if (app) app->show_measure(slot);
}
void on_clip(int, int, int) {
  if (app && app->hooks.clip_lamp) app->hooks.clip_lamp(true);
}
void on_wfd(int, int, int) { is_listening = false; }
// New scope samples; the scope replaces this with its drawing.
void on_scop(int, int, int) { scope_drawn(); }

// Built on the first call, so a handler can be set at any point of start-up, whatever the order of
// static initialisation.
std::vector<UevEntry>& table() {
  static std::vector<UevEntry> t = {
      {'done', on_done},
      {'repm', on_repm},
      {'clip', on_clip},
      {'wfd', on_wfd},
      {'scop', on_scop},
  };
  return t;
}
}  // namespace

void set_uev_handler(int tag, UevHandler fn) {
  for (UevEntry& e : table())
    if (e.tag == tag) {
      e.fn = fn;
      return;
    }
  table().push_back({tag, fn});
}

UevHandler uev_handler(int tag) {
  for (const UevEntry& e : table())
    if (e.tag == tag) return e.fn;
  return nullptr;
}

void dispatch_uev(int tag, int p1, int p2) {
  // fn is a copy of the table's pointer, so a running handler may itself call set_uev_handler,
  // even when that makes the table grow.
  if (UevHandler fn = uev_handler(tag)) fn(tag, p1, p2);
  else report("unk client message '%s'", tag2str(tag));
}

void play_done() {
  if (!app) {
    finish_play();
    return;
  }
  PlayContext& pc = app->play;
  // Read before finish_play, so the message below depends on the task that ran.
  bool wave = pc.task.load() == task_wave;
  bool ok = finish_play();  // joins the player, closes an export, restores the rate
  app->end_play_tempo();
  Score* sc = app->play_score;
  // The music score never repeats: it returns here, with a message only after a successful WAVE
  // export.
  if (sc && sc->kind == kind_music) {
    if (wave && ok && app->hooks.prompt_result) app->hooks.prompt_result("wave file created");
    return;
  }
  if (pc.repeat.load() && !pc.stop.load()) {
    // The recording moves on by the pass just played before the next one starts; -1 then picks the
    // remembered view.
    live_voices().recording.advance(pc.pass_len.load());
    app->play_view(-1);
  }
}
