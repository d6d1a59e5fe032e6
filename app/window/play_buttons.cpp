// The main window's play, stop and tempo controls.
#include "app/app.h"
#include "app/window/parts.h"
#include "app/uev_handlers.h"
#include "app/window/main_window.h"
#include "toolkit/settext.h"
#include "toolkit/slider.h"

void play_cmd(int, int) {
  if (!app->play.is_playing.load()) app->play_music();
}

void stop_cmd(int, int) { app->stop_play(); }

void tempo_cmd(int, int, int value, int, char** text, bool) {
  app->tempo_setting = value;
  app->play.tempo = value;
  set_text(text, "%d", value * 10);
}

// A timed tempo setting reached: during a play the slider shows the play's
// tempo; outside one (a script run, "cmd...") it is the slider's own.
void show_tempo(int, int, int) {
  HSlider* sl = main_window->tempo;
  int t = app->play.tempo.load();
  if (!app->playing()) app->tempo_setting = t;
  set_text(&sl->text, "%d", t * 10);
  sl->set_hsval(t, 0, true);
}
