// Tokenizers over a text file loaded whole into memory.
//
// The text is the MemoryFile buffer, the read position is the memory position (tell()) and the end
// of the text is the buffer size; no NUL is appended. Bytes are CP932: every delimiter, '"', '/'
// and '*' is below 0x40 while trail bytes are 0x40 or above, so byte-wise splitting never cuts a
// two-byte character (the full-width blank 81 40 is not a delimiter). The position only moves
// forward. Nothing here is thread-safe; one reader belongs to one caller.
//
// Rules every read keeps:
// - Every token read is bounded by the caller's buffer. The *_bounded forms take max, the bytes that
//   may be stored before the NUL (the buffer holds max + 1); the other forms take size, the bytes the
//   buffer holds, NUL included. A cut token leaves the position on its first unstored byte, so the
//   next read returns the rest of it. The destination is always NUL-terminated.
// - Each line feed is counted once, when the position moves past it (as a delimiter, copied into a
//   token, inside a quoted string or inside a comment). A delimiter that ends a token is left at
//   the position for the next skip, so line() after a token is the line that token ended on.
// - The delimiter count is the length of the delimiter text plus 1, so NUL is a delimiter too:
//   skipping steps over a NUL, but a next_token that starts on a NUL reports the end of the text
//   (16) without moving. Loops over a reader must therefore stop on any status but 0, never on the
//   position alone.
#pragma once
#include <cstddef>

#include "core/file.h"

// Receives the bytes of one token as a reader scans it. put answers false to refuse a byte: the
// byte is not consumed and the token ends there, cut.
class TokenSink {
 public:
  virtual bool put(u8 byte) = 0;

 protected:
  ~TokenSink() = default;
};

class TextReader : public MemoryFile {
 public:
  // Carriage return, line feed, tab, blank and comma.
  static constexpr const char* kDefaultDelimiters = "\r\n\t ,";

  TextReader();
  ~TextReader() override;

  // Moves past bytes among the first count bytes of set.
  virtual void skip_delimiters(const char* set, int count);
  // One token from the position, up to the next byte of set or the end of the text; at most max
  // bytes then a NUL. At the end of the text the token is empty. kMissingArgument for a null destination.
  [[nodiscard]] StatusCode read_token_bounded(const char* set, int count, char* dst, u32 max);
  // The same into a buffer of size bytes (size - 1 stored at most); kBadArgument for a size of 0.
  [[nodiscard]] StatusCode read_token(const char* set, int count, char* dst, u32 size);

  // Loads the whole file; the line and the position start again at 0.
  [[nodiscard]] virtual StatusCode load(const char* path);
  // Keeps a copy of text as the delimiter set (kMissingArgument for null, kOutOfMemory when the copy cannot
  // be made; the old set stays in both cases).
  [[nodiscard]] virtual StatusCode set_delimiters(const char* text);
  virtual StatusCode set_default_delimiters();

  // The next token with the reader's delimiters: kMissingArgument for a null destination; kNoTables with no
  // text or no delimiter set; kEndOfData at the end of the text or on a NUL, before or after the delimiters;
  // else kOk. max: bytes stored before the NUL (dst holds max + 1); a max of 0 could never move the position
  // and gives 2. On any failure dst holds an empty string.
  [[nodiscard]] virtual StatusCode next_token_bounded(char* dst, u32 max);
  // The same into a buffer of size bytes, NUL included (a size under 2 gives 2).
  [[nodiscard]] virtual StatusCode next_token(char* dst, u32 size);
  template <std::size_t N>
  [[nodiscard]] StatusCode next_token(char (&dst)[N]) {
    return next_token(dst, static_cast<u32>(N));
  }

  // The number of line feeds passed, from 0.
  virtual int line() const;
  virtual void set_line(int n);

  // Takes n bytes of text from memory in place of a file (tests, fuzzing, built texts); the line
  // and the position start again at 0. n of 0 leaves no text (next_token gives 5).
  [[nodiscard]] StatusCode set_text(const void* text, u32 n);

  const char* delimiters() const { return delimiters_; }
  int delimiter_count() const { return delimiter_count_; }

