// The "File", "Import/Export" and "Help" menus: each entry asks on the prompt
// strip and hands the entry to its command (app/file_cmds.h).
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/config.h"
#include "app/file_cmds.h"
#include "app/look.h"
#include "app/options.h"
#include "app/views/score_view.h"
#include "app/views/view_registry.h"
#include "app/window/commands.h"
#include "app/window/main_window.h"
#include "app/window/parts.h"
#include "app/window/script_editor.h"
#include "engraver/engrave.h"
#include "midifiles/file_hooks.h"
#include "score/msg.h"
#include "toolkit/alert.h"
#include "toolkit/dialog_win.h"
#include "toolkit/menu.h"
#include "toolkit/xwindows.h"

namespace {

// Multi-character constants used as plain int codes. The Import/Export and Help entries carry them
// as their first argument and menu_cmd switches on them, so a new entry needs a code here, a case
// there and an add_mbut line.
enum MenuCode : int {
  mkwa = 'mkwa',
  mkmi = 'mkmi',
  mkps = 'mkps',
  imid = 'imid',
  man = 'man',
  abou = 'abou'
};

// For a literal such as "out.wav", entry is a temporary string, so the pointer handed to ask is
// valid only until this call returns.
void ask_with(const char* question, const std::string& entry, DialogAction action, int chooser) {
  ask(question, entry.c_str(), action, chooser);
}

// A default that replaces an empty name is stored in that name first.
const std::string& with_default(std::string& name, const char* def) {
  // The stored default stays even if the question is never answered: after "load scorefile..."
  // with no name set, "save as:" also offers my-tune.sco.
  if (name.empty()) name = def;
  return name;
}

// These wrappers give the commands the signature ask_with takes as its action; whatever a command
// returns is dropped.
void load_action(const char* t) { load_score_cmd(t); }
void add_action(const char* t) { add_score_cmd(t); }
void save_action(const char* t) { save_score_cmd(t); }
void read_script_action(const char* t) { read_script_cmd(t); }
void set_dir_action(const char* t) { set_dir_cmd(t); }
void wave_action(const char* t) { wave_export_cmd(t); }
void midi_action(const char* t) { midi_export_cmd(t); }
void ps_action(const char* t) { ps_export_cmd(t); }
void import_action(const char* t) { midi_import_cmd(t); }

void save_script_action(const char* t) { save_script_cmd(t); }

void load_cmd(int, int) {
  ask_with("load scorefile:", with_default(app->score_name, "my-tune.sco"), load_action,
           chooser_sco);
}
// The score name goes in as it is: with no name set the entry starts empty, where load and save
// would put in a default.
void add_cmd(int, int) { ask_with("add scorefile:", app->score_name, add_action, chooser_sco); }
void save_cmd(int, int) {
  ask_with("save as:", with_default(app->score_name, "my-tune.sco"), save_action, 0);
}
void read_script_menu_cmd(int, int) {
  // With no script name yet, one is derived from the score name and kept in app->script_name;
  // my-tune.scr is used only when both names are empty.
  if (app->script_name.empty())
    app->script_name = app->score_name.empty() ? "my-tune.scr" : with_ext(app->score_name, ".scr");
  ask_with("script:", app->script_name, read_script_action, chooser_scr);
}
void save_script_menu_cmd(int, int) {
  // Unlike the read entry, this default does not look at the score name: with a score named but no
  // script, it offers my-tune.scr.
  ask_with("save script as:", with_default(app->script_name, "my-tune.scr"), save_script_action, 0);
}
void set_dir_menu_cmd(int, int) {
  // With a null buffer getcwd allocates the path by malloc, so it must be released with free
  // rather than delete; the unique_ptr does that on both ways out. The result is null when the
  // directory cannot be determined, for instance after it was removed.
  std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), std::free);
  if (!cwd) {
    alert("getcwd problem");
    return;
  }
  ask_with("set current directory:", cwd.get(), set_dir_action, chooser_dir);
}

void cmd_line_action(const char* t) {
  // The line is run through the App's hook, which install_file_cmds fills. While the hook is null
  // the user gets a message instead of a call through a null pointer.
  if (!app->files.run_cmd_line) {
    report("cmd: no script interpreter in this build");
    return;
  }
  app->files.run_cmd_line(t);
}

