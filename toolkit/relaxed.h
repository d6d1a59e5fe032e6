// Widget values that one thread writes and another reads without a lock (the
// mixer and MIDI threads set sliders, radios and check boxes; the GUI thread
// draws them): every access goes through relaxed atomics.
#pragma once

#include <atomic>
#include <type_traits>

template <class T>
inline T relaxed_load(const T& v) {
  static_assert(std::atomic_ref<T>::is_always_lock_free, "a value shared with the audio thread must be lock-free");
  return std::atomic_ref<T>(const_cast<T&>(v)).load(std::memory_order_relaxed);
}

template <class T>
inline void relaxed_store(T& v, std::type_identity_t<T> x) {
  static_assert(std::atomic_ref<T>::is_always_lock_free, "a value shared with the audio thread must be lock-free");
  std::atomic_ref<T>(v).store(x, std::memory_order_relaxed);
}
