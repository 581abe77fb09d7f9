/*
 * Tests four kinds of file access against real files in a private folder, comparing exact bytes,
 * positions and status codes. The fixture names each file in two ways: an engine path for the code
 * under test and a native path for the standard library, so results are checked by an independent
 * route. The tests climb from direct disk access, through a file that opens itself for each block,
 * to a memory buffer with whole-file load and save, and last to typed values packed in such a
 * buffer. Failures are provoked with missing paths, blocking folders and a global switch that
 * makes an allocation fail, which teardown switches off.
 */
#include "core/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/heap.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<u8>;

// A fresh folder per test; engine paths into it use '\' separators as the engine builds them.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the template must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/corefile-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    // The failure switch lives outside the fixture. A test that stops at an ASSERT could leave it
    // armed, and the next test would then fail in an unrelated allocation.
    heap::fail_nth_allocation(0);
    fs::remove_all(root_);
  }

  // Both the root and the relative part are converted, so "/tmp/corefile-abc123" and "a.bin" give
  // "\tmp\corefile-abc123\a.bin". The result suits only the engine's own calls; standard library
  // calls need native().
  std::string path(const std::string& rel) const {
    std::string p = root_ + "\\" + rel;
    for (char& c : p) {
      if (c == '/') c = '\\';
    }
    return p;
  }
  fs::path native(const std::string& rel) const { return fs::path(root_) / rel; }

  // The temporary stream is destroyed at the end of the statement, so the content is flushed and
  // the file closed before the next line of a test opens it. Existing contents are replaced.
  void write_file(const std::string& rel, const std::string& content) const {
    std::ofstream(native(rel), std::ios::binary) << content;
  }
  // A file that cannot be opened also reads as "", so an empty result alone does not prove that
  // the file exists.
  std::string read_file(const std::string& rel) const {
    std::ifstream in(native(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Names in the test folder, to show that no temporary file is left behind.
  std::vector<std::string> listing() const {
    // The order of directory_iterator is unspecified, hence the sort before a comparison with a
    // fixed list. Folders are listed by name, but their contents are not.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Native form with '/' separators and none at the end; path() and native() both build on it.
  std::string root_;
};

// ---- DiskFile ------------------------------------------------------------------------------

TEST_F(FileTest, DiskFileWithoutAnOpenFile) {
  DiskFile f;
  u8 b[4] = {};
  // size() answers 0 for a closed file just as for an empty one. Only size_checked() tells the two
  // apart, through its status.
  EXPECT_EQ(f.size(), 0u);
  u32 size = 99;
  EXPECT_EQ(f.size_checked(&size), status::kNotOpen);
  EXPECT_EQ(f.read(b, 4), status::kNotOpen);
  EXPECT_EQ(f.write(b, 4), status::kNotOpen);
  EXPECT_EQ(f.seek(0), status::kNotOpen);
  EXPECT_EQ(f.seek_end(), status::kNotOpen);
  EXPECT_EQ(f.flush(), status::kNotOpen);
  // Closing with nothing open is a success, so cleanup code may close without asking first.
  EXPECT_EQ(f.close(), status::kOk);
  EXPECT_EQ(f.open_read(path("missing.bin").c_str()), status::kOpenFailed);
  EXPECT_FALSE(f.is_open());
  // A null path is reported as an ordinary open failure, not as kMissingArgument, which read and
  // write use for a null buffer.
  EXPECT_EQ(f.open_read(nullptr), status::kOpenFailed);
}

TEST_F(FileTest, DiskFileReadWriteSeekAndSize) {
  DiskFile f;
  ASSERT_EQ(f.create_rw(path("a.bin").c_str()), status::kOk);
  EXPECT_EQ(f.write("hello", 5), status::kOk);
  EXPECT_EQ(f.position(), 5u);
  EXPECT_EQ(f.size(), 5u);
  u32 size = 0;
  EXPECT_EQ(f.size_checked(&size), status::kOk);
  EXPECT_EQ(size, 5u);
  // From offset 1, three bytes of "hello" are "ell", and the position ends at 1 + 3 = 4. The
  // zeroed buffer supplies the terminator for the string comparison.
  EXPECT_EQ(f.seek(1), status::kOk);
  char buf[8] = {};
  EXPECT_EQ(f.read(buf, 3), status::kOk);
  EXPECT_STREQ(buf, "ell");
  EXPECT_EQ(f.position(), 4u);
  EXPECT_EQ(f.read(nullptr, 1), status::kMissingArgument);
  EXPECT_EQ(f.read(buf, 0), status::kBadArgument);
  EXPECT_EQ(f.write(nullptr, 1), status::kMissingArgument);
  EXPECT_EQ(f.write(buf, 0), status::kBadArgument);
  EXPECT_EQ(f.seek_end(), status::kOk);
  EXPECT_EQ(f.position(), 5u);
  // Standing at the end is not yet end of file: seek_end() puts the position at 5 of 5, and the
  // flag is still down because no read has come up empty.
  EXPECT_EQ(f.at_eof(), 0);
  EXPECT_EQ(f.close(), status::kOk);
  EXPECT_EQ(f.position(), 0u);
  EXPECT_EQ(read_file("a.bin"), "hello");
}

TEST_F(FileTest, DiskFileOpenModes) {
  write_file("keep.bin", "abcdef");
  DiskFile f;
  // Open-or-create keeps the contents; create truncates.
  ASSERT_EQ(f.open_rw(path("keep.bin").c_str()), status::kOk);
  EXPECT_EQ(f.size(), 6u);
  ASSERT_EQ(f.open_rw(path("new.bin").c_str()), status::kOk);  // closes the first, creates
  EXPECT_EQ(f.size(), 0u);
  ASSERT_EQ(f.create_rw(path("keep.bin").c_str()), status::kOk);
  EXPECT_EQ(f.size(), 0u);
  f.close();
  write_file("keep.bin", "abcdef");
  // Nothing is written through this handle, so the empty file found below is the work of the open
  // itself.
  ASSERT_EQ(f.create_write(path("keep.bin").c_str()), status::kOk);
  char c = 0;
  EXPECT_EQ(f.read(&c, 1), status::kIoFailed);  // write only
  f.close();
  EXPECT_EQ(read_file("keep.bin"), "");
  // Case-insensitive resolution comes from the file service: the engine's spelling finds it.
  write_file("Mixed.DAT", "x");
  EXPECT_EQ(f.open_read(path("mixed.dat").c_str()), status::kOk);
  EXPECT_EQ(f.size(), 1u);
}

TEST_F(FileTest, AShortReadIsAFailure) {
  write_file("five.bin", "12345");
  DiskFile f;
  ASSERT_EQ(f.open_read(path("five.bin").c_str()), status::kOk);
  char buf[16] = {};
  EXPECT_EQ(f.read(buf, 10), status::kIoFailed);
  EXPECT_EQ(f.position(), 5u);  // the bytes that did arrive are counted
  // Five of the ten bytes arrived, which is a failed read but does not raise the end flag.
  EXPECT_EQ(f.at_eof(), 0);
  EXPECT_EQ(std::string(buf, 5), "12345");
  EXPECT_EQ(f.read(buf, 1), status::kIoFailed);  // nothing left: the end flag goes up
  EXPECT_EQ(f.at_eof(), 1);
  // The seek lowers the flag again, and the same open file can be read from the start. Asking for
  // exactly the five bytes present then succeeds.
  EXPECT_EQ(f.seek(0), status::kOk);
  EXPECT_EQ(f.at_eof(), 0);
  EXPECT_EQ(f.read(buf, 5), status::kOk);
}

TEST_F(FileTest, AFailedWriteIsReported) {
  // On Linux this device accepts an open but fails writes as if the disk were full, which gives a
  // write error without filling a real disk.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  DiskFile f;
  ASSERT_EQ(f.open_rw("\\dev\\full"), status::kOk);
  // No flush or close follows, so the error has to come out of write() itself.
  EXPECT_EQ(f.write("abcd", 4), status::kIoFailed);
}

// ---- NamedFile -----------------------------------------------------------------------------

TEST_F(FileTest, NamedFileBlocks) {
  NamedFile f;
  u8 block[4] = {0xDE, 0xAD, 0xBE, 0xEF};
  // Only the path is kept between calls. Each block call opens the file and closes it again, which
  // the is_open() checks below confirm after success and after failure.
  EXPECT_EQ(f.write_at(block, 0, 4), status::kOpenFailed);  // no path yet
  EXPECT_EQ(f.read_at(block, 0, 4), status::kOpenFailed);
  ASSERT_EQ(f.set_path(path("block.bin").c_str()), status::kOk);
  EXPECT_EQ(f.write_at(nullptr, 0, 4), status::kMissingArgument);

  // The write replaces the whole file: only a zero gap up to the offset and the block remain.
  write_file("block.bin", std::string(20, 'x'));
  // Offset 10 plus 4 bytes makes a file of 14, so the 20 old bytes are all gone, including those
  // before the offset. Two blocks can therefore not be stored by two calls.
  ASSERT_EQ(f.write_at(block, 10, 4), status::kOk);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(read_file("block.bin"), std::string(10, '\0') + "\xDE\xAD\xBE\xEF");

  u8 back[4] = {};
  EXPECT_EQ(f.read_at(back, 10, 4), status::kOk);
  EXPECT_EQ(std::memcmp(back, block, 4), 0);
  // The file is 14 bytes long, so a read of 4 from offset 12 finds 2 and counts as failed.
  EXPECT_EQ(f.read_at(back, 12, 4), status::kIoFailed);  // only 2 bytes there
  EXPECT_FALSE(f.is_open());

  // A failed path change does not fall back to the old path: the object is left with none, and the
  // next read cannot open anything.
  heap::fail_nth_allocation(1);
  EXPECT_EQ(f.set_path(path("other.bin").c_str()), status::kOutOfMemory);
  EXPECT_EQ(f.path(), nullptr);
  EXPECT_EQ(f.read_at(back, 0, 4), status::kOpenFailed);
}

// ---- MemoryFile ----------------------------------------------------------------------------

TEST_F(FileTest, MemoryPositions) {
  struct Case {
    const char* what;
    u32 start;
    char op;  // 's' seek, 'r' seek_relative, 'e' seek_end
    i32 arg;
    StatusCode status;
    u32 pos;
  };
  // Each row starts on a fresh buffer of 10 bytes: 0 to 9 are bytes, and 10 is the clamped end,
  // reported as kEndOfData. The INT_MAX and INT_MIN rows need a range check that does not
  // overflow, since 4 + INT_MAX does not fit in an i32.
  const Case cases[] = {
      {"seek to the last byte", 0, 's', 9, status::kOk, 9},
      {"seek to the size clamps", 0, 's', 10, status::kEndOfData, 10},
      {"seek past the size clamps", 3, 's', 100, status::kEndOfData, 10},
      {"seek_end is the last byte", 3, 'e', 0, status::kOk, 9},
      {"relative 0", 4, 'r', 0, status::kOk, 4},
      {"relative to the last byte", 4, 'r', 5, status::kOk, 9},
      {"relative by the bytes left", 4, 'r', 6, status::kEndOfData, 10},
      {"relative far forward", 4, 'r', INT_MAX, status::kEndOfData, 10},
      {"relative back to 0", 4, 'r', -4, status::kOk, 0},
      {"relative back past 0", 4, 'r', -5, status::kEndOfData, 0},
      {"relative back the most", 4, 'r', INT_MIN, status::kEndOfData, 0},
  };
  for (const Case& c : cases) {
    MemoryFile m;
    ASSERT_EQ(m.alloc(10), status::kOk);
    m.seek(c.start);
    // Here seek_end() goes to the last byte, 9 of 10, while the DiskFile call of the same name
    // goes behind it. Code moved from one class to the other is off by one.
    StatusCode st = c.op == 's' ? m.seek(static_cast<u32>(c.arg)) : c.op == 'r' ? m.seek_relative(c.arg) : m.seek_end();
    EXPECT_EQ(st, c.status) << c.what;
    EXPECT_EQ(m.tell(), c.pos) << c.what;
  }
  MemoryFile none;
  // Without a buffer seek_end() names the missing buffer, while seek(0) takes the clamping path:
  // the size is 0, so even offset 0 is the end.
  EXPECT_EQ(none.seek_end(), status::kNoBuffer);
  EXPECT_EQ(none.tell(), 0u);
  EXPECT_EQ(none.seek(0), status::kEndOfData);
  EXPECT_EQ(none.tell(), 0u);
}

TEST_F(FileTest, MemoryReadAndWriteBytesClipAtTheEnd) {
  MemoryFile m;
  ASSERT_EQ(m.alloc(10), status::kOk);
  // Gives byte 7 a known value, which the read from offset 7 relies on below.
  m.fill(0);
  u32 out = 99;
  m.seek(8);
  // From offset 8 only 2 of the 4 bytes fit. The status is still kOk, so a caller that needs the
  // whole block must compare the count.
  EXPECT_EQ(m.write_bytes("abcd", 4, &out), status::kOk);
  EXPECT_EQ(out, 2u);
  EXPECT_EQ(m.tell(), 10u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.data()) + 8, 2), "ab");
  char dst[4] = {};
  EXPECT_EQ(m.read_bytes(dst, 4, &out), status::kOk);  // at the end: 0 bytes, still success
  EXPECT_EQ(out, 0u);
  m.seek(7);
  EXPECT_EQ(m.read_bytes(dst, 4, &out), status::kOk);
  EXPECT_EQ(out, 3u);
  EXPECT_EQ(std::string(dst, 3), std::string("\0ab", 3));
  // The count is optional. The position is already 10, so this call also transfers nothing and
  // succeeds.
  EXPECT_EQ(m.read_bytes(dst, 4, nullptr), status::kOk);

  EXPECT_EQ(m.read_bytes(nullptr, 4, &out), status::kMissingArgument);
  EXPECT_EQ(m.write_bytes(nullptr, 4, &out), status::kMissingArgument);
  EXPECT_EQ(m.read_bytes(dst, 0, &out), status::kBadArgument);
  EXPECT_EQ(m.write_bytes(dst, 0, &out), status::kBadArgument);
  MemoryFile none;
  EXPECT_EQ(none.read_bytes(dst, 4, &out), status::kNoBuffer);
  // The count reads 0 after a refusal for want of a buffer, so a caller may use it without looking
  // at the status first.
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(none.write_bytes(dst, 4, &out), status::kNoBuffer);
  EXPECT_EQ(none.fill(1), status::kNoBuffer);
}

TEST_F(FileTest, MemoryAlloc) {
  MemoryFile m;
  ASSERT_EQ(m.alloc(4), status::kOk);
  std::memcpy(m.data(), "wxyz", 4);
  // A position other than 0 is needed here to tell "kept" from "reset" in the checks that follow.
  m.seek(2);
  // The same size keeps the buffer, its contents and the position.
  u8* before = m.data();
  EXPECT_EQ(m.alloc(4), status::kOk);
  EXPECT_EQ(m.data(), before);
  EXPECT_EQ(std::memcmp(m.data(), "wxyz", 4), 0);
  EXPECT_EQ(m.tell(), 2u);
  // Another size starts over at 0.
  EXPECT_EQ(m.alloc(8), status::kOk);
  EXPECT_EQ(m.buffer_size(), 8u);
  EXPECT_EQ(m.tell(), 0u);
  EXPECT_EQ(m.fill(0x5A), status::kOk);
  EXPECT_EQ(m.data()[7], 0x5A);
  // A size of 0 is a valid request that drops the buffer; it is not reported as an error.
  EXPECT_EQ(m.alloc(0), status::kOk);
  EXPECT_EQ(m.data(), nullptr);
  EXPECT_EQ(m.buffer_size(), 0u);
  // A failed allocation is reported and leaves no buffer.
  ASSERT_EQ(m.alloc(8), status::kOk);
  // The new size must differ from the current 8, because an equal size reuses the buffer and would
  // never meet the armed failure. The old buffer is lost as well.
  heap::fail_nth_allocation(1);
  EXPECT_EQ(m.alloc(16), status::kOutOfMemory);
  EXPECT_EQ(m.data(), nullptr);
  EXPECT_EQ(m.buffer_size(), 0u);
  EXPECT_EQ(m.tell(), 0u);
  EXPECT_EQ(m.free(), status::kOk);
}

TEST_F(FileTest, SaveAndLoadRoundTrip) {
  MemoryFile out;
  ASSERT_EQ(out.alloc(300), status::kOk);
  // The factor 7 is odd, so the values do not repeat within 256 bytes and shifted data would show
  // up: index 36 holds 252, index 37 holds 259 - 256 = 3.
  for (u32 i = 0; i < 300; ++i) out.data()[i] = static_cast<u8>(i * 7);
  // 200 lies inside the 300 bytes, so the saved length shows whether the position or the buffer
  // size was used.
  out.seek(200);
  // n = 0 saves the bytes up to the memory position.
  ASSERT_EQ(out.save_file(path("round.bin").c_str(), 0), status::kOk);
  EXPECT_FALSE(out.is_open());
  EXPECT_EQ(listing(), std::vector<std::string>{"round.bin"});  // no temporary file left

  MemoryFile in;
  // For a load, 0 means the whole file: the buffer takes the file's 200 bytes and the position
  // starts at 0. For a save, 0 means the bytes before the position.
  ASSERT_EQ(in.load_file(path("round.bin").c_str(), 0), status::kOk);
  EXPECT_FALSE(in.is_open());
  ASSERT_EQ(in.buffer_size(), 200u);
  EXPECT_EQ(in.tell(), 0u);
  EXPECT_EQ(std::memcmp(in.data(), out.data(), 200), 0);

  // An explicit count; a smaller save replaces the whole old file.
  ASSERT_EQ(out.save_file(path("round.bin").c_str(), 5), status::kOk);
  EXPECT_EQ(fs::file_size(native("round.bin")), 5u);

  // Loading again at an unchanged size keeps the memory position.
  MemoryFile again;
  ASSERT_EQ(again.load_file(path("round.bin").c_str(), 0), status::kOk);
  // The file still has 5 bytes, so the second load reuses the buffer and the position stays at 3.
  // Code that reads after a reload must seek to 0 itself. The load of 2 bytes changes the size and
  // so resets the position.
  again.seek(3);
  ASSERT_EQ(again.load_file(path("round.bin").c_str(), 0), status::kOk);
  EXPECT_EQ(again.tell(), 3u);
  ASSERT_EQ(again.load_file(path("round.bin").c_str(), 2), status::kOk);
  EXPECT_EQ(again.buffer_size(), 2u);
  EXPECT_EQ(again.tell(), 0u);
}

TEST_F(FileTest, LoadFailures) {
  write_file("six.bin", "abcdef");
  MemoryFile m;
  ASSERT_EQ(m.alloc(3), status::kOk);
  std::memcpy(m.data(), "old", 3);

  // A missing file leaves the buffer as it was.
  EXPECT_EQ(m.load_file(path("missing.bin").c_str(), 0), status::kOpenFailed);
  // The file has to be opened before the buffer is resized; in the other order a missing file
  // would cost the caller the old data.
  EXPECT_EQ(m.buffer_size(), 3u);
  EXPECT_EQ(std::memcmp(m.data(), "old", 3), 0);

  // Asking for more than the file holds is a short read: a failure, and no stale bytes behind.
  EXPECT_EQ(m.load_file(path("six.bin").c_str(), 10), status::kIoFailed);
  EXPECT_FALSE(m.is_open());
  // The buffer has the requested 10 bytes, not the 6 that were read, and the 4 without data are
  // zero. The size alone does not tell how much was loaded.
  ASSERT_EQ(m.buffer_size(), 10u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.data()), 10), std::string("abcdef\0\0\0\0", 10));

  // A failed allocation is reported.
  heap::fail_nth_allocation(1);
  // The buffer has 10 bytes and the file 6, so this load must allocate and meets the armed
  // failure. The file it had already opened is closed again.
  EXPECT_EQ(m.load_file(path("six.bin").c_str(), 0), status::kOutOfMemory);
  EXPECT_EQ(m.data(), nullptr);
  EXPECT_FALSE(m.is_open());

  // An empty file has nothing to load into a buffer.
  write_file("empty.bin", "");
  EXPECT_NE(m.load_file(path("empty.bin").c_str(), 0), status::kOk);
  EXPECT_EQ(m.buffer_size(), 0u);
}

