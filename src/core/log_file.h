// Append-only text log: each write opens the file, appends, closes.
#pragma once
#include "core/file.h"

class LogFile : public DiskFile {
 public:
  LogFile() = default;
  ~LogFile() override;
  virtual StatusCode set_path(const char* path);
  virtual StatusCode log_line(const char* text, int n);
  virtual StatusCode log_newlines(int n);

 private:
  char* path_ = nullptr;
};
