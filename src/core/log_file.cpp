#include "core/log_file.h"

#include <cstring>

#include "core/heap.h"

LogFile::~LogFile() {
  heap::release(path_);
  path_ = nullptr;
}

StatusCode LogFile::set_path(const char* path) { return heap::replace_text(&path_, path); }

StatusCode LogFile::log_line(const char* text, int n) {
  if (!path_) return status::kOpenFailed;
  StatusCode st = open_rw(path_);
  if (st != status::kOk) return st;
  st = seek_end();
  // A write of 0 bytes is refused by DiskFile, so an empty text writes only its line ends.
  const std::size_t len = text ? std::strlen(text) : 0;
  if (st == status::kOk && len > 0) st = write(text, static_cast<u32>(len));
  const int ends = n < 1 ? 1 : n;
  for (int i = 0; i < ends && st == status::kOk; ++i) st = write("\r\n", 2);
  const StatusCode closed = close();
  return st != status::kOk ? st : closed;
}

StatusCode LogFile::log_newlines(int n) { return log_line(nullptr, n); }
