// Writing a file so that a failure leaves the old one: the data goes to a
// temporary file in the same folder, which replaces the file only after every
// write, the flush and the close succeeded. An existing device or pipe is
// written in place.
#pragma once

#include <cstddef>
#include <string>

class SafeFile {
 public:
  SafeFile() = default;
  ~SafeFile() { abandon(); }
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  bool open(const char* path);
  // Each write is checked; after a failure later calls fail too.
  bool write(const void* data, size_t n) { return write_all(data, n, false, 0); }
  bool write_at(long offset, const void* data, size_t n) { return write_all(data, n, true, offset); }
  // Closes and renames; false, with the old file kept, when anything failed.
  bool commit();
  // Closes and removes the temporary file.
  void abandon();
  bool is_open() const { return fd >= 0; }

 private:
  bool write_all(const void* data, size_t n, bool at, long offset);
  int fd = -1;
  bool failed = false;
  bool in_place = false;
  int mode = 0644;
  std::string target;
  std::string tmp;
};

// Writes text to path through a SafeFile.
bool write_file_safely(const char* path, const char* text, size_t n);
