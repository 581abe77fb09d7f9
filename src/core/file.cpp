/*
 * Implements file access in layers: DiskFile wraps a native handle, NamedFile adds a stored path
 * with one-shot reads and writes, MemoryFile holds a whole file in a heap buffer, and BinaryBuffer
 * reads and writes typed little-endian values in that buffer. A MemoryFile has two independent
 * positions, position_ for the disk handle and mem_pos_ for the buffer. Loading fills the buffer
 * from disk and closes the file again, so later reads and writes touch memory until a save.
 */
#include "core/file.h"

#include <bit>
#include <cstring>
#include <string>

#include "core/heap.h"
#include "platform/file.h"

namespace {

// The modes of DiskFile::open_mode, in the order of plat::FileOpen.
constexpr plat::FileOpen kModes[] = {
    plat::FileOpen::CreateReadWrite,
    plat::FileOpen::OpenOrCreateReadWrite,
    plat::FileOpen::OpenRead,
    plat::FileOpen::CreateWrite,
};

// Suffix of the temporary file a save is written to before it replaces the old file; it stays in
// the same folder so that the final rename never crosses file systems.
constexpr char kSaveSuffix[] = ".~sav";

}  // namespace

// ---- DiskFile ------------------------------------------------------------------------------

DiskFile::~DiskFile() { DiskFile::close(); }

// The mode indexes kModes, so its range check must match that table's four entries. A file already
// open is closed first and stays closed even when the new open fails.
StatusCode DiskFile::open_mode(const char* path, int mode) {
  close();
  if (!path || mode < 0 || mode > 3) return status::kOpenFailed;
  plat::NativeFile* f = plat::file_open(path, kModes[mode]);
  if (!f) return status::kOpenFailed;
  handle_ = f;
  position_ = 0;
  end_flag_ = 0;
  return status::kOk;
}

StatusCode DiskFile::create_rw(const char* path) { return open_mode(path, 0); }
StatusCode DiskFile::open_rw(const char* path) { return open_mode(path, 1); }
StatusCode DiskFile::open_read(const char* path) { return open_mode(path, 2); }
StatusCode DiskFile::create_write(const char* path) { return open_mode(path, 3); }

// The handle is forgotten even when the native close fails, so it is never closed twice. With
// nothing open this succeeds, which lets the destructors call it unconditionally.
StatusCode DiskFile::close() {
  const bool closed = !handle_ || plat::file_close(handle_);
  handle_ = nullptr;
  position_ = 0;
  end_flag_ = 0;
  return closed ? status::kOk : status::kIoFailed;
}

// Succeeds only when all n bytes arrive. A short read still advances position_ by what did arrive,
// and MemoryFile::load_file relies on that to find the unfilled tail.
StatusCode DiskFile::read(void* buffer, u32 n) {
  if (!handle_) return status::kNotOpen;
  if (!buffer) return status::kMissingArgument;
  if (n == 0) return status::kBadArgument;
  u32 moved = 0;
  const bool ok = plat::file_read(handle_, buffer, n, &moved);
  position_ += moved;
  // The end flag needs a transfer that moves nothing. Asking for 10 bytes with 6 left fails with
  // the flag still clear; the next read moves 0 bytes and sets it.
  if (moved == 0) end_flag_ = 1;
  if (!ok || moved != n) return status::kIoFailed;
  return status::kOk;
}

StatusCode DiskFile::write(const void* buffer, u32 n) {
  if (!handle_) return status::kNotOpen;
  if (!buffer) return status::kMissingArgument;
  if (n == 0) return status::kBadArgument;
  u32 moved = 0;
  const bool ok = plat::file_write(handle_, buffer, n, &moved);
  position_ += moved;
  if (moved == 0) end_flag_ = 1;
  if (!ok || moved != n) return status::kIoFailed;
  return status::kOk;
}

int DiskFile::at_eof() const { return end_flag_; }
u32 DiskFile::position() const { return position_; }

