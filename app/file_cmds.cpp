/*
 * Carries out the prompt's commands on files: loading and saving scores and scripts, MIDI import,
 * the exports, the file chooser and the help browser. A load or save checks the name, does its
 * work and then updates folder, file-info line and lamp through named_file_done. An export
 * prepares its output and then plays the music score under a task number; callbacks set by
 * start_music_export write the result from the note lists. The commands use the global App, so it
 * must exist before they are called.
 */
#include "app/file_cmds.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/app.h"
#include "app/call_hook.h"
#include "app/options.h"
#include "midifiles/abc_out.h"
#include "midifiles/file_hooks.h"
#include "midifiles/midi_in.h"
#include "midifiles/midi_out.h"
#include "score/abc_script.h"
#include "score/input_file.h"
#include "score/msg.h"
#include "score/pitch.h"
#include "score/score.h"
#include "sound/note_bufs.h"
#include "sound/wave_dump.h"

extern char** environ;

bool is_export_task(int task);

namespace {

// Carries the outcome of an export callback past play_music, whose own result only says whether
// the play was started.
bool last_export_ok = false;

// The music view's range with its start at column 0.
void (*saved_range)(int, int*, int*) = nullptr;
// Stands in for the play_range hook during an export from the top: the original hook still
// supplies the stop column, and the start is then overwritten.
void range_from_start(int view, int* start, int* stop) {
  if (saved_range) saved_range(view, start, stop);
  *start = 0;
}

void result(const char* text) { call_hook(app->hooks.prompt_result, text); }

bool refused(const char* what) { return app->refuse_busy(what); }

bool export_midi_now() { return last_export_ok = midi_out().export_midi(note_bufs()); }

// One exporter serves both ABC and PostScript; the last argument tells it which, from the task
// stored before the play began.
bool export_abc_now() {
  abc_out().take_script(abc_script);
  abc_out().tempo = app->play.tempo.load();
  return last_export_ok = abc_out().export_abc(note_bufs(), app->meter, app->nupq, app->key,
                                               sco_basename(), app->play.task.load() == task_abc);
}

// Each export holds something different while it runs: MIDI an open output, the other two their
// measures.
void export_cancel(int task) {
  if (task == task_midi)
    midi_out().close();
  else
    abc_out().free_measures();
}

// Plays the music score as task; from_start forces the start column 0.
bool start_music_export(int task, bool from_start) {
  app->export_midi = export_midi_now;
  app->export_abc = export_abc_now;
  app->export_cancel = export_cancel;
  file_hooks.show_label = app->hooks.prompt_result;
  // Stored before play_music, since export_abc_now reads the task during that call.
  app->play.task.store(task);
  void (*range)(int, int*, int*) = app->hooks.play_range;
  if (from_start) {
    int from = 0, to = 0;
    call_hook(range, music_view_nr, &from, &to);
    if (from != 0) {
      report("warning: start has been set to 0");
      // Moves the visible marks too, so that they match what is exported: marks 16 to 64 become 0
      // to 64. A stop of 0 or less is passed on as -1, the end of the score.
      call_hook(app->files.set_play_marks, 0, to > 0 ? to : -1);
    }
    saved_range = range;
    app->hooks.play_range = range_from_start;
  }
  // Cleared first, so a refused play, which runs no callback, does not return the success of an
  // earlier export.
  last_export_ok = false;
  bool started = app->play_music();
  // The wrapper is in force only during play_music; later plays use the real start mark again.
  app->hooks.play_range = range;
  // An export that has finished, or never started, gives the task back to normal playing. A WAVE
  // export still runs here and keeps its task.
  if (!app->play.is_playing.load()) app->play.task.store(task_audio);
  // MIDI, ABC and PostScript run at once; a WAVE export plays on until 'done'.
  return is_export_task(task) ? last_export_ok : started;
}

// After a load or save: the result text, the folder of name becomes the
// working one, and the file-info line and lamp show it.
void named_file_done(const char* msg, std::string& name, void (*line)(const char*),
                     void (*lamp)(bool)) {
  result(msg);
  // Comes before the lines below, so that they show the name and the folder as this step leaves
  // them.
  chdir_to_file(name);
  call_hook(line, name.c_str());
  call_hook(lamp, true);
  call_hook(app->files.cur_dir_line);
}

bool name_fits(const char* path) {
  // A name of exactly max_file_name characters still passes.
  if (std::strlen(path) > max_file_name) {
    report("file name longer than %d characters: %s", max_file_name, path);
    return false;
  }
  return true;
}

}  // namespace

// The tasks that are over when play_music returns. WAVE is left out on purpose, because its result
// is not known by then.
bool is_export_task(int task) { return task == task_midi || task == task_ps || task == task_abc; }

bool load_score_cmd(const char* path) {
  if (refused("load") || !name_fits(path)) return false;
  app->score_name = path;
  if (!app->load_sco(path, false)) return false;
  named_file_done("scorefile loaded", app->score_name, app->files.score_line,
                  app->files.score_lamp);
  return true;
}

