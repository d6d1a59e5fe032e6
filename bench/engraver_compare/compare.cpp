// Timing program: the ABC that lirn's export writes for a generated score of
// 4 voices and 256 measures, engraved by engrave_abc and, in the same run,
// by abc2ly and LilyPond; each in a process of its own whose time and peak
// memory are measured. Then 50 exports in a row as lirn's "save as
// postscript..." runs them, with the resident memory after the 1st, 10th and
// 50th.
//   engraver_vs_lilypond [work folder]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engraver/engrave.h"
#include "score/msg.h"
#include "tests/engraver/export/lirn_export.h"

namespace {

void drop(const char*) {}

struct Run {
  double seconds = -1;
  long peak_kb = 0;
  int status = -1;
};

// Runs argv as a process of its own.
Run measure(const std::vector<std::string>& argv) {
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  Run r;
  if (pid < 0) return r;
  int st = 0;
  rusage ru{};
  if (wait4(pid, &st, 0, &ru) != pid) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.peak_kb = ru.ru_maxrss;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

long resident_kb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void show(const char* what, const Run& r) {
  std::printf("%-22s %8.3f s  peak %7.1f MB  status %d\n", what, r.seconds, r.peak_kb / 1024.0, r.status);
}

// The child: engraves the ABC file in into out.
int engrave_only(const char* in, const char* out) {
  set_msg_sink(drop);
  std::ifstream f(in, std::ios::binary);
  std::stringstream text;
  text << f.rdbuf();
  return engrave_abc(text.str().c_str(), out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--engrave") == 0) return engrave_only(argv[2], argv[3]);
  set_msg_sink(drop);
  std::string dir = argc > 1 ? argv[1] : "/tmp";
  std::string abc = dir + "/compare.abc", ps = dir + "/compare.ps", ly = dir + "/compare.ly";
  LirnExport lirn;
  lirn.four_voices(256);
  if (!lirn.save(abc)) {
    std::printf("the ABC export failed\n");
    return 1;
  }
  std::ifstream abc_in(abc);
  std::string doc((std::istreambuf_iterator<char>(abc_in)), std::istreambuf_iterator<char>());
  std::printf("ABC of 4 voices, 256 measures from the writer: %zu bytes\n", doc.size());

  std::string self = "/proc/self/exe";
  char exe[4096];
  ssize_t n = readlink(self.c_str(), exe, sizeof exe - 1);
  if (n <= 0) return 1;
  exe[n] = 0;
  Run ours = measure({exe, "--engrave", abc, ps});
  show("engrave_abc", ours);
  // abc2ly reads a voice line only as "V:id": the writer's names and clefs
  // after a tab are cut for it (every clef is treble).
  std::string plain = dir + "/compare-plain.abc";
  {
    std::istringstream in(doc);
    std::ofstream out(plain);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("V:", 0) == 0) line = line.substr(0, line.find('\t'));
      out << line << "\n";
    }
  }
  Run a = measure({"abc2ly", "-o", ly, plain});
  show("abc2ly", a);
  Run l = measure({"lilypond", "--ps", "-o", dir + "/compare-ly", ly});
  show("lilypond", l);
  if (ours.seconds > 0 && a.status == 0 && l.status == 0)
    std::printf("abc2ly + lilypond / engrave_abc: %.1f times (target 20)\n", (a.seconds + l.seconds) / ours.seconds);

  // 50 exports as lirn runs them: note lists, writer, engraver, rename.
  long first = 0, tenth = 0, last = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= 50; ++i) {
    if (!lirn.save(ps)) {
      std::printf("export %d failed\n", i);
      return 1;
    }
    if (i == 1) first = resident_kb();
    if (i == 10) tenth = resident_kb();
    if (i == 50) last = resident_kb();
  }
  double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 50;
  std::printf("50 exports through lirn's command: %.3f s each\n", each);
  std::printf("resident after export 1, 10, 50: %.1f %.1f %.1f MB (growth %ld kB)\n", first / 1024.0,
              tenth / 1024.0, last / 1024.0, last - first);
  return 0;
}
