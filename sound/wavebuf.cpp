/*
 * Blocks of samples move through reference counts here. WaveBuf::set counts the new block,
 * exchanges the pointer and drops the old block, which joins the retired list once its count falls
 * to zero. That list is freed only at a moment when no SampleReadGuard exists, so readers take no
 * lock.
 */
#include "sound/wavebuf.h"

#include <cstdlib>
#include <new>

namespace {
std::atomic<int> readers{0};
SampleData* retired = nullptr;  // GUI thread only
int retired_count = 0;
}  // namespace

SampleData* new_sample_data(int length) {
  if (length < 0) return nullptr;
  size_t bytes = sizeof(SampleData) + static_cast<size_t>(length) * sizeof(int16_t);
  void* mem = std::calloc(1, bytes);
  if (!mem) return nullptr;
  auto* d = new (mem) SampleData;
  d->length = length;
  // One allocation holds header and samples, so a single free releases both.
  d->samples = reinterpret_cast<int16_t*>(static_cast<char*>(mem) + sizeof(SampleData));
  return d;
}

void release_sample_data(SampleData* data) {
  if (!data || --data->refs > 0) return;
  data->next_retired = retired;
  retired = data;
  ++retired_count;
}

SampleReadGuard::SampleReadGuard() { readers.fetch_add(1, std::memory_order_seq_cst); }
SampleReadGuard::~SampleReadGuard() { readers.fetch_sub(1, std::memory_order_release); }

void collect_retired_samples() {
  // A reader that entered after the blocks were swapped out loads the new
  // pointers, so an idle moment is enough.
  if (!retired || readers.load(std::memory_order_seq_cst) != 0) return;
  while (retired) {
    SampleData* next = retired->next_retired;
    retired->~SampleData();
    std::free(retired);
    retired = next;
  }
  retired_count = 0;
}

int retired_sample_count() { return retired_count; }

void WaveBuf::set(SampleData* data, bool owned) {
  // Counted before the old block is dropped, so setting the block already held does not retire it.
  if (data) ++data->refs;
  SampleData* old = data_.exchange(data, std::memory_order_seq_cst);
  owned_ = data && owned;
  position.store(0, std::memory_order_relaxed);
  release_sample_data(old);
  collect_retired_samples();
}