StatusCode DiskFile::seek(u32 offset) {
  if (!handle_) return status::kNotOpen;
  // Cleared before the seek is tried, so the flag is gone even if the seek fails, while position_
  // then keeps its old value.
  end_flag_ = 0;
  if (!plat::file_seek(handle_, offset)) return status::kSeekFailed;
  position_ = offset;
  return status::kOk;
}

StatusCode DiskFile::seek_end() {
  if (!handle_) return status::kNotOpen;
  position_ = size();
  if (!plat::file_seek_end(handle_)) return status::kSeekFailed;
  return status::kOk;
}

// A result of 0 can mean an empty file, no open file or a failed query; size_checked tells these
// apart.
u32 DiskFile::size() {
  if (!handle_) return 0;
  u32 s = 0;
  if (!plat::file_size(handle_, &s)) return 0;
  return s;
}

StatusCode DiskFile::size_checked(u32* out) {
  if (!out) return status::kMissingArgument;
  *out = 0;
  if (!handle_) return status::kNotOpen;
  if (!plat::file_size(handle_, out)) return status::kIoFailed;
  return status::kOk;
}

StatusCode DiskFile::flush() {
  if (!handle_) return status::kNotOpen;
  return plat::file_flush(handle_) ? status::kOk : status::kIoFailed;
}

// ---- NamedFile -----------------------------------------------------------------------------

NamedFile::~NamedFile() {
  heap::release(path_);
  path_ = nullptr;
}

StatusCode NamedFile::set_path(const char* path) { return heap::replace_text(&path_, path); }

StatusCode NamedFile::write_at(const void* buffer, u32 offset, u32 n) {
  if (!path_) return status::kOpenFailed;
  if (!buffer) return status::kMissingArgument;
  StatusCode st = create_write(path_);
  if (st != status::kOk) return st;
  st = seek(offset);
  if (st == status::kOk) st = write(buffer, n);
  const StatusCode closed = close();
  // The file is closed whatever happened after the open, but the close status is reported only
  // when the earlier steps succeeded, so the first failure wins.
  return st != status::kOk ? st : closed;
}

StatusCode NamedFile::read_at(void* buffer, u32 offset, u32 n) {
  if (!path_) return status::kOpenFailed;
  if (!buffer) return status::kMissingArgument;
  StatusCode st = open_read(path_);
  if (st != status::kOk) return st;
  st = seek(offset);
  if (st == status::kOk) st = read(buffer, n);
  const StatusCode closed = close();
  return st != status::kOk ? st : closed;
}

// ---- MemoryFile ----------------------------------------------------------------------------

MemoryFile::~MemoryFile() {
  MemoryFile::free();
  DiskFile::close();
}

// Moves only the buffer position. An offset equal to the size already counts as the end: with 10
// bytes, seek(9) succeeds, while seek(10) stops at 10 with kEndOfData.
StatusCode MemoryFile::seek(u32 p) {
  if (p < size_) {
    mem_pos_ = p;
    return status::kOk;
  }
  mem_pos_ = size_;
  return status::kEndOfData;
}

StatusCode MemoryFile::seek_end() {
  if (!buffer_) return status::kNoBuffer;
  mem_pos_ = size_ - 1;
  return status::kOk;
}

StatusCode MemoryFile::alloc(u32 n) {
  // An unchanged size keeps the buffer together with its bytes and position, so a caller that
  // needs a fresh start has to fill and rewind it.
  if (n == size_) return status::kOk;
  // The old buffer goes before the new one is requested, so running out of memory leaves the
  // object empty rather than with its former contents.
  free();
  if (n == 0) return status::kOk;
  u8* b = static_cast<u8*>(heap::alloc(n));
  if (!b) return status::kOutOfMemory;
  buffer_ = b;
  size_ = n;
  mem_pos_ = 0;
  return status::kOk;
}

// Size and position are reset along with the pointer, because alloc compares against size_ and
// would otherwise take a released buffer for a usable one.
StatusCode MemoryFile::free() {
  if (buffer_) {
    heap::release(buffer_);
    buffer_ = nullptr;
    mem_pos_ = 0;
    size_ = 0;
  }
  return status::kOk;
}

