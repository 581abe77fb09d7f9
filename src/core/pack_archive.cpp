/*
 * Reads and writes an archive held in one file: a little-endian entry count, fixed-size records of
 * id, offset and size, the NUL-terminated names, then the entries' bytes. Four parallel tables
 * share one index per entry, and mode_ decides which calls are accepted. To read, open loads the
 * directory, lookups turn a name or id into an index, and read_entry fetches the bytes at the
 * stored offset. To write, begin_build comes first, then the add calls, then begin_write and
 * write_next_entry until the last entry is done, or write_all for both of these steps. Output
 * grows in a ".part" file that replaces the target after the last entry.
 */
#include "core/pack_archive.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "core/heap.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {

constexpr u32 kNameField = kPackNameMax + 1;  // a name and its NUL
// The least room one entry takes in a file: its record and the NUL of an empty name.
constexpr u32 kMinEntryBytes = kPackEntryBytes + 1;
// A directory that runs past the end of its file, or a name without a NUL within its 260 bytes,
// fails with 4, the code these failures share with a failed copy of a name.
constexpr StatusCode kBadDirectory = status::kOutOfMemory;

// Assembles the value byte by byte, so neither the alignment of p nor the byte order of the
// machine matters: bytes 01 02 00 00 give 1 + 2 * 256 = 513.
u32 get_u32_le(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

// The inverse of get_u32_le; each cast keeps the low 8 bits of the shifted value. p must have room
// for 4 bytes.
void put_u32_le(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}

// Zeroed tables of plain values (pointers, records), released with heap::release.
template <typename T>
T* alloc_table(u64 n) {
  // Zero elements answer null just as a failed allocation does, so callers need one check.
  // Dividing SIZE_MAX keeps the byte count below from wrapping where size_t is 32 bits wide.
  if (n == 0 || n > SIZE_MAX / sizeof(T)) return nullptr;
  void* p = heap::alloc(static_cast<std::size_t>(n) * sizeof(T));
  if (p != nullptr) std::memset(p, 0, static_cast<std::size_t>(n) * sizeof(T));
  return static_cast<T*>(p);
}

// Takes exactly n bytes and adds the NUL itself, so the source need not be terminated at n. The
// copy is owned by the caller and goes back through heap::release.
char* copy_text(const char* text, std::size_t n) {
  char* copy = static_cast<char*>(heap::alloc(n + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}

char* copy_text(const char* text) { return copy_text(text, std::strlen(text)); }

// The part of an engine path after its last separator. Both '\' and '/' separate (the file
// service accepts either); the second byte of a two-byte character never does.
const char* last_component(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    const u8 c = static_cast<u8>(*p);
    // A trail byte may have the value 0x5C, the same as '\', so the pair is skipped as a whole.
    // The test of p[1] keeps a lone lead byte at the end of the text from carrying the loop past
    // the NUL. "a\b/c.txt" gives "c.txt"; a path ending in a separator gives "".
    if (is_sjis_lead(c) && p[1] != '\0') {
      ++p;
      continue;
    }
    if (c == '\\' || c == '/') name = p + 1;
  }
  return name;
}

}  // namespace

// Goes through reset so that an archive destroyed halfway through writing also takes its work file
// with it.
PackArchive::~PackArchive() { reset(); }

// --- tables ---------------------------------------------------------------------------------

void PackArchive::free_tables() {
  // Runs to capacity_, not count_: a directory read that fails midway has already stored names
  // while count_ is still 0. Unused slots are null from alloc_table, and releasing or deleting
  // null does nothing.
  for (int i = 0; i < capacity_; ++i) {
    if (memory_entries_ != nullptr) delete memory_entries_[i];
    if (source_paths_ != nullptr) heap::release(source_paths_[i]);
    if (names_ != nullptr) heap::release(names_[i]);
  }
  heap::release(memory_entries_);
  heap::release(source_paths_);
  heap::release(names_);
  heap::release(entries_);
  memory_entries_ = nullptr;
  source_paths_ = nullptr;
  names_ = nullptr;
  entries_ = nullptr;
  // With the counters back at 0 and the tables null, a second call finds nothing to free.
  // data_start_ must go too, because it describes the offsets of the entries just dropped.
  capacity_ = 0;
  count_ = 0;
  next_entry_ = 0;
  data_start_ = 0;
}

// Replaces all entries with n empty slots. A count of 0 is refused before anything is freed, so
// the present tables survive it; after the other failures the archive is left without tables.
StatusCode PackArchive::alloc_tables(u32 n) {
  if (n == 0) return status::kBadArgument;
  free_tables();
  // Slots are counted in an int, so larger counts could not be held in capacity_.
  if (n > 0x7FFFFFFFu) return status::kOutOfMemory;
  memory_entries_ = alloc_table<MemoryFile*>(n);
  source_paths_ = alloc_table<char*>(n);
  names_ = alloc_table<char*>(n);
  entries_ = alloc_table<PackEntry>(n);
  if (memory_entries_ == nullptr || source_paths_ == nullptr || names_ == nullptr || entries_ == nullptr) {
    free_tables();
    return status::kOutOfMemory;
  }
  capacity_ = static_cast<int>(n);
  mode_ = kIdle;
  return status::kOk;
}

// Here n is the number of slots to add, not the new total. The tables must already exist.
StatusCode PackArchive::grow_tables(u32 n) {
  if (n == 0) return status::kBadArgument;
  if (entries_ == nullptr || names_ == nullptr || source_paths_ == nullptr || memory_entries_ == nullptr) {
    return status::kNoTables;
  }
  const u64 wanted = static_cast<u64>(capacity_) + n;
  if (wanted > 0x7FFFFFFFu) return status::kOutOfMemory;
  auto* memory = alloc_table<MemoryFile*>(wanted);
  auto* paths = alloc_table<char*>(wanted);
  auto* names = alloc_table<char*>(wanted);
  auto* entries = alloc_table<PackEntry>(wanted);
  // All four new tables are obtained before an old one is touched, so running out of memory leaves
  // the existing entries usable.
  if (memory == nullptr || paths == nullptr || names == nullptr || entries == nullptr) {
    heap::release(memory);
    heap::release(paths);
    heap::release(names);
    heap::release(entries);
    return status::kOutOfMemory;
  }
  // The pointers change tables but their targets are not cloned. That is why the old tables are
  // released below without freeing what their slots point to.
  for (int i = 0; i < capacity_; ++i) {
    memory[i] = memory_entries_[i];
    paths[i] = source_paths_[i];
    names[i] = names_[i];
    entries[i] = entries_[i];
  }
  heap::release(memory_entries_);
  heap::release(source_paths_);
  heap::release(names_);
  heap::release(entries_);
  memory_entries_ = memory;
  source_paths_ = paths;
  names_ = names;
  entries_ = entries;
  capacity_ = static_cast<int>(wanted);
  return status::kOk;
}

// --- reading --------------------------------------------------------------------------------

StatusCode PackArchive::open(const char* path) {
  // Comes before set_path so that an unfinished write is cleaned up and old entries are gone even
  // when the new path fails. The path stays stored after a successful open, since read_entry goes
  // back to the file for each entry.
  reset();
  StatusCode st = set_path(path);
  if (st != status::kOk) return st;
  return read_directory();
}

StatusCode PackArchive::read_directory() {
  free_tables();
  mode_ = kIdle;
  if (path_ == nullptr) return status::kOpenFailed;
  StatusCode st = open_read(path_);
  if (st != status::kOk) return st;
  st = read_directory_from_open_file();
  // Closed on success as well as failure; no handle stays open between the directory read and
  // later entry reads.
  close();
  if (st != status::kOk) free_tables();
  return st;
}

// The count, then the records and names in one read of at most what they can take; the results
// are those of reading the names byte by byte into a 260-byte field.
StatusCode PackArchive::read_directory_from_open_file() {
  u32 file_size = 0;
  StatusCode st = size_checked(&file_size);
  if (st != status::kOk) return st;
  // Also keeps file_size - 4 below from wrapping round.
  if (file_size < 4) return kBadDirectory;  // the file ends before the count

  u8 head[4];
  st = read(head, 4);
  if (st != status::kOk) return st;
  const u32 n = get_u32_le(head);
  if (n == 0) return status::kBadArgument;  // an empty archive cannot be opened
  // Checked before anything is allocated: every entry takes at least 13 bytes of the file.
  if (n > (file_size - 4) / kMinEntryBytes) return kBadDirectory;

  const u64 records = static_cast<u64>(n) * kPackEntryBytes;
  const u64 most = records + static_cast<u64>(n) * kNameField;
  // Reads the largest directory n entries could need, or the rest of the file if that is shorter.
  // With n = 2 the records take 24 bytes and the names at most 520, so most is 544; a 100-byte
  // file gives a region of 96. Bytes of entry data caught in the region are ignored.
  const u32 region = static_cast<u32>(most < file_size - 4 ? most : file_size - 4);
  u8* dir = static_cast<u8*>(heap::alloc(region));
  if (dir == nullptr) return status::kOutOfMemory;
  st = read(dir, region);
  // The tables are made only once the region has been read, and they start zeroed, which the
  // cleanup of a partly filled directory relies on.
  if (st == status::kOk) st = alloc_tables(n);
  if (st != status::kOk) {
    heap::release(dir);
    return st;
  }

  for (u32 i = 0; i < n; ++i) {
    const u8* r = dir + static_cast<std::size_t>(i) * kPackEntryBytes;
    PackEntry& e = entries_[i];
    e.id = get_u32_le(r);
    e.offset = get_u32_le(r + 4);
    e.size = get_u32_le(r + 8);
    // Added in 64 bits so that a large offset plus size cannot wrap to a small sum and pass. A bad
    // record does not stop this loop, but st then keeps the name loop from starting.
    if (static_cast<u64>(e.offset) + e.size > file_size) st = kBadDirectory;
  }

  // Names start right after the last record. The earlier check on n guarantees that the records
  // fit in the region, so region - pos does not go below 0.
  u32 pos = static_cast<u32>(records);
  for (u32 i = 0; i < n && st == status::kOk; ++i) {
    // A name and its NUL lie within the next 260 bytes, and before the end of the file.
    const u32 limit = region - pos < kNameField ? region : pos + kNameField;
    // When the names have used up the region the search length is 0, memchr answers null, and the
    // missing name is reported as a bad directory.
    const void* nul = std::memchr(dir + pos, 0, limit - pos);
    if (nul == nullptr) {
      st = kBadDirectory;
      break;
    }
    const u32 len = static_cast<u32>(static_cast<const u8*>(nul) - (dir + pos));
    names_[i] = copy_text(reinterpret_cast<const char*>(dir + pos), len);
    if (names_[i] == nullptr) st = status::kOutOfMemory;
    // Steps over the name and its NUL: "a.txt" moves pos by 6. A failed copy ends the loop through
    // st.
    pos += len + 1;
  }
  heap::release(dir);
  if (st != status::kOk) return st;
  // Set last, so the lookups see no entries until every name and record has been accepted.
  count_ = static_cast<int>(n);
  return status::kOk;
}

// True for an archive loaded by open. Entries being built or written do not count, and mode_ stays
// kWriting after the last entry is written, so such an archive must be opened before it can be
// read.
bool PackArchive::has_directory() const {
  return mode_ == kIdle && count_ > 0 && names_ != nullptr && entries_ != nullptr;
}

// A linear search that ignores case. Names are not checked for duplicates when added, so the
// lowest index wins among equal ones.
int PackArchive::find_by_name(const char* name) const {
  if (name == nullptr || names_ == nullptr) return -1;
  for (int i = 0; i < count_; ++i) {
    if (names_[i] != nullptr && plat::compare_nocase(names_[i], name) == 0) return i;
  }
  return -1;
}

// Ids need not be unique either; the first entry with the id is the one found.
int PackArchive::find_by_id(u32 id) const {
  if (entries_ == nullptr) return -1;
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].id == id) return i;
  }
  return -1;
}

