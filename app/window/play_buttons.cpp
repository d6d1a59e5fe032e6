// The main window's play, stop and tempo controls.
#include "app/app.h"
#include "app/window/parts.h"
#include "toolkit/settext.h"

void play_cmd(int, int) {
  if (!app->play.is_playing.load()) app->play_music();
}

void stop_cmd(int, int) { app->stop_play(); }

void tempo_cmd(int, int, int value, int, char** text, bool) {
  app->play.tempo = value;
  set_text(text, "%d", value * 10);
}
