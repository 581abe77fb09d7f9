#include "core/log_file.h"

#include <cstring>

#include "core/heap.h"
#include "platform/file.h"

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

StatusCode LogLimit::write_line(LogFile* log, const std::string& text) {
  // A log deleted since the last line (a new start, or by hand) begins a new run.
  if (bytes_ > 0 && log->path() && !plat::file_exists(log->path())) reset();
  if (capped_) return status::kOk;
  int& count = seen_[text];
  if (count >= kRepeats) return status::kOk;
  const u32 cost = static_cast<u32>(text.size()) + 2;
  const u32 note_cost = count + 1 == kRepeats ? static_cast<u32>(std::strlen(kRepeatNote)) + 2 : 0;
  // The cap note always fits: it is written in place of the first line that would pass the cap.
  const u32 cap_note_cost = static_cast<u32>(std::strlen(kCapNote)) + 2;
  if (bytes_ + cost + note_cost + cap_note_cost > kCapBytes) {
    capped_ = true;
    seen_.clear();
    bytes_ += cap_note_cost;
    return log->log_line(kCapNote, 1);
  }
  ++count;
  bytes_ += cost + note_cost;
  StatusCode st = log->log_line(text.c_str(), 1);
  if (st == status::kOk && note_cost) st = log->log_line(kRepeatNote, 1);
  return st;
}

void LogLimit::reset() {
  seen_.clear();
  bytes_ = 0;
  capped_ = false;
}