TEST_F(FileTest, SaveWithNothingToWriteLeavesTheOldFile) {
  write_file("old.bin", "precious");
  MemoryFile m;
  EXPECT_EQ(m.save_file(path("old.bin").c_str(), 0), status::kNoBuffer);
  ASSERT_EQ(m.alloc(8), status::kOk);
  // fill() does not move the position, so it is still 0 and the next save, with n = 0, has no
  // bytes to write.
  m.fill('n');
  EXPECT_EQ(m.save_file(path("old.bin").c_str(), 0), status::kBadArgument);  // position 0
  EXPECT_EQ(m.save_file(path("old.bin").c_str(), 9), status::kBadArgument);  // beyond the buffer
  // The count is checked before any file is made, so the listing below shows neither "fresh.bin"
  // nor a temporary file.
  EXPECT_EQ(m.save_file(path("fresh.bin").c_str(), 0), status::kBadArgument);
  EXPECT_EQ(read_file("old.bin"), "precious");
  EXPECT_EQ(listing(), std::vector<std::string>{"old.bin"});
}

TEST_F(FileTest, AFailedSaveLeavesTheOldFile) {
  MemoryFile m;
  ASSERT_EQ(m.alloc(4), status::kOk);
  std::memcpy(m.data(), "new!", 4);

  // A folder that does not exist.
  EXPECT_EQ(m.save_file(path("nowhere\\save.bin").c_str(), 4), status::kOpenFailed);
  EXPECT_FALSE(fs::exists(native("nowhere")));

  // The temporary file cannot be made: the old file keeps its bytes.
  write_file("old.bin", "precious");
  // A save first writes to the target's name plus ".~sav". A folder of that name blocks this step,
  // so the test depends on the suffix and must change along with it.
  fs::create_directory(native("old.bin.~sav"));
  EXPECT_EQ(m.save_file(path("old.bin").c_str(), 4), status::kOpenFailed);
  EXPECT_EQ(read_file("old.bin"), "precious");
  // The folder must go before the later save to the same target, which needs the temporary name,
  // and before the listings are compared.
  fs::remove(native("old.bin.~sav"));

  // The final rename fails (the target is a folder that holds a file): reported, temp removed.
  fs::create_directories(native("taken/inner"));
  // The temporary file can be written here, so the failure comes at the last step and is reported
  // as kIoFailed, not kOpenFailed as in the two cases above.
  EXPECT_EQ(m.save_file(path("taken").c_str(), 4), status::kIoFailed);
  EXPECT_TRUE(fs::is_directory(native("taken")));
  EXPECT_TRUE(fs::exists(native("taken/inner")));
  EXPECT_EQ(listing(), (std::vector<std::string>{"old.bin", "taken"}));

  // And a save that works replaces the old bytes completely.
  EXPECT_EQ(m.save_file(path("old.bin").c_str(), 4), status::kOk);
  EXPECT_EQ(read_file("old.bin"), "new!");
  EXPECT_EQ(listing(), (std::vector<std::string>{"old.bin", "taken"}));
}

