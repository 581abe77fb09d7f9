/*
 * Checks a scrambler whose output is a 20-byte header, made of a 4-byte tag and a 16-byte key,
 * followed by the data XORed with a key that is remixed after each full 16-byte block. Scrambler
 * works on raw buffers with stated capacities, BufferScrambler on MemoryFile objects that it sizes
 * or empties itself. FixedKey replaces the random key so that output can be compared byte for
 * byte. unscramble takes the key out of the header, so a scrambled buffer can be read back without
 * a key source.
 */
#include "core/scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/byte_fixtures.h"
#include "core/file.h"
#include "core/heap.h"
#include "platform/system.h"

namespace {

using byte_fixtures::Bytes;
using byte_fixtures::from_hex;

// Hands out a fixed key, then repeats it.
class FixedKey : public ScrambleKeySource {
 public:
  explicit FixedKey(Bytes key) : key_(std::move(key)) {}
  // The modulo starts the key over after its last byte. The key must not be empty, or this divides
  // by zero.
  u8 next_key_byte() override { return key_[next_++ % key_.size()]; }

 private:
  Bytes key_;
  std::size_t next_ = 0;
};

// Sixteen different bytes: 03, 14, 25 hex and so on up to f1, then 02, as 15 * 17 + 3 = 258 is cut
// to 8 bits. A key byte used in the wrong place therefore shows.
Bytes counting_key() {
  Bytes k(16);
  for (int i = 0; i < 16; ++i) k[i] = static_cast<u8>(i * 17 + 3);
  return k;
}

// std::mt19937 gives the same sequence for the same seed on any platform, so a failure can be
// repeated.
Bytes random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<u8>(gen());
  return b;
}

Bytes scramble_with(const Bytes& plain, const Bytes& key) {
  Scrambler s;
  FixedKey source(key);
  // The scrambler gets a plain pointer, so source has to live until scramble has returned.
  s.set_key_source(&source);
  Bytes out(plain.size() + 20);
  u32 size = 0;
  // data() of an empty vector may be null, and a null source can be refused with kMissingArgument.
  // A real address keeps the zero-length case away from that check.
  static const u8 kNothing = 0;
  EXPECT_EQ(s.scramble(plain.empty() ? &kNothing : plain.data(), static_cast<u32>(plain.size()),
                       out.data(), static_cast<u32>(out.size()), &size),
            status::kOk);
  EXPECT_EQ(size, plain.size() + 20);
  return out;
}

void fill_memory(MemoryFile& m, const Bytes& bytes) {
  ASSERT_EQ(m.alloc(static_cast<u32>(bytes.size())), status::kOk);
  if (!bytes.empty()) std::memcpy(m.data(), bytes.data(), bytes.size());
}

Bytes memory_bytes(const MemoryFile& m) {
  if (m.data() == nullptr) return {};
  return Bytes(m.data(), m.data() + m.buffer_size());
}

TEST(Scrambler, HeaderHoldsTagAndTheLowBytesOfTheStandardGenerator) {
  // The classic generator seeded with 1 yields 41, 18467, 6334, 26500, ... (well known values).
  const int expected_rand[16] = {41,    18467, 6334,  26500, 19169, 15724, 11478, 29358,
                                 26962, 24464, 5705,  28145, 23281, 16827, 9961,  491};
  // No key source is set, so the key comes from the platform generator. Seeding has to come right
  // before scramble: one extra draw in between would shift the key bytes.
  plat::random_seed(1);
  Scrambler s;
  const u8 plain[3] = {1, 2, 3};
  u8 out[23];
  u32 size = 0;
  ASSERT_EQ(s.scramble(plain, 3, out, sizeof out, &size), status::kOk);
  EXPECT_EQ(size, 23u);
  EXPECT_EQ(Bytes(out, out + 4), from_hex("17 5a 3b 8c"));  // kScrambleTag, little-endian
  for (int i = 0; i < 16; ++i) {
    // A key byte is the low 8 bits of one draw: 18467 is 4823 hex and gives 23 hex.
    EXPECT_EQ(out[4 + i], static_cast<u8>(expected_rand[i])) << "key byte " << i;
  }
}

