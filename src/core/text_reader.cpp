#include "core/text_reader.h"

#include <cstdlib>
#include <cstring>

TextReader::TextReader() { set_delimiters("\r\n\t ,"); }

TextReader::~TextReader() { std::free(delimiters_); }

StatusCode TextReader::load(const char* path) {
  line_ = 0;
  mem_pos_ = 0;
  StatusCode st = load_file(path, 0);
  mem_pos_ = 0;
  return st;
}

StatusCode TextReader::set_delimiters(const char* text) {
  if (!text) return status::kMissingArgument;
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) return status::kOutOfMemory;
  std::memcpy(copy, text, n + 1);
  std::free(delimiters_);
  delimiters_ = copy;
  delimiter_count_ = static_cast<int>(n) + 1;
  return status::kOk;
}

bool TextReader::is_delimiter(u8 b) const {
  for (int i = 0; i < delimiter_count_; ++i)
    if (static_cast<u8>(delimiters_[i]) == b) return true;
  return false;
}

void TextReader::skip_delimiters() {
  while (mem_pos_ < size_) {
    u8 b = buffer_[mem_pos_];
    if (!is_delimiter(b) || b == 0) return;
    if (b == '\n') ++line_;
    ++mem_pos_;
  }
}

void TextReader::read_token_bounded(char* dst, u32 max) {
  u32 n = 0;
  while (mem_pos_ < size_ && n < max) {
    u8 b = buffer_[mem_pos_];
    if (is_delimiter(b)) break;
    if (b == '\n') ++line_;
    dst[n++] = static_cast<char>(b);
    ++mem_pos_;
  }
  dst[n] = 0;
}

StatusCode TextReader::next_token_bounded(char* dst, u32 max) {
  if (!dst) return status::kMissingArgument;
  if (!buffer_ || !delimiters_) return status::kNoTables;
  if (mem_pos_ >= size_ || buffer_[mem_pos_] == 0) return status::kEndOfData;
  skip_delimiters();
  if (mem_pos_ >= size_ || buffer_[mem_pos_] == 0) return status::kEndOfData;
  read_token_bounded(dst, max);
  return status::kOk;
}

bool ScriptTextReader::skip_comments() {
  bool any = false;
  for (;;) {
    if (mem_pos_ + 1 < size_ && buffer_[mem_pos_] == '/' && buffer_[mem_pos_ + 1] == '/') {
      mem_pos_ += 2;
      while (mem_pos_ < size_ && buffer_[mem_pos_] != '\n') ++mem_pos_;
      if (mem_pos_ < size_) {
        ++mem_pos_;
        ++line_;
      }
      any = true;
    } else if (mem_pos_ + 1 < size_ && buffer_[mem_pos_] == '/' && buffer_[mem_pos_ + 1] == '*') {
      mem_pos_ += 2;
      while (mem_pos_ < size_ && !(buffer_[mem_pos_] == '*' && mem_pos_ + 1 < size_ &&
                                   buffer_[mem_pos_ + 1] == '/')) {
        if (buffer_[mem_pos_] == '\n') ++line_;
        ++mem_pos_;
      }
      mem_pos_ = mem_pos_ + 2 <= size_ ? mem_pos_ + 2 : size_;
      any = true;
    } else {
      return any;
    }
  }
}

void ScriptTextReader::skip_delimiters() {
  while (mem_pos_ < size_) {
    skip_comments();
    if (mem_pos_ >= size_) return;
    u8 b = buffer_[mem_pos_];
    if (!is_delimiter(b) || b == 0) return;
    if (b == '\n') ++line_;
    ++mem_pos_;
  }
}

void ScriptTextReader::read_token_bounded(char* dst, u32 max) {
  u32 n = 0;
  while (mem_pos_ < size_ && n < max) {
    if (skip_comments()) continue;
    u8 b = buffer_[mem_pos_];
    if (b == '"') {
      if (n > 0) break;
      ++mem_pos_;
      while (mem_pos_ < size_ && buffer_[mem_pos_] != '"' && n < max) {
        if (buffer_[mem_pos_] == '\n') ++line_;
        dst[n++] = static_cast<char>(buffer_[mem_pos_++]);
      }
      if (mem_pos_ < size_ && buffer_[mem_pos_] == '"') ++mem_pos_;
      break;
    }
    if (is_delimiter(b)) break;
    dst[n++] = static_cast<char>(b);
    ++mem_pos_;
  }
  dst[n] = 0;
}
