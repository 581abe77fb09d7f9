/*
 * Tests building and reading of pack archives: a count, 12-byte little-endian records of id,
 * offset and size, the NUL-terminated names, then the data. Builder tests go from begin_build
 * through adding entries to begin_write and write_next_entry, or to write_all, and compare the
 * file with bytes laid out by hand. Reader tests open such files and check lookups, reads and
 * status codes, with reference_read as a second, simpler parser to judge accepted and refused
 * input. Some tests arm heap::fail_nth_allocation, a setting outside the archive objects, so they
 * set it back to 0 before going on.
 */
#include "core/pack_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/byte_fixtures.h"
#include "core/file.h"
#include "core/heap.h"
#include "platform/file.h"

namespace {

using byte_fixtures::Bytes;
using byte_fixtures::from_hex;
using byte_fixtures::read_file;
using byte_fixtures::TempFolder;
using byte_fixtures::write_file;

// Returns void because gtest's ASSERT macros need that. A failed alloc therefore ends only this
// helper, and the calling test carries on with an unfilled file.
void fill_memory(MemoryFile& m, const Bytes& bytes) {
  ASSERT_EQ(m.alloc(static_cast<u32>(bytes.size())), status::kOk);
  // An empty vector may give a null data pointer, which memcpy must not receive even for a length
  // of 0.
  if (!bytes.empty()) std::memcpy(m.data(), bytes.data(), bytes.size());
}

// Copies the whole buffer, so a comparison checks the length as well as the content. A file with
// no buffer counts as empty, which avoids building a range from a null pointer.
Bytes memory_bytes(const MemoryFile& m) {
  if (m.data() == nullptr) return {};
  return Bytes(m.data(), m.data() + m.buffer_size());
}

// Counts up from first and wraps after 0xFF. pattern(10, 0x10) gives 10..19 and pattern(20, 0x40)
// gives 40..53 in hex. The two ranges share no value, so data read from the wrong entry or one
// byte off cannot compare equal.
Bytes pattern(std::size_t n, u8 first) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<u8>(first + i);
  return b;
}

// Writes the low byte first whatever the host's byte order: 276 (0x114) becomes 14 01 00 00.
void append_u32(Bytes& b, u32 v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
}

// The directory as a byte-by-byte reader sees it: the count; N <= (size - 4) / 13; the records,
// each of whose data must lie inside the file; then each name read one byte at a time into a
// 260-byte field (no NUL within 260 bytes, or the end of the file, fails).
struct Reference {
  // Stays kOk unless a check fails. After a failure the vectors may be partly filled, so only the
  // status may be used then; on success both hold one element per entry, in file order.
  StatusCode status = status::kOk;
  std::vector<std::string> names;
  std::vector<PackEntry> entries;
};

// Follows the format with plain indexing and no buffering, so that it shares no logic with
// PackArchive. The order of the checks matters: each one makes the reads after it stay inside f,
// and it also decides which status a file with several faults gets.
Reference reference_read(const Bytes& f) {
  Reference r;
  auto u32_at = [&](std::size_t p) {
    // Each byte is widened to u32 before the shift; a u8 would be promoted to signed int, where
    // shifting a high byte by 24 reaches the sign bit. The caller must make sure that p + 3 is
    // inside the file.
    return static_cast<u32>(f[p]) | static_cast<u32>(f[p + 1]) << 8 |
           static_cast<u32>(f[p + 2]) << 16 | static_cast<u32>(f[p + 3]) << 24;
  };
  if (f.size() < 4) return r.status = status::kOutOfMemory, r;
  const u32 n = u32_at(0);
  if (n == 0) return r.status = status::kBadArgument, r;
  // An entry takes at least 13 bytes: its 12-byte record and the NUL of an empty name. Dividing
  // the file size instead of multiplying n avoids overflow, and passing this check means all n
  // records lie inside the file, so the loop below needs no bounds test.
  if (n > (f.size() - 4) / 13) return r.status = status::kOutOfMemory, r;
  std::size_t pos = 4;
  for (u32 i = 0; i < n; ++i, pos += 12) {
    PackEntry e{u32_at(pos), u32_at(pos + 4), u32_at(pos + 8)};
    // The sum is taken in 64 bits because it can wrap in 32: offset 0xFFFFFFFF with size 2 would
    // come out as 1 and pass. Data that ends exactly at the end of the file is accepted.
    if (static_cast<u64>(e.offset) + e.size > f.size()) r.status = status::kOutOfMemory;
    r.entries.push_back(e);
  }
  if (r.status != status::kOk) return r;
  // The names start where the last record ended, so pos carries over from the loop above: with two
  // entries it is 4 + 24 = 28 here.
  for (u32 i = 0; i < n; ++i) {
    std::string name;
    bool ended = false;
    for (int k = 0; k < 260; ++k) {
      if (pos >= f.size()) break;  // end of the file
      const char c = static_cast<char>(f[pos++]);
      if (c == '\0') {
        ended = true;
        break;
      }
      name.push_back(c);
    }
    // Reached without a NUL in two ways, the end of the file or 260 bytes used up. The longest
    // name that passes has 259 characters, since its NUL must be the 260th byte.
    if (!ended) return r.status = status::kOutOfMemory, r;
    r.names.push_back(name);
  }
  return r;
}

