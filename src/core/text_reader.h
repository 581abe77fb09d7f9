// Tokenizers over a text file loaded whole into memory.
#pragma once
#include "core/file.h"

class TextReader : public MemoryFile {
 public:
  TextReader();
  ~TextReader() override;
  virtual StatusCode load(const char* path);
  virtual StatusCode set_delimiters(const char* text);
  virtual StatusCode next_token_bounded(char* dst, u32 max);
  virtual int line() const { return line_; }
  virtual void set_line(int n) { line_ = n; }

 protected:
  virtual void skip_delimiters();
  virtual void read_token_bounded(char* dst, u32 max);
  bool is_delimiter(u8 b) const;
  int line_ = 0;
  char* delimiters_ = nullptr;
  int delimiter_count_ = 0;
};

class ScriptTextReader : public TextReader {
 public:
  ScriptTextReader() = default;
  ~ScriptTextReader() override = default;

 protected:
  void skip_delimiters() override;
  void read_token_bounded(char* dst, u32 max) override;
  bool skip_comments();
};
