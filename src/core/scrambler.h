// Scrambling of the engine's data files (settings, saves, compiled scenario, compiled define file).
// A scrambled file is a ScrambleHeader followed by the plain data XORed with a running 16-byte key
// that is remixed after every 16 bytes. This only keeps the files from being read or edited as
// plain data: the key is stored in the clear, so unscrambled contents are still untrusted input.
//
// The tag word and the remix rules are part of the file format: files written by earlier builds
// must stay readable, so neither may ever change.
#pragma once
#include <cstddef>

#include "core/types.h"

class MemoryFile;

// The first 20 bytes of every scrambled file, little-endian, read and written field by field.
struct ScrambleHeader {
  u32 tag;     // kScrambleTag
  u8 key[16];  // the key at the start of the data
};
static_assert(sizeof(ScrambleHeader) == 20);
static_assert(offsetof(ScrambleHeader, tag) == 0);
static_assert(offsetof(ScrambleHeader, key) == 4);

inline constexpr u32 kScrambleTag = 0x8C3B5A17u;
inline constexpr u32 kScrambleHeaderSize = sizeof(ScrambleHeader);

// Where the 16 key bytes of a new scrambled file come from. The default is the low byte of each
// call of the process-wide random generator (plat::random_next); tests install a fixed source.
class ScrambleKeySource {
 public:
  virtual ~ScrambleKeySource() = default;
  virtual u8 next_key_byte() = 0;
};

class Scrambler {
 public:
  Scrambler() = default;
  Scrambler(const Scrambler&) = delete;
  Scrambler& operator=(const Scrambler&) = delete;
  virtual ~Scrambler() = default;

  // plain (n bytes) -> out: header + n scrambled bytes. kMissingArgument for a null pointer; *out_size := n +
  // 20; kOutputTooSmall when out_capacity is smaller (or n + 20 does not fit in 32 bits); else kOk.
  [[nodiscard]] virtual StatusCode scramble(const u8* plain, u32 n, u8* out, u32 out_capacity, u32* out_size);
  // scrambled (n bytes, header included) -> out: n - 20 plain bytes. kMissingArgument for a null pointer;
  // *out_size := n - 20 (wrapping below 20); kOutputTooSmall for n < 20 or a smaller out_capacity;
  // kBadScrambleHeader for a foreign tag word; else 0. With n == 20 only the tag is checked and nothing is
  // written.
  [[nodiscard]] virtual StatusCode unscramble(const u8* scrambled, u32 n, u8* out, u32 out_capacity,
                                              u32* out_size);
  virtual u32 scrambled_size(u32 n) const { return n + kScrambleHeaderSize; }
  virtual u32 plain_size(u32 n) const { return n - kScrambleHeaderSize; }  // wraps below 20

  // Changes the key in place as a fixed function of the key and the driving byte.
  static void remix_key(u8 key[16], u8 driving);

  // The source of the key bytes of later scrambles; not owned; null restores the default.
  void set_key_source(ScrambleKeySource* source) { key_source_ = source; }

 private:
  u8 next_key_byte();

  ScrambleKeySource* key_source_ = nullptr;
};

// Runs the Scrambler from one MemoryFile into another.
class BufferScrambler : public Scrambler {
 public:
  BufferScrambler() = default;
  ~BufferScrambler() override = default;

  // The whole source buffer (none: 0 bytes) is scrambled into a destination of
  // scrambled_size(source size) bytes, whose position is then set to that size so that
  // save_file(path, 0) writes exactly the scrambled file. kMissingArgument for a null argument, kBadArgument
  // when source and destination are the same object, kOutOfMemory when the destination cannot be allocated.
  [[nodiscard]] virtual StatusCode scramble_buffer(MemoryFile* source, MemoryFile* destination);
  // The whole source buffer (header included) is unscrambled into a destination of
  // plain_size(source size) bytes, whose position is then set to that size (seek to 0 before
  // parsing). A source under 20 bytes is refused with 11 before anything is allocated; a 20-byte
  // source yields an empty destination and 0. On any failure the destination holds no buffer.
  [[nodiscard]] virtual StatusCode unscramble_buffer(MemoryFile* source, MemoryFile* destination);
};