// Checks one open against the reference. The caller passes the status it got from open, and bytes
// must be exactly what the opened file held; what labels the case in failure messages, as many
// cases run through here.
void expect_matches_reference(PackArchive& pack, StatusCode st, const Bytes& bytes,
                              const std::string& what) {
  const Reference ref = reference_read(bytes);
  EXPECT_EQ(st, ref.status) << what;
  if (st != status::kOk) {
    EXPECT_EQ(pack.count(), 0) << what;  // a failed open leaves an empty directory
    PackEntry e;
    EXPECT_EQ(pack.entry_info("a", &e), status::kNoDirectory) << what;
    return;
  }
  // An assertion rather than an expectation, because the loop below indexes the reference vectors
  // with the archive's count.
  ASSERT_EQ(pack.count(), static_cast<int>(ref.names.size())) << what;
  for (int i = 0; i < pack.count(); ++i) {
    EXPECT_EQ(pack.entry_name(i), ref.names[i]) << what;
    EXPECT_EQ(pack.entry(i)->id, ref.entries[i].id) << what;
    EXPECT_EQ(pack.entry(i)->offset, ref.entries[i].offset) << what;
    EXPECT_EQ(pack.entry(i)->size, ref.entries[i].size) << what;
  }
}

// Builds the two-entry archive: "a" of 10 bytes (id 7), "bc" of 20 bytes (id 9).
StatusCode build_two(const std::string& path) {
  // The checks here are EXPECT and not ASSERT because the function returns a value. m1 and m2 live
  // until write_all has returned, so their data is there for the whole build.
  PackArchive b;
  MemoryFile m1, m2;
  fill_memory(m1, pattern(10, 0x10));
  fill_memory(m2, pattern(20, 0x40));
  EXPECT_EQ(b.begin_build(2), status::kOk);
  EXPECT_EQ(b.add_memory_entry("a", &m1, 7), status::kOk);
  EXPECT_EQ(b.add_memory_entry("bc", &m2, 9), status::kOk);
  return b.write_all(path.c_str());
}

// The same archive as build_two writes, put together without the builder. The data starts at 4 + 2
// * 12 + 5 = 33 and the second entry at 33 + 10 = 43, so any change to build_two's names, sizes or
// ids must be repeated here.
Bytes two_entry_file() {
  Bytes f = from_hex(
      "02000000"                     // two entries
      "07000000 21000000 0a000000"   // id 7, offset 33, size 10
      "09000000 2b000000 14000000"   // id 9, offset 43, size 20
      "6100 626300");                // names
  const Bytes d1 = pattern(10, 0x10), d2 = pattern(20, 0x40);
  f.insert(f.end(), d1.begin(), d1.end());
  f.insert(f.end(), d2.begin(), d2.end());
  return f;
}

TEST(PackBuilder, TwoEntriesGiveTheDocumentedBytes) {
  TempFolder dir;
  ASSERT_EQ(build_two(dir.engine("two.pck")), status::kOk);
  const Bytes file = read_file(dir.file("two.pck"));
  ASSERT_EQ(file.size(), 63u);  // 4 + 24 directory bytes, 5 name bytes, 30 data bytes
  EXPECT_EQ(file, two_entry_file());
  // The archive is written under a .part name first; none may remain after a successful build.
  EXPECT_FALSE(std::filesystem::exists(dir.file("two.pck.part")));
}

