// Files that are no files, files that never end, full disks and a killed
// export, met through the real program as a user meets them: every reader
// answers at once with its message and the window goes on; every export
// keeps the earlier file.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/midifiles/midi_bytes.h"
#include "tests/support/capture.h"
#include "tests/support/lirn_session.h"
#include "tests/support/xserver.h"

namespace {

enum Menu { file_menu = 420, imp_exp_menu = 490 };
enum FileRow { load_row = 0, save_row = 2, read_script_row = 3 };
enum ExportRow { wave_row = 0, midi_row = 1, ps_row = 2, midi_import_row = 3 };

constexpr const char* alsa_conf = "conf_version = 1.7-A\noutput_port = alsa\n";

// Tune t1 of n two-column notes one after another, on changing lines and colours.
std::string score_text(int n) {
  std::string s = "4m8\n7m0e0g0k0 \"t1\" ";
  for (int i = 0; i < n; ++i)
    s += "2L" + std::to_string(20 + i % 12) + "N" + std::to_string(2 * i) + "d2i0s0c" +
         std::to_string(i % 3) + "g0 ";
  return s + "\n";
}

// The names in a folder, sorted, but for the program's standard output.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename() != "stdout.txt") v.push_back(e.path().filename());
  std::sort(v.begin(), v.end());
  return v;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct FilesE2e : testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(test_xserver().ok()) << "Xvfb did not start"; }
  LirnSession s;
  std::string path(const std::string& name) const { return s.work.file(name); }
  void fifo(const std::string& name) { ASSERT_EQ(mkfifo(path(name).c_str(), 0644), 0) << name; }
  void endless(const std::string& name) { ASSERT_EQ(symlink("/dev/zero", path(name).c_str()), 0) << name; }
  // Waits until text has been printed n times; a generous wait, not a measure.
  bool said(const std::string& text, size_t n = 1) {
    return wait_until([&] { return count_of(s.output(), "alert: " + text) >= n; }, 10000);
  }
  void command(const std::string& line) {
    s.click_at(600, 139);  // cmd...
    s.answer_prompt(line);
  }
  // The window still answers: a save through the menu writes its file.
  bool answers(const std::string& name) {
    s.choose_menu(file_menu, save_row);
    s.answer_prompt(name);
    return wait_until([&] { return access(path(name).c_str(), F_OK) == 0; }, 10000);
  }
};

// Clicks at (x, y) of the mapped top-level window named name.
bool click_in(LirnSession& s, const char* name, int x, int y) {
  Window w = 0;
  if (!wait_until([&] { return (w = find_top_window(s.dpy, name)) != 0; }, 10000)) return false;
  LirnSession::settle(300);
  click(s.dpy, w, x, y);
  LirnSession::settle(200);
  return true;
}