// An unknown name reports kOpenFailed, and *out is written on success only.
StatusCode PackArchive::entry_info(const char* name, PackEntry* out) const {
  if (!has_directory()) return status::kNoDirectory;
  if (out == nullptr) return status::kMissingArgument;
  const int i = find_by_name(name);
  if (i < 0) return status::kOpenFailed;
  *out = entries_[i];
  return status::kOk;
}

StatusCode PackArchive::entry_info_by_id(u32 id, PackEntry* out) const {
  if (!has_directory()) return status::kNoDirectory;
  if (out == nullptr) return status::kMissingArgument;
  const int i = find_by_id(id);
  if (i < 0) return status::kOpenFailed;
  *out = entries_[i];
  return status::kOk;
}

StatusCode PackArchive::read_entry_into(const char* name, void* buffer, u32 capacity) {
  if (!has_directory()) return status::kNoTables;
  if (buffer == nullptr) return status::kMissingArgument;
  const int i = find_by_name(name);
  if (i < 0) return status::kOpenFailed;
  // The size must be checked here because read_entry does not know how large the buffer is. The
  // lookup by id reports the same condition with a different code, kBufferTooSmallById.
  if (capacity < entries_[i].size) return status::kSeekFailed;
  return read_entry(i, buffer);
}

StatusCode PackArchive::read_entry_by_id(u32 id, void* buffer, u32 capacity) {
  if (!has_directory()) return status::kNoTables;
  if (buffer == nullptr) return status::kMissingArgument;
  const int i = find_by_id(id);
  if (i < 0) return status::kOpenFailed;
  if (capacity < entries_[i].size) return status::kBufferTooSmallById;
  return read_entry(i, buffer);
}

