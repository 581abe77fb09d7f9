// Append-only text log ("compile.log", "alias_name.log", "fontlist.log"). Every write opens the
// stored path (creating the file when missing), appends at its end, and closes it again, so no
// handle is held between calls and a crash loses nothing already written. Lines end in "\r\n" on
// every platform: the logs are read as the system's own text files. Deleting a log before its
// first line is the caller's business; LogFile never truncates.
#pragma once
#include "core/file.h"

class LogFile : public DiskFile {
 public:
  LogFile() = default;
  ~LogFile() override;

  void clear_flag() { flag_ = 0; }
  void set_flag() { flag_ = 1; }
  // A marker for callers; the log itself never reads it.
  int flag() const { return flag_; }

  // Keeps a copy of path (engine path). A null path (kMissingArgument) or a failed copy (kOutOfMemory) leaves no path, so
  // later writes fail with 13 instead of landing in the previous log.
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
