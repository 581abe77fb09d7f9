// Fuzzes the unscrambler on a buffer: any input is refused or unscrambled to exactly its length
// less the header, and what comes out scrambles and unscrambles back to itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/file.h"
#include "core/scrambler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  MemoryFile src, plain, again, back;
  if (size > 0) {
    if (src.alloc(static_cast<u32>(size)) != status::kOk) return 0;
    std::memcpy(src.data(), data, size);
  }
  BufferScrambler bs;
  const StatusCode st = bs.unscramble_buffer(&src, &plain);
  if (st != status::kOk) {
    if (plain.data() != nullptr) __builtin_trap();  // a failure hands out no bytes
    return 0;
  }
  if (size < kScrambleHeaderSize || plain.buffer_size() != size - kScrambleHeaderSize) {
    __builtin_trap();
  }

  // The raw form agrees with the buffer form.
  Scrambler s;
  std::vector<u8> raw(size - kScrambleHeaderSize + 1);
  u32 raw_size = 0;
  if (s.unscramble(data, static_cast<u32>(size), raw.data(), static_cast<u32>(raw.size()),
                   &raw_size) != status::kOk ||
      raw_size != plain.buffer_size() ||
      (raw_size > 0 && std::memcmp(raw.data(), plain.data(), raw_size) != 0)) {
    __builtin_trap();
  }

  if (bs.scramble_buffer(&plain, &again) != status::kOk) __builtin_trap();
  if (bs.unscramble_buffer(&again, &back) != status::kOk) __builtin_trap();
  if (back.buffer_size() != plain.buffer_size() ||
      (plain.buffer_size() > 0 && std::memcmp(back.data(), plain.data(), plain.buffer_size()) != 0)) {
    __builtin_trap();
  }
  return 0;
}