StatusCode PackArchive::load_entry(const char* name, MemoryFile* memory) {
  if (!has_directory()) return status::kNoTables;
  if (memory == nullptr) return status::kMissingArgument;
  const int i = find_by_name(name);
  if (i < 0) return status::kOpenFailed;
  // Sizes the memory to the entry before reading. If the read then fails, the former contents are
  // already given up, so the caller must not use the buffer after a failure.
  const StatusCode st = memory->alloc(entries_[i].size);
  if (st != status::kOk) return st;
  return read_entry(i, memory->data());
}

StatusCode PackArchive::load_entry_by_id(u32 id, MemoryFile* memory) {
  if (!has_directory()) return status::kNoTables;
  if (memory == nullptr) return status::kMissingArgument;
  const int i = find_by_id(id);
  if (i < 0) return status::kOpenFailed;
  const StatusCode st = memory->alloc(entries_[i].size);
  if (st != status::kOk) return st;
  return read_entry(i, memory->data());
}

// The buffer must hold at least the entry's size. Offsets of an opened archive count from the
// start of the file, so they go to read_at unchanged.
StatusCode PackArchive::read_entry(int index, void* buffer) {
  if (entries_ == nullptr || index < 0 || index >= count_) return status::kBadArgument;
  return read_at(buffer, entries_[index].offset, entries_[index].size);
}

