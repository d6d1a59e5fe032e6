/*
 * Collects the numbered .wav files of a list of directories and keeps, for each colour, a buffer
 * and an atomic pointer to the one its notes play. SampleDirs::rescan empties the file table and
 * refills it one directory after another. Each entry stores the index of its directory, from which
 * read finds the path again. The file table and the directory table point at each other, and lists
 * creates the linked pair on first use.
 */
#include "sound/wave_samples.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "score/data_dirs.h"
#include "score/intfuncs.h"
#include "score/scan.h"
#include "score/msg.h"

// The name must begin with a digit and its last dot must start ".wav": "12.old.wav" passes,
// "a1.wav" and "12.WAV" do not.
bool sample_file_number(const char* name, int* number) {
  if (name[0] < '0' || name[0] > '9') return false;
  const char* dot = std::strrchr(name, '.');
  if (!dot || std::strcmp(dot, ".wav") != 0) return false;
  *number = leading_int(name);
  return true;
}

WaveSamples::WaveSamples() {
  for (int c = 0; c < nr_colours; ++c) cur[c].store(&bufs[c]);
}

bool WaveSamples::f_fn_arr(const char* path, int dir) {
  DIR* d = opendir(path);
  if (!d) {
    report("dir %s not accessable", path);
    return false;
  }
  struct Found {
    int number;
    std::string name;
  };
  std::vector<Found> found;
  while (dirent* ent = readdir(d)) {
    if (ent->d_ino == 0) {
      report("d_ino?");
      continue;
    }
    int nr;
    if (sample_file_number(ent->d_name, &nr)) found.push_back({nr, ent->d_name});
  }
  closedir(d);
  // readdir promises no order, so equal numbers are ordered by name to give the same table on each
  // scan.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.number != b.number ? a.number < b.number : a.name < b.name;
  });
  bool added = false;
  for (const Found& f : found) {
    // last is the index of the last used entry, -1 for an empty table. When the table is full, the
    // files left out are those sorted last in this directory; the result stays true if some were
    // added.
    if (last >= max_sample_files - 1) {
      report("files > %d", max_sample_files);
      break;
    }
    SampleFile& e = files[++last];
    e.number = f.number;
    std::snprintf(e.name, sizeof e.name, "%s", f.name.c_str());
    e.dir = dir;
    added = true;
  }
  return added;
}

bool scan_sample_dir(WaveSamples* ws, const char* path, int dir) {
  // The first index this scan fills; entries before it keep the colour of their own directory.
  int before = ws->last + 1;
  if (!ws->f_fn_arr(path, dir)) return false;
  SampleListColour colour = ws->dirs ? ws->dirs->dirs[dir].colour : SampleListColour::black;
  for (int i = before; i <= ws->last; ++i) ws->files[i].colour = colour;
  // f_fn_arr adds in (number, name) order already.
  return true;
}

// The first match wins, so of two files with the same number the one from the directory scanned
// earlier is found.
int WaveSamples::find(int number) const {
  for (int i = 0; i <= last; ++i)
    if (files[i].number == number) return i;
  return -1;
}

const char* WaveSamples::dir_of(int index) const {
  if (!dirs || index < 0 || index > last) return nullptr;
  return dirs->dirs[files[index].dir].path;
}

bool WaveSamples::read(int index, WaveBuf* buf) const {
  if (index < 0 || index > last) return false;
  // Without a directory table dir_of gives null, and the name alone is opened.
  return read_wave_file(dir_of(index), files[index].name, buf);
}

void WaveSamples::use_phm_defaults(const PhmSamples& phm) {
  // A colour that owns a wave sample keeps it. The others share phm.own, not the buffer current at
  // the moment, which may be one set through use.
  for (int c = 0; c < nr_colours; ++c)
    if (!bufs[c].owned()) bufs[c].share(phm.own[c]);
}

const WaveBuf* WaveSamples::current(int c) const {
  return cur[minmax(0, c, nr_colours - 1)].load(std::memory_order_acquire);
}

void WaveSamples::use(int c, const WaveBuf* buf) {
  c = minmax(0, c, nr_colours - 1);
  cur[c].store(buf ? buf : &bufs[c], std::memory_order_release);
}

void WaveSamples::reset() {
  for (int c = 0; c < nr_colours; ++c) use(c, &bufs[c]);
}

bool SampleDirs::rescan() {
  // Refilling overwrites the old entries, so an index kept from before may name another file
  // afterwards.
  if (samples) samples->last = -1;
  bool any = false;
  // i is stored in each entry as its directory and must stay the position in dirs. A directory
  // that cannot be opened does not stop the others.
  for (int i = 0; i <= last; ++i)
    if (samples && scan_sample_dir(samples, dirs[i].path, i)) any = true;
  if (!any) report("no wave files found");
  return any;
}

void SampleDirs::clear() {
  last = -1;
  // The file entries refer to directories by index, so they go together with the list.
  if (samples) samples->last = -1;
}

std::string shared_sample_dir() { return shared_data_dir() + "/samples"; }

namespace {
// The samples folder of one of the shared data folders.
bool is_shared_sample_dir(const char* path) {
  for (const std::string& d : shared_data_dirs())
    if (d + "/samples" == path) return true;
  return false;
}
}  // namespace

// Only records the directory; its files enter the table at the next scan.
bool SampleDirs::add_dir(const char* path) {
  if (last >= max_sample_dirs - 1) {
    report("add_dir: > %d directories", max_sample_dirs);
    return false;
  }
  if (std::strlen(path) > max_sample_path) {
    report("sample directory longer than %d characters: %s", max_sample_path, path);
    return false;
  }
  Dir& d = dirs[++last];
  std::snprintf(d.path, sizeof d.path, "%s", path);
  d.colour = std::strcmp(path, ".") == 0 ? SampleListColour::black
             : is_shared_sample_dir(path)   ? SampleListColour::blue
                                            : SampleListColour::green;
  return true;
}

SampleLists::SampleLists() {
  // These are addresses of the members, so the object has to stay where it was built.
  samples.dirs = &dirs;
  dirs.samples = &samples;
}

namespace {
SampleLists& lists() {
  static SampleLists* l = [] {
    auto* n = new SampleLists;
    // The current directory comes first, so its files get the lower indexes and find prefers them
    // to shared ones.
    n->dirs.add_dir(".");
    n->dirs.add_dir(shared_sample_dir().c_str());
    return n;
  }();
  return *l;
}
}  // namespace

WaveSamples& wave_samples() { return lists().samples; }
SampleDirs& sample_dirs() { return lists().dirs; }
