/*
 * Builds and tears down the global App and carries out the commands of the tunes list. A command
 * checks what it depends on, such as the name, the selected tune or a running play, then changes
 * the list, and tells the main window through optional hooks, so the same code runs without a
 * window. The list, the views and the player share Score pointers. A tune that goes away must
 * therefore be dropped by the views and cleared from cur_tune and play_score, which the removal
 * hook set in the constructor does.
 */
#include "app/app.h"
#include "app/call_hook.h"

#include <cstdio>
#include <cstring>

#include "score/msg.h"
#include "score/score.h"
#include "score/score_hooks.h"
#include "score/scores.h"
#include "sound/jack_out.h"
#include "sound/player.h"

App* app = nullptr;
std::atomic<bool> midi_input_on{false};
bool no_jack_connect = false;

namespace {
int app_meter() { return app ? app->meter : 8; }

// Compares pointers only, so removing some other tune leaves the selection and the played score
// alone. The button goes first and rbut is nulled after it, so the tune keeps no pointer to a
// deleted button.
void app_tune_removed(Score* sc) {
  if (!app) return;
  if (app->cur_tune == sc) app->cur_tune = nullptr;
  if (app->play_score == sc) app->play_score = nullptr;
  if (sc->rbut && app->hooks.delete_tune_button) app->hooks.delete_tune_button(sc->rbut);
  sc->rbut = nullptr;
}


// A tune name would end early in a score file at a double quote.
bool name_ok(const char* name) {
  if (!std::strchr(name, '"')) return true;
  report("no '\"' in tune names, please");
  return false;
}
}  // namespace

App::App() {
  // Set before the hooks are installed, because app_meter and app_tune_removed reach the App
  // through this global.
  app = this;
  score_hooks.global_meter = app_meter;
  score_hooks.tune_removed = app_tune_removed;
  score_hooks.playing = App::playing;
  // Made directly and not by new_tune, so it has no list entry and no button; the destructor frees
  // it.
  scratch = new Score(nullptr, tune_len0, kind_tune);
  init_scripts();
}

App::~App() {
  // The event loop never returns, so this runs only for Apps of tests.
  set_player_jack(nullptr);
  // The player has been detached from its JACK client above, so it no longer refers to this object
  // when it is deleted.
  delete jack_out;
  delete jack_listen;
  drop_scripts();
  delete scratch;
  score_hooks.global_meter = nullptr;
  score_hooks.tune_removed = nullptr;
  score_hooks.playing = nullptr;
  // A newer App may have taken over the global; then it stays.
  if (app == this) app = nullptr;
}

const char* sco_basename() {
  // The returned pointer is into this static string and holds only until the next call. The
  // directory is cut before the dot is sought, so "my.songs/a.b.sco" gives "a.b.sco" and then
  // "a.b", and a dot in a folder name does no harm.
  static std::string base;
  base.clear();
  if (!app) return "";
  const std::string& n = app->score_name;
  size_t slash = n.rfind('/');
  base = slash == std::string::npos ? n : n.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  return base.c_str();
}

Score* new_tune(const char* name) {
  Score* sc = new Score(name, tune_len0, kind_tune);
  scores.add(sc);
  if (app && app->hooks.add_tune_button) sc->rbut = app->hooks.add_tune_button(tune_name(sc));
  // The range grows by 14 pixels a row: with last = 3 it is 14 * 3 + 28 = 70.
  if (app) call_hook(app->hooks.tunes_scroll_to, 14 * scores.last + 28, scores.last);
  return sc;
}

bool App::refuse_busy(const char* what) {
  if (!play.is_playing.load()) return false;
  report("%s: not while playing", what);
  return true;
}

void App::add_tune(const char* name) {
  if (!name_ok(name)) return;
  Score* sc = new_tune(name);
  call_hook(hooks.prompt_result, "tune added");
  call_hook(hooks.score_changed);
  if (active_view >= 0) call_hook(hooks.show_in_active_view, sc);
}

bool App::copy_tune(const char* name) {
  if (!cur_tune || !name_ok(name)) return false;
  Score* to = scores.find(name);
  // Must come before the reset below, which would empty the source of the copy.
  if (to == cur_tune) {
    report("copy: '%s' is the tune itself", name);
    return false;
  }
  bool copied;
  if (to) {
    // Overwriting another tune is allowed during a play; only the score being played is protected.
    if (to == play_score && refuse_busy("copy")) return false;
    to->reset(true);
    copied = to->copy(*cur_tune);
    call_hook(hooks.tune_refreshed, to);
  } else {
    to = new_tune(name);
    copied = to->copy(*cur_tune);
  }
  if (active_view >= 0) call_hook(hooks.show_in_active_view, to);
  call_hook(hooks.score_changed);
  return copied;
}

void App::rename_tune(const char* name) {
  if (!cur_tune || !name_ok(name)) return;
  if (cur_tune->name_ind < 0) cur_tune->name_ind = tn.add(name);
  else tn.replace(cur_tune->name_ind, name);
  call_hook(hooks.tune_renamed, cur_tune);
  call_hook(hooks.prompt_result, "tune renamed");
  call_hook(hooks.score_changed);
}

void App::select_tune(int index) {
  list_index = index;
  // The entry may be null, hence the test before a view is asked to show it.
  cur_tune = scores[index];
  if (active_view >= 0 && cur_tune) call_hook(hooks.show_in_active_view, cur_tune);
}

void App::move_tune(int step) {
  if (!cur_tune) return;
  int to = list_index + step;
  // Moving the first tune up gives to = -1 and moving the last one down gives last + 1; both leave
  // the list as it is.
  if (to < 0 || to > scores.last || list_index > scores.last) return;
  call_hook(hooks.set_tune_button, to);
  scores.swap(list_index, to);
  // The index follows the tune, so repeated moves carry the same one along.
  list_index = to;
}

void App::delete_tune() {
  if (!cur_tune) return;
  if (cur_tune == play_score && refuse_busy("delete")) return;
  // The views let go of the tune while it still exists.
  call_hook(hooks.drop_tune, cur_tune);
  scores.remove(cur_tune);  // clears cur_tune through the removal hook
  cur_tune = nullptr;
  call_hook(hooks.score_changed);
}

void App::clear_tune() {
  // An active view decides the target, even when it shows no tune: then nothing is cleared and the
  // view just stops being active. Without an active view the music score is the target.
  Score* sc = active_view >= 0 && hooks.view_score ? hooks.view_score(active_view) : nullptr;
  if (active_view >= 0) {
    if (sc) {
      if (sc == play_score && refuse_busy("clear")) return;
      sc->reset(true);
      call_hook(hooks.tune_refreshed, sc);
      call_hook(hooks.score_changed);
    }
    call_hook(hooks.unset_active);
    return;
  }
  Score* music = hooks.view_score ? hooks.view_score(music_view_nr) : nullptr;
  if (!music || music->last_col < 0) return;
  if (refuse_busy("clear")) return;
  // The marks are reset separately, since clear_music leaves them alone.
  call_hook(files.set_play_marks, 0, -1);
  call_hook(hooks.clear_music);
}

void App::show_measure(int slot) {
  char buf[20];
  // Whole measures, counted from 0: slot 20 with meter 8 gives 2. A meter of 0 or less counts as
  // 8, which avoids a division by zero.
  std::snprintf(buf, sizeof buf, "%d", slot / (meter > 0 ? meter : 8));
  call_hook(hooks.show_measure, static_cast<const char*>(buf));
}
