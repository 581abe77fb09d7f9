#include "text/text_writer.h"

#include <cstring>
#include <string>

#include "graphics/display_device.h"
#include "graphics/raster_surface.h"

namespace {

// 、。！？）」
constexpr char kDefaultForbidden[] = "\x81\x41\x81\x42\x81\x49\x81\x48\x81\x6a\x81\x76";
constexpr int kLineCapacity = 300;

u8 upper(u8 b) { return (b >= 'a' && b <= 'z') ? static_cast<u8>(b - 'a' + 'A') : b; }
bool is_digit(u8 b) { return b >= '0' && b <= '9'; }
bool is_letter(u8 b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool is_word_byte(u8 b) { return is_letter(b) || is_digit(b) || b == '\'' || b == '-'; }
int hex_value(u8 b) {
  if (is_digit(b)) return b - '0';
  b = upper(b);
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return 0;
}

}  // namespace

TextWriter::TextWriter() : line_(kLineCapacity) {
  set_flags(kReserveForbidden | kLatinWordWrap);
  set_default_forbidden_chars();
}

TextWriter::~TextWriter() { free_slots(); }

u8 TextWriter::byte_at(int pos) const {
  if (pos < 0 || pos >= text_.length()) return 0;
  return static_cast<u8>(text_.c_str()[pos]);
}

const char* TextWriter::slot(int n) const {
  if (n < 0 || n >= kSlotCount) return nullptr;
  return slots_[n].get();
}

void TextWriter::free_slots() {
  for (auto& s : slots_) s.reset();
}

// ---------------------------------------------------------------------------------------------
// Life cycle and style

StatusCode TextWriter::create(DisplayDevice* device, int width, int height) {
  if (!device) return status::kMissingArgument;
  if (width < 1 || height < 1) return status::kBadArgument;
  // A second create without release hands the first surface back instead of leaving it behind.
  if (device_ && surface_) device_->destroy_surface(surface_);
  surface_ = nullptr;
  device_ = device;
  RasterSurface* s = device->create_raster_surface(surface_kind::kDib);
  if (!s) return status::kNoSurface;
  const StatusCode made = s->create(width, height);
  if (made != status::kOk) {
    device->destroy_surface(s);
    return made;
  }
  surface_ = s;
  return reset_style();
}

StatusCode TextWriter::release() {
  free_slots();
  if (device_ && surface_) device_->destroy_surface(surface_);
  surface_ = nullptr;
  return status::kOk;
}

void TextWriter::set_flags(u16 flags) { flags_ = flags; }

RasterSurface* TextWriter::surface() { return surface_; }

StatusCode TextWriter::default_style(TextStyle* out) {
  if (!out) return status::kMissingArgument;
  *out = TextStyle{};
  out->size = kTextStyleSize;
  painter_.default_style(&out->font_style);
  out->background = 0xFF00FF;
  out->pen_x = 0;
  out->pen_y = 0;
  out->left_margin = 0;
  out->right_margin = surface_ ? static_cast<u16>(surface_->width()) : 0;
  out->line_height = 20;
  out->line_gap = 4;
  return status::kOk;
}

StatusCode TextWriter::reset_style() { return default_style(&saved_); }

StatusCode TextWriter::set_style(const TextStyle* style) {
  if (!style) return status::kMissingArgument;
  if (style->size != kTextStyleSize) return status::kBadRecordSize;
  saved_ = *style;
  return status::kOk;
}

StatusCode TextWriter::set_default_forbidden_chars() { return set_forbidden_chars(kDefaultForbidden); }

StatusCode TextWriter::set_forbidden_chars(const char* set) {
  if (!set) return status::kMissingArgument;
  const std::size_t len = std::strlen(set);
  if (len == 0 || len % 2 != 0 || len > 0x7FFFFFFF) return status::kBadArgument;
  for (std::size_t i = 0; i < len; i += 2)
    if (!is_sjis_lead(static_cast<u8>(set[i]))) return status::kBadArgument;
  auto copy = std::make_unique<char[]>(len + 1);
  std::memcpy(copy.get(), set, len + 1);
  forbidden_ = std::move(copy);
  forbidden_length_ = static_cast<int>(len);
  return status::kOk;
}

bool TextWriter::is_forbidden(u8 lead, u8 trail) const {
  const auto* s = reinterpret_cast<const u8*>(forbidden_.get());
  if (!s) return false;
  for (int i = 0; i + 1 < forbidden_length_; i += 2)
    if (s[i] == lead && s[i + 1] == trail) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Rendering

StatusCode TextWriter::draw_text(const char* text) {
  const StatusCode cleared = clear();
  if (cleared != status::kOk) return cleared;
  return render(text);
}

StatusCode TextWriter::clear() {
  if (!surface_) return status::kNoSurface;
  return surface_->fill_rect(saved_.background, nullptr);
}

StatusCode TextWriter::render(const char* text) {
  if (!text) return status::kMissingArgument;
  rewind();
  return render_lines(text);
}

StatusCode TextWriter::render_lines(const char* text) {
  if (!text) return status::kMissingArgument;
  set_text(text);
  while (byte_at(pos_) != 0) {
    layout_line();
    draw_line(line_.c_str());
  }
  return status::kOk;
}

StatusCode TextWriter::rewind() {
  current_ = saved_;
  current_.pen_y = static_cast<u16>(current_.pen_y + font_height());
  pos_ = 0;
  word_end_ = 0;
  return begin_lines();
}

StatusCode TextWriter::begin_lines() {
  current_.line_height = saved_.line_height;
  current_.pen_x = current_.left_margin;
  break_pending_ = 0;
  extra_space_ = 0;
  line_started_ = false;
  return status::kOk;
}

StatusCode TextWriter::new_line() {
  current_.pen_x = current_.left_margin;
  current_.pen_y = static_cast<u16>(current_.pen_y + current_.line_height + current_.line_gap + extra_space_);
  word_end_ = 0;
  extra_space_ = 0;
  break_pending_ = 0;
  line_started_ = false;
  return status::kOk;
}

StatusCode TextWriter::draw_line(const char* line) {
  painter_.set_style(&current_.font_style);
  painter_.draw_text_on_surface(surface_, current_.pen_x, current_.pen_y - font_height(), line);
  const int len = line ? static_cast<int>(std::strlen(line)) : 0;
  current_.pen_x = static_cast<u16>(current_.pen_x + len * font_width());
  return status::kOk;
}

// ---------------------------------------------------------------------------------------------
// Slots

StatusCode TextWriter::set_text(const char* text) {
  if (!text) return status::kMissingArgument;
  std::string t(text);
  int last = -1;
  int expansions = 0;
  std::size_t from = 0;
  while (from < t.size()) {
    std::size_t a = t.find("@z", from);
    if (a == std::string::npos) a = t.find("@Z", from);
    if (a == std::string::npos) break;
    const u8 d1 = a + 2 < t.size() ? static_cast<u8>(t[a + 2]) : 0;
    const u8 d2 = a + 3 < t.size() ? static_cast<u8>(t[a + 3]) : 0;
    if (is_digit(d1) && is_digit(d2)) {
      const int n = (d1 - '0') * 10 + (d2 - '0');
      if (n != last) {
        last = n;
        if (slots_[n]) {
          // Slots may refer to each other in a ring: the count bounds the work.
          if (++expansions > kMaxExpansions) break;
          t.replace(a, 4, slots_[n].get());
          from = 0;  // the slot's text may hold references of its own
          continue;
        }
        // An empty slot's reference stays (the parser swallows it); searching on from here, not
        // from the start, is what lets two empty references end.
      }
    }
    from = a + 2;
  }
  pos_ = 0;
  text_.assign(t.c_str());
  return status::kOk;
}

void TextWriter::define_slot() {
  // At the two digits after "@ZS".
  const int n = read_number(2);
  const int start = pos_;
  int end = start;
  for (;;) {
    const u8 b = byte_at(end);
    if (b == 0) break;
    if (b == '@' && upper(byte_at(end + 1)) == 'Z' && upper(byte_at(end + 2)) == 'E') break;
    if (is_sjis_lead(b)) {
      if (byte_at(end + 1) == 0) break;  // a lead byte without its trail is not kept
      end += 2;
    } else {
      ++end;
    }
  }
  const int len = end - start;
  auto copy = std::make_unique<char[]>(static_cast<std::size_t>(len) + 1);
  std::memcpy(copy.get(), text_.c_str() + start, static_cast<std::size_t>(len));
  copy[static_cast<std::size_t>(len)] = '\0';
  if (n >= 0 && n < kSlotCount) slots_[n] = std::move(copy);
  pos_ = end;  // the end mark stays for the next command
}

// ---------------------------------------------------------------------------------------------
// Reading

int TextWriter::read_number(int digits) {
  int value = 0;
  for (int i = 0; i < digits; ++i) {
    const u8 b = byte_at(pos_);
    value = value * 10 + (is_digit(b) ? b - '0' : 0);
    if (b != 0) ++pos_;  // a missing digit counts as 0, but the NUL is never passed
  }
  return value;
}

u32 TextWriter::read_colour() {
  int v[6];
  for (int& d : v) {
    const u8 b = byte_at(pos_);
    d = hex_value(b);
    if (b != 0) ++pos_;
  }
  const u32 r = static_cast<u32>(v[0] * 16 + v[1]);
  const u32 g = static_cast<u32>(v[2] * 16 + v[3]);
  const u32 b = static_cast<u32>(v[4] * 16 + v[5]);
  return r | (g << 8) | (b << 16);
}

int TextWriter::word_overflows() {
  const u8 first = byte_at(pos_);
  if (pos_ < word_end_ || !(is_letter(first) || is_digit(first))) return 0;
  int end = pos_;
  while (is_word_byte(byte_at(end))) ++end;
  word_end_ = end;
  const int fw = font_width();
  const int limit = current_.right_margin - ((flags_ & kReserveForbidden) ? 2 * fw : 0);
  const long long need = static_cast<long long>(line_.length() + (end - pos_)) * (fw + 1) + current_.pen_x;
  return need >= limit ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Layout

StatusCode TextWriter::layout_line() {
  if (byte_at(pos_) == 0) return status::kOk;
  line_.truncate(0);
  if (break_pending_) new_line();
  while (byte_at(pos_) == '@') parse_command();

  const int fw = font_width();
  const int limit = current_.right_margin - ((flags_ & kReserveForbidden) ? 2 * fw : 0);
  long long x = current_.pen_x;
  while (!break_pending_ && byte_at(pos_) != 0) {
    // The word is measured on an empty line too (so that its end is known), but there it must
    // start anyway: a word wider than the line is then broken between characters.
    if ((flags_ & kLatinWordWrap) && word_overflows() && line_started_) {
      break_pending_ = 1;
      break;
    }
    const u8 lead = byte_at(pos_);
    int bytes = 1;
    if (is_sjis_lead(lead)) {
      if (byte_at(pos_ + 1) == 0) {
        pos_ = text_.length();  // a lead byte without its trail ends the text
        break;
      }
      bytes = 2;
    }
    const long long next = x + static_cast<long long>(bytes) * fw;
    char ch[3] = {static_cast<char>(lead), bytes == 2 ? static_cast<char>(byte_at(pos_ + 1)) : '\0', '\0'};
    // On an empty line one character is always placed, so every line makes progress.
    if (next < limit || !line_started_) {
      line_.append(ch);
      pos_ += bytes;
      x = next;
      line_started_ = true;
    } else {
      break_pending_ = 1;
      if ((flags_ & kReserveForbidden) && bytes == 2 && is_forbidden(lead, byte_at(pos_ + 1))) {
        line_.append(ch);
        pos_ += bytes;
      }
      break;
    }
    if (byte_at(pos_) == '@') break;
  }
  return status::kOk;
}

StatusCode TextWriter::parse_command() {
  if (byte_at(pos_) != '@') return status::kNotSupported;
  ++pos_;
  TextStyle& c = current_;
  plat::LogFont& lf = c.font_style.font;
  const u8 c1 = upper(byte_at(pos_));
  const u8 c2 = upper(byte_at(pos_ + 1));
  auto u16_of = [](long long v) { return static_cast<u16>(v); };
  switch (c1) {
    case 'A': {
      if (c2 == 'E') {
        pos_ += 2;
        c.font_style.double_strike = 0;
        lf.italic = 0;
        c.font_style.shadow = 0;
        lf.underline = 0;
        return status::kOk;
      }
      u8* field = nullptr;
      switch (c2) {
        case 'B': field = &c.font_style.double_strike; break;
        case 'I': field = &lf.italic; break;
        case 'S': field = &c.font_style.shadow; break;
        case 'U': field = &lf.underline; break;
        default: return status::kOk;  // only the '@' was consumed
      }
      pos_ += 2;
      if (upper(byte_at(pos_)) == 'E') {
        ++pos_;
        *field = 0;
      } else {
        *field = 1;
      }
      return status::kOk;
    }
    case 'C':
      if (c2 == 'S') {
        pos_ += 2;
        c.font_style.shadow_colour = read_colour();
      } else {
        ++pos_;
        c.font_style.text_colour = read_colour();
      }
      return status::kOk;
    case 'L':
      switch (c2) {
        case 'C':
          pos_ += 2;
          c.pen_x = u16_of(static_cast<long long>(read_number(3)) * font_width());
          break;
        case 'D':
          pos_ += 2;
          c.line_gap = u16_of(read_number(3));
          break;
        case 'H':
          pos_ += 2;
          c.line_height = u16_of(read_number(3));
          break;
        default: break;
      }
      return status::kOk;
    case 'M':
      switch (c2) {
        case 'E':
          pos_ += 2;
          c.left_margin = 0;
          c.right_margin = surface_ ? u16_of(surface_->width()) : 0;
          break;
        case 'L':
          pos_ += 2;
          c.left_margin = u16_of(read_number(3));
          break;
        case 'R':
          pos_ += 2;
          c.right_margin = u16_of(read_number(3));
          break;
        default: break;
      }
      return status::kOk;
    case 'N': {
      ++pos_;
      break_pending_ = 1;
      const long long fw = font_width();
      const long long whole = static_cast<long long>(text_.length()) * fw;
      switch (c2) {
        case 'A':
          ++pos_;
          extra_space_ = read_number(3);
          break;
        case 'H':
          ++pos_;
          extra_space_ = font_height() / 2;
          break;
        case 'C':
          ++pos_;
          c.pen_x = u16_of((c.right_margin + c.pen_x) / 2 - whole / 2);
          break;
        case 'M':
          ++pos_;
          c.pen_x = u16_of((c.right_margin - fw + c.pen_x) / 2 - whole / 2);
          break;
        case 'R':
          ++pos_;
          c.pen_x = u16_of(c.right_margin - whole);
          break;
        default: break;
      }
      return status::kOk;
    }
    case 'P':
      if (!is_letter(c2)) {
        ++pos_;
        return status::kOk;
      }
      pos_ += 2;
      switch (c2) {
        case 'D': c.pen_y = u16_of(c.pen_y + read_number(3)); break;
        case 'U': c.pen_y = u16_of(c.pen_y - read_number(3)); break;
        case 'R': c.pen_x = u16_of(c.pen_x + read_number(3)); break;
        case 'L': c.pen_x = u16_of(c.pen_x - read_number(3)); break;
        default: break;
      }
      return status::kOk;
    case 'R': {
      ++pos_;
      const u16 px = c.pen_x, py = c.pen_y;
      c = saved_;
      c.pen_x = px;
      c.pen_y = py;
      return status::kOk;
    }
    case 'S':
      if (c2 == 'H') {
        pos_ += 2;
        lf.height = read_number(3);
      } else if (c2 == 'W') {
        pos_ += 2;
        lf.width = read_number(3);
      } else {
        ++pos_;
        const int n = read_number(3);
        lf.height = n;
        lf.width = n / 2;
      }
      return status::kOk;
    case 'Z':
      if (c2 == 'S') {
        pos_ += 2;
        define_slot();
      } else if (c2 == 'E') {
        pos_ += 2;
      } else {
        // A leftover reference (@Znn) vanishes: three bytes, but never the NUL.
        for (int i = 0; i < 3 && byte_at(pos_) != 0; ++i) ++pos_;
      }
      return status::kOk;
    default: return status::kOk;  // only the '@' was consumed
  }
}
