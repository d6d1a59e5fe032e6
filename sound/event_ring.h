// A fixed ring of user events from one audio thread to the GUI thread: no
// lock, no allocation. A 'scop' still waiting in the ring is not posted again;
// a 'done' that finds the ring full is kept aside and comes out last.
#pragma once

#include <atomic>

struct RingEvent {
  int tag, a, b;
};

class EventRing {
 public:
  static constexpr unsigned capacity = 256;

  // Producer. False when the ring is full (the event is dropped and counted).
  // alone tells whether the event found the ring empty: then the consumer
  // may be waiting and needs a wake-up.
  bool push(int tag, int a, int b, bool* alone = nullptr);
  // Consumer. False when empty.
  bool pop(RingEvent* e);
  bool empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire) &&
           !done_kept_.load(std::memory_order_acquire);
  }
  unsigned dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  RingEvent buf_[capacity] = {};
  std::atomic<unsigned> head_{0};  // next to read
  std::atomic<unsigned> tail_{0};  // next to write
  std::atomic<bool> scop_waiting_{false};
  std::atomic<bool> done_kept_{false};
  std::atomic<unsigned> dropped_{0};
};

// The ring of the mixing thread.
EventRing& mixer_ring();
