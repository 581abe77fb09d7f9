#include "core/log_file.h"

#include <cstdlib>
#include <cstring>

LogFile::~LogFile() { std::free(path_); }

StatusCode LogFile::set_path(const char* path) {
  if (!path) return status::kMissingArgument;
  size_t n = std::strlen(path);
  char* c = static_cast<char*>(std::malloc(n + 1));
  if (!c) return status::kOutOfMemory;
  std::memcpy(c, path, n + 1);
  std::free(path_);
  path_ = c;
  return status::kOk;
}

StatusCode LogFile::log_line(const char* text, int n) {
  StatusCode st = open_rw(path_);
  if (st) return st;
  st = seek_end();
  size_t len = text ? std::strlen(text) : 0;
  if (!st && len) st = write(text, static_cast<u32>(len));
  for (int i = 0; i < (n < 1 ? 1 : n) && !st; ++i) st = write("\r\n", 2);
  StatusCode c = close();
  return st ? st : c;
}

StatusCode LogFile::log_newlines(int n) { return log_line(nullptr, n); }
