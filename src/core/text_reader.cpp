/*
 * Splits in-memory text into tokens and turns tokens into numbers. The next-token reads skip
 * delimiters first and then feed the token's bytes one by one to a sink, which either stores them
 * in a bounded buffer or folds them into a number. The position moves only after the sink has
 * taken a byte, so a refused byte is still there for the next read. The script reader overrides
 * just the skip and the scan, and through them the shared entry points gain comments and quoted
 * strings.
 */
#include "core/text_reader.h"

#include <cstring>

#include "core/heap.h"

namespace {

// Stores at most max bytes; the buffer holds max + 1 for the NUL written by finish().
class BoundedSink final : public TokenSink {
 public:
  BoundedSink(char* dst, u32 max) : dst_(dst), max_(max) {}
  bool put(u8 byte) override {
    // n_ never passes max_, so finish() writes at index max_ at the furthest. With max 3, "abcd"
    // stores abc, refuses d and puts the NUL in dst_[3].
    if (n_ >= max_) return false;
    dst_[n_++] = static_cast<char>(byte);
    return true;
  }
  void finish() { dst_[n_] = 0; }

 private:
  char* dst_;
  u32 max_;
  u32 n_ = 0;
};

}  // namespace

// ---- TextReader ----------------------------------------------------------------------------

TextReader::TextReader() { set_default_delimiters(); }

TextReader::~TextReader() {
  heap::release(delimiters_);
  delimiters_ = nullptr;
}

bool TextReader::in_set(const char* set, int count, u8 b) {
  if (!set) return false;
  for (int i = 0; i < count; ++i) {
    // Plain char may be signed; without the cast a set byte of 0x80 or above would be negative and
    // never equal b.
    if (static_cast<u8>(set[i]) == b) return true;
  }
  return false;
}

void TextReader::skip_delimiters(const char* set, int count) {
  while (mem_pos_ < size_) {
    const u8 b = buffer_[mem_pos_];
    if (!in_set(set, count, b)) return;
    if (b == '\n') ++line_;
    ++mem_pos_;
  }
}

void TextReader::scan_token(const char* set, int count, TokenSink& sink) {
  while (mem_pos_ < size_) {
    const u8 b = buffer_[mem_pos_];
    if (in_set(set, count, b)) return;
    // The refusal is tested before the line count and the step, so a refused line feed is counted
    // once, by the read that finally takes it.
    if (!sink.put(b)) return;
    if (b == '\n') ++line_;
    ++mem_pos_;
  }
}

StatusCode TextReader::read_token_bounded(const char* set, int count, char* dst, u32 max) {
  if (!dst) return status::kMissingArgument;
  BoundedSink sink(dst, max);
  scan_token(set, count, sink);
  sink.finish();
  return status::kOk;
}

StatusCode TextReader::read_token(const char* set, int count, char* dst, u32 size) {
  if (!dst) return status::kMissingArgument;
  // Must come before the subtraction: size is unsigned, and 0 - 1 would become a limit of
  // 4294967295 bytes.
  if (size == 0) return status::kBadArgument;
  return read_token_bounded(set, count, dst, size - 1);
}

StatusCode TextReader::load(const char* path) {
  line_ = 0;
  mem_pos_ = 0;
  const StatusCode st = load_file(path, 0);
  // load_file keeps the position when the new text has the old size.
  mem_pos_ = 0;
  return st;
}

StatusCode TextReader::set_text(const void* text, u32 n) {
  line_ = 0;
  mem_pos_ = 0;
  if (n > 0 && !text) return status::kMissingArgument;
  if (n == 0) return MemoryFile::free();
  const StatusCode st = alloc(n);
  if (st != status::kOk) return st;
  std::memcpy(buffer_, text, n);
  mem_pos_ = 0;
  return status::kOk;
}