bool add_score_cmd(const char* path) {
  if (refused("add") || !name_fits(path)) return false;
  if (!app->load_sco(path, true)) return false;
  result("scorefile added");
  // score_name stays as it was, and the longer list no longer matches that file, so the lamp shows
  // unsaved.
  call_hook(app->files.score_lamp, false);
  return true;
}

bool save_score_cmd(const char* path) {
  if (!name_fits(path)) return false;
  // Saving is allowed during a play. score_name changes only once the file is written, so a failed
  // save keeps the former name.
  if (!app->save_sco(path)) return false;
  app->score_name = path;
  named_file_done("scorefile saved", app->score_name, app->files.score_line, app->files.score_lamp);
  return true;
}

bool read_script_cmd(const char* path) {
  if (refused("read script") || !name_fits(path)) return false;
  // Its score file would replace tunes that hold unsaved work.
  if (app->score_name.empty() && !app->tunes_saved) {
    report("read script: the tunes are not saved; save them, or load %s, first", with_ext(path, ".sco").c_str());
    return false;
  }
  // Another script over a music score with notes starts from the top; the
  // same script read again keeps the play marks.
  bool held = app->music && app->music->last_col >= 0;
  // Needs the former script_name, so it comes before the assignment below.
  if (held && app->script_name != path) call_hook(app->files.set_play_marks, 0, -1);
  call_hook(app->hooks.clear_music);
  app->script_name = path;
  // Only without a score name is the script's own .sco file loaded, and that happens before the
  // script runs. With a name already set, the script works on the tunes in the list.
  if (app->score_name.empty()) {
    app->score_name = with_ext(path, ".sco");
    if (!app->load_sco(app->score_name.c_str(), false)) return false;
    call_hook(app->files.score_line, app->score_name.c_str());
  }
  bool (*read)(const char*) = app->files.read_script;
  if (!read) {
    report("read script: no script interpreter in this build");
    return false;
  }
  if (!read(path)) {
    // An empty name on the info line shows that no script was read in.
    call_hook(app->files.script_line, "");
    return false;
  }
  named_file_done("read", app->script_name, app->files.script_line, app->files.script_lamp);
  return true;
}

bool save_script_cmd(const char* path) {
  if (!name_fits(path)) return false;
  app->script_name = path;
  if (!app->files.write_script || !app->files.write_script(path)) return false;
  named_file_done("script saved", app->script_name, app->files.script_line, app->files.script_lamp);
  return true;
}

bool set_dir_cmd(const char* path) {
  // This is the working folder of the whole process, so relative names given to later commands
  // start from here.
  if (chdir(path) != 0) {
    report("directory '%s' not accessable", path);
    return false;
  }
  result("current dir");
  call_hook(app->files.cur_dir_line);
  return true;
}

bool wave_export_cmd(const char* path) {
  if (app->play.is_playing.load()) return false;
  // The output is created before the play starts, so a bad path is reported and nothing is played.
  if (!wave_dump().create(path)) {
    report("%s not opened: %s", path, wave_dump().reason());
    return false;
  }
  return start_music_export(task_wave, false);
}

bool midi_export_cmd(const char* path) {
  if (app->play.is_playing.load()) return false;
  int tempo = app->tempo_setting;
  // Tested before the output is opened, so a tempo of 0 or less creates no file and never reaches
  // midi_time_factor.
  if (tempo <= 0) {
    report("tempo %d: nothing exported", tempo);
    return false;
  }
  play_ctx().midi.set_defaults();
  if (!midi_out().open(path, 3, app->nupq, app->meter, midi_time_factor(tempo))) return false;
  return start_music_export(task_midi, false);
}

bool ps_export_cmd(const char* path) {
  if (app->play.is_playing.load()) return false;
  abc_out().out_name = path;
  size_t n = std::strlen(path);
  // The ending picks the format: "song.abc" has n = 8, and the text from path + 4 matches. Other
  // names, ".ABC" included, give PostScript. The length test keeps the pointer inside short names.
  bool abc = n >= 4 && std::strcmp(path + n - 4, ".abc") == 0;
  return start_music_export(abc ? task_abc : task_ps, true);
}

namespace {
Score* import_tune(const char* name) { return new_tune(name); }
// Stores the value only; the slider is set after the import has succeeded.
void import_meter(int m) { app->meter = m; }
}  // namespace