TEST(PackBuilder, RoundTripThroughTheReader) {
  TempFolder dir;
  ASSERT_EQ(build_two(dir.engine("two.pck")), status::kOk);
  PackArchive pack;
  ASSERT_EQ(pack.open(dir.engine("two.pck").c_str()), status::kOk);
  ASSERT_EQ(pack.count(), 2);
  EXPECT_STREQ(pack.entry_name(0), "a");
  EXPECT_STREQ(pack.entry_name(1), "bc");
  EXPECT_EQ(pack.find_by_id(7), 0);
  EXPECT_EQ(pack.find_by_id(9), 1);
  EXPECT_EQ(pack.find_by_id(8), -1);

  PackEntry e{};
  ASSERT_EQ(pack.entry_info_by_id(9, &e), status::kOk);
  EXPECT_EQ(e.id, 9u);
  EXPECT_EQ(e.offset, 43u);
  EXPECT_EQ(e.size, 20u);

  MemoryFile m;
  // The query's case differs from the stored "bc", so this also covers case folding in load_entry.
  ASSERT_EQ(pack.load_entry("BC", &m), status::kOk);
  EXPECT_EQ(memory_bytes(m), pattern(20, 0x40));
  // Loads 10 bytes into the object that just held 20. The comparison covers the length, so a
  // buffer that kept its old size would fail.
  ASSERT_EQ(pack.load_entry_by_id(7, &m), status::kOk);
  EXPECT_EQ(memory_bytes(m), pattern(10, 0x10));
}

// Written by hand, so that a fault shared by the builder and the reader cannot hide.
TEST(PackReader, HandWrittenArchive) {
  // The layout adds up as 4 + 36 bytes of directory and 14 + 6 + 3 bytes of names, which puts the
  // first data at 63 (0x3f). The empty entry has the same offset as the one after it, 66, which is
  // valid because it takes no bytes.
  TempFolder dir;
  const Bytes file = from_hex(
      "03000000"
      "0b000000 3f000000 03000000"  // id 11, "voice\a01.ogg" at 63, 3 bytes
      "00000000 42000000 00000000"  // id 0, "empty" at 66, 0 bytes
      "16000000 42000000 02000000"  // id 22, ア (83 41) at 66, 2 bytes
      "766f6963655c6130312e6f676700"  // voice\a01.ogg
      "656d70747900"                  // empty
      "834100"                        // ア
      "414243"
      "5859");
  write_file(dir.file("hand.pck"), file);
  PackArchive pack;
  ASSERT_EQ(pack.open(dir.engine("hand.pck").c_str()), status::kOk);
  ASSERT_EQ(pack.count(), 3);
  EXPECT_STREQ(pack.entry_name(0), "voice\\a01.ogg");
  EXPECT_STREQ(pack.entry_name(1), "empty");
  EXPECT_STREQ(pack.entry_name(2), "\x83\x41");

  u8 buf[8];
  std::memset(buf, 0, sizeof buf);
  ASSERT_EQ(pack.read_entry_into("VOICE\\A01.OGG", buf, sizeof buf), status::kOk);
  EXPECT_EQ(Bytes(buf, buf + 3), from_hex("414243"));
  // The buffer size given equals the entry size, the smallest that must be accepted.
  ASSERT_EQ(pack.read_entry_by_id(22, buf, 2), status::kOk);
  EXPECT_EQ(Bytes(buf, buf + 2), from_hex("5859"));
  PackEntry e{};
  ASSERT_EQ(pack.entry_info("empty", &e), status::kOk);
  EXPECT_EQ(e.size, 0u);
}

TEST(PackReader, Lookups) {
  TempFolder dir;
  PackArchive b;
  MemoryFile m;
  fill_memory(m, from_hex("01"));
  // Room for four, while five entries follow, so the last add also needs the tables to grow.
  ASSERT_EQ(b.begin_build(4), status::kOk);
  const struct {
    const char* name;
    u32 id;
  } entries[] = {{"a.eog", 1}, {"dup", 2}, {"dup", 3}, {"\x83\x41", 4}, {"se\\Ring.wav", 2}};
  // The builder accepts a repeated name and a repeated id; which of them a lookup returns is
  // settled by the order of adding.
  for (const auto& en : entries) ASSERT_EQ(b.add_memory_entry(en.name, &m, en.id), status::kOk);
  ASSERT_EQ(b.write_all(dir.engine("look.pck").c_str()), status::kOk);

  PackArchive pack;
  ASSERT_EQ(pack.open(dir.engine("look.pck").c_str()), status::kOk);
  const struct {
    const char* query;
    int index;
  } cases[] = {
      {"a.eog", 0},       {"A.EOG", 0},          {"A.eoG", 0},  {"dup", 1}, {"DUP", 1},
      {"\x83\x41", 3},    {"\x83\x61", -1},      // the trail byte is never folded
      {"SE\\RING.WAV", 4}, {"a.eo", -1},         {"a.eogx", -1}, {"", -1},  {nullptr, -1},
  };
  // "a.eo" and "a.eogx" make sure that neither a prefix nor a longer name matches. An empty or
  // null query gives -1 like any unknown name.
  for (const auto& c : cases) {
    EXPECT_EQ(pack.find_by_name(c.query), c.index) << (c.query ? c.query : "(null)");
  }
  EXPECT_EQ(pack.find_by_id(2), 1);  // duplicates give the first
  // The second "dup" is hidden from a lookup by name but can still be reached through its own id.
  EXPECT_EQ(pack.find_by_id(3), 2);
  EXPECT_EQ(pack.find_by_id(99), -1);
}