 protected:
  // The token scan behind every read: feeds the token's bytes to sink until set, the end of the
  // text or a refusal ends it. ScriptTextReader adds comments and quoted strings here.
  virtual void scan_token(const char* set, int count, TokenSink& sink);
  // next_token's checks and skip, then one scan into sink.
  [[nodiscard]] StatusCode next_token_into(TokenSink& sink);
  static bool in_set(const char* set, int count, u8 b);

  int line_ = 0;
  int delimiter_count_ = 0;
  char* delimiters_ = nullptr;
};

// The tokenizer of the scenario and define-file compilers and of "fonttype.txt".
//
// - "//" skips to just after the next line feed or to the end; "/*" skips to just after the next
//   "*/" or to the end. Comments are recognised anywhere, inside tokens too, and a comment inside
//   a token is cut out while the token goes on: "x/*c*/y" is the one token xy, "a//b" at the end
//   of a line is a (an unquoted "http://..." loses everything after "http:"), and since a line
//   comment takes its line feed with it, "a//b\nc d" gives ac and d.
// - A '"' at the start of a token reads a quoted string: every byte up to the next '"' (the set
//   and comments play no part), without the quotes, the position ending after the closing quote;
//   an unterminated string ends at the end of the text. A '"' after a token has begun ends it and
//   stays for the next read.
// - A bounded read that fills its buffer inside a quoted string leaves the rest at the position,
//   where the next read takes it as unquoted text (split at delimiters, comments active). When the
//   closing quote directly follows the stored bytes, the string fitted and the quote is consumed.
//   Likewise, comments right after the last stored byte of a cut token are skipped in the same
//   read, so a token is only reported cut when another byte of it really follows.
//
// Number parsers: each reads one whole token (of any length; nothing is stored) with the reader's
// delimiters, keeps the read status in last_status() and returns 0 when it is not 0, so callers
// tell a real 0 from the end of the text by last_status(). Every form reads the token from the left
// and shifts before it looks at the character (x10, x16 or x2), then adds the digit or, on a
// character foreign to the form, stops: "12a" is 120, "0x1G" is 16, "0b101z" is 10. Values
// accumulate in 32 unsigned bits and wrap ("4294967297" is 1). Letters are ASCII only.
//   parse_int   "0x"/"0X" hex digits; "0b"/"0B" bits ('1' '*' 'O' 'o' are 1, '0' '-' 'X' 'x' 0);
//               a token starting with O o X x: bits ('*' 'O' 'o' 1, '-' 'X' 'x' 0, digits
//               foreign); else an optional '-' and decimal digits ('+' is foreign).
//   parse_uint  the same without the minus sign; a token starting with '*' or '-' is a bit pattern
//               of the letter form too (its '0' and '1' are foreign, so "-5" and "-1" give 0).
//   parse_hex   an optional "0x"/"0X", then hex digits.
//   parse_hex8  the first 8 characters at most, as hex digits (no prefix); a foreign one among
//               them ends the parse after its shift; characters past the eighth are ignored.
//   parse_float an optional '-', decimal digits and at most one '.'; every digit does
//               v = v * 10 + d, a foreign character (a second '.' too: "1.2.5" is 12.0) does
//               v *= 10 and ends the parse; then v is multiplied by 0.1 once for each character
//               read after the point, and the sign comes last ("1.2a" is 12.0). Computed and
//               returned as double.
class ScriptTextReader : public TextReader {
 public:
  ScriptTextReader() = default;
  ~ScriptTextReader() override = default;

  // Skips comments before testing each byte.
  void skip_delimiters(const char* set, int count) override;

  i32 parse_int();
  u32 parse_uint();
  u32 parse_hex();
  double parse_float();
  u32 parse_hex8();

  // The status of the token read by the last parse operation.
  [[nodiscard]] StatusCode last_status() const { return last_status_; }

 protected:
  void scan_token(const char* set, int count, TokenSink& sink) override;
  // Skips every comment that starts at the position, one after another; true when any was.
  bool skip_comments();

 private:
  StatusCode last_status_ = status::kOk;
};
