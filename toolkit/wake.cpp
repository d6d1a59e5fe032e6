/*
 * Wraps a non-blocking eventfd: each wake adds one to its counter, and a single read resets it
 * however many wakes came.
 */
#include "toolkit/wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace {
int make_fd() { return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
int the_fd = make_fd();
}  // namespace

int wake_fd() { return the_fd; }

void wake_loop() {
  uint64_t one = 1;
  if (the_fd >= 0) (void)!write(the_fd, &one, sizeof one);
}

void drain_wake() {
  uint64_t n;
  if (the_fd >= 0) (void)!read(the_fd, &n, sizeof n);
}
