// Append-only text log ("compile.log", "alias_name.log", "fontlist.log"). Every write opens the
// stored path (creating the file when missing), appends at its end, and closes it again, so no
// handle is held between calls and a crash loses nothing already written. Lines end in "\r\n" on
// every platform: the logs are read as the system's own text files. Deleting a log before its
// first line is the caller's business; LogFile never truncates.
#pragma once
#include <string>
#include <unordered_map>

#include "core/file.h"

class LogFile : public DiskFile {
 public:
  LogFile() = default;
  ~LogFile() override;

  void clear_flag() { flag_ = 0; }
  void set_flag() { flag_ = 1; }
  // A marker for callers; the log itself never reads it.
  int flag() const { return flag_; }

  // Keeps a copy of path (engine path). A null path (kMissingArgument) or a failed copy (kOutOfMemory) leaves
  // no path, so later writes fail with 13 instead of landing in the previous log.
  virtual StatusCode set_path(const char* path);
  // Appends text (null or "" writes no text) and then "\r\n" max(n, 1) times. Returns the first
  // failure, else the status of the close.
  virtual StatusCode log_line(const char* text, int n);
  // The same without text: "\r\n" max(n, 1) times.
  virtual StatusCode log_newlines(int n);

  const char* path() const { return path_; }

 private:
  char* path_ = nullptr;
  int flag_ = 0;
};

// The limit on what a running program appends to a log (a damaged scenario that loops would
// otherwise repeat one line without end): each distinct line is written at most kRepeats times,
// the last of them followed by a note that repeats are no longer written, and once kCapBytes of
// lines (line ends included) have gone through this limit in a run, a last note says so and
// nothing more is written. A new run of the log starts with reset(), or by itself when the file
// has been deleted since the last line.
class LogLimit {
 public:
  static constexpr int kRepeats = 3;
  static constexpr u32 kCapBytes = 1u << 20;
  static constexpr const char* kRepeatNote =
      "(the line above was written 3 times: its later repeats in this run are not written)";
  static constexpr const char* kCapNote =
      "(this run's lines reached 1 MB: no more lines are written in this run)";

  // Writes text (one line) to log unless the limit holds it back; kOk when held back.
  StatusCode write_line(LogFile* log, const std::string& text);
  void reset();

  u32 bytes() const { return bytes_; }
  bool capped() const { return capped_; }

 private:
  std::unordered_map<std::string, int> seen_;
  u32 bytes_ = 0;
  bool capped_ = false;
};