TEST(PackReader, EntryInfoCodes) {
  TempFolder dir;
  ASSERT_EQ(build_two(dir.engine("two.pck")), status::kOk);
  PackArchive none;
  PackEntry e{};
  // Without a directory the info calls give kNoDirectory, while the read and load calls give
  // kNoTables in the same state. Code that tells these cases apart must know which group it
  // called.
  EXPECT_EQ(none.entry_info("a", &e), status::kNoDirectory);
  EXPECT_EQ(none.entry_info_by_id(7, &e), status::kNoDirectory);

  PackArchive pack;
  ASSERT_EQ(pack.open(dir.engine("two.pck").c_str()), status::kOk);
  EXPECT_EQ(pack.entry_info("a", nullptr), status::kMissingArgument);
  EXPECT_EQ(pack.entry_info_by_id(7, nullptr), status::kMissingArgument);
  // An unknown name or id gives the same code as a missing archive file, so kOpenFailed alone does
  // not tell which of the two happened.
  EXPECT_EQ(pack.entry_info("zz", &e), status::kOpenFailed);
  EXPECT_EQ(pack.entry_info_by_id(8, &e), status::kOpenFailed);
  ASSERT_EQ(pack.entry_info("A", &e), status::kOk);
  EXPECT_EQ(e.id, 7u);
  EXPECT_EQ(e.offset, 33u);
  EXPECT_EQ(e.size, 10u);

  // After a failed open the directory is gone again.
  EXPECT_EQ(pack.open(dir.engine("missing.pck").c_str()), status::kOpenFailed);
  EXPECT_EQ(pack.entry_info("a", &e), status::kNoDirectory);
}

TEST(PackReader, ReadEntryCodes) {
  TempFolder dir;
  ASSERT_EQ(build_two(dir.engine("two.pck")), status::kOk);
  u8 buf[32];
  PackArchive none;
  MemoryFile m;
  EXPECT_EQ(none.read_entry_into("a", buf, 32), status::kNoTables);
  EXPECT_EQ(none.read_entry_by_id(7, buf, 32), status::kNoTables);
  EXPECT_EQ(none.load_entry("a", &m), status::kNoTables);
  EXPECT_EQ(none.load_entry_by_id(7, &m), status::kNoTables);

  PackArchive pack;
  ASSERT_EQ(pack.open(dir.engine("two.pck").c_str()), status::kOk);
  EXPECT_EQ(pack.read_entry_into("a", nullptr, 32), status::kMissingArgument);
  EXPECT_EQ(pack.read_entry_by_id(7, nullptr, 32), status::kMissingArgument);
  EXPECT_EQ(pack.load_entry("a", nullptr), status::kMissingArgument);
  EXPECT_EQ(pack.load_entry_by_id(7, nullptr), status::kMissingArgument);
  EXPECT_EQ(pack.read_entry_into("x", buf, 32), status::kOpenFailed);
  EXPECT_EQ(pack.read_entry_by_id(1, buf, 32), status::kOpenFailed);
  EXPECT_EQ(pack.load_entry("x", &m), status::kOpenFailed);
  EXPECT_EQ(pack.load_entry_by_id(1, &m), status::kOpenFailed);

  // One byte short: refused, and the buffer is not touched.
  std::memset(buf, 0xCC, sizeof buf);
  // "bc" has 20 bytes. The same shortage has a different code for each lookup: kSeekFailed by
  // name, kBufferTooSmallById by id.
  EXPECT_EQ(pack.read_entry_into("bc", buf, 19), status::kSeekFailed);
  EXPECT_EQ(pack.read_entry_by_id(9, buf, 19), status::kBufferTooSmallById);
  EXPECT_EQ(Bytes(buf, buf + 32), Bytes(32, 0xCC));
  ASSERT_EQ(pack.read_entry_into("bc", buf, 20), status::kOk);
  EXPECT_EQ(Bytes(buf, buf + 20), pattern(20, 0x40));
  // The byte after the entry keeps its fill value, so a read writes the entry's size and not the
  // size of the buffer.
  EXPECT_EQ(buf[20], 0xCC);
  // Valid indexes are 0 and 1; 2 is the first one past the end.
  EXPECT_EQ(pack.read_entry(2, buf), status::kBadArgument);
  EXPECT_EQ(pack.read_entry(-1, buf), status::kBadArgument);
}

