#include "score/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "score/msg.h"

FILE* open_input_quiet(const char* path, InputOpen* how) {
  InputOpen h = InputOpen::cannot_open;
  FILE* f = nullptr;
  struct stat st;
  // Looked at before it is opened: opening some devices already does something.
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
    h = InputOpen::not_regular;
  } else {
    // O_NONBLOCK: a pipe put in place after the look must not hold us either.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        h = InputOpen::not_regular;
      } else {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        f = fdopen(fd, "rb");
        if (f) h = InputOpen::opened;
      }
      if (!f) {
        int e = errno;
        ::close(fd);
        errno = e;
      }
    }
  }
  if (how) *how = h;
  return f;
}

FILE* open_input(const char* path, const char* missing_fmt) {
  InputOpen how;
  FILE* f = open_input_quiet(path, &how);
  if (how == InputOpen::not_regular) report(not_regular_fmt, path);
  else if (!f && missing_fmt) report(missing_fmt, path);
  return f;
}