TEST(Scrambler, FirstBlockIsPlainXorKey) {
  for (std::size_t n : {1u, 15u, 16u, 17u}) {
    const Bytes plain = random_bytes(n, 7);
    const Bytes key = counting_key();
    const Bytes out = scramble_with(plain, key);
    // The key stands in the header at bytes 4 to 19, in full even for 1 byte of data.
    EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 20), key);
    // Stops at 16, since byte 16 of the n = 17 case already falls under the remixed key.
    for (std::size_t j = 0; j < n && j < 16; ++j) {
      EXPECT_EQ(out[20 + j], plain[j] ^ key[j]) << "n " << n << " byte " << j;
    }
  }
}

// The remix after every 16th byte is driven by the plain byte before that block's last byte:
// changing a driver changes its own byte and the key from the next block on; changing any other
// byte changes only that byte.
TEST(Scrambler, RemixIsDrivenByThePlainByteBeforeEachBlocksLastByte) {
  struct Case {
    std::size_t flipped;
    bool drives;
  } cases[] = {{15, false}, {14, true}, {31, false}, {30, true}, {0, false}, {13, false}};
  const Bytes key = counting_key();
  const Bytes plain = random_bytes(64, 11);
  const Bytes base = scramble_with(plain, key);
  for (const Case& c : cases) {
    Bytes changed = plain;
    // 5A hex changes bit 1, one of the low three bits that pick the remix rule, so a flipped
    // driver picks another rule.
    changed[c.flipped] ^= 0x5A;
    const Bytes out = scramble_with(changed, key);
    // The output position where the following block starts: 20 + 1 * 16 = 36 for byte 14, 20 + 2 *
    // 16 = 52 for byte 30.
    const std::size_t next_block = 20 + (c.flipped / 16 + 1) * 16;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (i == 20 + c.flipped) {
        EXPECT_NE(out[i], base[i]) << "flipped " << c.flipped;
      } else if (!c.drives || i < next_block) {
        EXPECT_EQ(out[i], base[i]) << "flipped " << c.flipped << " byte " << i;
      }
    }
    // Past a flipped driver the block is compared as a whole, because single bytes of two
    // different keys may still be equal.
    if (c.drives) {
      EXPECT_NE(Bytes(out.begin() + next_block, out.begin() + next_block + 16),
                Bytes(base.begin() + next_block, base.begin() + next_block + 16))
          << "flipped " << c.flipped;
    }
  }
}

// Frozen forever: files written by earlier builds must stay readable. The data drives all eight
// remix rules (its bytes 14, 30, ..., 142 have every value of the low three bits).
TEST(Scrambler, GoldenVector) {
  Bytes plain(150);
  for (std::size_t j = 0; j < plain.size(); ++j) plain[j] = static_cast<u8>(j * 13 + 5);
  // 9 * m has the low three bits of m, so m = 0 to 7 gives the values 0 to 7 and m = 8 gives 0
  // again. The last driver stands at 14 + 128 = 142, and the 6 bytes from 144 on use the key of
  // the ninth remix.
  for (int m = 0; m < 9; ++m) plain[14 + 16 * m] = static_cast<u8>(0x40 + 9 * m);
  const Bytes golden = from_hex(
      "175a3b8c031425364758697a8b9cadbecfe0f10206063a1a7e1e3a1ae6e62a2a"
      "6e4eb1caf3d98e64e949ea74edf8377b9eae08dc989b34e82fb0d3651ad00c7f"
      "7a421c0dd64ff9073b5f9f12074f26b6ff4af831e829ada422c33198be03fd39"
      "9820167478cbf399bf6abc6851439356dd85c3be312b49504a7a0f15cf163630"
      "82b1eca96372fa4e0fb55da4acd467dccd820801d593a899a5a66cd10e18f084"
      "0c8896d0427b3efb2dab");
  const Bytes out = scramble_with(plain, counting_key());
  EXPECT_EQ(out, golden);

  // No key source is set here: the key has to come out of the golden header.
  Scrambler s;
  Bytes back(plain.size());
  u32 size = 0;
  ASSERT_EQ(s.unscramble(golden.data(), static_cast<u32>(golden.size()), back.data(),
                         static_cast<u32>(back.size()), &size),
            status::kOk);
  EXPECT_EQ(back, plain);
}

