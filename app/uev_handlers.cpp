#include "app/uev_handlers.h"

#include <vector>

#include "app/app.h"
#include "score/intfuncs.h"
#include "score/msg.h"
#include "score/score.h"
#include "score/section.h"
#include "sound/wave_listen.h"

bool (*finish_wave_dump)() = nullptr;

namespace {
struct UevEntry {
  int tag;
  UevHandler fn;
};

void on_done(int, int) { play_done(); }
void on_repm(int slot, int) {
  if (app) app->show_measure(slot);
}
void on_clip(int, int) {
  if (app && app->hooks.clip_lamp) app->hooks.clip_lamp(true);
}
void on_wfd(int, int) { is_listening = false; }

std::vector<UevEntry>& table() {
  static std::vector<UevEntry> t = {
      {'done', on_done},
      {'repm', on_repm},
      {'clip', on_clip},
      {'wfd', on_wfd},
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
  if (UevHandler fn = uev_handler(tag)) fn(p1, p2);
  else report("unk client message '%s'", tag2str(tag));
}

void play_done() {
  is_playing = false;
  if (!app) return;
  // One 'done' per play: a late duplicate finds nothing running.
  bool was_busy = app->busy.exchange(false);
  if (!was_busy) return;
  Score* sc = app->play_score;
  if (sc && sc->kind == kind_music) {
    if (app->task == task_wave) {
      bool ok = finish_wave_dump && finish_wave_dump();
      if (ok) {
        if (app->hooks.prompt_result) app->hooks.prompt_result("wave file created");
      } else {
        report("wave file closing problem");
      }
    }
    app->task = task_play;
    return;
  }
  if (app->repeat.load() && !app->stop.load()) app->play_view(-1);
}
