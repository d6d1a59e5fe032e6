/*
 * Works out from the path of the running executable where the shared data and the manual lie, with
 * fixed paths under /usr/share as the fallback. The executable's path gives program_share(), from
 * which the folder list and the manual page are built, and the list gives the first existing
 * folder. These results are function-local statics, computed once on first use, so later changes
 * on disk go unseen.
 */
#include "score/data_dirs.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* usr_share = "/usr/share";

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The path without "..", when it exists.
std::string resolved(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// <folder of the program>/../share, resolved; empty when unknown or missing.
std::string share_beside_program() {
  char exe[PATH_MAX];
  // readlink adds no NUL, so the string below is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  std::string path(exe, size_t(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return resolved(path.substr(0, slash) + "/../share");
}

const std::string& program_share() {
  static const std::string s = share_beside_program();
  return s;
}
}  // namespace

const std::vector<std::string>& shared_data_dirs() {
  static const std::vector<std::string> dirs = [] {
    std::vector<std::string> d;
    const std::string usr = std::string(usr_share) + "/lirn";
    // A program in /usr/bin resolves to /usr/share, which is added below anyway, so it is skipped
    // here.
    if (!program_share().empty() && program_share() != usr_share) d.push_back(program_share() + "/lirn");
    d.push_back(usr);
    return d;
  }();
  return dirs;
}

const std::string& shared_data_dir() {
  static const std::string dir = [] {
    for (const std::string& d : shared_data_dirs())
      if (is_dir(d)) return d;
    // The list ends with the /usr/share entry in every case, so back() is valid.
    return shared_data_dirs().back();
  }();
  return dir;
}

const std::string& manual_page() {
  static const std::string page = [] {
    const std::string rel = "/doc/lirn/lirn-man.html";
    if (!program_share().empty() && access((program_share() + rel).c_str(), R_OK) == 0)
      return program_share() + rel;
    return usr_share + rel;
  }();
  return page;
}

std::string dirs_text(const std::vector<std::string>& dirs) {
  std::string s;
  for (size_t i = 0; i < dirs.size(); ++i) {
    if (i > 0) s += i + 1 == dirs.size() ? " or " : ", ";
    s += dirs[i];
  }
  return s;
}
