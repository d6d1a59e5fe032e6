// Storage of one export: parsed tunes, symbols and their texts. Everything is
// released together when the arena goes, so its objects must not need a destructor.
#pragma once

#include <cstring>
#include <memory_resource>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  template <class T, class... Args>
  T* make(Args&&... args) {
    static_assert(std::is_trivially_destructible_v<T>);
    void* p = res_.allocate(sizeof(T), alignof(T));
    return new (p) T{std::forward<Args>(args)...};
  }
  // A NUL-terminated copy of text.
  const char* copy(std::string_view text) {
    char* p = static_cast<char*>(res_.allocate(text.size() + 1, 1));
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    return p;
  }

 private:
  std::pmr::monotonic_buffer_resource res_{64 * 1024};
};
