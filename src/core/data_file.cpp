/*
 * Writes scrambled data files and moves unreadable ones out of the way. Saving copies the plain
 * bytes into one buffer, scrambles them into a second and hands that to the file layer, each step
 * running only while the status is still kOk.
 */
#include "core/data_file.h"

#include <cstring>
#include <string>

#include "core/file.h"
#include "platform/file.h"

namespace {
constexpr char kKeptSuffix[] = ".bad";
constexpr char kBackupSuffix[] = ".bak";
constexpr int kKeptNames = 99;
}  // namespace

StatusCode save_scrambled_file(BufferScrambler& scrambler, const void* plain, u32 n, const char* path) {
  BinaryBuffer source;
  BinaryBuffer scrambled;
  StatusCode st = source.alloc(n);
  // Zero bytes allocate successfully but leave no buffer, so n == 0 ends here as kOutOfMemory.
  if (st == status::kOk && source.data() == nullptr) st = status::kOutOfMemory;
  if (st == status::kOk) {
    std::memcpy(source.data(), plain, n);
    st = scrambler.scramble_buffer(&source, &scrambled);
  }
  if (st == status::kOk && path == nullptr) st = status::kOutOfMemory;
  if (st == status::kOk) {
    const std::string backup = std::string(path) + kBackupSuffix;
    // Length 0 means "up to the buffer's position", so the scrambler must leave that position at
    // the end of its output.
    st = scrambled.save_file_with_backup(path, 0, backup.c_str());
  }
  return st;
}

StatusCode probe_file_size(const char* path, u32* size) {
  DiskFile probe;
  StatusCode st = probe.open_read(path);
  if (st == status::kOk) st = probe.size_checked(size);
  probe.close();
  return st;
}

int keep_file_aside(const String& path, String* kept) {
  for (int i = 1; i <= kKeptNames; ++i) {
    kept->assign(path.c_str());
    kept->append(kKeptSuffix);
    // The first name has no number, so the second try is ".bad2".
    if (i > 1) kept->append(std::to_string(i).c_str());
    if (kept->c_str() == nullptr) return 0;
    // A folder of that name also counts as taken.
    if (plat::file_exists(kept->c_str()) || plat::directory_exists(kept->c_str())) continue;
    return plat::file_replace(path.c_str(), kept->c_str()) ? 1 : 0;
  }
  return 0;
}

int keep_unreadable_file(const String& path, const char* unreadable, const char* kept_as,
                         const char* not_kept, String* message) {
  message->assign(unreadable);
  message->append("\r\n");
  String kept;
  const int moved = keep_file_aside(path, &kept);
  if (moved) {
    message->append(kept_as);
    message->append("\r\n");
    message->append(kept.c_str() ? plat::shown_path(kept.c_str()).c_str() : "");
  } else {
    message->append(not_kept);
  }
  return moved;
}
