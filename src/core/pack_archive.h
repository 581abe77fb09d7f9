// Pack archives (".pck"): many named data entries in one file.
//
// File layout, all values little-endian u32, N = number of entries:
//   0            N
//   4            N PackEntry records of 12 bytes, in entry order
//   4 + 12 N     the N names, each NUL-terminated (at most 259 bytes before the NUL)
//   after those  the entries' data back to back in entry order; each offset counts from the start
//                of the file
//
// PackArchive reads the directory once (open) and then reads single entries by name or id, each
// read opening and closing the file. It also builds archives: begin_build, add entries from files
// or memory, then begin_write and write_next_entry per entry (or write_all). Names are matched
// without regard to case (plat::compare_nocase: single-byte letters only). Single-threaded.
#pragma once
#include <cstddef>

#include "core/file.h"
#include "core/types.h"

// One directory record as the file holds it.
struct PackEntry {
  u32 id;      // the number given to the builder; 0 when none
  u32 offset;  // from the start of the file (from the start of the data while building)
  u32 size;    // bytes
};
static_assert(sizeof(PackEntry) == 12);
static_assert(offsetof(PackEntry, id) == 0);
static_assert(offsetof(PackEntry, offset) == 4);
static_assert(offsetof(PackEntry, size) == 8);

inline constexpr u32 kPackEntryBytes = 12;
inline constexpr u32 kPackNameMax = 259;  // bytes of a name before its NUL

class PackArchive : public NamedFile {
 public:
  enum Mode { kIdle = 0, kBuilding = 1, kWriting = 2 };

  PackArchive() = default;
  ~PackArchive() override;

  // --- tables ---
  virtual void free_tables();
  // n fresh zeroed slots in each table (kBadArgument for n = 0, kOutOfMemory when memory is short); mode :=
  // idle.
  [[nodiscard]] virtual StatusCode alloc_tables(u32 n);
  // n more slots, the old ones kept (kBadArgument for n = 0, kNoTables without tables, kOutOfMemory keeps the
  // old tables).
  [[nodiscard]] virtual StatusCode grow_tables(u32 n);

  // --- reading ---
  // Reads the directory of the stored path. Refused, leaving an empty directory: N = 0 (2); a
  // count, record, name or entry data that does not fit in the file, or a name without a NUL
  // within 260 bytes (4); a failed open or read (its status).
  [[nodiscard]] virtual StatusCode read_directory();
  // reset, set_path(path), read_directory.
  [[nodiscard]] virtual StatusCode open(const char* path);
  // Lowest index whose name equals `name` without regard to case, or -1.
  virtual int find_by_name(const char* name) const;
  // Lowest index with that id, or -1.
  virtual int find_by_id(u32 id) const;
  // Copy of the record: kNoDirectory without a directory, kMissingArgument for a null out, kOpenFailed for an
  // unknown name or id.
  [[nodiscard]] virtual StatusCode entry_info(const char* name, PackEntry* out) const;
  [[nodiscard]] virtual StatusCode entry_info_by_id(u32 id, PackEntry* out) const;
  // Reads a whole entry into a caller's buffer: kNoTables without a directory, kMissingArgument for a null
  // buffer, kOpenFailed for an unknown name or id, and a capacity below the entry's size gives kSeekFailed
  // (by name) or kBufferTooSmallById (by id) without touching the buffer.
  [[nodiscard]] virtual StatusCode read_entry_into(const char* name, void* buffer, u32 capacity);
  [[nodiscard]] virtual StatusCode read_entry_by_id(u32 id, void* buffer, u32 capacity);
  // Reads a whole entry into `memory` (allocated to the entry's size; its position is left as
  // MemoryFile::alloc leaves it): kNoTables, kMissingArgument (null memory), kOpenFailed as above, or the
  // allocation's failure.
  [[nodiscard]] virtual StatusCode load_entry(const char* name, MemoryFile* memory);
  [[nodiscard]] virtual StatusCode load_entry_by_id(u32 id, MemoryFile* memory);
  // Reads entry `index` (2 when there is no such entry) into a buffer of at least its size.
  [[nodiscard]] virtual StatusCode read_entry(int index, void* buffer);

  // --- building and writing ---
  // mode := idle and every table freed.
  virtual void reset();
  // Starts a new archive with room for n entries (more are added as needed); mode := building.
  [[nodiscard]] virtual StatusCode begin_build(u32 n);
  // kWrongPackMode unless building, kNoTables without tables; grows the tables by 100 slots when they are
  // full.
  [[nodiscard]] virtual StatusCode ensure_room();
  // Adds a directory record of `size` bytes behind the previous one. kMissingArgument for a null name,
  // kBadArgument for a name over 259 bytes or an archive over 4 GiB, kOutOfMemory when the name cannot be
  // copied.
  [[nodiscard]] virtual StatusCode add_entry(const char* name, u32 id, u32 size);
  // An entry whose data is a copy of source's buffer, taken now.
  [[nodiscard]] virtual StatusCode add_memory_entry(const char* name, MemoryFile* source, u32 id);
  [[nodiscard]] StatusCode add_memory_entry(const char* name, MemoryFile* source) {
    return add_memory_entry(name, source, 0);
  }
  // An entry whose data is the file at `path` (read when it is written), named by the part of the
  // path after its last separator ('\' or '/'; a trail byte of a two-byte character is none).
  [[nodiscard]] virtual StatusCode add_file(const char* path, u32 id);
  [[nodiscard]] StatusCode add_file(const char* path) { return add_file(path, 0); }
  // Writes the directory into a new file (the work file while writing, else the stored path) and
  // turns the record offsets into offsets from the start of the file (once, however often it
  // runs). kWrongPackMode for an opened or finished archive.
  [[nodiscard]] virtual StatusCode write_directory();
  // kWrongPackMode unless building, kNoTables with no entries; stores the path, writes the directory; mode :=
  // writing. The archive is assembled in a work file beside `path` ("<path>.part") and replaces `path` only
  // when its last entry is written; a failure removes the work file and leaves `path` as it was.
  [[nodiscard]] virtual StatusCode begin_write(const char* path);
  // Appends the next entry's data: kWrongPackMode unless writing, kAllEntriesWritten when all are written.
  // *number := entries written so far, *percent := that number * 100 / count (either pointer may be null). A
  // source file whose size changed since it was added fails with 14.
  [[nodiscard]] virtual StatusCode write_next_entry(int* number, int* percent);
  // begin_write, then write_next_entry until all entries are written; the first failure or 0.
  [[nodiscard]] virtual StatusCode write_all(const char* path);

  int mode() const { return mode_; }
  int count() const { return count_; }
  int capacity() const { return capacity_; }
  // Name and record of entry i (null for an index out of range).
  const char* entry_name(int i) const;
  const PackEntry* entry(int i) const;

 private:
  bool has_directory() const;
  [[nodiscard]] StatusCode read_directory_from_open_file();
  StatusCode fail_write(StatusCode st);

  int mode_ = kIdle;
  int capacity_ = 0;
  int count_ = 0;
  int next_entry_ = 0;
  MemoryFile** memory_entries_ = nullptr;  // owned, builder only
  char** source_paths_ = nullptr;          // owned, builder only
  char** names_ = nullptr;                 // owned
  PackEntry* entries_ = nullptr;
  u32 data_start_ = 0;         // already added to the offsets (0 until the directory is written)
  char* work_path_ = nullptr;  // owned; the file being assembled while writing
};