// The text belongs to the archive. It survives grow_tables, which moves the pointer, but not
// free_tables.
const char* PackArchive::entry_name(int i) const {
  if (names_ == nullptr || i < 0 || i >= count_) return nullptr;
  return names_[i];
}

// Points into the table itself, so growing the tables by adding an entry invalidates it as well as
// freeing them.
const PackEntry* PackArchive::entry(int i) const {
  if (entries_ == nullptr || i < 0 || i >= count_) return nullptr;
  return &entries_[i];
}

// --- building and writing -------------------------------------------------------------------

void PackArchive::reset() {
  // Must run before mode_ is set, since fail_write turns kWriting back into kBuilding.
  if (work_path_ != nullptr) fail_write(status::kOk);  // an unfinished archive is removed
  mode_ = kIdle;
  free_tables();
}

// Drops earlier entries and reserves n slots; n is a starting size, not a limit. The mode is set
// after alloc_tables because that call leaves it at kIdle.
StatusCode PackArchive::begin_build(u32 n) {
  const StatusCode st = alloc_tables(n);
  if (st != status::kOk) return st;
  mode_ = kBuilding;
  return status::kOk;
}

StatusCode PackArchive::ensure_room() {
  if (mode_ != kBuilding) return status::kWrongPackMode;
  if (entries_ == nullptr || names_ == nullptr) return status::kNoTables;
  // Grows in steps of 100: after begin_build(10), the eleventh entry raises the capacity to 110.
  if (count_ >= capacity_) return grow_tables(100);
  return status::kOk;
}