StatusCode MemoryFile::fill(u8 byte) {
  if (!buffer_) return status::kNoBuffer;
  std::memset(buffer_, byte, size_);
  return status::kOk;
}

StatusCode MemoryFile::save_file(const char* path, u32 n) { return save_file_with_backup(path, n, nullptr); }

// Writes a temporary file beside the target and renames it over the target only once the data is
// written, flushed and closed without error. Until that rename the old file keeps its contents, so
// a full disk or failed write costs only the temporary file.
StatusCode MemoryFile::save_file_with_backup(const char* path, u32 n, const char* backup_path) {
  if (!buffer_) return status::kNoBuffer;
  if (!path) return status::kOpenFailed;
  // Zero means the bytes before the current position: three put_dword calls from position 0 make
  // this 12.
  if (n == 0) n = mem_pos_;
  // Nothing to write: the old file stays as it is.
  if (n == 0 || n > size_) return status::kBadArgument;

  const std::string temp = std::string(path) + kSaveSuffix;
  StatusCode st = create_write(temp.c_str());
  if (st != status::kOk) return st;
  // Qualified because plain seek here is MemoryFile's own, which would move the buffer position
  // instead of the disk handle.
  st = DiskFile::seek(0);
  if (st == status::kOk) st = write(buffer_, n);
  if (st == status::kOk) st = flush();
  const StatusCode closed = close();
  if (st == status::kOk) st = closed;
  // The copy is made after the new data is complete and before the old file is replaced. Its
  // result is not checked, so a backup that cannot be made does not stop the save.
  if (st == status::kOk && backup_path && plat::file_exists(path)) plat::file_keep_copy(path, backup_path);
  if (st == status::kOk && !plat::file_replace(temp, path)) st = status::kIoFailed;
  if (st != status::kOk) plat::file_delete(temp);
  return st;
}

// With n == 0 the whole file is loaded; otherwise exactly n bytes are expected, and a shorter file
// returns an error with the bytes that arrived followed by zeros. An empty file loaded with n == 0
// ends in kMissingArgument, since alloc(0) leaves no buffer to read into.
StatusCode MemoryFile::load_file(const char* path, u32 n) {
  StatusCode st = open_read(path);
  if (st != status::kOk) return st;
  if (n == 0) {
    st = size_checked(&n);
    if (st != status::kOk) {
      close();
      return st;
    }
  }
  st = alloc(n);
  if (st != status::kOk) {
    close();
    return st;
  }
  st = DiskFile::seek(0);
  if (st == status::kOk) {
    st = read(buffer_, n);
    // A short read leaves no stale or uninitialised bytes behind the part that arrived.
    if (st != status::kOk && buffer_ && position_ < size_) {
      std::memset(buffer_ + position_, 0, size_ - position_);
    }
  }
  const StatusCode closed = close();
  return st != status::kOk ? st : closed;
}

u32 MemoryFile::tell() const { return mem_pos_; }

StatusCode MemoryFile::seek_relative(i32 d) {
  if (d == 0) return status::kOk;
  if (d > 0) {
    // The sum is formed in 64 bits so that it cannot wrap. Landing exactly on the size is the end:
    // from 8 in a 10-byte buffer, a step of 2 stops at 10 with kEndOfData.
    if (static_cast<u64>(mem_pos_) + static_cast<u32>(d) >= size_) {
      mem_pos_ = size_;
      return status::kEndOfData;
    }
    mem_pos_ += static_cast<u32>(d);
    return status::kOk;
  }
  // Widened before the negation, because the most negative i32 has no positive counterpart in 32
  // bits.
  const u64 back = static_cast<u64>(-static_cast<i64>(d));
  if (mem_pos_ < back) {
    mem_pos_ = 0;
    return status::kEndOfData;
  }
  mem_pos_ -= static_cast<u32>(back);
  return status::kOk;
}

