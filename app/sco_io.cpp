// Loading and saving score files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "score/input_file.h"
#include "score/msg.h"
#include "score/notepool.h"
#include "score/pitch.h"
#include "score/safe_file.h"
#include "score/scofile.h"
#include "score/score.h"
#include "score/scores.h"

namespace {
// The file opened for reading; null, with one message, for a missing file,
// one that is no regular file, or one that holds no score text.
FILE* open_score_file(const char* path) {
  FILE* f = open_input(path, "file '%s' not found");
  if (f && !is_score_text(f)) {
    report("file '%s' is not a score file", path);
    std::fclose(f);
    f = nullptr;
  }
  return f;
}
}  // namespace

// Empties the tunes list and the tunes half of the note pool.
static void clear_tunes(App& a) {
  scores.clear();
  a.cur_tune = nullptr;
  if (a.play_score && a.play_score->kind == kind_tune && a.play_score != a.scratch)
    a.play_score = nullptr;
  note_pool.reset(kind_tune);
  a.scratch->reset(false);  // its chains lived in the half just emptied
  tn.reset();
  if (a.hooks.empty_views) a.hooks.empty_views();
}

// The tunes as score-file text, to bring them back when a load fails.
static std::string tunes_snapshot(const App& a) {
  char* buf = nullptr;
  size_t len = 0;
  std::string text;
  if (FILE* m = open_memstream(&buf, &len)) {
    bool dupl = false;
    bool ok = write_sco(m, a.meter, &dupl);
    if (std::fclose(m) == 0 && ok && buf) text.assign(buf, len);
  }
  std::free(buf);
  return text;
}

static void restore_tunes(App& a, const std::string& snapshot) {
  clear_tunes(a);
  if (FILE* m = fmemopen(const_cast<char*>(snapshot.data()), snapshot.size(), "r")) {
    ScoReader reader(m, true, &a.meter);
    reader.read_all();
    std::fclose(m);
  }
}

// The file is opened before anything is cleared: a mistyped name keeps the
// tunes; a file that turns out bad gives the tunes back as they were.
static bool read_opened(App& a, FILE* f, const char* path, bool add) {
  std::string snapshot;
  const bool had_tunes = scores.last >= 0;
  if (!add) {
    if (had_tunes) snapshot = tunes_snapshot(a);
    clear_tunes(a);
  }
  ScoReader reader(f, !add, &a.meter);
  bool ok = reader.read_all();
  if (ok && std::ferror(f)) {
    report("file '%s' not readable", path);
    ok = false;
  }
  // With no tunes before, what was read is kept: there is nothing to give back.
  if (!ok && !add && had_tunes) {
    restore_tunes(a, snapshot);
    report("file '%s' not loaded: the tunes are as they were", path);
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
  bool dupl = false;
  bool ok = out.open(path);
  ok = ok && write_sco(out.stream(), meter, &dupl) && out.commit();
  if (!ok) {
    report("file '%s' not writable: %s", path, out.reason());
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