void menu_cmd(int code, int) {
  switch (code) {
    // The three exports and the MIDI import are silently ignored during play. This first switch
    // holds just that test, so the manual and the about text stay available while music sounds.
    case mkwa:
    case mkmi:
    case mkps:
    case imid:
      if (app->play.is_playing.load()) return;
      break;
    default:
      break;
  }
  switch (code) {
    case mkwa:
      ask_with("wave file:", "out.wav", wave_action, 0);
      break;
    case mkmi:
      ask_with("midi file:", "out.mid", midi_action, 0);
      break;
    case mkps:
      ask_with("postscript file:", "out.ps", ps_action, 0);
      break;
    case imid:
      // The import remembers its file name in app->midi_name, whereas the three exports offer the
      // same fixed name each time.
      ask_with("midi file:", with_default(app->midi_name, "in.mid"), import_action, 0);
      break;
    case man:
      // Readability is tested first, so a missing manual gives a message that names the path and
      // the browser is not started.
      if (access(manual_page().c_str(), R_OK) != 0) alert("the manual %s is not installed", manual_page().c_str());
      else start_help(conf.help_browser);
      break;
    case abou:
      // Each line is its own alert and goes through "%s", so a percent sign in the text is not
      // read as a format.
      for (const std::string& l : about_lines()) alert("%s", l.c_str());
      break;
    default:
      alert("menu_cmd: unknown cmd %d", code);
  }
}

void ask_edit(const char* text) { app->prompt->show_label(text, col_light_cyan); }
void score_line(const char* name) { show_score_file(name); }
// Stores the marks without redrawing, unlike set_music_marks in the script editor; before a music
// view exists it does nothing.
void set_play_marks(int start, int stop) {
  if (!the_music_view) return;
  the_music_view->play_start = start;
  the_music_view->play_stop = stop;
}
void script_line(const char* name) { show_script_file(name); }

}  // namespace

// Outside the unnamed namespace because the "cmd..." button of the main window calls it. When
// refuse_busy returns true no question is asked.
void cmd_prompt_cmd(int, int) {
  if (app->refuse_busy("cmd")) return;
  ask_with("command:", app->last_cmd, cmd_line_action, 0);
}

void fill_menu(int kind) {
  std::vector<std::string> names;
  // On failure the prompt's history is left as it was. On success the names found in the current
  // directory are added to it; nothing is cleared here.
  if (!chooser_entries(kind, ".", names)) return;
  for (const std::string& n : names) app->prompt->add_hist(n.c_str());
}

// Runs from menus(), before boxes_and_prompt has made app->prompt. That works because the hooks
// are only stored here; ask_edit reads app->prompt when it is called.
void install_file_cmds() {
  App::Files& f = app->files;
  f.score_line = score_line;
  f.script_line = script_line;
  f.cur_dir_line = show_cur_dir;
  f.score_lamp = score_lamp;
  f.script_lamp = script_lamp;
  f.ask_edit = ask_edit;
  f.write_script = write_script;
  f.set_play_marks = set_play_marks;
  // These lambdas capture nothing and read the global app at each call, so they hold no pointer of
  // their own.
  f.read_script = [](const char* path) { return app->read_script(path); };
  f.run_cmd_line = [](const char* line) { return app->run_cmd_line(line); };
  file_hooks.debug = debug;
  file_hooks.engrave_abc = engrave_abc;
}

void fill_file_menu() {
  // Menu pointers are read from main_window, and menus() stores each one only after the CmdMenu
  // constructor has returned. The three fill functions must therefore not run from inside that
  // constructor.
  CmdMenu* m = main_window->file_menu;
  m->add_mbut("load scorefile...", load_cmd, 0, 0);
  m->add_mbut("add scorefile...", add_cmd, 0, 0);
  m->add_mbut("save scorefile...", save_cmd, 0, 0);
  m->add_mbut("read script...", read_script_menu_cmd, 0, 0);
  m->add_mbut("save script...", save_script_menu_cmd, 0, 0);
  m->add_mbut("set current dir...", set_dir_menu_cmd, 0, 0);
}

void fill_imp_exp_menu() {
  CmdMenu* m = main_window->imp_exp_menu;
  // The third argument arrives as menu_cmd's code. The File menu needs no codes, since each of its
  // entries has its own command.
  m->add_mbut("save as WAVE...", menu_cmd, mkwa, 0);
  m->add_mbut("save as MIDI...", menu_cmd, mkmi, 0);
  m->add_mbut("save as postscript...", menu_cmd, mkps, 0);
  m->add_mbut("read MIDI file...", menu_cmd, imid, 0);
}

void fill_help_menu() {
  CmdMenu* m = main_window->help_menu;
  m->add_mbut("manual", menu_cmd, man, 0);
  m->add_mbut("about", menu_cmd, abou, 0);
}