// Copies as much as fits and still returns kOk, so only *out reveals a cut. At position 8 of 10,
// writing 5 bytes stores 2; at the end it stores 0. The buffer never grows.
StatusCode MemoryFile::write_bytes(const void* src, u32 n, u32* out) {
  if (out) *out = 0;
  if (!src) return status::kMissingArgument;
  if (n == 0) return status::kBadArgument;
  if (!buffer_) return status::kNoBuffer;
  const u32 room = mem_pos_ < size_ ? size_ - mem_pos_ : 0;
  if (n > room) n = room;
  if (n) std::memmove(buffer_ + mem_pos_, src, n);
  mem_pos_ += n;
  if (out) *out = n;
  return status::kOk;
}

// Returns kOk for a partial or even empty read as well, so a loop must stop on *out and not on the
// status.
StatusCode MemoryFile::read_bytes(void* dst, u32 n, u32* out) {
  if (out) *out = 0;
  if (!dst) return status::kMissingArgument;
  if (n == 0) return status::kBadArgument;
  if (!buffer_) return status::kNoBuffer;
  const u32 room = mem_pos_ < size_ ? size_ - mem_pos_ : 0;
  if (n > room) n = room;
  if (n) std::memmove(dst, buffer_ + mem_pos_, n);
  mem_pos_ += n;
  if (out) *out = n;
  return status::kOk;
}

u32 MemoryFile::buffer_size() const { return size_; }
u8* MemoryFile::data() const { return buffer_; }

// ---- BinaryBuffer --------------------------------------------------------------------------

BinaryBuffer::~BinaryBuffer() = default;