StatusCode TextReader::set_delimiters(const char* text) {
  if (!text) return status::kMissingArgument;
  const std::size_t n = std::strlen(text);
  char* copy = static_cast<char*>(heap::alloc(n + 1));
  if (!copy) return status::kOutOfMemory;
  std::memcpy(copy, text, n + 1);
  // The old set is released only once the copy is complete, so a failed allocation keeps it and
  // text may even be the pointer that delimiters() returned.
  heap::release(delimiters_);
  delimiters_ = copy;
  // The terminating NUL counts as a delimiter too.
  delimiter_count_ = static_cast<int>(n) + 1;
  return status::kOk;
}

StatusCode TextReader::set_default_delimiters() { return set_delimiters(kDefaultDelimiters); }

StatusCode TextReader::next_token_into(TokenSink& sink) {
  if (!buffer_ || !delimiters_) return status::kNoTables;
  // This test has to come before the skip: NUL belongs to the delimiter set, so the skip would
  // step over it and miss the end.
  if (mem_pos_ >= size_ || buffer_[mem_pos_] == 0) return status::kEndOfData;
  skip_delimiters(delimiters_, delimiter_count_);
  if (mem_pos_ >= size_ || buffer_[mem_pos_] == 0) return status::kEndOfData;
  scan_token(delimiters_, delimiter_count_, sink);
  return status::kOk;
}

StatusCode TextReader::next_token_bounded(char* dst, u32 max) {
  if (!dst) return status::kMissingArgument;
  // Cleared up front because finish() runs only on success; every failure below leaves this empty
  // string.
  dst[0] = 0;
  if (max == 0) return status::kBadArgument;
  BoundedSink sink(dst, max);
  const StatusCode st = next_token_into(sink);
  if (st == status::kOk) sink.finish();
  return st;
}

StatusCode TextReader::next_token(char* dst, u32 size) {
  if (!dst) return status::kMissingArgument;
  // A size of 1 passes this test but becomes a max of 0, which the bounded form rejects after
  // writing the NUL.
  if (size == 0) return status::kBadArgument;
  return next_token_bounded(dst, size - 1);
}

int TextReader::line() const { return line_; }

void TextReader::set_line(int n) { line_ = n; }

// ---- ScriptTextReader ----------------------------------------------------------------------

bool ScriptTextReader::skip_comments() {
  bool any = false;
  // A comment needs two bytes, so a single '/' as the last byte of the text is ordinary data.
  while (mem_pos_ + 1 < size_ && buffer_[mem_pos_] == '/') {
    const u8 kind = buffer_[mem_pos_ + 1];
    if (kind == '/') {
      mem_pos_ += 2;
      while (mem_pos_ < size_ && buffer_[mem_pos_] != '\n') ++mem_pos_;
      if (mem_pos_ < size_) {
        ++mem_pos_;
        ++line_;
      }
    } else if (kind == '*') {
      mem_pos_ += 2;
      for (;;) {
        if (mem_pos_ >= size_) break;
        if (buffer_[mem_pos_] == '*' && mem_pos_ + 1 < size_ && buffer_[mem_pos_ + 1] == '/') {
          mem_pos_ += 2;
          break;
        }
        if (buffer_[mem_pos_] == '\n') ++line_;
        ++mem_pos_;
      }
    } else {
      // A '/' before any other byte is left unconsumed for the caller to treat as data.
      break;
    }
    any = true;
  }
  return any;
}

void ScriptTextReader::skip_delimiters(const char* set, int count) {
  while (mem_pos_ < size_) {
    // Repeated before each byte because a comment may follow a delimiter, and it may run to the
    // end of the text, hence the second size test.
    skip_comments();
    if (mem_pos_ >= size_) return;
    const u8 b = buffer_[mem_pos_];
    if (!in_set(set, count, b)) return;
    if (b == '\n') ++line_;
    ++mem_pos_;
  }
}

