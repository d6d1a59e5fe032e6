/*
 * Passes events from one producer to one consumer through a circular buffer whose indexes only
 * grow and are reduced modulo capacity on access. push publishes a slot by advancing tail_, and
 * pop frees it by advancing head_ after copying.
 */
#include "sound/event_ring.h"

bool EventRing::push(int tag, int a, int b, bool* alone) {
  if (alone) *alone = false;
  if (tag == 'scop' && scop_waiting_.load(std::memory_order_relaxed)) return true;
  unsigned t = tail_.load(std::memory_order_relaxed);
  // Unsigned subtraction stays right when the indexes overflow: head 10 and tail 266 differ by
  // 256, which is full.
  if (t - head_.load(std::memory_order_acquire) >= capacity) {
    if (tag == 'done') {
      done_kept_.store(true, std::memory_order_seq_cst);
      return true;
    }
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  // Set before tail_ publishes the event; set later, it could overwrite the consumer's reset and
  // suppress further 'scop' events.
  if (tag == 'scop') scop_waiting_.store(true, std::memory_order_relaxed);
  buf_[t % capacity] = RingEvent{tag, a, b};
  // Both sides store, then load the other's index (sequentially consistent):
  // either the consumer sees this event or this side sees it has drained all.
  tail_.store(t + 1, std::memory_order_seq_cst);
  if (alone) *alone = t + 1 - head_.load(std::memory_order_seq_cst) == 1;
  return true;
}

bool EventRing::pop(RingEvent* e) {
  unsigned h = head_.load(std::memory_order_relaxed);
  if (h == tail_.load(std::memory_order_seq_cst)) {
    // Looked at only once the ring is drained, so a kept 'done' follows the queued events.
    if (!done_kept_.exchange(false, std::memory_order_acq_rel)) return false;
    *e = RingEvent{'done', 0, 0};
    return true;
  }
  *e = buf_[h % capacity];
  head_.store(h + 1, std::memory_order_seq_cst);
  if (e->tag == 'scop') scop_waiting_.store(false, std::memory_order_relaxed);
  return true;
}

EventRing& mixer_ring() {
  static EventRing ring;
  return ring;
}
