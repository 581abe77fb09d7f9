#include "core/string.h"

#include <climits>
#include <cstring>

#include "core/heap.h"
#include "platform/text.h"

namespace {

int g_capacity_base = 16;
int g_capacity_step = 16;

// Length of a NUL-terminated text that lies inside a buffer of cap bytes (cap when none is found).
int bounded_length(const char* text, int cap) {
  const void* nul = std::memchr(text, 0, static_cast<std::size_t>(cap));
  return nul ? static_cast<int>(static_cast<const char*>(nul) - text) : cap;
}

}  // namespace

String::String() {
  capacity_ = g_capacity_base;
  text_ = static_cast<char*>(heap::alloc(static_cast<std::size_t>(capacity_)));
  if (text_) text_[0] = '\0';
}

String::String(int capacity) {
  if (capacity == 0) {
    reserve(0);
  } else {
    reallocate(capacity);
  }
  if (text_) text_[0] = '\0';
}

String::String(const char* text, int min_capacity) {
  if (!text) return;
  const std::size_t len = std::strlen(text);
  if (len >= static_cast<std::size_t>(INT_MAX)) return;
  const int l = static_cast<int>(len);
  if (min_capacity == 0) {
    reserve(l + 1);
  } else {
    const int want = min_capacity > l ? min_capacity : l;
    if (want == INT_MAX) return;
    reallocate(want + 1);
  }
  if (!text_ || capacity_ <= l) return;
  std::memcpy(text_, text, len + 1);
  length_ = l;
}

String::~String() { heap::release(text_); }

int String::length() const { return length_; }
int String::capacity() const { return capacity_; }
const char* String::c_str() const { return text_; }

int String::find_string(const String& other, int pos) const { return find(other.c_str(), pos); }

int String::find(const char* text, int pos) const {
  if (pos < 0 || pos >= capacity_ || !text_ || pos >= length_ || !text) return -1;
  const std::size_t n = std::strlen(text);
  if (n == 0 || n > static_cast<std::size_t>(length_)) return -1;
  const int last_start = length_ - static_cast<int>(n);
  for (int s = pos; s <= last_start; ++s) {
    if (std::memcmp(text_ + s, text, n) == 0) return s;
  }
  return -1;
}

int String::find_char(u8 byte, int pos) const {
  if (pos < 0 || pos >= capacity_ || !text_) return -1;
  for (int i = pos; i < length_; ++i) {
    if (static_cast<u8>(text_[i]) == byte) return i;
  }
  return -1;
}

// A string without a buffer orders before every string that has one (the comparison treats a null
// text that way), and two strings without buffers are equal.
int String::compare_nocase(const String& other) const { return plat::compare_nocase(text_, other.text_); }

int String::compare_nocase_text(const char* text) const { return plat::compare_nocase(text_, text); }

void String::fill(u8 byte) {
  if (!text_ || capacity_ < 1) return;
  std::memset(text_, byte, static_cast<std::size_t>(capacity_ - 1));
  text_[capacity_ - 1] = '\0';
}

void String::truncate(int pos) {
  if (!text_ || pos < 0 || pos >= length_) return;
  const int cut = splits_double_byte(pos) ? pos - 1 : pos;
  text_[cut] = '\0';
  length_ = cut;
}

void String::keep_last(int n) {
  if (!text_ || n < 0 || n >= length_) return;
  int start = length_ - n;
  int kept = n;
  if (splits_double_byte(start)) {
    ++start;
    --kept;
  }
  // A text that ends in a lone lead byte would move the start past the end: keep nothing.
  if (kept < 0) {
    start = length_;
    kept = 0;
  }
  std::memmove(text_, text_ + start, static_cast<std::size_t>(kept));
  text_[kept] = '\0';
  length_ = kept;
}

void String::mid(int pos, int count) {
  if (!text_ || count <= 0) return;
  if (pos < 0) {
    const long long shortened = static_cast<long long>(count) + pos;
    if (shortened <= 0) return;
    count = static_cast<int>(shortened);
    pos = 0;
  }
  if (pos >= length_) {
    // Everything from a position at or past the end is the empty text.
    text_[0] = '\0';
    length_ = 0;
    return;
  }
  if (static_cast<long long>(pos) + count >= length_) {
    keep_last(length_ - pos);
  } else {
    truncate(pos + count);
    keep_last(count);
  }
}

void String::reserve(int need) {
  const long long base = g_capacity_base;
  const long long step = g_capacity_step;
  const long long q = (static_cast<long long>(need) - base) / step;  // truncated toward zero
  const long long cap = base + step * (q + 1);
  if (cap > INT_MAX) {
    // No buffer of that size can be described: the same outcome as a failed allocation.
    heap::release(text_);
    text_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    return;
  }
  reallocate(static_cast<int>(cap));
}