// Adds a record and a name without any data. Each offset follows the end of the previous entry, so
// sizes 100 and 50 get offsets 0 and 100, and the next entry starts at 150. This is why data must
// later be written in index order without gaps.
StatusCode PackArchive::add_entry(const char* name, u32 id, u32 size) {
  if (name == nullptr) return status::kMissingArgument;
  StatusCode st = ensure_room();
  if (st != status::kOk) return st;
  const std::size_t len = std::strlen(name);
  if (len > kPackNameMax) return status::kBadArgument;  // no reader could take it back
  u32 offset = 0;
  if (count_ > 0) {
    const PackEntry& prev = entries_[count_ - 1];
    const u64 next = static_cast<u64>(prev.offset) + prev.size;
    // Offsets and ends must fit the 32-bit fields of a record. write_directory tests this again
    // once the directory's own length is added.
    if (next + size > 0xFFFFFFFFu) return status::kBadArgument;
    offset = static_cast<u32>(next);
  }
  // The last step that can fail; count_ is still unchanged, so a failure adds nothing.
  char* copy = copy_text(name, len);
  if (copy == nullptr) return status::kOutOfMemory;
  names_[count_] = copy;
  entries_[count_] = PackEntry{id, offset, size};
  ++count_;
  return status::kOk;
}

StatusCode PackArchive::add_memory_entry(const char* name, MemoryFile* source, u32 id) {
  // add_entry makes the same check, but doing it first avoids copying a whole buffer for a call
  // that would be refused.
  StatusCode st = ensure_room();
  if (st != status::kOk) return st;
  if (name == nullptr || source == nullptr) return status::kMissingArgument;
  // The archive keeps its own copy, so the source may change or go away before the data is
  // written.
  MemoryFile* copy = new (std::nothrow) MemoryFile;
  if (copy == nullptr) return status::kOutOfMemory;
  const u32 n = source->buffer_size();
  // An empty source keeps a copy without a buffer, as a MemoryFile buffer has a size of at least
  // 1. write_next_entry accepts missing data when the size is 0.
  if (n > 0) {
    st = copy->alloc(n);
    if (st != status::kOk || copy->data() == nullptr || copy->buffer_size() != n) {
      delete copy;
      return st != status::kOk ? st : status::kOutOfMemory;
    }
    std::memcpy(copy->data(), source->data(), n);
  }
  st = add_entry(name, id, n);
  if (st != status::kOk) {
    delete copy;
    return st;
  }
  // add_entry has already raised count_, so the new entry's slot is count_ - 1. From here
  // free_tables deletes the copy.
  memory_entries_[count_ - 1] = copy;
  return status::kOk;
}

// Records the size and path now; the bytes are read in write_next_entry, so the file must stay in
// place and keep its size until then. The entry is named after the last path component:
// "img\a.png" is stored as "a.png".
StatusCode PackArchive::add_file(const char* path, u32 id) {
  StatusCode st = ensure_room();
  if (st != status::kOk) return st;
  if (path == nullptr) return status::kMissingArgument;
  u32 size = 0;
  {
    DiskFile file;
    st = file.open_read(path);
    if (st != status::kOk) return st;
    st = file.size_checked(&size);
    file.close();
    if (st != status::kOk) return st;
  }
  char* source = copy_text(path);
  if (source == nullptr) return status::kOutOfMemory;
  st = add_entry(last_component(path), id, size);
  if (st != status::kOk) {
    heap::release(source);  // the slot stays free for the next entry
    return st;
  }
  source_paths_[count_ - 1] = source;
  return status::kOk;
}

