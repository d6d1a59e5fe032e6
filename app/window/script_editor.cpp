#include "app/window/script_editor.h"

#include <X11/keysym.h>

#include <cstdio>

#include "app/look.h"
#include "app/window/main_window.h"
#include "app/window/parts.h"
#include "score/msg.h"
#include "score/safe_file.h"
#include "toolkit/cursor.h"
#include "toolkit/edit_win.h"
#include "toolkit/scrollbar.h"
#include "toolkit/topwin.h"

void (*dump_panel_settings)(char* buf, int size) = nullptr;

namespace {
ScriptEditor& ed() { return main_window->script; }

void scroll_cmd(int, int, int value, int, bool) {
  ed().text->set_y_off(value);
  ed().measures->set_y_off(value);
}

void key_cmd(int, int, int ctrl, int key) {
  script_lamp(false);
  int lines = 0, cur = 0, len = 0;
  if (ctrl == XK_Control_L || ctrl == XK_Control_R) {
    if (key != 's') return;
    ed().text->get_info(&lines, &cur, &len);
    char buf[200] = "";
    if (dump_panel_settings) dump_panel_settings(buf, sizeof buf);
    if (len == 0) ed().text->set_line(buf, cur);
    else ed().text->insert_line(buf, cur + 1);
    ed().text->draw();
  } else {
    if (key != XK_Return) return;
    ed().text->get_info(&lines, &cur, &len);
  }
  ed().scroll->set_range(14 * lines + 56);
}
}  // namespace

void build_script_editor(MainWindow& mw) {
  Window top = top_win->win;
  mw.script.measures = new EditWin(top, Rect(403, 534, 26, 124), 0, false, nullptr, 'scrm');
  mw.script.scroll = new VScrollbar(top, Rect(430, 534, 8, 124), 0, 124, scroll_cmd, 'scrs');
  mw.script.text = new EditWin(top, Rect(439, 534, 209, 124), 2, true, key_cmd, 'scri');
  set_cursor(mw.script.text->win, cursor_text);
}

bool write_script(const char* path) {
  SafeFile out;
  bool ok = out.open(path);
  if (ok) {
    main_window->script.text->write_text(out.stream());
    ok = out.commit();
  }
  if (!ok) report("'%s' not writable", path);
  return ok;
}
