#include "sound/event_ring.h"

bool EventRing::push(int tag, int a, int b) {
  if (tag == 'scop' && scop_waiting_.load(std::memory_order_relaxed)) return true;
  unsigned t = tail_.load(std::memory_order_relaxed);
  if (t - head_.load(std::memory_order_acquire) >= capacity) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  if (tag == 'scop') scop_waiting_.store(true, std::memory_order_relaxed);
  buf_[t % capacity] = RingEvent{tag, a, b};
  tail_.store(t + 1, std::memory_order_release);
  return true;
}

bool EventRing::pop(RingEvent* e) {
  unsigned h = head_.load(std::memory_order_relaxed);
  if (h == tail_.load(std::memory_order_acquire)) return false;
  *e = buf_[h % capacity];
  head_.store(h + 1, std::memory_order_release);
  if (e->tag == 'scop') scop_waiting_.store(false, std::memory_order_relaxed);
  return true;
}

EventRing& mixer_ring() {
  static EventRing ring;
  return ring;
}
