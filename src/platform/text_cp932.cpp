#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/text.h"

namespace plat {
namespace {

bool is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool is_trail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// One conversion descriptor per thread and direction: iconv_t carries shift state and is not
// safe to share between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts one chunk; returns bytes consumed from in (0 when the first character is bad or cut).
size_t convert_run(iconv_t cd, const char* in, size_t n, std::string* out) {
  char buf[1024];
  char* src = const_cast<char*>(in);
  size_t left = n;
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out->append(buf, static_cast<size_t>(dst - buf));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      break;  // EILSEQ or EINVAL: the caller handles the byte at src
    }
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset state after an error
  return n - left;
}

}  // namespace

std::string cp932_to_utf8(std::string_view cp932) {
  thread_local Converter conv("UTF-8", "CP932");
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  if (!conv.ok()) {  // no table: keep ASCII, mark the rest
    for (unsigned char c : cp932) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
  size_t pos = 0;
  while (pos < cp932.size()) {
    pos += convert_run(conv.get(), cp932.data() + pos, cp932.size() - pos, &out);
    if (pos >= cp932.size()) break;
    // An unmapped or cut character: one replacement character for the whole of it.
    unsigned char b = static_cast<unsigned char>(cp932[pos]);
    bool pair = is_lead(b) && pos + 1 < cp932.size() && is_trail(static_cast<unsigned char>(cp932[pos + 1]));
    out += "\xEF\xBF\xBD";
    pos += pair ? 2 : 1;
  }
  return out;
}

std::string utf8_to_cp932(std::string_view utf8) {
  thread_local Converter conv("CP932", "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  if (!conv.ok()) {
    for (unsigned char c : utf8) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
  size_t pos = 0;
  while (pos < utf8.size()) {
    pos += convert_run(conv.get(), utf8.data() + pos, utf8.size() - pos, &out);
    if (pos >= utf8.size()) break;
    out += '?';
    // Skip the whole UTF-8 sequence of the character that has no CP932 form.
    ++pos;
    while (pos < utf8.size() && (static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80) ++pos;
  }
  return out;
}

namespace {

unsigned char fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
bool is_engine_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }

// Walks both texts in step. While they agree, their character boundaries agree too, so one
// "inside a two-byte character" state serves both.
int compare_walk(const char* a, const char* b, size_t limit) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  bool trail = false;
  for (size_t i = 0; i < limit; ++i) {
    unsigned char cx = x[i], cy = y[i];
    if (!trail) {
      cx = fold(cx);
      cy = fold(cy);
    }
    if (cx != cy) return cx < cy ? -1 : 1;
    if (cx == 0) return 0;
    trail = !trail && is_engine_lead(x[i]);
  }
  return 0;
}

}  // namespace

int compare_nocase(const char* a, const char* b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return compare_walk(a, b, static_cast<size_t>(-1));
}

int compare_nocase_n(const char* a, const char* b, std::size_t n) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return compare_walk(a, b, n);
}

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  bool trail = false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char cx = static_cast<unsigned char>(a[i]), cy = static_cast<unsigned char>(b[i]);
    if (!trail) {
      cx = fold(cx);
      cy = fold(cy);
    }
    if (cx != cy) return false;
    trail = !trail && is_engine_lead(static_cast<unsigned char>(a[i]));
  }
  return true;
}

}  // namespace plat