// A degenerate remix would let long runs of one byte (zero-filled tables of a save file) show
// the key repeating block after block.
TEST(Scrambler, EqualPlainBytesDoNotShowARepeatingKey) {
  for (int value : {0x00, 0x07, 0xFF}) {
    const Bytes plain(16 * 256, static_cast<u8>(value));
    const Bytes out = scramble_with(plain, Bytes(16, 0));
    std::set<Bytes> blocks;
    for (std::size_t b = 0; b < 256; ++b) {
      // With equal plain bytes, two equal output blocks would mean that two blocks had the same
      // key, so the set has to end up with 256 members.
      blocks.insert(Bytes(out.begin() + 20 + b * 16, out.begin() + 36 + b * 16));
    }
    EXPECT_EQ(blocks.size(), 256u) << "value " << value;
  }
}

TEST(Scrambler, RoundTrips) {
  // The small sizes sit around the block edges: 15 is the first with a driver byte but no finished
  // block, 16 finishes a block, and 17 has one byte under the remixed key.
  for (std::size_t n : {0u, 1u, 14u, 15u, 16u, 17u, 31u, 32u, 33u, 59300u, 3136000u}) {
    const Bytes plain = random_bytes(n, static_cast<unsigned>(n));
    Scrambler s;
    Bytes out(n + 20);
    u32 size = 0;
    static const u8 kNothing = 0;
    const u8* p = n ? plain.data() : &kNothing;
    ASSERT_EQ(s.scramble(p, static_cast<u32>(n), out.data(), static_cast<u32>(out.size()), &size),
              status::kOk);
    Bytes back(n + 1, 0xEE);  // one spare byte that must stay untouched
    u32 back_size = 0;
    ASSERT_EQ(s.unscramble(out.data(), size, back.data(), static_cast<u32>(n), &back_size),
              status::kOk)
        << n;
    EXPECT_EQ(back_size, n);
    EXPECT_EQ(back[n], 0xEE);
    back.resize(n);
    EXPECT_EQ(back, plain) << n;

    // The same through the buffer form, which is how the engine calls it.
    BufferScrambler bs;
    MemoryFile src, scrambled, plain_again;
    fill_memory(src, plain);
    ASSERT_EQ(bs.scramble_buffer(&src, &scrambled), status::kOk) << n;
    EXPECT_EQ(scrambled.buffer_size(), n + 20);
    // The position is left at the end of the data, not at its start.
    EXPECT_EQ(scrambled.tell(), n + 20);
    ASSERT_EQ(bs.unscramble_buffer(&scrambled, &plain_again), status::kOk) << n;
    EXPECT_EQ(plain_again.buffer_size(), n);
    EXPECT_EQ(plain_again.tell(), n);
    EXPECT_EQ(memory_bytes(plain_again), plain) << n;
  }
}

TEST(Scrambler, TwoScramblesDifferButBothUnscramble) {
  // The fixed seed makes the run repeatable; the second scramble draws its key further along the
  // same sequence, so the two keys differ.
  plat::random_seed(12345);
  const Bytes plain = random_bytes(40, 3);
  BufferScrambler bs;
  MemoryFile src, a, b, back;
  fill_memory(src, plain);
  ASSERT_EQ(bs.scramble_buffer(&src, &a), status::kOk);
  ASSERT_EQ(bs.scramble_buffer(&src, &b), status::kOk);
  EXPECT_NE(memory_bytes(a), memory_bytes(b));
  ASSERT_EQ(bs.unscramble_buffer(&a, &back), status::kOk);
  EXPECT_EQ(memory_bytes(back), plain);
  ASSERT_EQ(bs.unscramble_buffer(&b, &back), status::kOk);
  EXPECT_EQ(memory_bytes(back), plain);
}

TEST(Scrambler, SizesWrapBelowTheHeader) {
  Scrambler s;
  EXPECT_EQ(s.scrambled_size(0), 20u);
  EXPECT_EQ(s.plain_size(20), 0u);
  // 10 - 20 wraps to 2^32 - 10. A caller has to make sure of at least 20 bytes before using this
  // size.
  EXPECT_EQ(s.plain_size(10), 0xFFFFFFF6u);
}