TEST(PackReader, MalformedArchivesFromTheFixtureTable) {
  TempFolder dir;
  const auto cases = byte_fixtures::load_hex_cases(std::string(TEST_FIXTURE_DIR) +
                                                   "/pack_directory/archives.hex");
  // Without a minimum, a table that loaded empty would let the loop run zero times and the test
  // pass.
  ASSERT_GE(cases.size(), 10u);
  for (const auto& c : cases) {
    write_file(dir.file("case.pck"), c.bytes);
    PackArchive pack;
    const StatusCode st = pack.open(dir.engine("case.pck").c_str());
    // Two separate judgements: the status recorded in the table, then the one reference_read works
    // out from the bytes. A mistake in either source shows up as a disagreement.
    EXPECT_EQ(st, c.status) << c.name;
    expect_matches_reference(pack, st, c.bytes, c.name);
  }
}

TEST(PackReader, FixtureEntriesReadBack) {
  TempFolder dir;
  const auto cases = byte_fixtures::load_hex_cases(std::string(TEST_FIXTURE_DIR) +
                                                   "/pack_directory/archives.hex");
  for (const auto& c : cases) {
    if (c.name != "two_entries_mixed_case") continue;
    write_file(dir.file("case.pck"), c.bytes);
    PackArchive pack;
    ASSERT_EQ(pack.open(dir.engine("case.pck").c_str()), status::kOk);
    u8 buf[2];
    ASSERT_EQ(pack.read_entry_into("a.eog", buf, 2), status::kOk);
    EXPECT_EQ(Bytes(buf, buf + 2), from_hex("6869"));
    ASSERT_EQ(pack.read_entry_by_id(8, buf, 1), status::kOk);
    EXPECT_EQ(buf[0], 0x21);
    return;
  }
  // Reached only if no case had the name, because the loop returns after checking it. Renaming the
  // fixture thus fails the test instead of skipping it.
  FAIL() << "fixture two_entries_mixed_case missing";
}

// A name takes at most 259 bytes and its NUL. Around that limit, and with the file ending at every
// point, the buffered reader gives what a byte-wise reader gives.
TEST(PackReader, NameLimitAndEveryTruncationMatchByteWiseReading) {
  TempFolder dir;
  for (std::size_t len : {258u, 259u, 260u, 261u}) {
    Bytes f;
    append_u32(f, 1);
    append_u32(f, 1);
    // The data offset: 4 bytes of count, 12 of record, then the name and its NUL. For 259
    // characters that is 276, and the one data byte is the last of the file, so only the name's
    // length can cause a refusal.
    append_u32(f, static_cast<u32>(16 + len + 1));
    append_u32(f, 1);
    f.insert(f.end(), len, 'n');
    f.push_back(0);
    f.push_back('d');
    write_file(dir.file("long.pck"), f);
    PackArchive pack;
    const StatusCode st = pack.open(dir.engine("long.pck").c_str());
    EXPECT_EQ(st, len <= 259 ? status::kOk : status::kOutOfMemory) << len;
    expect_matches_reference(pack, st, f, "name length " + std::to_string(len));
  }

  Bytes full = two_entry_file();
  // Every cut short of the full 63 bytes must fail, though for different reasons: below 4 there is
  // no count, up to 29 the two entries do not fit the 13-byte minimum, and from 30 to 62 the
  // second entry's data ends past the file.
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    const Bytes part(full.begin(), full.begin() + cut);
    write_file(dir.file("cut.pck"), part);
    PackArchive pack;
    const StatusCode st = pack.open(dir.engine("cut.pck").c_str());
    expect_matches_reference(pack, st, part, "cut at " + std::to_string(cut));
    EXPECT_EQ(st, cut == full.size() ? status::kOk : status::kOutOfMemory) << cut;
  }
}

