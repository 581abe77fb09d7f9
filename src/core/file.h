// Files and memory buffers. Every operation returns a StatusCode (status::*), kOk on success;
// nothing throws. Paths are CP932 engine paths (see platform/file.h).
#pragma once
#include "core/types.h"

namespace plat {
struct NativeFile;
}

// One open file. The position is the last seek target plus the bytes moved since.
class DiskFile {
 public:
  DiskFile() = default;
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;
  virtual ~DiskFile();

  [[nodiscard]] virtual StatusCode create_rw(const char* path);     // create or truncate, read and write
  [[nodiscard]] virtual StatusCode open_rw(const char* path);       // open or create, read and write
  [[nodiscard]] virtual StatusCode open_read(const char* path);     // existing file, read only
  [[nodiscard]] virtual StatusCode create_write(const char* path);  // create or truncate, write only
  virtual StatusCode close();
  // A transfer of fewer bytes than asked is a failure (kIoFailed); moving 0 bytes sets the end flag.
  [[nodiscard]] virtual StatusCode read(void* buffer, u32 n);
  [[nodiscard]] virtual StatusCode write(const void* buffer, u32 n);
  virtual int at_eof() const;
  virtual u32 position() const;
  virtual StatusCode seek(u32 offset);
  [[nodiscard]] virtual StatusCode seek_end();
  // The open file's size; 0 when no file is open or the size cannot be read (size_checked tells
  // those apart from an empty file).
  virtual u32 size();
  [[nodiscard]] StatusCode size_checked(u32* out);
  bool is_open() const { return handle_ != nullptr; }
  // Pushes the written bytes to the disk (used by atomic saves).
  [[nodiscard]] StatusCode flush();

 protected:
  [[nodiscard]] StatusCode open_mode(const char* path, int mode);

  plat::NativeFile* handle_ = nullptr;
  u32 position_ = 0;
  int end_flag_ = 0;
};

// A DiskFile with a stored path and whole-call block access at an offset.
class NamedFile : public DiskFile {
 public:
  NamedFile() = default;
  ~NamedFile() override;
  [[nodiscard]] virtual StatusCode set_path(const char* path);
  // Replaces the whole file: only the block remains, after a zero-filled gap up to offset.
  [[nodiscard]] virtual StatusCode write_at(const void* buffer, u32 offset, u32 n);
  [[nodiscard]] virtual StatusCode read_at(void* buffer, u32 offset, u32 n);
  const char* path() const { return path_; }

 protected:
  char* path_ = nullptr;
};

// A heap buffer with a memory position, loaded from or saved to a whole file. The DiskFile part is
// open only inside load_file and save_file; position() and at_eof() describe that file, tell() the
// memory position. Invariant: a buffer has a size of at least 1; no buffer means size 0.
class MemoryFile : public DiskFile {
 public:
  MemoryFile() = default;
  ~MemoryFile() override;

  StatusCode seek(u32 p) override;               // p >= size clamps to size and returns kEndOfData
  [[nodiscard]] StatusCode seek_end() override;  // the last byte (size - 1), not one past it

  // A different size frees the old buffer and allocates an uninitialised one; kOutOfMemory when that fails.
  [[nodiscard]] virtual StatusCode alloc(u32 n);
  virtual StatusCode free();
  virtual StatusCode fill(u8 byte);
  // Writes n bytes (0: the bytes up to the memory position) atomically: a temporary file in the same
  // folder, flushed and renamed over the old one; any failure leaves the old file as it was.
  // Nothing to write, or n beyond the buffer, reports 2 and leaves the old file untouched.
  [[nodiscard]] virtual StatusCode save_file(const char* path, u32 n);
  // save_file that first keeps the file it replaces under backup_path (replacing an older one),
  // once the new bytes are safely in the temporary file; a backup that cannot be made does not
  // stop the save. A failed save leaves both files as they were.
  [[nodiscard]] StatusCode save_file_with_backup(const char* path, u32 n, const char* backup_path);
  // Reads n bytes (0: the whole file) into a buffer of n bytes. A short read fails with 14 and
  // leaves zeros behind the bytes that arrived. The memory position is kept when the size is
  // unchanged (a new buffer starts at 0). A file that cannot be opened leaves the buffer as it was.
  [[nodiscard]] virtual StatusCode load_file(const char* path, u32 n);
  virtual u32 tell() const;
  [[nodiscard]] virtual StatusCode seek_relative(i32 d);
  [[nodiscard]] virtual StatusCode write_bytes(const void* src, u32 n, u32* out);
  [[nodiscard]] virtual StatusCode read_bytes(void* dst, u32 n, u32* out);
  virtual u32 buffer_size() const;
  virtual u8* data() const;

 protected:
  u8* buffer_ = nullptr;
  u32 mem_pos_ = 0;
  u32 size_ = 0;
};

// Typed little-endian put and get at the memory position. Every get is bounded by the data really
// held: past the end, or without a buffer, it yields 0 (or an empty string), moves nothing and
// records status 16 in last_status(). A put that would pass the end writes nothing (status 16).
// A null argument records 3. The recorded status stays until clear_status(), so a parser may run
// a whole record and check once.
class BinaryBuffer : public MemoryFile {
 public:
  BinaryBuffer() = default;
  ~BinaryBuffer() override;

  virtual BinaryBuffer& put_raw(const void* src, u32 n);
  virtual u32 put_string(const char* text);  // text and NUL; returns the bytes written
  virtual u32 put_double(double v);          // returns the new position
  virtual u32 put_float(float v);
  virtual void put_dword(u32 v);
  void put_dword(i32 v) { put_dword(static_cast<u32>(v)); }
  virtual void put_word(u16 v);
  void put_word(i16 v) { put_word(static_cast<u16>(v)); }
  virtual void put_byte(u8 v);
  void put_byte(i8 v) { put_byte(static_cast<u8>(v)); }

  virtual u8 get_byte();
  i8 get_sbyte() { return static_cast<i8>(get_byte()); }
  virtual u16 get_word();
  i16 get_sword() { return static_cast<i16>(get_word()); }
  virtual u32 get_dword();
  i32 get_sdword() { return static_cast<i32>(get_dword()); }
  virtual float get_float();
  virtual double get_double();
  // Copies up to a NUL or max bytes, then a NUL (dst holds max + 1 bytes); the position advances by
  // the bytes copied plus one (so a string longer than max leaves it inside the string). A string
  // whose end is not in the data yields "" and moves nothing.
  virtual char* get_string(char* dst, u32 max);
  // Past the end the n bytes of dst are set to 0.
  virtual void* get_raw(void* dst, u32 n);

  [[nodiscard]] StatusCode last_status() const { return last_status_; }
  void clear_status() { last_status_ = status::kOk; }

 private:
  bool fits(u64 n) const;  // room for n more bytes at the position

  StatusCode last_status_ = status::kOk;
};
