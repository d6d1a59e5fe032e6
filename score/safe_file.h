// Writing a file without losing the old one: the text goes to a temporary
// file in the same folder, which replaces the target only when every write
// and the close succeeded.
#pragma once

#include <cstdio>
#include <string>

struct SafeFile {
  FILE* f = nullptr;
  std::string target;  // the file finally written (symbolic links followed)
  std::string tmp;

  SafeFile() = default;
  ~SafeFile() { abort(); }
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  bool open(const char* path);
  // Flushes, closes and renames over the target; false (old file kept) on any failure.
  bool commit();
  void abort();  // drops the temporary file
};