void ScriptTextReader::scan_token(const char* set, int count, TokenSink& sink) {
  bool started = false;
  while (mem_pos_ < size_) {
    // Going round again rechecks the end, since the comment may have used up the text. started is
    // untouched, so a quote right after a leading comment still opens a string.
    if (skip_comments()) continue;
    const u8 b = buffer_[mem_pos_];
    // An empty string, two quotes in a row, passes both quotes and puts nothing, so the read
    // succeeds with an empty token.
    if (b == '"') {
      if (started) return;
      ++mem_pos_;
      while (mem_pos_ < size_ && buffer_[mem_pos_] != '"') {
        const u8 q = buffer_[mem_pos_];
        if (!sink.put(q)) return;
        if (q == '\n') ++line_;
        ++mem_pos_;
      }
      if (mem_pos_ < size_) ++mem_pos_;  // the closing quote
      return;
    }
    if (in_set(set, count, b)) return;
    if (!sink.put(b)) return;
    if (b == '\n') ++line_;
    ++mem_pos_;
    started = true;
  }
}

// ---- Number parsers ------------------------------------------------------------------------

namespace {

enum class Kind { Int, Uint, Hex, Hex8 };

// Undecided lasts until the first byte and AfterZero until the byte after a leading '0'. Done is
// final: later bytes are taken but change nothing.
enum class Form { Undecided, AfterZero, Decimal, Hex, Bits, LetterBits, Hex8, Done };

int hex_digit(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Consumes a whole token byte by byte and parses it in one of the integer forms. The form is
// decided by the first one or two bytes; every later byte is one shift-then-test step.
class IntegerSink final : public TokenSink {
 public:
  explicit IntegerSink(Kind kind) : kind_(kind) {}

  bool put(u8 c) override {
    switch (form_) {
      case Form::Undecided: start(c); break;
      case Form::AfterZero:
        if (c == 'x' || c == 'X') {
          form_ = Form::Hex;
        } else if ((c == 'b' || c == 'B') && kind_ != Kind::Hex) {
          form_ = Form::Bits;
        } else {
          // The zero held back is replayed before the current byte. For Kind::Hex a 'b' is a digit
          // and not a prefix, so "0b1" gives 0xB1, which is 177.
          form_ = kind_ == Kind::Hex ? Form::Hex : Form::Decimal;
          step('0');
          step(c);
        }
        break;
      case Form::Done: break;
      default: step(c); break;
    }
    return true;  // the whole token is always consumed
  }

  u32 value() {
    // A lone "0" is still waiting for the byte that would have chosen a prefix.
    if (form_ == Form::AfterZero) return 0;
    // Unsigned negation wraps modulo 2^32: "-5" gives 0xFFFFFFFB, which parse_int() turns into -5.
    return negative_ ? 0u - value_ : value_;
  }

 private:
  void start(u8 c) {
    // Tested before the zero check so that a leading '0' counts as one of the eight digits and
    // never opens a prefix.
    if (kind_ == Kind::Hex8) {
      form_ = Form::Hex8;
      step(c);
      return;
    }
    if (c == '0') {
      form_ = Form::AfterZero;
      return;
    }
    if (kind_ == Kind::Hex) {
      form_ = Form::Hex;
      step(c);
      return;
    }
    const bool letter = c == 'O' || c == 'o' || c == 'X' || c == 'x';
    // Such a first byte already carries a bit, so it is stepped at once: "*-*" runs 1, 2, 5.
    if (letter || (kind_ == Kind::Uint && (c == '*' || c == '-'))) {
      form_ = Form::LetterBits;
      step(c);
      return;
    }
    form_ = Form::Decimal;
    if (kind_ == Kind::Int && c == '-') {
      // The sign is not stepped, so it causes no shift, and a lone "-" gives 0.
      negative_ = true;
      return;
    }
    step(c);
  }

  // Shift first, then add the digit or stop on a character foreign to the form.
  void step(u8 c) {
    int d = -1;
    switch (form_) {
      case Form::Decimal:
        value_ *= 10u;
        if (c >= '0' && c <= '9') d = c - '0';
        break;
      case Form::Hex:
        value_ *= 16u;
        d = hex_digit(c);
        break;
      case Form::Hex8:
        // The ninth character stops the parse before the shift: "123456789" gives 0x12345678.
        if (hex8_count_ >= 8) {
          form_ = Form::Done;
          return;
        }
        ++hex8_count_;
        value_ *= 16u;
        d = hex_digit(c);
        break;
      case Form::Bits:
        value_ *= 2u;
        if (c == '1' || c == '*' || c == 'O' || c == 'o') d = 1;
        if (c == '0' || c == '-' || c == 'X' || c == 'x') d = 0;
        break;
      case Form::LetterBits:
        value_ *= 2u;
        if (c == '*' || c == 'O' || c == 'o') d = 1;
        if (c == '-' || c == 'X' || c == 'x') d = 0;
        break;
      default: return;
    }
    if (d < 0) {
      form_ = Form::Done;
      return;
    }
    value_ += static_cast<u32>(d);
  }

  Kind kind_;
  Form form_ = Form::Undecided;
  u32 value_ = 0;
  bool negative_ = false;
  int hex8_count_ = 0;
};

// Decimal fraction: n counts the bytes read (sign included), point_end is n just after the '.'.
class FloatSink final : public TokenSink {
 public:
  bool put(u8 c) override {
    if (done_) return true;
    if (n_ == 0 && c == '-') {
      // A minus is a sign only as the first byte; further on it is a foreign character and ends
      // the parse.
      negative_ = true;
      ++n_;
    } else if (c >= '0' && c <= '9') {
      value_ = value_ * 10.0 + (c - '0');
      ++n_;
    } else if (c == '.' && !point_) {
      point_ = true;
      ++n_;
      point_end_ = n_;
    } else {
      // n_ is not raised here, so value() does not undo this shift: "3x" gives 30.
      value_ *= 10.0;
      done_ = true;
    }
    return true;
  }

  double value() const {
    double v = value_;
    if (point_) {
      // For "-1.25" value_ is 125, point_end_ 3 and n_ 5, so two factors of 0.1 bring it to about
      // 1.25 before the sign is applied.
      for (u32 i = point_end_; i < n_; ++i) v *= 0.1;
    }
    return negative_ ? -v : v;
  }

 private:
  double value_ = 0.0;
  u32 n_ = 0;
  u32 point_end_ = 0;
  bool point_ = false;
  bool negative_ = false;
  bool done_ = false;
};

}  // namespace

i32 ScriptTextReader::parse_int() {
  IntegerSink sink(Kind::Int);
  last_status_ = next_token_into(sink);
  if (last_status_ != status::kOk) return 0;
  // The wrapped 32-bit pattern is reread as signed, so "4294967295" gives -1.
  return static_cast<i32>(sink.value());
}

u32 ScriptTextReader::parse_uint() {
  IntegerSink sink(Kind::Uint);
  last_status_ = next_token_into(sink);
  if (last_status_ != status::kOk) return 0;
  return sink.value();
}

u32 ScriptTextReader::parse_hex() {
  IntegerSink sink(Kind::Hex);
  last_status_ = next_token_into(sink);
  if (last_status_ != status::kOk) return 0;
  return sink.value();
}

u32 ScriptTextReader::parse_hex8() {
  IntegerSink sink(Kind::Hex8);
  last_status_ = next_token_into(sink);
  if (last_status_ != status::kOk) return 0;
  return sink.value();
}

// The sink never refuses a byte, so the position ends after the whole token even when the parse
// stopped early.
double ScriptTextReader::parse_float() {
  FloatSink sink;
  last_status_ = next_token_into(sink);
  if (last_status_ != status::kOk) return 0.0;
  return sink.value();
}