StatusCode PackArchive::write_directory() {
  // Only a directory still being built may be written: an opened or finished archive already
  // holds offsets from the start of its file.
  if (mode_ == kIdle || (mode_ == kWriting && work_path_ == nullptr)) {
    return status::kWrongPackMode;
  }
  // During begin_write this is the work file, so the final target is left alone.
  const char* target = work_path_ != nullptr ? work_path_ : path_;
  if (target == nullptr) return status::kOpenFailed;
  if (count_ <= 0 || entries_ == nullptr || names_ == nullptr) return status::kNoTables;
  const u32 n = static_cast<u32>(count_);
  // For entries named "a" and "bc", names_at is 4 + 2 * 12 = 28, the names take 2 + 3 = 5 bytes,
  // and data starts at 33. Relative offsets 0 and 100 become 33 and 133.
  const u64 names_at = 4 + static_cast<u64>(n) * kPackEntryBytes;
  u64 name_bytes = 0;
  for (u32 i = 0; i < n; ++i) name_bytes += std::strlen(names_[i]) + 1;
  const u64 start = names_at + name_bytes;
  // Offsets stay relative until they are written; data_start_ is what was added before, so a
  // second run moves them to the new start instead of adding it again.
  u8* records = static_cast<u8*>(heap::alloc(static_cast<std::size_t>(n) * kPackEntryBytes));
  if (records == nullptr) return status::kOutOfMemory;
  for (u32 i = 0; i < n; ++i) {
    // If a first run set data_start_ to 33 and an entry named "d" is then added, start becomes 47,
    // and an offset held as 133 turns into 133 - 33 + 47 = 147.
    const u64 absolute = static_cast<u64>(entries_[i].offset - data_start_) + start;
    // Tested for every entry before the target is created, so an archive too large for 32-bit
    // offsets does not truncate an existing file. It also proves that names_at and the record
    // bytes fit in 32 bits below.
    if (absolute + entries_[i].size > 0xFFFFFFFFu) {
      heap::release(records);
      return status::kBadArgument;
    }
    u8* r = records + static_cast<std::size_t>(i) * kPackEntryBytes;
    put_u32_le(r, entries_[i].id);
    put_u32_le(r + 4, static_cast<u32>(absolute));
    put_u32_le(r + 8, entries_[i].size);
  }

  StatusCode st = create_write(target);
  if (st == status::kOk) {
    u8 head[4];
    put_u32_le(head, n);
    st = write(head, 4);
    // The names are written first, beyond a gap; the records then fill the gap from byte 4 up to
    // names_at, leaving the file's end exactly at the start of the data.
    if (st == status::kOk) st = seek(static_cast<u32>(names_at));
    for (u32 i = 0; i < n && st == status::kOk; ++i) {
      st = write(names_[i], static_cast<u32>(std::strlen(names_[i]) + 1));
    }
    if (st == status::kOk) st = seek(4);
    if (st == status::kOk) st = write(records, n * kPackEntryBytes);
    // Closes even after a failed write, and an earlier error takes precedence over that of the
    // close.
    const StatusCode closed = close();
    if (st == status::kOk) st = closed;
  }
  // The entries take their absolute offsets only when the file was written completely. Offsets and
  // data_start_ must change together, or the next run would subtract the wrong start.
  if (st == status::kOk) {
    for (u32 i = 0; i < n; ++i) {
      entries_[i].offset = get_u32_le(records + static_cast<std::size_t>(i) * kPackEntryBytes + 4);
    }
    data_start_ = static_cast<u32>(start);
  }
  heap::release(records);
  return st;
}

// Abandons the current attempt and hands st back, so callers can return its result directly. The
// file is closed before deletion because Windows may refuse to delete an open one. Entries and
// their sources are kept for another attempt.
StatusCode PackArchive::fail_write(StatusCode st) {
  close();
  if (work_path_ != nullptr) {
    plat::file_delete(work_path_);
    heap::release(work_path_);
    work_path_ = nullptr;
  }
  if (mode_ == kWriting) mode_ = kBuilding;  // begin_write may start again
  return st;
}

