// Writing a file without losing the old one: the data goes to a temporary
// file in the same folder, which replaces the target only when every write,
// the flush and the close succeeded. An existing device (such as /dev/full)
// is written in place; a pipe, socket or folder is refused with a message.
// Symbolic links are followed.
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

 private:
  FILE* f = nullptr;
  bool failed = false;
  bool in_place = false;
  unsigned mode = 0644;
  std::string target;
  std::string tmp;
};

// True when both paths name one existing file (same device and inode): a
// program uses it to refuse an input that is its own output file, under any
// name or link.
bool same_file(const char* a, const char* b);

// Writes n bytes of text to path through a SafeFile.
bool write_file_safely(const char* path, const char* text, size_t n);
