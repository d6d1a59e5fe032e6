// Loading and saving score files.
#include <sys/stat.h>

#include <cstdio>

#include "app/app.h"
#include "score/msg.h"
#include "score/notepool.h"
#include "score/pitch.h"
#include "score/safe_file.h"
#include "score/scofile.h"
#include "score/score.h"
#include "score/scores.h"

namespace {
// The file opened for reading; null, with the message, for a missing file or a folder.
FILE* open_score_file(const char* path) {
  FILE* f = std::fopen(path, "r");
  struct stat st;
  if (f && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {  // a folder holds no tunes
    std::fclose(f);
    f = nullptr;
  }
  if (!f) report("file '%s' not found", path);
  return f;
}
}  // namespace

// The file is opened before anything is cleared: a mistyped name keeps the tunes.
static bool read_opened(App& a, FILE* f, const char* path, bool add) {
  if (!add) {
    scores.clear();
    a.cur_tune = nullptr;
    if (a.play_score && a.play_score->kind == kind_tune && a.play_score != a.scratch)
      a.play_score = nullptr;
    note_pool.reset(kind_tune);
    a.scratch->reset(false);  // its chains lived in the half just emptied
    tn.reset();
    if (a.hooks.empty_views) a.hooks.empty_views();
  }
  ScoReader reader(f, !add, &a.meter);
  bool ok = reader.read_all();
  if (ok && std::ferror(f)) {
    report("file '%s' not readable", path);
    ok = false;
  }
  int pos = std_meter_index(a.meter);
  if (pos < 0) report("warning: non-standard meter value %d", a.meter);
  if (a.hooks.set_meter_slider) a.hooks.set_meter_slider(a.meter, pos);
  std::fclose(f);
  return ok;
}

bool App::read_sco(const char* path, bool add) {
  if (hooks.clear_selection) hooks.clear_selection();
  FILE* f = open_score_file(path);
  return f && read_opened(*this, f, path, add);
}

bool App::save_sco(const char* path) {
  SafeFile out;
  if (!out.open(path)) {
    report("file '%s' not writable", path);
    return false;
  }
  bool dupl = false;
  bool ok = write_sco(out.stream(), meter, &dupl);
  ok = out.commit() && ok;
  if (!ok) {
    report("file '%s' not writable", path);
    return false;
  }
  if (dupl) report("Repair duplicates, then save again!");
  return true;
}

bool App::load_sco(const char* path, bool add) {
  int first = add ? scores.last + 1 : 0;
  FILE* f = open_score_file(path);
  if (!f) {
    if (hooks.clear_selection) hooks.clear_selection();
    if (hooks.reset_tunes_scroll) hooks.reset_tunes_scroll(14 * scores.last + 28);
    return false;
  }
  if (!add && hooks.delete_tune_buttons) hooks.delete_tune_buttons();
  if (hooks.clear_selection) hooks.clear_selection();
  bool ok = read_opened(*this, f, path, add);
  if (!ok && !add && hooks.empty_views) hooks.empty_views();
  // Every tune read gets its button, also after a failed load.
  for (int i = first; i <= scores.last; ++i) {
    Score* sc = scores.items[i];
    if (hooks.add_tune_button) sc->rbut = hooks.add_tune_button(tune_name(sc));
  }
  if (ok && !add) {
    for (int v = 0; v < 2 && v <= scores.last; ++v)
      if (hooks.show_tune) hooks.show_tune(v, scores.items[v]);
  }
  if (hooks.reset_tunes_scroll) hooks.reset_tunes_scroll(14 * scores.last + 28);
  return ok;
}
