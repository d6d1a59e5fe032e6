#include "score/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "score/msg.h"

namespace {

// The process's umask without changing it (umask() would race other threads).
unsigned current_umask() {
  FILE* f = std::fopen("/proc/self/status", "r");
  unsigned mask = 022;
  if (!f) return mask;
  char line[128];
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
  std::fclose(f);
  return mask;
}

// The folder part of path with its slash ("" for a bare name).
std::string dir_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool SafeFile::open(const char* path) {
  abandon();
  failed = false;
  target = path;
  int fd;
  struct stat st;
  if (stat(path, &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      // A device such as /dev/full is written in place; a pipe would block
      // until a reader comes, a folder or socket cannot be written.
      if (!S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode)) {
        report("'%s' is not a regular file: not written", path);
        return false;
      }
      in_place = true;
      fd = ::open(path, O_WRONLY | O_CLOEXEC);
      if (fd < 0) return false;
      f = fdopen(fd, "w");
      if (!f) ::close(fd);
      return f != nullptr;
    }
    mode = st.st_mode & 07777;
    // Replace the file a symbolic link points at, not the link.
    if (char* real = realpath(path, nullptr)) {
      target = real;
      std::free(real);
    }
  } else {
    mode = 0666 & ~current_umask();
  }
  in_place = false;
  // A short name beside the target, so a target with a long name still fits.
  tmp = dir_of(target) + ".lirn-tmp-XXXXXX";
  fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    tmp.clear();
    return false;
  }
  f = fdopen(fd, "w");
  if (!f) {
    ::close(fd);
    unlink(tmp.c_str());
    tmp.clear();
    return false;
  }
  return true;
}

bool SafeFile::write(const void* data, size_t n) {
  if (!f || failed) return false;
  if (std::fwrite(data, 1, n, f) != n || std::fflush(f) != 0) failed = true;
  return !failed;
}

bool SafeFile::write_at(long offset, const void* data, size_t n) {
  if (!f || failed) return false;
  if (offset < 0 || std::fflush(f) != 0) {
    failed = true;
    return false;
  }
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = ::pwrite(fileno(f), p, n, offset);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      failed = true;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
    offset += w;
  }
  return true;
}

bool SafeFile::commit() {
  if (!f) return false;
  bool ok = !failed && std::fflush(f) == 0 && !std::ferror(f);
  if (!in_place) {
    if (ok && fchmod(fileno(f), static_cast<mode_t>(mode)) != 0) ok = false;
    if (ok && fsync(fileno(f)) != 0) ok = false;
  }
  if (std::fclose(f) != 0) ok = false;
  f = nullptr;
  if (!in_place) {
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) unlink(tmp.c_str());
    tmp.clear();
  }
  return ok;
}

void SafeFile::abandon() {
  if (!f) return;
  std::fclose(f);
  f = nullptr;
  if (!in_place && !tmp.empty()) unlink(tmp.c_str());
  tmp.clear();
}

bool write_file_safely(const char* path, const char* text, size_t n) {
  SafeFile f;
  if (!f.open(path)) return false;
  if (!f.write(text, n)) return false;
  return f.commit();
}

bool same_file(const char* a, const char* b) {
  struct stat sa, sb;
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
