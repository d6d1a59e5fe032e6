#include "score/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

bool SafeFile::unnamed_temp = true;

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

// A hidden name beside the target, short so that a target with a long name still fits.
std::string temp_name() {
  static std::atomic<unsigned> counter{0};
  return ".lirn-tmp-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// An unnamed file gets its name through its /proc entry.
std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

bool SafeFile::fail(int e) {
  if (!failed) error = e ? e : EIO;
  failed = true;
  return false;
}

const char* SafeFile::reason() const {
  if (refused) return "not a regular file";
  return std::strerror(error ? error : EIO);
}

bool SafeFile::open(const char* path) {
  abandon();
  failed = refused = false;
  error = 0;
  unnamed = false;
  in_place = false;
  given = target = path;
  struct stat st;
  if (stat(path, &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      // A device such as /dev/full is written in place; a pipe would block
      // until a reader comes, a folder or socket cannot be written.
      if (!S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode)) {
        refused = true;
        return false;
      }
      in_place = true;
      return attach(::open(path, O_WRONLY | O_CLOEXEC));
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
  // The folder is held open: the file lands there even when the working
  // directory changes before the commit.
  std::string dir = dir_of(target);
  base = target.substr(dir.size());
  dir_fd = ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return fail(errno);
  if ((unnamed_temp && open_unnamed()) || open_named(dir)) return true;
  release_dir();
  return false;
}

bool SafeFile::open_unnamed() {
  static const bool proc_fds = access("/proc/self/fd", X_OK) == 0;
  if (!proc_fds) return false;
  int t = openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (t < 0) return false;  // not on this file system: a named file instead
  unnamed = true;
  return attach(t);
}

bool SafeFile::open_named(const std::string& dir) {
  std::string name = dir + ".lirn-tmp-XXXXXX";
  int t = mkostemp(name.data(), O_CLOEXEC);
  if (t < 0) return fail(errno);
  tmp = name.substr(dir.size());
  if (attach(t)) return true;
  unlinkat(dir_fd, tmp.c_str(), 0);
  tmp.clear();
  return false;
}

void SafeFile::release_dir() {
  if (dir_fd >= 0) ::close(dir_fd);
  dir_fd = -1;
}

// The stream writes through put(), so that the reason of a failed buffered
// write is kept.
bool SafeFile::attach(int new_fd) {
  if (new_fd < 0) return fail(errno);
  fd = new_fd;
  cookie_io_functions_t io{};
  io.write = [](void* self, const char* buf, size_t n) -> ssize_t {
    return static_cast<SafeFile*>(self)->put(buf, n) ? static_cast<ssize_t>(n) : -1;
  };
  f = fopencookie(this, "w", io);
  if (f) return true;
  fail(errno);
  ::close(fd);
  fd = -1;
  return false;
}

bool SafeFile::put(const char* p, size_t n) {
  if (failed) {
    errno = error;
    return false;
  }
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return fail(w < 0 ? errno : EIO);
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void SafeFile::close_stream() {
  std::fclose(f);
  f = nullptr;
  ::close(fd);
  fd = -1;
}

bool SafeFile::write(const void* data, size_t n) {
  if (!f || failed) return false;
  if (std::fwrite(data, 1, n, f) != n || std::fflush(f) != 0) return fail(errno);
  return !failed;
}

bool SafeFile::write_at(long offset, const void* data, size_t n) {
  if (!f || failed) return false;
  if (offset < 0) return fail(EINVAL);
  if (std::fflush(f) != 0 || failed) return fail(errno);
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, offset);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return fail(w < 0 ? errno : EIO);
    p += w;
    n -= static_cast<size_t>(w);
    offset += w;
  }
  return true;
}

// The complete unnamed file takes the target's place: linked straight to a
// new name, or under a temporary name renamed over an existing file.
bool SafeFile::link_into_place() {
  std::string from = fd_path(fd);
  if (linkat(AT_FDCWD, from.c_str(), dir_fd, base.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != EEXIST) return fail(errno);
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = temp_name();
    if (linkat(AT_FDCWD, from.c_str(), dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return fail(errno);
    }
    if (renameat(dir_fd, name.c_str(), dir_fd, base.c_str()) == 0) return true;
    int e = errno;
    unlinkat(dir_fd, name.c_str(), 0);
    return fail(e);
  }
  return fail(EEXIST);
}

bool SafeFile::commit() {
  if (!f) return false;
  bool ok = std::fflush(f) == 0 && !std::ferror(f) && !failed;
  if (!ok) fail(errno);
  if (!in_place) {
    if (ok && fchmod(fd, static_cast<mode_t>(mode)) != 0) ok = fail(errno);
    if (ok && fsync(fd) != 0) ok = fail(errno);
    if (ok && unnamed) ok = link_into_place();
  }
  std::fclose(f);
  f = nullptr;
  if (::close(fd) != 0 && ok) ok = fail(errno);
  fd = -1;
  if (!in_place && !unnamed) {
    if (ok && renameat(dir_fd, tmp.c_str(), dir_fd, base.c_str()) != 0) ok = fail(errno);
    if (!ok) unlinkat(dir_fd, tmp.c_str(), 0);
    tmp.clear();
  }
  release_dir();
  return ok;
}

void SafeFile::abandon() {
  if (f) {
    failed = true;  // nothing still buffered goes out
    close_stream();
    if (!in_place && !tmp.empty()) unlinkat(dir_fd, tmp.c_str(), 0);
  }
  tmp.clear();
  release_dir();
}

bool write_file_safely(const char* path, const char* text, size_t n, std::string* reason) {
  SafeFile f;
  bool ok = f.open(path) && f.write(text, n) && f.commit();
  if (!ok && reason) *reason = f.reason();
  return ok;
}

bool same_file(const char* a, const char* b) {
  struct stat sa, sb;
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