bool midi_import_cmd(const char* path) {
  if (refused("read MIDI file") || !name_fits(path)) return false;
  // The import takes two rounds. Without a map file the user is asked to edit one, and the same
  // command given again finds that map and reads the MIDI file with it. The score and script names
  // are derived from the same path.
  std::string map = with_ext(path, ".gm-map");
  app->score_name = with_ext(path, ".sco");
  app->script_name = with_ext(path, ".scr");
  MidiIn& mi = app->files.midi_in;
  InputOpen how;
  // Opened only to learn whether the map exists; read_mf gets its path and not this handle.
  if (FILE* f = open_input_quiet(map.c_str(), &how)) {
    std::fclose(f);
    mi.read_mapf = true;
    app->midi_name = path;
  } else if (how == InputOpen::not_regular) {
    report(not_regular_fmt, map.c_str());  // neither read nor replaced by a template
    return false;
  } else {
    mi.read_mapf = false;
  }
  // Set before read_mf, so that tunes and the meter found in the file reach the App.
  midi_in_hooks.new_tune = import_tune;
  midi_in_hooks.set_meter = import_meter;
  if (!read_mf(mi, path, map.c_str())) return false;
  app->midi_name = path;  // the next import proposes it (with its map edited)
  if (!mi.read_mapf) {
    std::string text = "edit " + map;
    if (app->files.ask_edit)
      app->files.ask_edit(text.c_str());
    else
      result(text.c_str());
    return true;
  }
  result("midi file read");
  int pos = std_meter_index(app->meter);
  // A meter outside the standard ones is kept all the same; the slider hook is then told position
  // -1.
  if (pos < 0) report("warning: non-standard meter value %d", app->meter);
  call_hook(app->hooks.set_meter_slider, app->meter, pos);
  return true;
}

bool chooser_entries(int kind, const char* dir, std::vector<std::string>& out) {
  // Emptied first, so a failed call leaves no entries of an earlier folder.
  out.clear();
  if (kind != chooser_dir && kind != chooser_sco && kind != chooser_scr) {
    report("fill_menu?");
    return false;
  }
  DIR* d = opendir(dir);
  if (!d) {
    report(kind == chooser_dir ? "dirs: current dir not opened" : "files: current dir not opened");
    return false;
  }
  const char* ext = kind == chooser_sco ? ".sco" : ".scr";
  while (dirent* e = readdir(d)) {
    if (e->d_ino == 0) {
      report("d_ino?");
      continue;
    }
    const char* name = e->d_name;
    if (kind == chooser_dir) {
      bool is_dir = e->d_type == DT_DIR;
      // Some file systems give no type, and a link gives only its own. Opening the entry follows
      // the link and settles it; a folder that can't be opened is left out.
      if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
        std::string p = std::string(dir) + "/" + name;
        DIR* sub = opendir(p.c_str());
        is_dir = sub != nullptr;
        if (sub) closedir(sub);
      }
      // Drops "." and hidden folders but keeps "..", the way up.
      if (!is_dir || (name[0] == '.' && std::strcmp(name, "..") != 0)) continue;
    } else {
      // Only the last dot counts: "a.b.sco" is listed as a score, "a.sco.bak" is not.
      const char* dot = std::strrchr(name, '.');
      if (!dot || std::strcmp(dot, ext) != 0) continue;
    }
    out.emplace_back(name);
  }
  closedir(d);
  // readdir has no fixed order. This one goes by character code, so capitals come before small
  // letters.
  std::sort(out.begin(), out.end());
  return true;
}

namespace {
void help_failed(const std::string& browser, const std::string& page, const char* why) {
  report("Browser for help-page not available (hint: modify .lirnrc)");
  report("help_browser = %s (in ~/.lirnrc): %s", browser.c_str(), why);
  report("the manual: %s", page.c_str());
}

// Takes the strings by value, because the detached thread outlives the call that started it.
void wait_help(pid_t pid, std::string browser, std::string page) {
  int status = 0;
  pid_t r;
  // A signal can interrupt the wait; the child has not been collected then, so it is waited for
  // again.
  while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // Ending by a signal counts as a failure too. Status 127 is what a spawned child returns when
  // the program could not be run, a case that posix_spawnp itself may not report.
  if (r < 0 || !WIFEXITED(status)) help_failed(browser, page, "it did not end normally");
  else if (WEXITSTATUS(status) == 127) help_failed(browser, page, "no such program");
  else if (WEXITSTATUS(status) != 0) help_failed(browser, page, "it ended with an error");
}
}  // namespace

void start_help(const std::string& browser, const std::string& page) {
  // The browser is one program name: no shell, so no word of it is interpreted.
  std::vector<char> prog(browser.begin(), browser.end()), arg(page.begin(), page.end());
  // The argument array takes pointers to writable, zero-terminated text, hence the copies with a 0
  // appended.
  prog.push_back(0);
  arg.push_back(0);
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid;
  // An empty name is caught before the spawn; any other is looked up along PATH.
  if (browser.empty() || posix_spawnp(&pid, prog.data(), nullptr, nullptr, argv, environ) != 0) {
    help_failed(browser, page, browser.empty() ? "no program named" : "no such program");
    return;
  }
  // The caller goes on at once, while the thread collects the ended browser so that it doesn't
  // stay behind as a zombie process.
  std::thread(wait_help, pid, browser, page).detach();
}

std::vector<std::string> about_lines() {
  return {"      Lirn - the Gastmoor Music Composer", "", std::string("version#66: ") + version};
}
