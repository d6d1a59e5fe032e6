// Writing a file without losing the old one: the data goes to a temporary
// file in the same folder, which replaces the target only when every write,
// the flush and the close succeeded. Where the file system allows, the
// temporary file has no name until it is complete, so a program killed
// while writing leaves nothing behind; elsewhere a hidden named file is used.
// An existing device (such as /dev/full) is written in place; a pipe, socket
// or folder is refused (the caller reports it with reason()). Symbolic links
// are followed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class SafeFile {
 public:
  SafeFile() = default;
  ~SafeFile() { abandon(); }
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  bool open(const char* path);
  // Buffered stream for formatted text; its errors are caught by commit().
  FILE* stream() const { return f; }
  // Each write goes out at once and is checked; after a failure later calls fail too.
  bool write(const void* data, size_t n);
  // Writes at a byte offset (header fields patched at the end).
  bool write_at(long offset, const void* data, size_t n);
  // Flushes, closes and renames over the target; false, with the old file
  // kept, when anything failed.
  bool commit();
  // Closes and removes the temporary file.
  void abandon();
  bool is_open() const { return f != nullptr; }
  // Why the first failure of open, write or commit happened.
  const char* reason() const;
  // The path given to open.
  const std::string& name() const { return given; }

  // Off only to test the named temporary file of file systems without unnamed ones.
  static bool unnamed_temp;

 private:
  bool fail(int e);
  bool open_unnamed();
  bool open_named(const std::string& dir);
  void release_dir();
  bool link_into_place();
  bool attach(int new_fd);
  bool put(const char* p, size_t n);
  void close_stream();

  FILE* f = nullptr;
  int fd = -1;
  int dir_fd = -1;       // the target's folder
  bool failed = false;
  bool refused = false;  // the path names no regular file
  bool in_place = false;
  bool unnamed = false;  // the temporary file has no name yet
  int error = 0;         // errno of the first failure
  unsigned mode = 0644;
  std::string given;
  std::string target;
  std::string base;  // the target's name in its folder
  std::string tmp;   // the named temporary file's name in that folder
};

// True when both paths name one existing file (same device and inode): a
// program uses it to refuse an input that is its own output file, under any
// name or link.
bool same_file(const char* a, const char* b);

// Writes n bytes of text to path through a SafeFile; reason, when given,
// receives why it failed.
bool write_file_safely(const char* path, const char* text, size_t n, std::string* reason = nullptr);
