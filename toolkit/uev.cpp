/*
 * Passes events between threads through one mutex-guarded ring. send_uev appends and wakes the
 * event loop, and take_uev removes the oldest event after running the optional feeder.
 */
#include "toolkit/uev.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "toolkit/wake.h"

UevQueue::UevQueue(int length) : buf_(new Uev[length < 2 ? 2 : length]), length_(length < 2 ? 2 : length) {}
UevQueue::~UevQueue() { delete[] buf_; }

void UevQueue::grow() {
  Uev* n = new Uev[2 * length_];
  int k = 0;
  // Copies oldest first, so order survives and the data starts at index 0.
  for (int i = read_; i != write_; i = (i + 1) % length_) n[k++] = buf_[i];
  delete[] buf_;
  buf_ = n;
  read_ = 0;
  write_ = k;
  length_ *= 2;
}

void UevQueue::put(Uev e) {
  // One slot stays free, since equal indices mean empty: a ring of 50 holds 49 events and the next
  // put doubles it.
  if ((write_ + 1) % length_ == read_) grow();
  buf_[write_] = e;
  write_ = (write_ + 1) % length_;
}

bool UevQueue::get(Uev* e) {
  if (read_ == write_) return false;
  *e = buf_[read_];
  read_ = (read_ + 1) % length_;
  return true;
}

namespace {
std::mutex& uev_mutex() {
  static std::mutex m;
  return m;
}
UevQueue& the_queue() {
  static UevQueue q(50);
  return q;
}
}  // namespace

void send_uev(int tag, int param1, int param2) {
  bool was_empty;
  {
    std::lock_guard<std::mutex> lock(uev_mutex());
    // Read under the same lock as the put, so no other thread can change the answer in between.
    was_empty = the_queue().empty();
    the_queue().put(Uev{tag, param1, param2});
  }
  if (was_empty) wake_loop();
}

namespace {
std::atomic<void (*)()> feeder{nullptr};
}

void set_uev_feeder(void (*feed)()) { feeder.store(feed); }

bool take_uev(Uev* e) {
  // Runs before the lock is taken: a feeder that calls send_uev would otherwise block on the same
  // mutex.
  if (void (*feed)() = feeder.load()) feed();
  std::lock_guard<std::mutex> lock(uev_mutex());
  return the_queue().get(e);
}

bool uev_pending() {
  std::lock_guard<std::mutex> lock(uev_mutex());
  return !the_queue().empty();
}

void report_uev_queue() {
  int len;
  {
    std::lock_guard<std::mutex> lock(uev_mutex());
    len = the_queue().length();
  }
  std::printf("uev_queue: queue_len = %d\n", len);
}