TEST(Scrambler, StatusCodes) {
  Scrambler s;
  const Bytes good = scramble_with(from_hex("01 02 03"), counting_key());  // 23 bytes
  u8 buf[64];
  u32 size = 0;
  EXPECT_EQ(s.scramble(nullptr, 1, buf, 64, &size), status::kMissingArgument);
  EXPECT_EQ(s.scramble(buf, 1, nullptr, 64, &size), status::kMissingArgument);
  EXPECT_EQ(s.scramble(buf, 1, buf + 1, 63, nullptr), status::kMissingArgument);

  size = 0;
  EXPECT_EQ(s.scramble(buf, 10, buf + 10, 29, &size), status::kOutputTooSmall);
  EXPECT_EQ(size, 30u);  // the size needed is reported
  // Too large to be held with its header at all: refused before anything is written.
  EXPECT_EQ(s.scramble(buf, 0xFFFFFFF0u, buf + 10, 54, &size), status::kOutputTooSmall);

  EXPECT_EQ(s.unscramble(nullptr, 23, buf, 64, &size), status::kMissingArgument);
  EXPECT_EQ(s.unscramble(good.data(), 23, nullptr, 64, &size), status::kMissingArgument);
  EXPECT_EQ(s.unscramble(good.data(), 23, buf, 64, nullptr), status::kMissingArgument);
  EXPECT_EQ(s.unscramble(good.data(), 23, buf, 2, &size), status::kOutputTooSmall);
  EXPECT_EQ(size, 3u);
  // Shorter than the header: refused even when the caller offers a capacity as large as the
  // wrapped size.
  EXPECT_EQ(s.unscramble(good.data(), 10, buf, 0xFFFFFFFFu, &size), status::kOutputTooSmall);
  EXPECT_EQ(s.unscramble(good.data(), 19, buf, 0xFFFFFFFFu, &size), status::kOutputTooSmall);

  // One flipped bit in any of the four tag bytes is enough for the input to be refused.
  for (int i = 0; i < 4; ++i) {
    Bytes bad = good;
    bad[i] ^= 0x01;
    EXPECT_EQ(s.unscramble(bad.data(), 23, buf, 64, &size), status::kBadScrambleHeader) << i;
  }
  // The header alone: only the tag is checked, nothing is written.
  buf[0] = 0xEE;
  EXPECT_EQ(s.unscramble(good.data(), 20, buf, 0, &size), status::kOk);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(buf[0], 0xEE);
}

TEST(BufferScrambler, ZeroBytesOfDataRoundTripThroughAHeaderOnlyFile) {
  BufferScrambler bs;
  MemoryFile empty, scrambled, back;
  ASSERT_EQ(bs.scramble_buffer(&empty, &scrambled), status::kOk);
  ASSERT_EQ(scrambled.buffer_size(), 20u);
  EXPECT_EQ(scrambled.tell(), 20u);
  EXPECT_EQ(Bytes(scrambled.data(), scrambled.data() + 4), from_hex("17 5a 3b 8c"));
  fill_memory(back, from_hex("aa bb"));  // earlier contents must not survive
  EXPECT_EQ(bs.unscramble_buffer(&scrambled, &back), status::kOk);
  EXPECT_EQ(back.buffer_size(), 0u);
  // An empty result is a null buffer, not a buffer that merely reports size 0.
  EXPECT_EQ(back.data(), nullptr);
  EXPECT_EQ(back.tell(), 0u);
}

TEST(BufferScrambler, ArgumentErrors) {
  BufferScrambler bs;
  MemoryFile m;
  fill_memory(m, Bytes(30, 1));
  EXPECT_EQ(bs.scramble_buffer(nullptr, &m), status::kMissingArgument);
  EXPECT_EQ(bs.scramble_buffer(&m, nullptr), status::kMissingArgument);
  EXPECT_EQ(bs.unscramble_buffer(nullptr, &m), status::kMissingArgument);
  EXPECT_EQ(bs.unscramble_buffer(&m, nullptr), status::kMissingArgument);
  // One object as both source and destination would free the source before reading it.
  EXPECT_EQ(bs.scramble_buffer(&m, &m), status::kBadArgument);
  EXPECT_EQ(bs.unscramble_buffer(&m, &m), status::kBadArgument);
  // Neither refusal has freed or resized m.
  EXPECT_EQ(m.buffer_size(), 30u);
}

