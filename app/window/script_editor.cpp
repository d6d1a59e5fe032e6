/*
 * Runs the script editor: a text window, a measure column beside it and one scrollbar that moves
 * both. Text enters from a file or a string through load_editor and leaves through write_text,
 * either into memory or into a file. build_script_editor makes the widgets and then fills the
 * hooks by which the script code reaches the editor and the music view. The music view may be
 * absent, so each function that uses it tests the pointer.
 */
#include "app/window/script_editor.h"

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "app/look.h"
#include "app/views/score_view.h"
#include "app/views/view_registry.h"
#include "app/window/main_window.h"
#include "app/window/parts.h"
#include "score/msg.h"
#include "score/safe_file.h"
#include "score/script.h"
#include "toolkit/cursor.h"
#include "toolkit/edit_win.h"
#include "toolkit/scrollbar.h"
#include "toolkit/topwin.h"

// Set by build_panels; while it is null, Ctrl-s inserts an empty line.
void (*dump_panel_settings)(char* buf, int size) = nullptr;

namespace {
ScriptEditor& ed() { return main_window->script; }

void scroll_cmd(int, int, int value, int, bool) {
  ed().text->set_y_off(value);
  ed().measures->set_y_off(value);
}

void key_cmd(int, int, int ctrl, int key) {
  // Comes before the key tests, so any key reported here marks the script as not saved, even one
  // that needs no further work.
  script_lamp(false);
  int lines = 0, cur = 0, len = 0;
  if (ctrl == XK_Control_L || ctrl == XK_Control_R) {
    if (key != 's') return;
    ed().text->get_info(&lines, &cur, &len);
    // Starts as an empty string because the dump leaves the buffer alone when no panel is current.
    char buf[200] = "";
    if (dump_panel_settings) dump_panel_settings(buf, sizeof buf);
    // The settings fill the cursor's line if that is empty; otherwise they become a new line below
    // it, so no typed text is overwritten.
    if (len == 0) ed().text->set_line(buf, cur);
    else ed().text->insert_line(buf, cur + 1);
    ed().text->draw();
  } else {
    if (key != XK_Return) return;
    ed().text->get_info(&lines, &cur, &len);
  }
  ed().scroll->set_range(14 * lines + 56);
}
std::string editor_text() {
  std::string out;
  char* buf = nullptr;
  size_t n = 0;
  if (FILE* f = open_memstream(&buf, &n)) {
    ed().text->write_text(f);
    // The stream must be closed before buf and n are read, since open_memstream brings them up to
    // date only on a flush or close. The buffer belongs to the caller, hence the free below, which
    // also accepts the null left by a failed open.
    std::fclose(f);
    out.assign(buf, n);
  }
  std::free(buf);
  return out;
}

void editor_lines_shown() {
  int lines = 0, cur = 0, len = 0;
  ed().text->get_info(&lines, &cur, &len);
  // The range grows with the text: 10 lines give 14 * 10 + 56 = 196. Bar, text and measures then
  // all go back to the top together.
  ed().scroll->set_range(14 * lines + 56);
  ed().scroll->set_ypos(0);
  ed().text->set_y_off(0);
  ed().measures->set_y_off(0);
}

// Leaves f open; both callers close the stream they opened.
void load_editor(FILE* f) {
  ed().text->reset();
  ed().text->read_file(f);
  ed().text->draw();
  editor_lines_shown();
}

void set_editor_text(const std::string& text) {
  // The stream is read-only, so the const_cast does not lead to a write into text. It reads the
  // string's own memory and is closed before this function returns.
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!f) return;
  load_editor(f);
  std::fclose(f);
}

bool editor_read_file(const char* path) {
  FILE* f = std::fopen(path, "r");
  if (!f) {
    // An unreadable file leaves the editor's text and the lamp as they were.
    report("'%s' unknown", path);
    return false;
  }
  load_editor(f);
  std::fclose(f);
  script_lamp(true);
  return true;
}

void measure_reset() {
  ed().measures->reset();
  ed().measures->draw();
}

// The hook passes line then text, the widget takes them the other way round.
void measure_set_line(int line, const char* text) { ed().measures->set_line(text, line); }

void clear_music_view() {
  if (MusicView* mv = the_music_view) {
    mv->first_col = 0;
    mv->redraw(true, 0);
  }
}

void show_music(int) {
  if (MusicView* mv = the_music_view) {
    mv->scroll_range();
    mv->redraw(true, 0);
  }
}

void music_marks(int* start, int* stop) {
  // Without a music view the caller's values stay unchanged, so they should be set beforehand.
  if (MusicView* mv = the_music_view) {
    *start = mv->play_start;
    *stop = mv->play_stop;
  }
}

void set_music_marks(int start, int stop) {
  if (MusicView* mv = the_music_view) {
    mv->play_start = start;
    mv->play_stop = stop;
    mv->redraw(true, 0);
  }
}

void tune_refilled(Score* sc) {
  if (app->hooks.tune_refreshed) app->hooks.tune_refreshed(sc);
}
}  // namespace

void build_script_editor(MainWindow& mw) {
  Window top = top_win->win;
  // The measure column has the same y and height as the text window, so giving both the same
  // offset in scroll_cmd keeps each measure beside its line.
  mw.script.measures = new EditWin(top, Rect(403, 534, 26, 124), 0, false, nullptr, 'scrm');
  mw.script.scroll = new VScrollbar(top, Rect(430, 534, 8, 124), 0, 124, scroll_cmd, 'scrs');
  mw.script.text = new EditWin(top, Rect(439, 534, 209, 124), 2, true, key_cmd, 'scri');
  set_cursor(mw.script.text->win, cursor_text);
  ScriptUiHooks& h = app->script_ui;
  h.editor_text = editor_text;
  h.set_editor_text = set_editor_text;
  h.editor_read_file = editor_read_file;
  h.clear_music_view = clear_music_view;
  h.show_music = show_music;
  h.music_marks = music_marks;
  h.set_music_marks = set_music_marks;
  h.prompt_result = prompt_result;
  h.sco_basename = sco_basename;
  script_hooks.measure_reset = measure_reset;
  script_hooks.measure_set_line = measure_set_line;
  script_hooks.new_tune = new_tune;
  script_hooks.tune_refilled = tune_refilled;
}

bool write_script(const char* path) {
  SafeFile out;
  bool ok = out.open(path);
  // The text counts as written only when commit succeeds; a failed open and a failed commit give
  // the same message and return false.
  if (ok) {
    main_window->script.text->write_text(out.stream());
    ok = out.commit();
  }
  if (!ok) report("'%s' not writable", path);
  return ok;
}