// The count is checked against the file before anything is allocated for it.
TEST(PackReader, HugeCountFailsBeforeAllocating) {
  TempFolder dir;
  Bytes f(100, 0);
  // The count is 0xFFFFFFFF, while 100 bytes have room for at most (100 - 4) / 13 = 7 entries.
  f[0] = f[1] = f[2] = f[3] = 0xFF;
  write_file(dir.file("huge.pck"), f);
  PackArchive pack;
  // The path is set before the failure is armed, so that nothing set_path might allocate can use
  // it up.
  ASSERT_EQ(pack.set_path(dir.engine("huge.pck").c_str()), status::kOk);
  heap::fail_nth_allocation(1);
  // A refused count and a failed allocation give the same status, so this line alone does not show
  // which one happened. The probe below does.
  EXPECT_EQ(pack.read_directory(), status::kOutOfMemory);
  void* probe = heap::alloc(8);  // still armed: read_directory allocated nothing
  EXPECT_EQ(probe, nullptr);
  heap::release(probe);
  heap::fail_nth_allocation(0);
  EXPECT_EQ(pack.count(), 0);
}

// Every allocation of an open may fail: the failure is reported and leaves an empty directory.
TEST(PackReader, EveryFailedAllocationIsReported) {
  TempFolder dir;
  ASSERT_EQ(build_two(dir.engine("two.pck")), status::kOk);
  bool reached_success = false;
  // Fails the first allocation, then the second, and so on, with a fresh archive each time. Once k
  // is larger than the number of allocations an open makes, the open succeeds and the loop ends;
  // 40 is only a cap against running on.
  for (int k = 1; k < 40 && !reached_success; ++k) {
    PackArchive pack;
    heap::fail_nth_allocation(k);
    const StatusCode st = pack.open(dir.engine("two.pck").c_str());
    // Disarmed before the checks, so a failure that was not used up cannot hit a later allocation.
    heap::fail_nth_allocation(0);
    if (st == status::kOk) {
      reached_success = true;
      EXPECT_EQ(pack.count(), 2);
    } else {
      EXPECT_EQ(pack.count(), 0) << k;
      PackEntry e;
      EXPECT_EQ(pack.entry_info("a", &e), status::kNoDirectory) << k;
    }
  }
  EXPECT_TRUE(reached_success);
}

TEST(PackBuilder, WriteNextEntrySequence) {
  TempFolder dir;
  PackArchive b;
  MemoryFile m;
  int number = -1, percent = -1;
  // Refused both on an idle archive and, below, while entries are still being added; only
  // begin_write opens the way.
  EXPECT_EQ(b.write_next_entry(&number, &percent), status::kWrongPackMode);
  fill_memory(m, pattern(5, 1));
  ASSERT_EQ(b.begin_build(3), status::kOk);
  EXPECT_EQ(b.write_next_entry(&number, &percent), status::kWrongPackMode);
  for (const char* name : {"x", "y", "z"}) ASSERT_EQ(b.add_memory_entry(name, &m), status::kOk);

  // An old archive under the name stays as it was until the new one is complete.
  write_file(dir.file("seq.pck"), from_hex("de ad"));
  ASSERT_EQ(b.begin_write(dir.engine("seq.pck").c_str()), status::kOk);
  EXPECT_EQ(b.mode(), PackArchive::kWriting);
  // Entry numbers start at 1 and the percentage is cut off, not rounded: 2 of 3 gives 66. It
  // counts entries, not bytes.
  const int expected[3][2] = {{1, 33}, {2, 66}, {3, 100}};
  for (const auto& ex : expected) {
    EXPECT_EQ(read_file(dir.file("seq.pck")), from_hex("de ad"));
    ASSERT_EQ(b.write_next_entry(&number, &percent), status::kOk);
    EXPECT_EQ(number, ex[0]);
    EXPECT_EQ(percent, ex[1]);
  }
  // The third call already reported 100, and this extra one only says that nothing is left. The
  // finished file is in place under its own name by now, with no separate closing call.
  EXPECT_EQ(b.write_next_entry(&number, &percent), status::kAllEntriesWritten);
  const Bytes file = read_file(dir.file("seq.pck"));
  EXPECT_EQ(file.size(), 4u + 36u + 6u + 15u);
  EXPECT_FALSE(std::filesystem::exists(dir.file("seq.pck.part")));

  PackArchive pack;
  ASSERT_EQ(pack.open(dir.engine("seq.pck").c_str()), status::kOk);
  MemoryFile back;
  ASSERT_EQ(pack.load_entry("z", &back), status::kOk);
  EXPECT_EQ(memory_bytes(back), pattern(5, 1));
}

