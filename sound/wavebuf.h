// WaveBuf: a mono 16-bit sample buffer. Its data is an immutable block that
// the GUI thread swaps in whole; the audio threads read it under a
// SampleReadGuard, and a replaced block is freed only once no reader can
// still hold it.
#pragma once

#include <atomic>
#include <cstdint>

// A block of samples, never changed once published. Reference counts are
// kept by the GUI thread only.
struct SampleData {
  int length = 0;
  int refs = 0;
  SampleData* next_retired = nullptr;
  int16_t* samples = nullptr;  // length values, stored behind this header
};

// A zero-filled block, or null when length < 0 or memory runs out.
SampleData* new_sample_data(int length);
// Drops one reference (GUI thread); the last one retires the block.
void release_sample_data(SampleData* data);

// Held by a thread other than the GUI while it uses sample pointers it loaded.
class SampleReadGuard {
 public:
  SampleReadGuard();
  ~SampleReadGuard();
  SampleReadGuard(const SampleReadGuard&) = delete;
  SampleReadGuard& operator=(const SampleReadGuard&) = delete;
};

// Frees the retired blocks when no reader is active (GUI thread). The
// WaveBuf setters call it; the application calls it when a play has ended.
void collect_retired_samples();
int retired_sample_count();

class WaveBuf {
 public:
  WaveBuf() = default;
  ~WaveBuf() { clear(); }
  WaveBuf(const WaveBuf&) = delete;
  WaveBuf& operator=(const WaveBuf&) = delete;

  // GUI thread. set takes a reference to data (may be null) and swaps it in;
  // owned tells whether the data was made for this buffer (read or rendered
  // into it) rather than borrowed from another one.
  void set(SampleData* data, bool owned);
  void share(const WaveBuf& from) { set(from.data_.load(std::memory_order_relaxed), false); }
  void clear() { set(nullptr, false); }
  bool owned() const { return owned_; }

  // Any thread.
  const SampleData* data() const { return data_.load(std::memory_order_acquire); }
  int length() const {
    const SampleData* d = data();
    return d ? d->length : 0;
  }

  std::atomic<int> position{0};  // play position of the listening buffer

 private:
  std::atomic<SampleData*> data_{nullptr};
  bool owned_ = false;
};
