#include "app/app.h"

#include "score/score.h"
#include "score/score_hooks.h"

App* app = nullptr;

namespace {
int app_meter() { return app ? app->meter : 8; }

void app_tune_removed(Score* sc) {
  if (!app) return;
  if (app->cur_tune == sc) app->cur_tune = nullptr;
  if (app->play_score == sc) app->play_score = nullptr;
  if (sc->rbut && app->hooks.delete_tune_button) app->hooks.delete_tune_button(sc->rbut);
  sc->rbut = nullptr;
}
}  // namespace

App::App() {
  app = this;
  score_hooks.global_meter = app_meter;
  score_hooks.tune_removed = app_tune_removed;
  score_hooks.playing = app_playing;
  scratch = new Score(nullptr, tune_len0, kind_tune);
}

App::~App() {
  delete scratch;
  score_hooks.global_meter = nullptr;
  score_hooks.tune_removed = nullptr;
  score_hooks.playing = nullptr;
  if (app == this) app = nullptr;
}
