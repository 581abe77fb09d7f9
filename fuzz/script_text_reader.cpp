// Fuzzes the text readers. The first input byte picks the bounds and the order of operations; the
// rest is the text. Checked on every step: the status is 0 or 16, a successful read moves the
// position forward, a token never exceeds its bound, the line counter equals the line feeds
// before the position, and a number parser consumes exactly what an unbounded token read does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/text_reader.h"

namespace {

// Keeps the line feeds before the position, counted incrementally.
struct LineCheck {
  const uint8_t* text;
  u32 pos = 0;
  int lines = 0;
  void check(const TextReader& r) {
    const u32 now = r.tell();
    if (now < pos) __builtin_trap();  // the position only moves forward
    for (; pos < now; ++pos) lines += text[pos] == '\n';
    if (r.line() != lines) __builtin_trap();
  }
};

void check_status(StatusCode st) {
  if (st != status::kOk && st != status::kEndOfData) __builtin_trap();
}

// Reads a token into buf, which holds exactly max + 1 heap bytes so that an overrun is caught.
StatusCode bounded_read(TextReader& r, std::vector<char>& buf, std::string* out) {
  const u32 max = static_cast<u32>(buf.size() - 1);
  const u32 before = r.tell();
  const StatusCode st = r.next_token_bounded(buf.data(), max);
  check_status(st);
  const std::size_t n = std::strlen(buf.data());
  if (n > max) __builtin_trap();
  if (st == status::kOk && r.tell() <= before) __builtin_trap();  // no progress: a caller would hang
  if (st != status::kOk && n != 0) __builtin_trap();
  if (out) out->assign(buf.data(), n);
  return st;
}

// The script reader: A runs the chosen operations, B mirrors each parse with an unbounded read.
void script_readers(const uint8_t* text, u32 size, uint8_t mode) {
  ScriptTextReader a, b;
  if (a.set_text(text, size) != status::kOk || b.set_text(text, size) != status::kOk) return;
  LineCheck la{text}, lb{text};
  std::vector<char> small(2 + (mode & 7)), large(size + 1);
  for (u32 i = 0; i < 2 * size + 4; ++i) {
    const int op = static_cast<int>((mode >> 3) + i * 3) % 7;
    StatusCode sa = status::kOk;
    StatusCode sb = status::kOk;
    if (op == 0) {
      sa = bounded_read(a, small, nullptr);
      sb = bounded_read(b, small, nullptr);
    } else {
      if (op == 1) {
        sa = bounded_read(a, large, nullptr);
      } else {
        const u32 before = a.tell();
        switch (op) {
          case 2: a.parse_int(); break;
          case 3: a.parse_uint(); break;
          case 4: a.parse_hex(); break;
          case 5: a.parse_hex8(); break;
          default: a.parse_float(); break;
        }
        sa = a.last_status();
        check_status(sa);
        if (sa == status::kOk && a.tell() <= before) __builtin_trap();
      }
      sb = bounded_read(b, large, nullptr);
    }
    la.check(a);
    lb.check(b);
    if (sa != sb || a.tell() != b.tell()) __builtin_trap();
    if (sa != status::kOk) return;
  }
  __builtin_trap();  // every read moves on, so the text must have ended
}

// The base reader: a small bound only splits tokens, so the bytes read are the same.
void base_reader(const uint8_t* text, u32 size, uint8_t mode) {
  std::string joined[2];
  for (int pass = 0; pass < 2; ++pass) {
    TextReader r;
    if (r.set_text(text, size) != status::kOk) return;
    if ((mode & 0x80) && r.set_delimiters("\n") != status::kOk) return;
    LineCheck lc{text};
    std::vector<char> buf(pass == 0 ? 2 + (mode & 3) : size + 1);
    std::string token;
    u32 i = 0;
    while (bounded_read(r, buf, &token) == status::kOk) {
      lc.check(r);
      joined[pass] += token;
      if (++i > size) __builtin_trap();
    }
    lc.check(r);
  }
  if (joined[0] != joined[1]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  const uint8_t mode = data[0];
  const u32 n = static_cast<u32>(size - 1);
  script_readers(data + 1, n, mode);
  base_reader(data + 1, n, mode);
  return 0;
}
