#include "score/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

bool SafeFile::open(const char* path) {
  abort();
  target = path;
  struct stat st;
  mode_t mode = 0666;
  bool exists = false;
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (realpath(path, real)) target = real;
  }
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    mode = st.st_mode & 07777;
    exists = true;
  }
  tmp = target + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) {
    tmp.clear();
    return false;
  }
  if (!exists) {
    mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  fchmod(fd, mode);
  f = fdopen(fd, "w");
  if (!f) {
    close(fd);
    unlink(tmp.c_str());
    tmp.clear();
    return false;
  }
  return true;
}

bool SafeFile::commit() {
  if (!f) return false;
  bool ok = std::fflush(f) == 0 && !std::ferror(f) && fsync(fileno(f)) == 0;
  ok = std::fclose(f) == 0 && ok;
  f = nullptr;
  if (ok) ok = std::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) unlink(tmp.c_str());
  tmp.clear();
  return ok;
}

void SafeFile::abort() {
  if (f) std::fclose(f);
  f = nullptr;
  if (!tmp.empty()) unlink(tmp.c_str());
  tmp.clear();
}