TEST(BufferScrambler, ShortSourcesAreRefusedBeforeAnyAllocation) {
  for (std::size_t n : {0u, 1u, 10u, 19u}) {
    BufferScrambler bs;
    MemoryFile src, dst;
    fill_memory(src, Bytes(n, 0x17));
    // dst starts with contents, so the checks at the end show that a refusal empties it.
    fill_memory(dst, from_hex("01 02 03"));
    // Armed after both fills, because filling may allocate and would use up the failure.
    heap::fail_nth_allocation(1);
    EXPECT_EQ(bs.unscramble_buffer(&src, &dst), status::kOutputTooSmall) << n;
    // Nothing was allocated: the armed failure is still waiting for the next allocation.
    void* probe = heap::alloc(8);
    EXPECT_EQ(probe, nullptr) << n;
    heap::release(probe);
    heap::fail_nth_allocation(0);
    EXPECT_EQ(dst.data(), nullptr) << n;  // no unfilled or stale bytes reach the caller
    EXPECT_EQ(dst.buffer_size(), 0u) << n;
  }
}

TEST(BufferScrambler, ForeignTagFreesTheDestination) {
  BufferScrambler bs;
  MemoryFile src, scrambled, dst;
  fill_memory(src, random_bytes(50, 5));
  ASSERT_EQ(bs.scramble_buffer(&src, &scrambled), status::kOk);
  // Changes the last of the four tag bytes. dst was empty before the call, so a buffer found in it
  // afterwards would be one the refused call left behind.
  scrambled.data()[3] ^= 0x80;
  EXPECT_EQ(bs.unscramble_buffer(&scrambled, &dst), status::kBadScrambleHeader);
  EXPECT_EQ(dst.data(), nullptr);
  EXPECT_EQ(dst.buffer_size(), 0u);
}

TEST(BufferScrambler, FailedAllocationIsReported) {
  BufferScrambler bs;
  MemoryFile src, dst, back;
  fill_memory(src, random_bytes(50, 5));
  heap::fail_nth_allocation(1);
  EXPECT_EQ(bs.scramble_buffer(&src, &dst), status::kOutOfMemory);
  heap::fail_nth_allocation(0);
  EXPECT_EQ(dst.data(), nullptr);
  // The failed call left src and dst usable: the same pair succeeds once the failure is disarmed.
  ASSERT_EQ(bs.scramble_buffer(&src, &dst), status::kOk);
  heap::fail_nth_allocation(1);
  EXPECT_EQ(bs.unscramble_buffer(&dst, &back), status::kOutOfMemory);
  heap::fail_nth_allocation(0);
  EXPECT_EQ(back.data(), nullptr);
}

TEST(BufferScrambler, FixtureFiles) {
  const auto cases = byte_fixtures::load_hex_cases(std::string(TEST_FIXTURE_DIR) +
                                                   "/unscramble/files.hex");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    BufferScrambler bs;
    MemoryFile src, dst;
    fill_memory(src, c.bytes);
    EXPECT_EQ(bs.unscramble_buffer(&src, &dst), c.status) << c.name;
    if (c.status == status::kOk) {
      // A good file is 20 bytes longer than its data. Refused files skip this subtraction, where a
      // length below 20 would wrap.
      EXPECT_EQ(dst.buffer_size(), c.bytes.size() - 20) << c.name;
    } else {
      EXPECT_EQ(dst.data(), nullptr) << c.name;
    }
  }
}

TEST(BufferScrambler, SeventeenByteFixtureHoldsItsText) {
  const auto cases = byte_fixtures::load_hex_cases(std::string(TEST_FIXTURE_DIR) +
                                                   "/unscramble/files.hex");
  for (const auto& c : cases) {
    if (c.name != "seventeen_bytes") continue;
    BufferScrambler bs;
    MemoryFile src, dst;
    fill_memory(src, c.bytes);
    ASSERT_EQ(bs.unscramble_buffer(&src, &dst), status::kOk);
    // The length is passed explicitly, because the buffer holds the characters without a closing
    // NUL.
    const std::string text(reinterpret_cast<const char*>(dst.data()), dst.buffer_size());
    // 17 characters, so the final "!" is the first byte under the remixed key, and the "e" at
    // index 14 drives that remix.
    EXPECT_EQ(text, "hello, scrambler!");
    return;
  }
  FAIL() << "fixture seventeen_bytes missing";
}

}  // namespace
