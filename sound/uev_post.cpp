#include "sound/uev_post.h"

#include <atomic>

namespace {
std::atomic<UevPostFn> post_fn{nullptr};
}

void set_uev_post(UevPostFn fn) { post_fn.store(fn, std::memory_order_release); }

void post_uev(int tag, int a, int b) {
  if (UevPostFn fn = post_fn.load(std::memory_order_acquire)) fn(tag, a, b);
}