TEST_F(FilesE2e, EveryReaderRefusesPipesAndEndlessFilesAndTheWindowGoesOn) {
  write_file(path("song.sco"), score_text(8));
  write_file(path("song.scr"), "add t1\n");
  Bytes mid = cat({smf_header(1, 96), smf_track({{0, {0x90, 60, 90}}, {96, {0x80, 60, 0}}})});
  write_file(path("in.mid"), std::string(mid.begin(), mid.end()));
  write_file(path("in2.mid"), std::string(mid.begin(), mid.end()));
  s.settings(alsa_conf);
  ASSERT_TRUE(s.start({"-db", "song.scr"}));

  // The ABC header file, read by the PostScript export.
  fifo("p.hdr");
  endless("z.hdr");
  write_file(path("big.hdr"), "X:1\n" + std::string(2 << 20, '%') + "\n");
  for (const char* hdr : {"p.hdr", "z.hdr", "big.hdr"}) {
    command(std::string("out-par header:") + hdr);
    s.choose_menu(imp_exp_menu, ps_row);
    s.answer_prompt("h.ps");
    std::string msg = hdr == std::string("big.hdr") ? "header big.hdr longer than 1 MB: not read"
                                                    : "'" + std::string(hdr) + "' is not a regular file: not read";
    EXPECT_TRUE(said(msg)) << s.output();
  }
  EXPECT_NE(access(path("h.ps").c_str(), F_OK), 0);

  // A WAVE sample, read when a setting of column 0 is applied.
  fifo("12a.wav");
  endless("13b.wav");
  for (const char* name : {"12a.wav", "13b.wav"}) {
    command(std::string("set black time:0 wf:") + std::string(name, 2));
    EXPECT_TRUE(said("'./" + std::string(name) + "' is not a regular file: not read")) << s.output();
    s.click_at(600, 157);  // run script: the music score without the setting
  }

  // The chords list of the chords window and the patch file of the synth editor.
  struct InWindow {
    std::string file;
    std::function<bool()> read;
  };
  const InWindow windows[] = {
      {"chords-and-scales",
       [&] {
         s.click_at(440, 159);  // chords window
         return click_in(s, "keys, chords, scales", 156, 219);  // read scales
       }},
      {"monosynth-patches",
       [&] {
         s.click_at(428, 374);  // the black panel's mode: msynth
         return click_in(s, "Mono Synth", 415, 392);  // load patches
       }},
  };
  for (const InWindow& w : windows) {
    std::string msg = "'./" + w.file + "' is not a regular file: not read";
    fifo(w.file);
    ASSERT_TRUE(w.read()) << w.file;
    EXPECT_TRUE(said(msg)) << s.output();
    std::filesystem::remove(path(w.file));
    endless(w.file);
    ASSERT_TRUE(w.read()) << w.file;
    EXPECT_TRUE(said(msg, 2)) << s.output();
  }

  // Readers behind a prompt: the pipe and the endless file of each (the
  // script last: reading one empties the music score first).
  struct Prompted {
    Menu menu;
    int row;
    std::string pipe, endless;  // the names answered
    std::string map_ext;        // not empty: the file made is the channel map beside it
  };
  const Prompted prompted[] = {
      {file_menu, load_row, "p.sco", "z.sco", ""},
      {imp_exp_menu, midi_import_row, "p.mid", "z.mid", ""},
      // a regular MIDI file whose channel map is the pipe or the endless file
      {imp_exp_menu, midi_import_row, "in.mid", "in2.mid", ".gm-map"},
      {file_menu, read_script_row, "p.scr", "z.scr", ""},
  };
  for (const Prompted& p : prompted) {
    for (const std::string& name : {p.pipe, p.endless}) {
      std::string refused = name;
      if (!p.map_ext.empty()) refused = name.substr(0, name.rfind('.')) + p.map_ext;
      if (name == p.pipe) fifo(refused);
      else endless(refused);
      s.choose_menu(p.menu, p.row);
      s.answer_prompt(name);
      EXPECT_TRUE(said("'" + refused + "' is not a regular file: not read")) << name << "\n" << s.output();
    }
  }

  ASSERT_TRUE(answers("after.sco")) << s.output();
  EXPECT_NE(read_file(path("after.sco")).find("\"t1\""), std::string::npos);
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(FilesE2e, StartWithPipesAndEndlessFiles) {
  struct Case {
    std::string what;
    std::function<void(LirnSession&)> make;
    std::vector<std::string> args;
    std::string expect;
  };
  const Case cases[] = {
      {"pipe as settings", [](LirnSession& r) { ASSERT_EQ(mkfifo(r.home.file(".lirnrc").c_str(), 0644), 0); },
       {"-db"}, " is not a regular file: built-in settings"},
      {"endless settings", [](LirnSession& r) { ASSERT_EQ(symlink("/dev/zero", r.home.file(".lirnrc").c_str()), 0); },
       {"-db"}, " is not a regular file: built-in settings"},
      {"pipe as score", [](LirnSession& r) { ASSERT_EQ(mkfifo(r.work.file("p.sco").c_str(), 0644), 0); },
       {"-db", "p.sco"}, "'p.sco' is not a regular file: not read"},
      {"endless script", [](LirnSession& r) { ASSERT_EQ(symlink("/dev/zero", r.work.file("z.scr").c_str()), 0); },
       {"-db", "z.scr"}, "'z.scr' is not a regular file: not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LirnSession run;
    if (c.what.find("settings") == std::string::npos) run.settings(alsa_conf);
    c.make(run);
    ASSERT_TRUE(run.start(c.args)) << run.output();
    EXPECT_TRUE(run.wait_output(c.expect, 10000)) << run.output();
    EXPECT_EQ(run.close_window(), 0);
  }
}

TEST_F(FilesE2e, AFileThatIsNoScoreIsRefusedWithOneMessageAndTheTunesStay) {
  write_file(path("song.sco"), score_text(3));
  write_file(path("nul.sco"), std::string(4096, '\0'));
  std::string noise(4096, 0);
  std::mt19937 gen(7);
  for (char& c : noise) c = static_cast<char>(gen());
  write_file(path("noise.sco"), noise);
  write_file(path("late.sco"), score_text(3) + std::string(100, '\0'));
  s.settings(alsa_conf);
  ASSERT_TRUE(s.start({"-db", "song.sco"}));
  for (const char* name : {"nul.sco", "noise.sco", "late.sco"}) {
    size_t before = s.output().size();
    s.choose_menu(file_menu, load_row);
    s.answer_prompt(name);
    EXPECT_TRUE(said("file '" + std::string(name) + "' is not a score file")) << s.output();
    LirnSession::settle(300);
    EXPECT_EQ(count_of(s.output().substr(before), "alert: "), 1u) << s.output().substr(before);
  }
  ASSERT_TRUE(answers("kept.sco")) << s.output();
  EXPECT_EQ(read_file(path("kept.sco")), read_file(path("song.sco")));
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(FilesE2e, ExportsPastAFileSizeLimitKeepTheEarlierFiles) {
  write_file(path("song.sco"), score_text(400));
  write_file(path("song.scr"), "add t1\n");
  const std::vector<std::string> outputs = {"out.wav", "out.mid", "out.abc", "out.ps", "saved.sco"};
  for (const std::string& o : outputs) write_file(path(o), "earlier " + o);
  std::vector<std::string> before = entries(s.work.path);
  s.settings(alsa_conf);
  s.file_limit = 2048;
  ASSERT_TRUE(s.start({"-db", "song.scr"}));
  struct Export {
    Menu menu;
    int row;
    std::string file;
    std::string message;
  };
  const std::string why = ": File too large";
  const Export exports[] = {
      {imp_exp_menu, wave_row, "out.wav", "wave file closing problem: out.wav" + why},
      {imp_exp_menu, midi_row, "out.mid", "midi file out.mid not written" + why},
      {imp_exp_menu, ps_row, "out.abc", "abc-file 'out.abc' not written" + why},
      {imp_exp_menu, ps_row, "out.ps", "postscript file 'out.ps' not written"},
      {file_menu, save_row, "saved.sco", "file 'saved.sco' not writable" + why},
  };
  for (const Export& e : exports) {
    s.choose_menu(e.menu, e.row);
    s.answer_prompt(e.file);
    EXPECT_TRUE(said(e.message)) << s.output();
    EXPECT_EQ(read_file(path(e.file)), "earlier " + e.file);
  }
  EXPECT_TRUE(said("dump wave problem: out.wav" + why)) << s.output();
  EXPECT_TRUE(said("Write error on output file out.ps" + why)) << s.output();
  EXPECT_EQ(entries(s.work.path), before);  // nothing left beside them
  EXPECT_EQ(s.close_window(), 0);
}

// The unnamed file an export is writing, seen among the program's open files.
long unnamed_output_size(pid_t pid, const std::string& dir) {
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(fds, ec)) {
    std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    if (target.rfind(dir + "/#", 0) != 0 || target.find("(deleted)") == std::string::npos) continue;
    struct stat st;
    if (stat(e.path().c_str(), &st) == 0) return st.st_size;
  }
  return -1;
}

TEST_F(FilesE2e, AWaveExportKilledMidwayLeavesNoFile) {
  if (!makes_unnamed_files(s.work.path)) GTEST_SKIP() << "no unnamed files here";
  write_file(path("song.sco"), score_text(2000));
  write_file(path("song.scr"), "add t1\n");
  write_file(path("out.wav"), "earlier");
  std::vector<std::string> before = entries(s.work.path);
  s.settings(alsa_conf);
  ASSERT_TRUE(s.start({"-db", "song.scr"}));
  s.choose_menu(imp_exp_menu, wave_row);
  s.answer_prompt("out.wav");
  ASSERT_TRUE(wait_until([&] { return unnamed_output_size(s.pid, s.work.path) > (1 << 20); }, 30000))
      << s.output();
  kill(s.pid, SIGKILL);
  waitpid(s.pid, nullptr, 0);
  s.pid = -1;
  EXPECT_EQ(entries(s.work.path), before);
  EXPECT_EQ(read_file(path("out.wav")), "earlier");
}

}  // namespace
