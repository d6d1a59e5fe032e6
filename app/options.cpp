/*
 * Turns the argument list into an Options value and does the small path work that start-up needs.
 * Parsing has no side effects: it prints nothing and leaves the global flags alone, so the caller
 * must copy the fields and act on the action. The path helpers look for the extension only after
 * the last slash, which keeps a dot in a directory name from being taken for one.
 */
#include "app/options.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const version = "1.7 (dec 2, 2008)";

bool debug = false, verbose = false, no_def_tunes = false, print_midi = false;

// Arguments are read left to right and the first -h, -V or error ends the parse, so "-x -h"
// reports the unknown option while "-h -x" shows the usage. Of several file names the last one
// wins.
Options parse_options(int argc, const char* const* argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "-h")) {
      o.action = OptAction::usage;
      return o;
    }
    if (!std::strcmp(a, "-V")) {
      o.action = OptAction::version;
      return o;
    }
    if (!std::strcmp(a, "-db")) {
      o.debug = o.verbose = true;
    } else if (!std::strcmp(a, "-Xlog")) {
      o.debug = true;
    } else if (!std::strcmp(a, "-nt")) {
      o.no_def_tunes = true;
    } else if (!std::strcmp(a, "-nc")) {
      o.no_jack_connect = true;
    } else if (!std::strcmp(a, "-mm")) {
      o.print_midi = true;
    } else if (a[0] == '-') {
      // A lone "-" ends up here too, and a file whose name starts with '-' has to be given with a
      // path, as in "./-a.sco".
      o.action = OptAction::error;
      o.error = std::string("Unexpected option ") + a + " (use -h for help)";
      return o;
    } else if (std::strlen(a) >= static_cast<size_t>(max_file_name)) {
      // 99 characters is the longest name that passes. The message quotes the first 40, which are
      // sure to exist at this length.
      o.action = OptAction::error;
      o.error = std::string("file name too long: ") + std::string(a, 40) + "...";
      return o;
    } else {
      o.file = a;
    }
  }
  return o;
}

void print_usage() {
  static const char* const lines[] = {
      "Lirn - the Gastmoor Music Composer",
      "Usage:",
      "  lirn [options...] [file.sco | file.scr]",
      "Files:",
      "  file.sco : score file",
      "  file.scr : script file",
      "Options:",
      "  -h    : print usage info and exit",
      "  -db   : debug",
      "  -nc   : in case jack is used, don't connect lirn output automatically",
      "  -mm   : print midi messages",
      "  -nt   : startup without default tunes",
      "  -V    : print version and exit",
  };
  for (const char* l : lines) std::puts(l);
}

void print_version() { std::printf("lirn - the Gastmoor Music Composer, version %s\n", version); }

namespace {
size_t base_start(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}
// Position of the extension's '.' within the base name, npos when none.
size_t ext_pos(const std::string& name) {
  // In "a.b/song" the last dot is at 1 but the base name starts at 4, so the name has no
  // extension.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < base_start(name)) return std::string::npos;
  return dot;
}
}  // namespace

bool chdir_to_file(std::string& name) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return true;
  // For "/a.sco" the part before the slash is empty, so the root has to be named explicitly.
  std::string dir = slash == 0 ? "/" : name.substr(0, slash);
  if (::chdir(dir.c_str()) != 0) return false;
  name.erase(0, slash + 1);
  return true;
}

std::string cwd_tail() {
  // With a null buffer and size 0 getcwd allocates the result itself, and it has to be freed here.
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return {};
  std::string s = cwd;
  std::free(cwd);
  if (s.size() > 27) s.erase(0, s.size() - 27);
  return s;
}

bool is_script_name(const std::string& name) {
  size_t dot = ext_pos(name);
  // The comparison runs to the end of the name, so "a.scr.old" and "a.SCR" are both refused.
  return dot != std::string::npos && name.compare(dot, std::string::npos, ".scr") == 0;
}

std::string with_ext(const std::string& name, const char* ext) {
  size_t dot = ext_pos(name);
  // "a.b/song.scr" with ".sco" gives "a.b/song.sco"; a name without an extension just gets ext
  // appended.
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

std::string base_no_ext(const std::string& name) {
  std::string base = name.substr(base_start(name));
  size_t dot = base.rfind('.');
  // Only the last extension goes: "a.b.sco" gives "a.b", and ".sco" gives an empty string.
  return dot == std::string::npos ? base : base.substr(0, dot);
}
