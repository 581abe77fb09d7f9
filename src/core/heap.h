// Heap allocation for the byte library: a failed allocation answers null, nothing throws.
// Tests can make one upcoming allocation fail to reach the out-of-memory paths.
#pragma once
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/types.h"

namespace heap {

namespace detail {
// 0: off; k > 0: the k-th allocation from now fails (and the countdown turns off again).
inline std::atomic<int> fail_countdown{0};
}  // namespace detail

// A buffer of at least n bytes (uninitialised), or null.
inline void* alloc(std::size_t n) {
  if (detail::fail_countdown.load(std::memory_order_relaxed) > 0 &&
      detail::fail_countdown.fetch_sub(1, std::memory_order_relaxed) == 1) {
    return nullptr;
  }
  return std::malloc(n == 0 ? 1 : n);
}

inline void release(void* p) { std::free(p); }

// A heap copy of a NUL-terminated text (release it with release), or null when out of memory.
inline char* copy_text(const char* text) {
  const std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(alloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// Replaces an owned text with a copy of `text`: kMissingArgument for a null text, kOutOfMemory when out of
// memory (the old text is gone either way, *slot then null), else kOk.
[[nodiscard]] inline StatusCode replace_text(char** slot, const char* text) {
  release(*slot);
  *slot = nullptr;
  if (!text) return status::kMissingArgument;
  *slot = copy_text(text);
  return *slot ? status::kOk : status::kOutOfMemory;
}

// Test seam: the k-th allocation from now (k >= 1) fails; 0 turns the seam off.
inline void fail_nth_allocation(int k) { detail::fail_countdown.store(k < 0 ? 0 : k); }

}  // namespace heap