namespace {

// Shifting out single bytes gives the same layout on any host byte order and needs no alignment:
// 0x1234 in two bytes is stored as 0x34, 0x12.
void store_le(u8* p, u64 v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

u64 load_le(const u8* p, int bytes) {
  u64 v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<u64>(p[i]) << (8 * i);
  return v;
}

}  // namespace

// The position is compared first so that the subtraction cannot wrap below zero. The 64-bit n lets
// put_string pass a full strlen result without truncating it.
bool BinaryBuffer::fits(u64 n) const { return buffer_ && mem_pos_ <= size_ && n <= size_ - mem_pos_; }

// Stores all n bytes or none. Like the other put and get methods it sets last_status_ only on
// failure, so an earlier error survives later successes and one check after a series of calls is
// enough.
BinaryBuffer& BinaryBuffer::put_raw(const void* src, u32 n) {
  if (n == 0) return *this;
  if (!src) {
    last_status_ = status::kMissingArgument;
    return *this;
  }
  if (!fits(n)) {
    last_status_ = status::kEndOfData;
    return *this;
  }
  std::memmove(buffer_ + mem_pos_, src, n);
  mem_pos_ += n;
  return *this;
}

// Returns the bytes stored including the terminating NUL, so "abc" gives 4 and an empty string 1;
// 0 therefore means failure.
u32 BinaryBuffer::put_string(const char* text) {
  if (!text) {
    last_status_ = status::kMissingArgument;
    return 0;
  }
  const std::size_t n = std::strlen(text) + 1;
  if (!fits(n)) {
    last_status_ = status::kEndOfData;
    return 0;
  }
  std::memmove(buffer_ + mem_pos_, text, n);
  mem_pos_ += static_cast<u32>(n);
  return static_cast<u32>(n);
}

// Returns the position after the call, not a byte count; when the value does not fit, that is the
// unchanged position.
u32 BinaryBuffer::put_double(double v) {
  if (!fits(8)) {
    last_status_ = status::kEndOfData;
    return mem_pos_;
  }
  store_le(buffer_ + mem_pos_, std::bit_cast<u64>(v), 8);
  mem_pos_ += 8;
  return mem_pos_;
}

u32 BinaryBuffer::put_float(float v) {
  if (!fits(4)) {
    last_status_ = status::kEndOfData;
    return mem_pos_;
  }
  store_le(buffer_ + mem_pos_, std::bit_cast<u32>(v), 4);
  mem_pos_ += 4;
  return mem_pos_;
}

void BinaryBuffer::put_dword(u32 v) {
  if (!fits(4)) {
    last_status_ = status::kEndOfData;
    return;
  }
  store_le(buffer_ + mem_pos_, v, 4);
  mem_pos_ += 4;
}

void BinaryBuffer::put_word(u16 v) {
  if (!fits(2)) {
    last_status_ = status::kEndOfData;
    return;
  }
  store_le(buffer_ + mem_pos_, v, 2);
  mem_pos_ += 2;
}

void BinaryBuffer::put_byte(u8 v) {
  if (!fits(1)) {
    last_status_ = status::kEndOfData;
    return;
  }
  buffer_[mem_pos_++] = v;
}

// The 0 returned at the end of the data looks like a stored 0, so last_status_ has to be checked
// to tell them apart. The position stays put on failure, here and in the wider getters.
u8 BinaryBuffer::get_byte() {
  if (!fits(1)) {
    last_status_ = status::kEndOfData;
    return 0;
  }
  return buffer_[mem_pos_++];
}

u16 BinaryBuffer::get_word() {
  if (!fits(2)) {
    last_status_ = status::kEndOfData;
    return 0;
  }
  const u16 v = static_cast<u16>(load_le(buffer_ + mem_pos_, 2));
  mem_pos_ += 2;
  return v;
}

u32 BinaryBuffer::get_dword() {
  if (!fits(4)) {
    last_status_ = status::kEndOfData;
    return 0;
  }
  const u32 v = static_cast<u32>(load_le(buffer_ + mem_pos_, 4));
  mem_pos_ += 4;
  return v;
}

float BinaryBuffer::get_float() {
  if (!fits(4)) {
    last_status_ = status::kEndOfData;
    return 0.0f;
  }
  const u32 bits = static_cast<u32>(load_le(buffer_ + mem_pos_, 4));
  mem_pos_ += 4;
  return std::bit_cast<float>(bits);
}

double BinaryBuffer::get_double() {
  if (!fits(8)) {
    last_status_ = status::kEndOfData;
    return 0.0;
  }
  const u64 bits = load_le(buffer_ + mem_pos_, 8);
  mem_pos_ += 8;
  return std::bit_cast<double>(bits);
}

// A string longer than max leaves the position max + 1 bytes on, inside the string: stored data
// depends on that step. A string that runs off the end of the data is not read at all.
char* BinaryBuffer::get_string(char* dst, u32 max) {
  if (!dst) {
    last_status_ = status::kMissingArgument;
    return dst;
  }
  // Terminated up front, so the failure paths below hand back an empty string. The destination
  // needs room for max + 1 bytes.
  dst[0] = '\0';
  if (!fits(1)) {
    last_status_ = status::kEndOfData;
    return dst;
  }
  const u32 held = size_ - mem_pos_;
  const u8* src = buffer_ + mem_pos_;
  u32 i = 0;
  while (i < max && i < held && src[i] != 0) ++i;
  // Consumed: the bytes copied and then one more (the NUL, or the byte after max bytes).
  if (i >= held) {
    // Also reached when max bytes were found but nothing follows them: with max 3 and just "abc"
    // left, the read fails and the position does not move.
    last_status_ = status::kEndOfData;
    return dst;
  }
  std::memcpy(dst, src, i);
  dst[i] = '\0';
  // With max 3 and "hello" stored, "hel" is returned and the position moves 4 bytes, so the next
  // read starts at the 'o'.
  mem_pos_ += i + 1;
  return dst;
}

void* BinaryBuffer::get_raw(void* dst, u32 n) {
  // Tested before dst, so a zero-length read with a null destination is no error.
  if (n == 0) return dst;
  if (!dst) {
    last_status_ = status::kMissingArgument;
    return dst;
  }
  if (!fits(n)) {
    // The caller's buffer gets zeros rather than whatever it held.
    std::memset(dst, 0, n);
    last_status_ = status::kEndOfData;
    return dst;
  }
  std::memmove(dst, buffer_ + mem_pos_, n);
  mem_pos_ += n;
  return dst;
}
