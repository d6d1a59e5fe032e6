// The numbered WAVE sample files of up to three sample directories, and the
// wave sample chosen for each colour.
#pragma once

#include <atomic>
#include <string>

#include "sound/phm_samples.h"
#include "sound/wave_read.h"
#include "sound/wavebuf.h"

// The preset shared sample directory: "samples" in the shared data folder.
std::string shared_sample_dir();
constexpr int max_sample_dirs = 3;
constexpr int max_sample_files = 100;

// Text colour of a directory's entries in the wave-file menus.
enum class SampleListColour { black, blue, green };

struct WaveSamples;

struct SampleDirs {
  struct Dir {
    SampleListColour colour = SampleListColour::black;
    char path[max_sample_path + 1] = {};
  };
  int last = -1;  // index of the last directory, -1 none
  Dir dirs[max_sample_dirs];
  WaveSamples* samples = nullptr;

  // Empties the file list and scans every directory in order; "no wave
  // files found" when none gave a file.
  bool rescan();
  // No directories and an empty file list.
  void clear();
  // Appends a directory; "." and the shared directory keep black and blue,
  // others are green. A fourth, or a path too long for sample names, is
  // reported and ignored.
  bool add_dir(const char* path);
};

struct SampleFile {
  int number = 0;
  SampleListColour colour = SampleListColour::black;
  char name[256] = {};
  int dir = 0;  // index into SampleDirs::dirs
};

struct WaveSamples {
  WaveSamples();

  // Adds the sample files of path after the current last index; files past
  // the list's room are dropped in order of (number, name), so the kept ones
  // do not depend on the directory's order. True when one was added.
  bool f_fn_arr(const char* path, int dir);
  // Index of the first file with that number, -1 when none.
  int find(int number) const;
  const char* dir_of(int index) const;
  // Reads file index into buf.
  bool read(int index, WaveBuf* buf) const;

  // Every colour whose buffer owns no data plays the colour's own
  // physical-model sample.
  void use_phm_defaults(const PhmSamples& phm);

  // Any thread: the buffer the colour's wave notes play; a timed setting
  // points it at its own pre-read buffer with use().
  const WaveBuf* current(int c) const;
  void use(int c, const WaveBuf* buf);
  // Every colour plays its own buffer again.
  void reset();

  int last = -1;  // index of the last file, -1 empty or not scanned
  WaveBuf bufs[nr_colours];
  SampleFile files[max_sample_files];
  SampleDirs* dirs = nullptr;

 private:
  std::atomic<const WaveBuf*> cur[nr_colours];
};

// Adds the files of path (directory index dir) to the list, sorted by number
// among themselves.
bool scan_sample_dir(WaveSamples* ws, const char* path, int dir);

// True for names beginning with a digit and ending exactly in ".wav"; the
// number is the decimal prefix.
bool sample_file_number(const char* name, int* number);

// A file list and its directories, linked to each other.
struct SampleLists {
  SampleLists();
  WaveSamples samples;
  SampleDirs dirs;
};

// The program's list with "." and the shared directory, made on first use.
WaveSamples& wave_samples();
SampleDirs& sample_dirs();