TEST(PackBuilder, DirectoryWrittenTwiceShiftsOffsetsOnce) {
  TempFolder dir;
  PackArchive b;
  MemoryFile m1, m2;
  fill_memory(m1, pattern(10, 0x10));
  fill_memory(m2, pattern(20, 0x40));
  ASSERT_EQ(b.begin_build(2), status::kOk);
  ASSERT_EQ(b.add_memory_entry("a", &m1, 7), status::kOk);
  ASSERT_EQ(b.add_memory_entry("bc", &m2, 9), status::kOk);
  ASSERT_EQ(b.begin_write(dir.engine("twice.pck").c_str()), status::kOk);
  // begin_write and write_next_entry produce a complete archive without this call, so it makes the
  // directory be written a second time. Offsets count from the start of the data until the
  // directory's 33 bytes are added, giving 0 + 33 and 10 + 33; adding them again would give 66 and
  // 76.
  ASSERT_EQ(b.write_directory(), status::kOk);
  EXPECT_EQ(b.entry(0)->offset, 33u);
  EXPECT_EQ(b.entry(1)->offset, 43u);
  int number = 0, percent = 0;
  ASSERT_EQ(b.write_next_entry(&number, &percent), status::kOk);
  ASSERT_EQ(b.write_next_entry(&number, &percent), status::kOk);
  EXPECT_EQ(read_file(dir.file("twice.pck")), two_entry_file());

  // A finished or opened archive is never given a directory again.
  EXPECT_EQ(b.write_directory(), status::kWrongPackMode);
  PackArchive reader;
  ASSERT_EQ(reader.open(dir.engine("twice.pck").c_str()), status::kOk);
  EXPECT_EQ(reader.write_directory(), status::kWrongPackMode);
  EXPECT_EQ(read_file(dir.file("twice.pck")), two_entry_file());
}

TEST(PackBuilder, FileEntriesAndAChangedSource) {
  TempFolder dir;
  std::filesystem::create_directories(dir.file("src"));
  write_file(dir.file("src/one.ogg"), pattern(10, 0x10));
  write_file(dir.file("src/two.wav"), pattern(20, 0x40));
  PackArchive b;
  ASSERT_EQ(b.begin_build(1), status::kOk);
  ASSERT_EQ(b.add_file(dir.engine("src\\one.ogg").c_str(), 7), status::kOk);
  // A missing file is refused and leaves no half-filled slot behind.
  EXPECT_EQ(b.add_file(dir.engine("src\\none.ogg").c_str(), 8), status::kOpenFailed);
  EXPECT_EQ(b.count(), 1);
  // This path uses forward slashes and the one above a backslash; the entry name is cut after
  // either. It is also the second entry in tables begun with room for one.
  ASSERT_EQ(b.add_file((dir.path().string() + "/src/two.wav").c_str(), 9), status::kOk);
  ASSERT_EQ(b.count(), 2);
  EXPECT_STREQ(b.entry_name(0), "one.ogg");
  EXPECT_STREQ(b.entry_name(1), "two.wav");

  // The source changed after it was added: its recorded size no longer holds.
  ASSERT_EQ(b.begin_write(dir.engine("files.pck").c_str()), status::kOk);
  // The file grows from the recorded 10 bytes to 11 after begin_write, so the mismatch can only be
  // noticed when the entry itself is written.
  write_file(dir.file("src/one.ogg"), pattern(11, 0x10));
  EXPECT_EQ(b.write_next_entry(nullptr, nullptr), status::kIoFailed);
  EXPECT_FALSE(std::filesystem::exists(dir.file("files.pck")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("files.pck.part")));
  // A failed write goes back to building with the entries kept, which is what lets write_all below
  // run without adding them again.
  EXPECT_EQ(b.mode(), PackArchive::kBuilding);

  // Put back, the build can start again; the offsets are not shifted a second time.
  write_file(dir.file("src/one.ogg"), pattern(10, 0x10));
  ASSERT_EQ(b.write_all(dir.engine("files.pck").c_str()), status::kOk);
  // Names "one.ogg" and "two.wav": 16 name bytes, so the data starts at 44.
  Bytes expected = from_hex("02000000 07000000 2c000000 0a000000 09000000 36000000 14000000"
                      "6f6e652e6f676700 74776f2e77617600");
  const Bytes d1 = pattern(10, 0x10), d2 = pattern(20, 0x40);
  expected.insert(expected.end(), d1.begin(), d1.end());
  expected.insert(expected.end(), d2.begin(), d2.end());
  EXPECT_EQ(read_file(dir.file("files.pck")), expected);
}

TEST(PackBuilder, FileNameAfterTheLastSeparatorNeverSplitsACharacter) {
  TempFolder dir;
  // "ソ" is 83 5C: its second byte is the code of '\' but no separator.
  const std::string name = "\x83\x5C.ogg";
  const std::string engine_path = dir.engine("") + name;
  // The name is made of Shift JIS bytes, so the test creates the file through plat::native_path to
  // reach the same one that add_file opens by its engine path. A split at the last 5C byte would
  // leave ".ogg" as the entry name.
  write_file(std::filesystem::path(plat::native_path(engine_path)), pattern(3, 1));
  PackArchive b;
  ASSERT_EQ(b.begin_build(1), status::kOk);
  ASSERT_EQ(b.add_file(engine_path.c_str()), status::kOk);
  EXPECT_EQ(std::string(b.entry_name(0)), name);
  EXPECT_EQ(b.entry(0)->size, 3u);
}

