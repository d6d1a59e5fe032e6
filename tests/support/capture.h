// Test helpers: capture the score code's messages, make temporary folders.
#pragma once

#include <string>
#include <vector>

// Collects every message sent through report() while alive (from any thread;
// read lines directly only once the senders have stopped).
struct MessageCapture {
  MessageCapture();
  ~MessageCapture();
  std::vector<std::string> lines;
  bool has(const std::string& text) const;
  std::vector<std::string> copy() const;
};

// A fresh temporary directory, removed with its contents at the end.
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;
  std::string file(const std::string& name) const { return path + "/" + name; }
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

// Runs a program with its arguments in dir; collects standard output and the
// exit status (-1 when it did not exit normally).
struct RunResult {
  int status = -1;
  std::string out;
};
// file_limit: the largest file the program may write (RLIMIT_FSIZE), 0 for none.
RunResult run_program(const std::string& dir, const std::vector<std::string>& argv, long file_limit = 0);

// While alive, no file of this process may grow past bytes: a write beyond
// fails with EFBIG (SIGXFSZ is ignored).
struct FileSizeLimit {
  explicit FileSizeLimit(long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long old_cur = 0, old_max = 0;
};

// True when the file system of dir makes unnamed files (O_TMPFILE): there an
// export killed while writing leaves nothing behind.
bool makes_unnamed_files(const std::string& dir);

// Standard output of a shell command line; empty when it cannot start.
std::string command_output(const std::string& cmd);

// A HOME whose .asoundrc defines "lirncap", a file PCM on the null device
// writing to `capture`, and "lirnfull", whose file writes fail. ALSA reads
// its configuration once per process: every test of a program shares it.
struct AlsaHome {
  TempDir dir;
  std::string capture = dir.file("cap.raw");
  AlsaHome();
};
AlsaHome& alsa_home();
