#include "sound/msynth_patch_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "score/input_file.h"
#include "score/msg.h"
#include "score/safe_file.h"

namespace {

// Indexes 0..98 are filled, so one slot of the array stays empty.
constexpr int max_entries_read = 99;
constexpr int word_cap = 100;

// Copies the next blank-separated word of *p into out (cut to cap
// characters) and returns its length before cutting, 0 at the end.
int next_word(const char** p, char* out, int cap) {
  const char* s = *p;
  while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') ++s;
  int n = 0;
  while (*s && *s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') {
    if (n < cap) out[n] = *s;
    ++n;
    ++s;
  }
  // out needs cap + 1 bytes. A word of 120 characters with cap 100 leaves 100 of them here, yet p
  // moves past all 120, so the tail is not taken for the next word.
  out[n < cap ? n : cap] = 0;
  *p = s;
  return n;
}

// Copies src, cut to fit.
void set_text(char* dst, size_t size, const char* src) {
  size_t n = std::strlen(src);
  // size must be at least 1, or size - 1 wraps round.
  if (n >= size) n = size - 1;
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

}  // namespace

bool PatchList::add(const char* name, const char* patch) {
  // The file keeps a name as one word: a name with blanks would not read back.
  for (const char* c = name; *c; ++c)
    if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r') {
      report("patch name '%s' has blanks: not added", name);
      return false;
    }
  if (!*name) {
    report("empty patch name: not added");
    return false;
  }
  if (last >= max_entries_read - 1) {
    report("patches > %d", max_patches);
    return false;
  }
  PatchEntry& e = entries[++last];
  set_text(e.name, sizeof e.name, name);
  set_text(e.patch, sizeof e.patch, patch);
  e.shared = false;
  return true;
}

bool PatchList::load(const char* work_dir, const std::vector<std::string>& shared_dirs) {
  std::string path = std::string(work_dir) + "/" + patch_file_name;
  bool shared = false;
  FILE* f = open_input(path.c_str(), nullptr);
  for (size_t i = 0; !f && i < shared_dirs.size(); ++i) {
    path = shared_dirs[i] + "/" + patch_file_name;
    f = open_input(path.c_str(), nullptr);
    shared = true;
  }
  if (!f) {
    report("file %s not found in %s or in %s", patch_file_name, work_dir, dirs_text(shared_dirs).c_str());
    return false;
  }
  // Read into a new list: a read error keeps the old one.
  PatchList got;
  std::string line;
  int line_nr = 0;
  for (;;) {
    line.clear();
    int c;
    // Two words of at most 100 characters fit; the rest of a long line is dropped.
    while ((c = std::getc(f)) != EOF && c != '\n')
      if (line.size() < 1024) line += static_cast<char>(c);
    if (c == EOF && line.empty()) break;
    ++line_nr;
    const char* p = line.c_str();
    char name[word_cap + 1], patch[word_cap + 1];
    if (next_word(&p, name, word_cap) == 0) continue;
    if (next_word(&p, patch, word_cap) == 0) {
      report("%s: line %d: no patch after '%s'", patch_file_name, line_nr, name);
      continue;
    }
    if (got.last >= max_entries_read - 1) {
      report("patches > %d", max_patches);
      break;
    }
    PatchEntry& e = got.entries[++got.last];
    set_text(e.name, sizeof e.name, name);
    set_text(e.patch, sizeof e.patch, patch);
    e.shared = shared;
  }
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    report("file %s not readable", path.c_str());
    return false;
  }
  *this = got;
  return true;
}

bool PatchList::save(const char* work_dir) const {
  if (last < 0) {
    report("0 patches");
    return false;
  }
  std::string text;
  char line[200];
  for (int i = 0; i <= last; ++i) {
    std::snprintf(line, sizeof line, "%-20s %s\n", entries[i].name, entries[i].patch);
    text += line;
  }
  std::string path = std::string(work_dir) + "/" + patch_file_name;
  std::string why;
  if (!write_file_safely(path.c_str(), text.data(), text.size(), &why)) {
    report("file %s not opened: %s", path.c_str(), why.c_str());
    return false;
  }
  report("file: %s", path.c_str());
  return true;
}

PatchList& patch_list() {
  static PatchList* l = new PatchList;
  return *l;
}
