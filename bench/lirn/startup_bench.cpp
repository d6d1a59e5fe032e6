// Start-up of lirn with the example song until its window is mapped, and the
// CPU a running lirn uses while nobody touches it. Targets: 150 ms, 1 %.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/lirn_session.h"
#include "tests/support/xserver.h"

namespace {
using Clock = std::chrono::steady_clock;

// User and system time of a process in clock ticks.
long cpu_ticks(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(f, line);
  // The command name in the second field may itself hold spaces or brackets, so the last ")" is
  // the one sure place to start counting fields.
  size_t paren = line.rfind(')');
  if (paren == std::string::npos) return -1;
  // Skipping ") " makes the state letter the first word read, which is field 3; utime and stime
  // are then fields 14 and 15.
  std::istringstream in(line.substr(paren + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

void prepare(LirnSession& s) {
  s.settings("conf_version = 1.7-A\noutput_port = alsa\n");
  for (const char* ext : {".sco", ".scr"})
    write_file(s.work.file(std::string("waltz") + ext),
               read_file(std::string(LIRN_SOURCE_DIR "/examples/waltz") + ext));
}
}  // namespace

int main() {
  if (!test_xserver().ok()) {
    std::puts("Xvfb did not start");
    return 1;
  }
  std::vector<double> ms;
  for (int run = 0; run < 10; ++run) {
    LirnSession s;
    prepare(s);
    // The clock starts after prepare, so writing the settings and copying the song are not
    // counted.
    auto t0 = Clock::now();
    if (!s.start({"waltz.scr"}, false)) return 1;
    // The window is polled for, so a time can come out late by about the 500 microsecond sleep
    // plus one search.
    while (!(s.top = find_top_window(s.dpy, "Lirn"))) {
      if (Clock::now() - t0 > std::chrono::seconds(10)) {
        std::puts("no window");
        return 1;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    s.close_window();
  }
  std::sort(ms.begin(), ms.end());
  // With ten runs the median is ms[5], the sixth smallest value.
  std::printf("start-up to mapped window (waltz.scr): median %.1f ms, min %.1f, max %.1f (target < 150)\n",
              ms[ms.size() / 2], ms.front(), ms.back());

  LirnSession s;
  prepare(s);
  if (!s.start({"waltz.scr"})) return 1;
  // One second lets start-up work die down before the first reading.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long before = cpu_ticks(s.pid);
  auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  long after = cpu_ticks(s.pid);
  double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  // Ticks become seconds through _SC_CLK_TCK, then a share of the time really elapsed: at 100
  // ticks a second, 5 ticks over 5 s give 1 %.
  double pct = 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / secs;
  std::printf("idle CPU of a running lirn: %.2f %% of one core over %.1f s (target < 1)\n", pct, secs);
  s.close_window();
  return 0;
}
