// Starting and stopping play: the fields the sound engine reads, then the start.
#include "app/app.h"
#include "app/call_hook.h"
#include "app/window/keyboard_glue.h"
#include "score/score.h"
#include "sound/player.h"

namespace {
// Without a play_range hook both ends stay 0. The result is read back from is_playing, because
// start_play returns nothing and clears that flag on failure.
bool start(App& a, int view) {
  int from = 0, to = 0;
  call_hook(a.hooks.play_range, view, &from, &to);
  a.start_play(from, to);
  return a.play.is_playing.load();
}
}  // namespace

bool App::play_music() {
  if (play.is_playing.load()) return false;
  Score* music = hooks.view_score ? hooks.view_score(music_view_nr) : nullptr;
  if (!music) return false;
  play.stop = false;
  call_hook(hooks.clip_lamp, false);
  play_score = music;
  call_hook(hooks.scope_reset);
  play.repeat = false;
  play.only_colour = all_colours;
  return start(*this, music_view_nr);
}

bool App::play_view(int view) {
  if (play.is_playing.load()) return false;
  if (view >= 0) {
    remembered_view = view;
    call_hook(hooks.scope_reset);
  } else {
    // A negative view means the one remembered from an earlier call: after play_view(1),
    // play_view(-1) plays view 1 again, without another scope reset.
    view = remembered_view;
    if (view < 0) return false;
  }
  call_hook(hooks.clip_lamp, false);
  Score* sc = hooks.view_score ? hooks.view_score(view) : nullptr;
  play_score = sc;
  if (!sc) {
    play.is_playing = false;
    return false;
  }
  play.stop = false;
  play.only_colour = hooks.view_one_colour && hooks.view_one_colour(view) ? cur_colour : all_colours;
  play.repeat = hooks.view_repeat && hooks.view_repeat(view);
  // Left out for a repeating tune, which comes through here again on each pass, after play_done
  // has moved the live recording on by the pass length.
  if (midi_input_on.load() && !play.repeat.load()) call_hook(hooks.reset_live_voices);
  return start(*this, view);
}

void App::stop_play() {
  ::stop_play();
  end_play_tempo();
  keyboard_tune_from_recording();
}
