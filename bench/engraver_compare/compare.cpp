// Timing program: engraving the ABC of a 4-voice score of 256 measures, and
// the same ABC through abc2ly and LilyPond, each in a child process whose
// time and peak memory are measured; then 50 exports in a row in this
// process, with the resident memory after the first, the 10th and the 50th.
//   engraver_vs_lilypond [work folder]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engraver/engrave.h"
#include "engraver/run_state.h"
#include "score/msg.h"

namespace {

void drop(const char*) {}

// Four voices on three staves, 256 measures of 4/4 in lines of 4 measures:
// runs, arpeggios, chords, ties, rests, a key change halfway.
std::string four_voice_score() {
  std::string doc = "X:1\nT:Generated score\nC:lirn\nM:4/4\nL:1/8\nQ:1/4=100\n";
  doc += "%%staves [(1 2) 3] 4\n";
  doc += "V:1 clef=treble name=\"Upper\"\nV:2 clef=treble\nV:3 clef=alto name=\"Middle\"\n";
  doc += "V:4 clef=bass name=\"Low\"\nK:G\n";
  const char* bars[4][4] = {
      {"g2 ab c'2 ba | ", "g4- g2 fe | ", "[gb]2 [ac']2 [bd']4 | ", "d'c'ba gfed | "},
      {"B2 cd e2 dc | ", "B4 z2 AG | ", "G2 A2 B4 | ", "BAGF EDCB, | "},
      {"E2 G2 B2 G2 | ", "c4 B4 | ", "A2 c2 e2 c2 | ", "D8 | "},
      {"G,,2 D,2 G,2 D,2 | ", "C,4- C,2 z2 | ", "D,2 A,2 D2 A,2 | ", "G,,8 | "}};
  uint32_t seed = 12345;
  for (int line = 0; line < 64; ++line) {
    if (line == 32) doc += "[K:D]\n";
    for (int v = 0; v < 4; ++v) {
      doc += "[V:" + std::to_string(v + 1) + "] ";
      for (int m = 0; m < 4; ++m) {
        seed = seed * 1103515245u + 12345u;
        doc += bars[v][(seed >> 16) % 4];
      }
      doc += line == 63 ? "|]\n" : "\n";
    }
  }
  return doc;
}

struct Run {
  double seconds = -1;
  long peak_kb = 0;
  int status = -1;
};

// Runs child() in a forked process, or the command when child is null.
template <class F>
Run measure(F child) {
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) _exit(child());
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
  std::printf("%-28s %8.3f s  peak %7.1f MB  status %d\n", what, r.seconds, r.peak_kb / 1024.0, r.status);
}

}  // namespace

int main(int argc, char** argv) {
  set_msg_sink(drop);
  std::string dir = argc > 1 ? argv[1] : "/tmp";
  std::string abc = dir + "/compare.abc", ps = dir + "/compare.ps", ly = dir + "/compare.ly";
  std::string doc = four_voice_score();
  std::ofstream(abc) << doc;
  std::printf("ABC of 4 voices, 256 measures: %zu bytes\n", doc.size());

  Run ours = measure([&] { return engrave_abc(doc.c_str(), ps.c_str()); });
  show("engrave_abc", ours);
  std::string conv = "abc2ly -o '" + ly + "' '" + abc + "' >/dev/null 2>&1";
  std::string lily = "cd '" + dir + "' && lilypond --ps -o compare-ly '" + ly + "' >/dev/null 2>&1";
  Run a = measure([&] { return std::system(conv.c_str()) == 0 ? 0 : 1; });
  show("abc2ly", a);
  Run l = measure([&] { return std::system(lily.c_str()) == 0 ? 0 : 1; });
  show("lilypond", l);
  // ru_maxrss of a child waited for through system() is the largest of its
  // descendants, so these peaks are the tools' own.
  if (ours.seconds > 0 && l.status == 0)
    std::printf("abc2ly + lilypond / engrave_abc: %.1f times\n", (a.seconds + l.seconds) / ours.seconds);

  long first = 0, tenth = 0, last = 0;
  for (int i = 1; i <= 50; ++i) {
    EngraverRun run;
    engrave_abc_in(run, doc.c_str(), ps.c_str());
    if (i == 1) first = resident_kb();
    if (i == 10) tenth = resident_kb();
    if (i == 50) last = resident_kb();
  }
  std::printf("resident after export 1, 10, 50: %.1f %.1f %.1f MB\n", first / 1024.0, tenth / 1024.0,
              last / 1024.0);
  return 0;
}
