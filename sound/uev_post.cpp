/*
 * Routes each event by the thread that posts it: a marked mixing thread pushes it into the ring,
 * other threads call the installed function directly. drain_mixer_ring later empties the ring in
 * the order of its pops and turns 'smsg' entries into reports.
 */
#include "sound/uev_post.h"

#include <atomic>

#include "score/msg.h"
#include "sound/event_ring.h"
#include "sound/wave_dump.h"

namespace {
std::atomic<UevPostFn> post_fn{nullptr};
std::atomic<void (*)()> wake_fn{nullptr};
thread_local bool mixing_thread = false;

void report_audio_msg(int m, int value) {
  switch (m) {
    case amsg_unknown_note: report("unknown note %d", value); break;
    case amsg_dump_wave: report("dump wave problem: %s: %s", wave_dump().name(), wave_dump().reason()); break;
    case amsg_wave_closing: report("wave file closing problem: %s: %s", wave_dump().name(), wave_dump().reason()); break;
    default: report("audio message %d?", m); break;
  }
}
}  // namespace

void set_uev_post(UevPostFn fn) { post_fn.store(fn, std::memory_order_release); }

void post_uev(int tag, int a, int b) {
  if (mixing_thread) {
    bool alone = false;
    mixer_ring().push(tag, a, b, &alone);
    // Only a push that found the ring empty wakes the reader, so a burst of ten events with no
    // drain in between wakes it once.
    if (alone)
      if (void (*w)() = wake_fn.load(std::memory_order_acquire)) w();
    return;
  }
  if (UevPostFn fn = post_fn.load(std::memory_order_acquire)) fn(tag, a, b);
}

void mark_mixing_thread() { mixing_thread = true; }

void set_ring_wake(void (*wake)()) { wake_fn.store(wake, std::memory_order_release); }

void drain_mixer_ring() {
  RingEvent e;
  while (mixer_ring().pop(&e)) {
    if (e.tag == 'smsg') {
      // a carries the message number and b its value, as post_audio_msg packed them.
      report_audio_msg(e.a, e.b);
    } else if (UevPostFn fn = post_fn.load(std::memory_order_acquire)) {
      fn(e.tag, e.a, e.b);
    }
  }
}

void post_audio_msg(AudioMsg m, int value) {
  if (mixing_thread) post_uev('smsg', m, value);
  else report_audio_msg(m, value);
}
