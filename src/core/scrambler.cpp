#include "core/scrambler.h"

#include "core/file.h"
#include "platform/system.h"

namespace {

void put_u32_le(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}

u32 get_u32_le(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

// k[a] += k[b] + c, modulo 256.
inline void mix(u8* k, int a, int b, int c) { k[a] = static_cast<u8>(k[a] + k[b] + c); }

// The XOR walk shared by both directions. The key is remixed after every 16th byte, driven by the
// plain byte just before that block's last byte; in_is_plain tells which side holds the plain bytes.
void xor_walk(const u8* in, u32 n, u8* out, u8 key[16], bool in_is_plain) {
  const u8* plain = in_is_plain ? in : out;
  u32 i = 0;
  for (u32 j = 0; j < n; ++j) {
    out[j] = static_cast<u8>(in[j] ^ key[i]);
    if (i == 15) {
      Scrambler::remix_key(key, plain[j - 1]);
      i = 0;
    } else {
      ++i;
    }
  }
}

// A scratch target for calls that must not write anything (0 plain bytes).
u8 g_no_bytes[1];

}  // namespace

// Frozen with the file format (see the header). Each rule adds other key bytes, the driving byte
// and small constants to four of the key bytes; the chain that follows carries those changes
// through all sixteen bytes, so that long runs of equal plain bytes do not show a repeating key.
void Scrambler::remix_key(u8 k[16], u8 d) {
  switch (d & 7) {
    case 0:
      mix(k, 0, 13, d);
      mix(k, 5, 2, 1);
      mix(k, 9, 15, d + 3);
      mix(k, 14, 7, 5);
      break;
    case 1:
      mix(k, 1, 10, d + 7);
      mix(k, 4, 12, 2);
      mix(k, 8, 3, d);
      mix(k, 15, 6, 9);
      break;
    case 2:
      mix(k, 2, 9, d + 1);
      mix(k, 6, 14, 4);
      mix(k, 11, 0, d + 6);
      mix(k, 13, 5, 3);
      break;
    case 3:
      mix(k, 3, 8, d + 5);
      mix(k, 7, 1, 6);
      mix(k, 10, 13, d);
      mix(k, 12, 4, 11);
      break;
    case 4:
      mix(k, 0, 6, d + 2);
      mix(k, 4, 11, 8);
      mix(k, 9, 1, d + 4);
      mix(k, 15, 10, 1);
      break;
    case 5:
      mix(k, 1, 14, d);
      mix(k, 5, 9, 3);
      mix(k, 12, 2, d + 9);
      mix(k, 14, 3, 7);
      break;
    case 6:
      mix(k, 2, 7, d + 3);
      mix(k, 6, 0, 10);
      mix(k, 8, 12, d + 1);
      mix(k, 11, 15, 2);
      break;
    default:
      mix(k, 3, 4, d + 6);
      mix(k, 7, 8, 12);
      mix(k, 10, 5, d + 2);
      mix(k, 13, 11, 4);
      break;
  }
  for (int i = 0; i < 16; ++i) mix(k, i, (i + 15) & 15, 1);
}

u8 Scrambler::next_key_byte() {
  if (key_source_ != nullptr) return key_source_->next_key_byte();
  return static_cast<u8>(plat::random_next());
}

StatusCode Scrambler::scramble(const u8* plain, u32 n, u8* out, u32 out_capacity, u32* out_size) {
  if (plain == nullptr || out == nullptr || out_size == nullptr) return status::kMissingArgument;
  *out_size = scrambled_size(n);
  if (n > 0xFFFFFFFFu - kScrambleHeaderSize) return status::kOutputTooSmall;
  if (out_capacity < n + kScrambleHeaderSize) return status::kOutputTooSmall;

  u8 key[16];
  for (u8& b : key) b = next_key_byte();
  put_u32_le(out, kScrambleTag);
  for (int i = 0; i < 16; ++i) out[4 + i] = key[i];
  xor_walk(plain, n, out + kScrambleHeaderSize, key, true);
  return status::kOk;
}

StatusCode Scrambler::unscramble(const u8* scrambled, u32 n, u8* out, u32 out_capacity, u32* out_size) {
  if (scrambled == nullptr || out == nullptr || out_size == nullptr) {
    return status::kMissingArgument;
  }
  *out_size = plain_size(n);
  // Checked on its own: the wrapped size of a short input must never pass a large capacity.
  if (n < kScrambleHeaderSize) return status::kOutputTooSmall;
  const u32 plain_n = n - kScrambleHeaderSize;
  if (out_capacity < plain_n) return status::kOutputTooSmall;
  if (get_u32_le(scrambled) != kScrambleTag) return status::kBadScrambleHeader;

  u8 key[16];
  for (int i = 0; i < 16; ++i) key[i] = scrambled[4 + i];
  xor_walk(scrambled + kScrambleHeaderSize, plain_n, out, key, false);
  return status::kOk;
}

StatusCode BufferScrambler::scramble_buffer(MemoryFile* source, MemoryFile* destination) {
  if (source == nullptr || destination == nullptr) return status::kMissingArgument;
  if (source == destination) return status::kBadArgument;
  const u32 n = source->buffer_size();
  if (n > 0xFFFFFFFFu - kScrambleHeaderSize) return status::kOutputTooSmall;
  const u32 total = scrambled_size(n);
  StatusCode st = destination->alloc(total);
  if (st != status::kOk) return st;
  if (destination->data() == nullptr || destination->buffer_size() != total) {
    destination->free();
    return status::kOutOfMemory;
  }
  // A source without a buffer is 0 bytes of data: the result is the header alone.
  const u8* plain = n > 0 ? source->data() : g_no_bytes;
  u32 produced = 0;
  st = scramble(plain, n, destination->data(), destination->buffer_size(), &produced);
  if (st != status::kOk) {
    destination->free();
    return st;
  }
  destination->seek(produced);  // the end of the buffer: 16 by design, not a failure
  return status::kOk;
}

StatusCode BufferScrambler::unscramble_buffer(MemoryFile* source, MemoryFile* destination) {
  if (source == nullptr || destination == nullptr) return status::kMissingArgument;
  if (source == destination) return status::kBadArgument;
  const u32 n = source->buffer_size();
  if (n < kScrambleHeaderSize || source->data() == nullptr) {
    destination->free();
    return status::kOutputTooSmall;
  }
  const u32 plain_n = plain_size(n);
  u32 produced = 0;
  if (plain_n == 0) {
    // Only the header: check its tag; the result is an empty destination.
    destination->free();
    return unscramble(source->data(), n, g_no_bytes, 0, &produced);
  }
  StatusCode st = destination->alloc(plain_n);
  if (st != status::kOk || destination->data() == nullptr || destination->buffer_size() != plain_n) {
    destination->free();
    return st != status::kOk ? st : status::kOutOfMemory;
  }
  st = unscramble(source->data(), n, destination->data(), destination->buffer_size(), &produced);
  if (st != status::kOk) {
    destination->free();
    return st;
  }
  destination->seek(produced);  // the end of the buffer: 16 by design, not a failure
  return status::kOk;
}