TEST_F(FileTest, SaveReplacesTheFileWhateverItsCase) {
  // The engine spells names in its own case; the file on disk keeps its spelling and no second
  // file appears beside it.
  write_file("Rusk_Save.SAV", "old contents");
  MemoryFile m;
  ASSERT_EQ(m.alloc(3), status::kOk);
  std::memcpy(m.data(), "new", 3);
  ASSERT_EQ(m.save_file(path("rusk_save.sav").c_str(), 3), status::kOk);
  // The save ends in a rename, so the existing spelling must be found first. Renaming to the
  // engine's spelling would leave two files on a case-sensitive disk.
  EXPECT_EQ(listing(), std::vector<std::string>{"Rusk_Save.SAV"});
  EXPECT_EQ(read_file("Rusk_Save.SAV"), "new");
}

// ---- BinaryBuffer --------------------------------------------------------------------------

Bytes contents(const BinaryBuffer& b) {
  // Takes the bytes before the position, so it shows what was put only if writing began at 0. The
  // position itself does not move.
  return Bytes(b.data(), b.data() + b.tell());
}

TEST_F(FileTest, BinaryBufferLayouts) {
  struct Case {
    const char* what;
    void (*put)(BinaryBuffer&);
    Bytes bytes;
  };
  // The braced types, such as i8{-1}, pick the overload under test. Values are stored low byte
  // first: 0x1234 gives 34 12, and -2 as a word is 0xFFFE, which gives FE FF.
  const Case cases[] = {
      {"byte", [](BinaryBuffer& b) { b.put_byte(u8{0xAB}); }, {0xAB}},
      {"signed byte", [](BinaryBuffer& b) { b.put_byte(i8{-1}); }, {0xFF}},
      {"word", [](BinaryBuffer& b) { b.put_word(u16{0x1234}); }, {0x34, 0x12}},
      {"signed word", [](BinaryBuffer& b) { b.put_word(i16{-2}); }, {0xFE, 0xFF}},
      {"dword", [](BinaryBuffer& b) { b.put_dword(u32{0x11223344}); }, {0x44, 0x33, 0x22, 0x11}},
      {"signed dword", [](BinaryBuffer& b) { b.put_dword(i32{-2}); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"float", [](BinaryBuffer& b) { b.put_float(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
      {"double", [](BinaryBuffer& b) { b.put_double(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"double -2.5", [](BinaryBuffer& b) { b.put_double(-2.5); }, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
      {"string", [](BinaryBuffer& b) { b.put_string("ab"); }, {0x61, 0x62, 0x00}},
      {"empty string", [](BinaryBuffer& b) { b.put_string(""); }, {0x00}},
      {"raw", [](BinaryBuffer& b) { b.put_raw("\x01\x02\x03", 3); }, {0x01, 0x02, 0x03}},
  };
  for (const Case& c : cases) {
    BinaryBuffer b;
    ASSERT_EQ(b.alloc(16), status::kOk);
    c.put(b);
    EXPECT_EQ(contents(b), c.bytes) << c.what;
    EXPECT_EQ(b.last_status(), status::kOk) << c.what;
  }
}

TEST_F(FileTest, BinaryBufferRoundTripAndResults) {
  BinaryBuffer b;
  ASSERT_EQ(b.alloc(64), status::kOk);
  b.put_byte(u8{200});
  b.put_word(u16{60000});
  b.put_dword(u32{0xCAFEBABE});
  // The values before it take 1 + 2 + 4 = 7 bytes, so the float ends at 11 and the double at 19.
  // put_string() differs from these two: it returns its own length, 5, not the position.
  EXPECT_EQ(b.put_float(0.25f), 11u);    // the new position
  EXPECT_EQ(b.put_double(-1e300), 19u);
  EXPECT_EQ(b.put_string("name"), 5u);   // the text and its NUL
  // put_raw() returns the buffer itself, so calls can be chained.
  EXPECT_EQ(&b.put_raw("xy", 2), &b);
  b.put_dword(i32{-7});
  const u32 end = b.tell();
  // 19 + 5 for the text + 2 raw bytes + 4 for the dword = 30.
  EXPECT_EQ(end, 30u);

  // The data holds no type marks, so the gets must repeat the puts in the same order and widths.
  b.seek(0);
  EXPECT_EQ(b.get_byte(), 200);
  EXPECT_EQ(b.get_word(), 60000);
  EXPECT_EQ(b.get_dword(), 0xCAFEBABEu);
  EXPECT_EQ(b.get_float(), 0.25f);
  EXPECT_EQ(b.get_double(), -1e300);
  char name[8];
  // The limit does not count the terminator, so an array of 8 allows at most 7.
  EXPECT_STREQ(b.get_string(name, 7), "name");
  char raw[2];
  b.get_raw(raw, 2);
  EXPECT_EQ(std::string(raw, 2), "xy");
  EXPECT_EQ(b.get_sdword(), -7);
  EXPECT_EQ(b.tell(), end);
  EXPECT_EQ(b.last_status(), status::kOk);

  b.seek(0);
  // The same bytes read as signed: 200 - 256 = -56, and 60000 becomes 60000 - 65536 = -5536.
  EXPECT_EQ(b.get_sbyte(), -56);
  EXPECT_EQ(b.get_sword(), static_cast<i16>(60000));
}

TEST_F(FileTest, BinaryBufferGetString) {
  // "abcdef\0gh\0" and strings that run off the end of the data.
  const std::string data("abcdef\0gh\0", 10);
  struct Case {
    std::string data;
    u32 start, max;
    std::string got;
    u32 pos;
    StatusCode status;
  };
  // On success the position moves by the characters copied plus one. With a limit of 3, "abc" is
  // copied and the 'd' is skipped as if it were the NUL, so the next read would start at 'e'. On
  // failure the result is "" and the position stays. That is why "abc" with limit 3 fails, having
  // no fourth byte, while limit 2 succeeds.
  const Case cases[] = {
      {data, 0, 3, "abc", 4, status::kOk},  // an overlong string leaves the position inside it
      {data, 0, 6, "abcdef", 7, status::kOk},
      {data, 0, 100, "abcdef", 7, status::kOk},
      {data, 0, 0, "", 1, status::kOk},
      {data, 7, 100, "gh", 10, status::kOk},
      {data, 6, 10, "", 7, status::kOk},
      {"abc", 0, 10, "", 0, status::kEndOfData},   // no NUL before the end
      {"abc", 0, 3, "", 0, status::kEndOfData},    // max bytes, but nothing after them
      {"abc", 0, 2, "ab", 3, status::kOk},
      {std::string("abc\0", 4), 0, 3, "abc", 4, status::kOk},
      {data, 10, 5, "", 10, status::kEndOfData},   // at the end
  };
  for (const Case& c : cases) {
    BinaryBuffer b;
    ASSERT_EQ(b.alloc(static_cast<u32>(c.data.size())), status::kOk);
    std::memcpy(b.data(), c.data.data(), c.data.size());
    b.seek(c.start);
    // One byte more than the limit, for the terminator. The '#' filling makes a missing terminator
    // visible.
    std::vector<char> dst(c.max + 1, '#');
    EXPECT_EQ(b.get_string(dst.data(), c.max), dst.data());
    EXPECT_EQ(std::string(dst.data()), c.got) << "start " << c.start << " max " << c.max;
    EXPECT_EQ(b.tell(), c.pos) << "start " << c.start << " max " << c.max;
    EXPECT_EQ(b.last_status(), c.status) << "start " << c.start << " max " << c.max;
  }
}

TEST_F(FileTest, BinaryBufferNeverReadsOrWritesOutsideTheData) {
  // The buffer is exactly 3 bytes: any access beyond it would be caught by the sanitizer.
  struct Case {
    const char* what;
    u32 start;
    u64 (*get)(BinaryBuffer&);
    u64 value;
    u32 pos;
    StatusCode status;
  };
  // A value that does not fit entirely gives 0 and leaves the position: a word at 2 would need
  // bytes 2 and 3 of a 3-byte buffer. The float and double rows return the result of a comparison,
  // so their 1 means that the value was zero.
  const Case cases[] = {
      {"byte", 2, [](BinaryBuffer& b) -> u64 { return b.get_byte(); }, 0x33, 3, status::kOk},
      {"byte at end", 3, [](BinaryBuffer& b) -> u64 { return b.get_byte(); }, 0, 3, status::kEndOfData},
      {"word", 1, [](BinaryBuffer& b) -> u64 { return b.get_word(); }, 0x3322, 3, status::kOk},
      {"word over end", 2, [](BinaryBuffer& b) -> u64 { return b.get_word(); }, 0, 2, status::kEndOfData},
      {"dword", 0, [](BinaryBuffer& b) -> u64 { return b.get_dword(); }, 0, 0, status::kEndOfData},
      {"float", 0, [](BinaryBuffer& b) -> u64 { return b.get_float() == 0.0f; }, 1, 0, status::kEndOfData},
      {"double", 0, [](BinaryBuffer& b) -> u64 { return b.get_double() == 0.0; }, 1, 0, status::kEndOfData},
  };
  for (const Case& c : cases) {
    BinaryBuffer b;
    ASSERT_EQ(b.alloc(3), status::kOk);
    std::memcpy(b.data(), "\x11\x22\x33", 3);
    b.seek(c.start);
    EXPECT_EQ(c.get(b), c.value) << c.what;
    EXPECT_EQ(b.tell(), c.pos) << c.what;
    EXPECT_EQ(b.last_status(), c.status) << c.what;
  }

  BinaryBuffer b;
  ASSERT_EQ(b.alloc(3), status::kOk);
  std::memcpy(b.data(), "\x11\x22\x33", 3);
  u8 raw[4] = {9, 9, 9, 9};
  // Three of the four bytes exist, yet none is delivered: the whole destination is zeroed, so no 9
  // and no partial data remains.
  b.get_raw(raw, 4);
  EXPECT_EQ(Bytes(raw, raw + 4), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(b.last_status(), status::kEndOfData);
  b.clear_status();
  EXPECT_EQ(b.last_status(), status::kOk);

  // Puts that would pass the end write nothing.
  b.seek(2);
  b.put_dword(u32{0xFFFFFFFF});
  b.put_word(u16{0xFFFF});
  EXPECT_EQ(b.put_double(1.0), 2u);
  EXPECT_EQ(b.put_float(1.0f), 2u);
  // A refused put_string() returns 0, its length, while put_double() and put_float() return the
  // unchanged position 2.
  EXPECT_EQ(b.put_string("xy"), 0u);
  // One byte would fit, but nothing is written. MemoryFile::write_bytes() would store that one
  // byte and succeed.
  b.put_raw("xyz", 2);
  EXPECT_EQ(b.tell(), 2u);
  EXPECT_EQ(Bytes(b.data(), b.data() + 3), (Bytes{0x11, 0x22, 0x33}));
  EXPECT_EQ(b.last_status(), status::kEndOfData);
  b.clear_status();
  // Exactly one byte is left at position 2, so this put succeeds and the next one is refused.
  b.put_byte(u8{0x44});
  EXPECT_EQ(b.last_status(), status::kOk);
  b.put_byte(u8{0x55});  // now at the end
  EXPECT_EQ(b.last_status(), status::kEndOfData);
  EXPECT_EQ(Bytes(b.data(), b.data() + 3), (Bytes{0x11, 0x22, 0x44}));
}

TEST_F(FileTest, BinaryBufferWithoutABuffer) {
  // As after a failed unscramble: every get answers 0 or "" and records the end of data.
  BinaryBuffer b;
  EXPECT_EQ(b.get_byte(), 0);
  EXPECT_EQ(b.get_word(), 0);
  EXPECT_EQ(b.get_dword(), 0u);
  EXPECT_EQ(b.get_float(), 0.0f);
  EXPECT_EQ(b.get_double(), 0.0);
  char s[4] = "zzz";
  EXPECT_STREQ(b.get_string(s, 3), "");
  u8 raw[2] = {1, 1};
  b.get_raw(raw, 2);
  EXPECT_EQ(raw[0], 0);
  EXPECT_EQ(b.last_status(), status::kEndOfData);
  EXPECT_EQ(b.tell(), 0u);
  // Cleared so that the next check sees the status of the put and not that of the gets before it.
  b.clear_status();
  b.put_dword(u32{1});
  EXPECT_EQ(b.last_status(), status::kEndOfData);
  b.clear_status();
  // The null destination is reported ahead of the missing buffer.
  EXPECT_EQ(b.get_string(nullptr, 3), nullptr);
  EXPECT_EQ(b.last_status(), status::kMissingArgument);
}

TEST_F(FileTest, BinaryBufferSavedAndLoaded) {
  BinaryBuffer out;
  ASSERT_EQ(out.alloc(32), status::kOk);
  out.put_dword(u32{0x11223344});
  out.put_string("rusk");
  out.put_double(1.0);
  ASSERT_EQ(out.save_file(path("bb.dat").c_str(), 0), status::kOk);
  // 4 + 5 + 8 = 17 bytes lie before the position, so the rest of the 32 is not saved. Of the seven
  // zeros the first ends "rusk" and six belong to the double. The explicit length keeps them in
  // the string.
  EXPECT_EQ(read_file("bb.dat"), std::string("\x44\x33\x22\x11rusk\0\0\0\0\0\0\0\xF0\x3F", 17));

  BinaryBuffer in;
  ASSERT_EQ(in.load_file(path("bb.dat").c_str(), 0), status::kOk);
  EXPECT_EQ(in.get_dword(), 0x11223344u);
  char name[16];
  EXPECT_STREQ(in.get_string(name, 15), "rusk");
  EXPECT_EQ(in.get_double(), 1.0);
  // The loaded buffer is exactly as long as the file, so one read more is the end of data and not
  // a stray byte of the 32 allocated for writing.
  EXPECT_EQ(in.get_byte(), 0);  // nothing after the data
  EXPECT_EQ(in.last_status(), status::kEndOfData);
}

}  // namespace
