/*
 * Backs the test helpers with process-wide state: one sink that feeds the live MessageCapture,
 * temporary folders, child processes whose output comes back through a pipe, and limits on file
 * size. Messages travel from the sink through record() into the lines of the active capture, under
 * one mutex shared by writers and readers. AlsaHome builds on TempDir and write_file(), and
 * changes HOME for the whole process.
 */
#include "tests/support/capture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "score/msg.h"

namespace {
// Guarded by lines_mutex. There is a single slot, so captures must not overlap: a second one would
// take over the messages.
MessageCapture* active = nullptr;
std::mutex lines_mutex;
void record(const char* text) {
  std::lock_guard<std::mutex> g(lines_mutex);
  if (active) active->lines.emplace_back(text);
}
}  // namespace

MessageCapture::MessageCapture() {
  {
    std::lock_guard<std::mutex> g(lines_mutex);
    active = this;
  }
  set_msg_sink(record);
}
MessageCapture::~MessageCapture() {
  // The sink goes first, so new messages stop before active is cleared; record() still tests
  // active for a call already under way.
  set_msg_sink(nullptr);
  std::lock_guard<std::mutex> g(lines_mutex);
  active = nullptr;
}
bool MessageCapture::has(const std::string& text) const {
  std::lock_guard<std::mutex> g(lines_mutex);
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}
std::vector<std::string> MessageCapture::copy() const {
  std::lock_guard<std::mutex> g(lines_mutex);
  return lines;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "lirn-test-XXXXXX").string();
  // mkdtemp() replaces the X's in place, so it needs the string's own writable buffer, and tmpl
  // then holds the real name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path = tmpl;
}
TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
void write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

RunResult run_program(const std::string& dir, const std::vector<std::string>& argv, long file_limit) {
  RunResult res;
  int fds[2];
  if (pipe(fds) != 0) return res;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    // Standard error joins the same pipe, so res.out holds both streams in the order written.
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    // Exit status 127 stands for a program that could not be started. _exit() leaves the parent's
    // copied stdio buffers unflushed.
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (file_limit > 0) {
      rlimit r{static_cast<rlim_t>(file_limit), static_cast<rlim_t>(file_limit)};
      setrlimit(RLIMIT_FSIZE, &r);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // While the parent held this end, read() would never see the end of the output. Draining the
  // pipe before waitpid() keeps a talkative child from blocking on a full pipe.
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) res.out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) res.status = WEXITSTATUS(status);
  return res;
}

FileSizeLimit::FileSizeLimit(long bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit r;
  getrlimit(RLIMIT_FSIZE, &r);
  old_cur = r.rlim_cur;
  old_max = r.rlim_max;
  // Only the soft limit drops; the hard limit stays, so the destructor may raise the soft one
  // again without privileges.
  r.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &r);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit r{static_cast<rlim_t>(old_cur), static_cast<rlim_t>(old_max)};
  setrlimit(RLIMIT_FSIZE, &r);
}

bool makes_unnamed_files(const std::string& dir) {
  int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

AlsaHome::AlsaHome() {
  // Writes to /dev/full fail with ENOSPC, which gives lirnfull its failing output.
  write_file(dir.file(".asoundrc"),
             "pcm.lirncap {\n  type file\n  slave.pcm \"null\"\n  file \"" + capture +
                 "\"\n  format \"raw\"\n}\n"
                 "pcm.lirnfull {\n  type file\n  slave.pcm \"null\"\n  file \"/dev/full\"\n"
                 "  format \"raw\"\n}\n");
  setenv("HOME", dir.path.c_str(), 1);
}

AlsaHome& alsa_home() {
  static AlsaHome home;
  return home;
}

std::string command_output(const std::string& cmd) {
  std::string s;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) s.append(buf, n);
    pclose(p);
  }
  return s;
}