StatusCode PackArchive::begin_write(const char* path) {
  if (mode_ != kBuilding) return status::kWrongPackMode;
  if (count_ <= 0) return status::kNoTables;
  if (path == nullptr) return status::kMissingArgument;
  if (work_path_ != nullptr) fail_write(status::kOk);  // an earlier attempt left unfinished
  StatusCode st = set_path(path);
  if (st != status::kOk) return st;
  const std::size_t len = std::strlen(path);
  // Room for the path, the five characters of ".part" and the NUL, which the second memcpy brings
  // along. Keeping the work file beside the target lets it take the target's place by a rename.
  work_path_ = static_cast<char*>(heap::alloc(len + 6));
  if (work_path_ == nullptr) return status::kOutOfMemory;
  std::memcpy(work_path_, path, len);
  std::memcpy(work_path_ + len, ".part", 6);
  st = write_directory();
  if (st != status::kOk) return fail_write(st);
  next_entry_ = 0;
  // From here ensure_room refuses new entries, because the directory already in the work file
  // fixes their number and offsets.
  mode_ = kWriting;
  return status::kOk;
}

StatusCode PackArchive::write_next_entry(int* number, int* percent) {
  if (mode_ != kWriting) return status::kWrongPackMode;
  // Tested before work_path_, which is null once the last entry is done; a finished archive thus
  // reports kAllEntriesWritten rather than a wrong mode.
  if (next_entry_ >= count_) return status::kAllEntriesWritten;
  if (work_path_ == nullptr) return status::kWrongPackMode;
  const int i = next_entry_;
  const u32 size = entries_[i].size;

  MemoryFile loaded;
  const u8* data = nullptr;
  if (memory_entries_[i] != nullptr) {
    data = memory_entries_[i]->data();
  } else if (source_paths_[i] != nullptr) {
    // The directory already holds the size taken when the file was added: a source that has
    // changed since would break every later offset.
    u32 now = 0;
    DiskFile file;
    StatusCode st = file.open_read(source_paths_[i]);
    if (st == status::kOk) st = file.size_checked(&now);
    file.close();
    if (st != status::kOk) return fail_write(st);
    if (now != size) return fail_write(status::kIoFailed);
    // load_file takes a size of 0 as a request for the whole file, so empty entries skip it.
    if (size > 0) {
      st = loaded.load_file(source_paths_[i], size);
      if (st != status::kOk) return fail_write(st);
      data = loaded.data();
    }
  } else if (size > 0) {
    // Reached for an entry made by add_entry alone with a size above 0. With size 0 there is
    // nothing to supply and the entry passes.
    return fail_write(status::kMissingArgument);  // a record without data
  }
  if (size > 0 && data == nullptr) return fail_write(status::kNoBuffer);

  // Reopens the work file for each entry and appends at its end, which is where this entry's
  // offset points as long as all earlier ones were written in order. No handle is held between
  // calls.
  StatusCode st = open_rw(work_path_);
  if (st == status::kOk) st = seek_end();
  // DiskFile refuses a write of 0 bytes, so an empty entry leaves the file as it is.
  if (st == status::kOk && size > 0) st = write(data, size);
  const bool last = i + 1 == count_;
  // The bytes must reach the disk before the rename; otherwise a crash could leave the target's
  // name on incomplete data.
  if (st == status::kOk && last) st = flush();
  const StatusCode closed = close();
  if (st == status::kOk) st = closed;
  if (st != status::kOk) return fail_write(st);
  if (last) {
    if (!plat::file_replace(work_path_, path_)) return fail_write(status::kIoFailed);
    // A null work_path_ in mode kWriting marks a finished archive: reset then has no file to
    // delete, and write_directory refuses to run.
    heap::release(work_path_);
    work_path_ = nullptr;
  }
  next_entry_ = i + 1;
  if (number != nullptr) *number = next_entry_;
  // Widened to 64 bits because the product could pass the int range with many entries. The
  // division rounds down: 1 of 3 gives 33, and the last entry gives 100.
  if (percent != nullptr) *percent = static_cast<int>(static_cast<i64>(next_entry_) * 100 / count_);
  return status::kOk;
}

// Runs the whole write in one call. When an entry fails, write_next_entry has already removed the
// work file and returned the mode to kBuilding, so nothing needs undoing here.
StatusCode PackArchive::write_all(const char* path) {
  StatusCode st = begin_write(path);
  if (st != status::kOk) return st;
  while (next_entry_ < count_) {
    st = write_next_entry(nullptr, nullptr);
    if (st != status::kOk) return st;
  }
  return status::kOk;
}
