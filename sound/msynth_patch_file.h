// The "monosynth-patches" file: lines of a name and a patch text, read from
// the working directory or else the shared data directory, written to the
// working directory.
#pragma once

#include <string>
#include <vector>

#include "score/data_dirs.h"

constexpr const char* patch_file_name = "monosynth-patches";
constexpr int max_patches = 100;

struct PatchEntry {
  char name[51] = {};
  char patch[101] = {};
  bool shared = false;  // read from the shared data directory (listed in blue)
};

struct PatchList {
  // Replaces the list with the first file found in work_dir or else in the
  // shared folders (a folder does not count); false, with the list kept,
  // when none exists or reading fails.
  bool load(const char* work_dir = ".", const std::vector<std::string>& shared_dirs = shared_data_dirs());
  // Writes the list safely to work_dir; an empty list is not written.
  bool save(const char* work_dir = ".") const;
  // Appends an entry; "patches > %d" when the list holds 99. A name that is
  // empty or has blanks is refused with a message (the file keeps one word).
  bool add(const char* name, const char* patch);

  int last = -1;  // index of the last entry, -1 empty
  PatchEntry entries[max_patches];
};

// The list that all editors share.
PatchList& patch_list();
