// The run step of big scripts in the real main window under Xvfb: the text is
// fetched from the script editor, run, and every add writes the measure column
// beside it. Scripts of 10k, 40k and 100k lines; the counters give the lines
// the measure column drew per update.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/look.h"
#include "app/window/main_window.h"
#include "score/msg.h"
#include "score/score.h"
#include "tests/support/xserver.h"
#include "toolkit/edit_win.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

void handle_uev(int, int, int) {}
void exit_hook() {}

namespace {
void drop(const char*) {}

App* the_app() {
  static App* a = nullptr;
  if (a) return a;
  if (!test_xserver().ok()) return nullptr;
  static char dir[] = "/tmp/lirn-script-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return nullptr;
  // One tune of one measure: a C major chord and a melody note.
  if (std::FILE* f = std::fopen("b.sco", "w")) {
    std::fputs("4m8\n7m0e8g0k0 \"t1\" 2L27N0d4i0s0c0g0 2L25N0d4i0s0c1g0 2L23N4d4i0s0c2g0\n", f);
    std::fclose(f);
  }
  init_xwindows();
  init_look();
  create_top_win("Lirn", Rect(100, 0, main_width, main_height), true, nullptr, col_cream);
  a = new App("b.sco");
  map_top_win();
  XSync(dpy, False);
  return a;
}

// Lines of a script as a user writes them, over and over: copies of the tune at
// times that come back every 64 measures, and settings at the same column.
std::string big_script(int lines) {
  static const char* const sets[] = {"set red dc:3", "set red dl:2 su:1", "set blue rich:on", "set tempo:120"};
  std::string s;
  for (int i = 0; i < lines; ++i) {
    if (i % 2 == 0) s += "add t1 time:" + std::to_string(i / 2 % 64) + "\n";
    else s += std::string(sets[i / 2 % 4]) + " time:3\n";
  }
  return s;
}

void BM_RunStep(benchmark::State& st) {
  App* a = the_app();
  if (!a) {
    st.SkipWithError("no X server");
    return;
  }
  set_msg_sink(drop);
  int lines = static_cast<int>(st.range(0));
  a->script_ui.set_editor_text(big_script(lines));
  EditWin* measures = main_window->script.measures;
  long drawn = 0, updates = 0;
  for (auto _ : st) {
    long before = measures->lines_drawn;
    if (!a->run_script_cmd()) st.SkipWithError("script failed");
    XSync(dpy, False);
    drawn += measures->lines_drawn - before;
    updates += lines / 2;
  }
  st.counters["lines"] = lines;
  st.counters["measure_lines_drawn_per_update"] = updates ? double(drawn) / double(updates) : 0;
  set_msg_sink(nullptr);
}
BENCHMARK(BM_RunStep)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