void String::reallocate(int cap) {
  if (text_ && cap <= length_) cap = length_ + 1;
  if (cap < 1) cap = 1;  // room for the NUL at least
  if (cap == capacity_) return;
  char* fresh = static_cast<char*>(heap::alloc(static_cast<std::size_t>(cap)));
  if (!fresh) {
    heap::release(text_);
    text_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    return;
  }
  if (text_) {
    int n = bounded_length(text_, capacity_);
    if (n > cap - 1) n = cap - 1;
    std::memcpy(fresh, text_, static_cast<std::size_t>(n));
    fresh[n] = '\0';
    heap::release(text_);
  } else {
    fresh[0] = '\0';
  }
  text_ = fresh;
  capacity_ = cap;
}

void String::set_default_capacity(int n) {
  if (n > 0) g_capacity_base = n;
}

void String::set_capacity_step(int n) {
  if (n > 0) g_capacity_step = n;
}

int String::default_capacity() { return g_capacity_base; }
int String::capacity_step() { return g_capacity_step; }

void String::assign(const char* text) {
  if (!text || !text_) return;
  const std::size_t len = std::strlen(text);
  if (len >= static_cast<std::size_t>(INT_MAX)) return;
  const int l = static_cast<int>(len);
  // The argument may lie inside this string's own buffer; it is then shorter than the capacity,
  // so no reallocation happens and the overlapping move below is safe.
  if (l >= capacity_) reserve(l + 1);
  if (!text_ || l >= capacity_) return;
  std::memmove(text_, text, len);
  text_[l] = '\0';
  length_ = l;
}

void String::assign_string(const String& other) {
  if (!other.text_ || !text_) return;
  if (&other == this) return;
  const int l = other.length_;
  if (l >= capacity_) reserve(l + 1);
  if (!text_ || l >= capacity_) return;
  std::memmove(text_, other.text_, static_cast<std::size_t>(l));
  text_[l] = '\0';
  length_ = l;
}

void String::append(const char* text) {
  if (!text || !text_) return;
  const std::size_t len = std::strlen(text);
  if (len >= static_cast<std::size_t>(INT_MAX - 1 - length_)) return;
  const int l = static_cast<int>(len);
  const int total = length_ + l;
  // An argument inside this string's own buffer would be freed by the reallocation: remember
  // where it lies and find it again in the new buffer.
  const bool own = text >= text_ && text < text_ + capacity_;
  const std::ptrdiff_t offset = own ? text - text_ : 0;
  if (total >= capacity_) reserve(total + 1);
  if (!text_ || total >= capacity_) return;
  const char* src = own ? text_ + offset : text;
  std::memmove(text_ + length_, src, len);
  text_[total] = '\0';
  length_ = total;
}

void String::append_string(const String& other) {
  if (!other.text_ || !text_) return;
  const int l = other.length_;
  if (l >= INT_MAX - 1 - length_) return;
  const int total = length_ + l;
  if (total >= capacity_) reserve(total + 1);  // may move other's buffer when other is this string
  if (!text_ || total >= capacity_) return;
  std::memmove(text_ + length_, other.text_, static_cast<std::size_t>(l));
  text_[total] = '\0';
  length_ = total;
}

u8 String::char_at(int pos) const {
  if (!text_ || pos < 0 || pos >= length_) return 0;
  return static_cast<u8>(text_[pos]);
}

// Judges whether a cut at pos falls between the two bytes of a character, looking back at most
// two bytes. Inside a run of two-byte characters whose second bytes are also in the lead range the
// judgement can be wrong; callers accept that.
int String::splits_double_byte(int pos) const {
  if (!text_ || pos <= 0 || pos >= capacity_) return 0;
  if (!is_sjis_lead(static_cast<u8>(text_[pos - 1]))) return 0;
  if (pos == 1) return 1;
  return is_sjis_lead(static_cast<u8>(text_[pos - 2])) ? 0 : 1;
}

int copy_text_field(char* field, int size, const char* text) {
  if (!field || size < 1) return 0;
  int n = 0;
  if (text) {
    while (text[n] != '\0') {
      const int step = is_sjis_lead(static_cast<u8>(text[n])) && text[n + 1] != '\0' ? 2 : 1;
      if (n + step > size - 1) break;
      n += step;
    }
    std::memcpy(field, text, static_cast<size_t>(n));
  }
  std::memset(field + n, 0, static_cast<size_t>(size - n));
  return n;
}
