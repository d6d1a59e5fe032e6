// The App's script drivers: thin glue between the interpreter, the main
// window's hooks and the timed settings.
#include <cstdio>

#include "app/app.h"
#include "app/panels/ctrl_base.h"
#include "app/panels/msynth_editor.h"
#include "app/panels/panel_model.h"
#include "app/panels/panels.h"
#include "score/mod_script.h"
#include "score/msg.h"
#include "score/notepool.h"
#include "score/score.h"
#include "score/score_hooks.h"
#include "score/scores.h"
#include "score/script.h"
#include "sound/msynth.h"
#include "sound/phm_samples.h"
#include "sound/timed_settings.h"
#include "sound/wave_samples.h"

namespace {
void reset_samples() {
  phm_samples().reset();
  wave_samples().reset();
}

// Without a playing hook nothing counts as playing, so the command goes ahead.
bool refused_while_playing(const char* what) {
  if (!score_hooks.playing || !score_hooks.playing()) return false;
  report("%s: not while playing", what);
  return true;
}

void app_sample_dirs_clear() { sample_dirs().clear(); }
void app_sample_dir_add(const char* path) { sample_dirs().add_dir(path); }

// The panels, once the main window has made them.
CtrlBase* panel(int col) { return panels().ctrl[col]; }

// Each colour goes back to its own number: without a panel, all eq entries of colour 2 become 2.
// Where a panel exists, its set_eq gets the same number instead.
void reset_eq() {
  for (int c = 0; c < nr_colours; ++c) {
    if (panel(c)) panel(c)->set_eq(c);
    else for (int& e : colour_settings[c].eq) e = c;
  }
}

void add_group_radios() {
  for (int c = 0; c < nr_colours; ++c)
    if (panel(c)) panel(c)->make_group_radio();
}

// Group 0 stands in while the colour has no panel.
int shown_group(int col) { return panel(col) ? panel(col)->shown_group() : 0; }

// The editor's widgets take the patch; their redraws are posted.
void apply_patch(int col, const uint8_t* values) {
  // values must hold at least msynth_values entries. Without an editor for the colour the patch is
  // dropped.
  MSynthPatch patch;
  patch.colour = col;
  for (int i = 0; i < msynth_values; ++i) patch.v[i] = values[i];
  if (MSynthEditor* ed = col2editor(col)) ed->apply_patch(patch, false);
}

// Through the editor, so that its shared colour follows; 'msis' redraws its mark.
void ms_eq(int col, int from) {
  // The editor is used only while it shows colour col. Otherwise the synthesizer is set directly,
  // and a colour equal to itself passes null: (2, 2) gives null, (2, 4) gives the own settings of
  // colour 4.
  if (MSynthEditor* ed = col2editor(col); ed && ed->colour == col) ed->use_settings_of(from);
  else col2msynth(col)->share_settings(from == col ? nullptr : &col2msynth(from)->own);
}
}  // namespace

// Must run before any of the drivers below, since they use music without checking it for null.
void App::init_scripts() {
  music = new Score(nullptr, music_len0, kind_music);
  play.exec_info_col = exec_info_col;
  score_hooks.reset_samples = reset_samples;
  script_hooks.parse_msynth = parse_msynth_values;
  script_hooks.sample_dirs_clear = app_sample_dirs_clear;
  script_hooks.sample_dir_add = app_sample_dir_add;
  script_hooks.reset_eq = reset_eq;
  script_hooks.new_tune = new_tune;
  script_hooks.add_group_radios = add_group_radios;
  timed_hooks.apply_patch = apply_patch;
  timed_hooks.ms_eq = ms_eq;
  timed_hooks.shown_group = shown_group;
}

void App::drop_scripts() {
  delete music;
  music = nullptr;
}

bool App::run_script(std::string_view text) {
  // key and nupq go in by address, so the interpreter works on the App's own values and not on
  // copies.
  ScriptEnv env{music, scratch, script_ui.sco_basename ? script_ui.sco_basename() : "", &key, &nupq};
  bool ok = ::run_script(text, env, true);
  if (ok) {
    if (script_ui.show_music) script_ui.show_music(music->end);
    exec_info_col0(music);
  }
  return ok;
}

// The score and the music half of the note pool are emptied together: chains left in the score
// would point at notes that the pool hands out again.
void App::reset_music() {
  music->reset(false);
  note_pool.reset(kind_music);
  if (script_ui.clear_music_view) script_ui.clear_music_view();
}

bool App::run_script_cmd() {
  // Checked before anything is emptied, because a running play may be reading this score.
  if (refused_while_playing("run script")) return false;
  reset_music();
  std::string text = script_ui.editor_text ? script_ui.editor_text() : std::string();
  return run_script(text);
}

// Moves times in the script text between the music view's marks, then runs the whole script again.
// With a stop mark the script is run even when modify_script reports no change.
bool App::mod_times_cmd() {
  if (refused_while_playing("mod times")) return false;
  int start = 0, stop = -1;
  if (script_ui.music_marks) script_ui.music_marks(&start, &stop);
  std::string text = script_ui.editor_text ? script_ui.editor_text() : std::string();
  // text is changed in place and must be back in the editor before run_script_cmd, which fetches
  // it from there again.
  if (modify_script(text, start, stop, meter)) {
    if (script_ui.set_editor_text) script_ui.set_editor_text(text);
  } else if (stop < 0) {
    return false;  // nothing to move without a stop mark
  }
  bool ok = run_script_cmd();
  // The marks are cleared whether or not the run succeeded, as the times under them may have
  // moved.
  if (script_ui.set_music_marks) script_ui.set_music_marks(0, -1);
  return ok;
}

// Unlike run_script_cmd, this does not call reset_music, so the line works on the music score as
// it stands. A line that fails is not kept in last_cmd.
bool App::run_cmd_line(const char* line) {
  if (refused_while_playing("cmd")) return false;
  ScriptEnv env{music, scratch, script_ui.sco_basename ? script_ui.sco_basename() : "", &key, &nupq};
  if (!::run_script(line, env, false)) return false;
  last_cmd = line;
  if (script_ui.prompt_result) script_ui.prompt_result("cmd done");
  if (script_ui.show_music) script_ui.show_music(music->end);
  exec_info_col0(music);
  return true;
}

// The file is read here in full before reset_music, so a missing or unreadable one leaves the
// present music alone. The editor hook reads the file for itself, but the text that runs is the
// one read here.
bool App::read_script(const char* path) {
  if (refused_while_playing("read script")) return false;
  std::FILE* f = std::fopen(path, "r");
  if (!f) {
    report("'%s' unknown", path);
    return false;
  }
  std::string text;
  char buf[4096];
  // fread gives 0 at the end of the file and on an error alike; ferror below tells them apart.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  bool bad = std::ferror(f);  // a folder opens but does not read
  std::fclose(f);
  if (bad) {
    report("'%s' unknown", path);
    return false;
  }
  reset_music();  // a script always starts from an empty music score
  if (script_ui.editor_read_file && !script_ui.editor_read_file(path)) return false;
  // Only the fallback for when no hook lets the editor read the file itself.
  if (script_ui.set_editor_text && !script_ui.editor_read_file) script_ui.set_editor_text(text);
  return run_script(text);
}
