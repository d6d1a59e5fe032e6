/*
 * Copies the App's settings into the play fields, starts the engine and tidies up when no play
 * follows. A started play returns at once, while a finished export or a failure goes on to put
 * task and tempo back.
 */
#include "app/app.h"
#include "sound/player.h"

bool App::playing() { return play_ctx().is_playing.load(); }

void App::end_play_tempo() {
  play.tempo.store(tempo_setting);
  if (hooks.show_tempo) hooks.show_tempo();
}

void App::start_play(int start, int stop) {
  play.tempo.store(tempo_setting);
  play.score.store(play_score);
  play.only_sampled.store(sampled_notes);
  // Taken before the engine call, so the switch below judges the task that was asked for.
  const int task = play.task.load();
  switch (::start_play(start, stop)) {
    case PlayStart::started: return;
    case PlayStart::export_ready:
      if (task == task_midi) {
        if (export_midi) export_midi();
      } else if (export_abc) {
        export_abc();
      }
      break;
    case PlayStart::failed:
      if (export_cancel && (task == task_midi || task == task_ps || task == task_abc))
        export_cancel(task);
      play.is_playing.store(false);
      break;
  }
  play.task.store(task_audio);
  end_play_tempo();
}
