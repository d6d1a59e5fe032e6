// Starting and stopping play: the fields the sound engine reads, then the start.
#include "app/app.h"
#include "app/call_hook.h"
#include "score/msg.h"
#include "score/score.h"

namespace {

bool start(App& a, Score* sc, int view) {
  int from = 0, to = -1;
  call_hook(a.hooks.play_range, view, &from, &to);
  if (!a.hooks.start_play) {
    report("no sound output");
    return false;
  }
  a.busy = true;
  if (a.hooks.start_play(sc, from, to)) return true;
  a.busy = false;
  is_playing = false;
  return false;
}
}  // namespace

bool App::play_music() {
  if (busy.load() || is_playing.load()) return false;
  Score* music = hooks.view_score ? hooks.view_score(music_view_nr) : nullptr;
  if (!music) return false;
  stop = false;
  call_hook(hooks.clip_lamp, false);
  play_score = music;
  call_hook(hooks.scope_reset);
  repeat = false;
  only_color = all_colours;
  return start(*this, music, music_view_nr);
}

bool App::play_view(int view) {
  // A repeat comes from 'done', after busy was cleared; a new play only when idle.
  if (busy.load() || is_playing.load()) return false;
  if (view >= 0) {
    remembered_view = view;
    call_hook(hooks.scope_reset);
  } else {
    view = remembered_view;
    if (view < 0) return false;
  }
  call_hook(hooks.clip_lamp, false);
  Score* sc = hooks.view_score ? hooks.view_score(view) : nullptr;
  play_score = sc;
  if (!sc) {
    is_playing = false;
    return false;
  }
  stop = false;
  only_color = hooks.view_one_colour && hooks.view_one_colour(view) ? act_color : all_colours;
  repeat = hooks.view_repeat && hooks.view_repeat(view);
  if (midi_input_on.load() && !repeat.load()) call_hook(hooks.reset_live_voices);
  return start(*this, sc, view);
}

void App::stop_play() {
  stop = true;
  is_playing = false;
}