TEST(PackBuilder, ArgumentAndModeErrors) {
  PackArchive b;
  MemoryFile m;
  fill_memory(m, pattern(4, 0));
  EXPECT_EQ(b.alloc_tables(0), status::kBadArgument);
  EXPECT_EQ(b.begin_build(0), status::kBadArgument);
  // Growing needs tables to start from; before begin_build there are none, and the size asked for
  // does not matter.
  EXPECT_EQ(b.grow_tables(5), status::kNoTables);
  EXPECT_EQ(b.ensure_room(), status::kWrongPackMode);
  EXPECT_EQ(b.add_memory_entry("a", &m), status::kWrongPackMode);
  EXPECT_EQ(b.begin_write("x.pck"), status::kWrongPackMode);

  ASSERT_EQ(b.begin_build(2), status::kOk);
  EXPECT_EQ(b.grow_tables(0), status::kBadArgument);
  EXPECT_EQ(b.begin_write("x.pck"), status::kNoTables);  // nothing to write
  EXPECT_EQ(b.add_memory_entry(nullptr, &m), status::kMissingArgument);
  EXPECT_EQ(b.add_memory_entry("a", nullptr), status::kMissingArgument);
  EXPECT_EQ(b.add_entry(nullptr, 0, 1), status::kMissingArgument);
  EXPECT_EQ(b.add_file(nullptr), status::kMissingArgument);
  // A name no reader could take back is refused.
  EXPECT_EQ(b.add_memory_entry(std::string(260, 'n').c_str(), &m), status::kBadArgument);
  EXPECT_EQ(b.add_memory_entry(std::string(259, 'n').c_str(), &m), status::kOk);
  // Only the last add counted: the refused calls before it took no slot.
  EXPECT_EQ(b.count(), 1);
}

TEST(PackBuilder, TablesGrowAsEntriesAreAdded) {
  TempFolder dir;
  PackArchive b;
  MemoryFile m;
  fill_memory(m, from_hex("2a"));
  ASSERT_EQ(b.begin_build(1), status::kOk);
  for (int i = 0; i < 150; ++i) {
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'e');
    ASSERT_EQ(b.add_memory_entry(name.c_str(), &m, static_cast<u32>(i + 1)), status::kOk);
  }
  // Tables begun with 1 slot end at 201 for 150 entries, so they grow in blocks. One slot at a
  // time would end at 150, doubling at 256.
  EXPECT_EQ(b.capacity(), 201);
  ASSERT_EQ(b.write_all(dir.engine("many.pck").c_str()), status::kOk);
  PackArchive pack;
  ASSERT_EQ(pack.open(dir.engine("many.pck").c_str()), status::kOk);
  ASSERT_EQ(pack.count(), 150);
  u8 byte = 0;
  ASSERT_EQ(pack.read_entry_into("E149", &byte, 1), status::kOk);
  EXPECT_EQ(byte, 0x2a);
  // Ids were given as i + 1, so id 150 belongs to the last entry, index 149.
  EXPECT_EQ(pack.find_by_id(150), 149);
}

TEST(PackBuilder, FailedAllocationsAreReported) {
  PackArchive b;
  heap::fail_nth_allocation(1);
  EXPECT_EQ(b.begin_build(4), status::kOutOfMemory);
  heap::fail_nth_allocation(0);
  EXPECT_EQ(b.capacity(), 0);
  EXPECT_EQ(b.mode(), PackArchive::kIdle);

  // The failed begin_build left the object idle with no tables, so the same object can start a
  // build afresh.
  ASSERT_EQ(b.begin_build(1), status::kOk);
  MemoryFile m;
  fill_memory(m, from_hex("01 02"));
  ASSERT_EQ(b.add_memory_entry("a", &m), status::kOk);
  // Armed only after the entry is added, so the failure hits the growth itself.
  heap::fail_nth_allocation(1);
  EXPECT_EQ(b.grow_tables(10), status::kOutOfMemory);
  heap::fail_nth_allocation(0);
  EXPECT_EQ(b.capacity(), 1);  // the old tables are kept
  EXPECT_STREQ(b.entry_name(0), "a");
}

}  // namespace
