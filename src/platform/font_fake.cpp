/*
 * Makes fonts by arithmetic alone, without reading any font file: a visible glyph is a solid block
 * from the cell top to the baseline. The constructor derives all sizes from the LogFont, and glyph
 * records are then built on first request and kept.
 */
#include "platform/font_fake.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

namespace plat {
namespace {

class FakeSizedFont final : public SizedFont {
 public:
  explicit FakeSizedFont(const LogFont& lf) {
    // Height 0 counts as 16 and the sign is ignored. The value is widened first because the lowest
    // 32-bit number has no positive counterpart.
    long long h = lf.height == 0 ? 16 : lf.height;
    h = std::clamp<long long>(h < 0 ? -h : h, 1, 1000);
    const long long w =
        std::min<long long>(lf.width < 0 ? -static_cast<long long>(lf.width) : lf.width, 1000);
    bold_ = lf.weight >= 600 ? 1 : 0;
    // Height 16, width 0 and weight 700 give half 8, full 16 and bold 1, so advances are 9 and 17,
    // with descent 2 and ascent 14.
    half_ = static_cast<int>(w > 0 ? w : h / 2);
    full_ = static_cast<int>(w > 0 ? 2 * w : h);
    m_.descent = static_cast<int>(h / 8);
    m_.ascent = static_cast<int>(h) - m_.descent;
    m_.em = static_cast<int>(h);
    m_.ave_char_width = half_ + bold_;
    m_.max_char_width = full_ + bold_;
    m_.underline_offset = m_.descent > 1 ? 1 : 0;
    m_.strike_offset = -m_.ascent / 3;
    m_.weight = lf.weight;
    m_.italic = lf.italic != 0;
    face_.assign(lf.face_name, strnlen(lf.face_name, sizeof(lf.face_name)));
  }

  const SizedFontMetrics& metrics() const override { return m_; }
  std::string family() const override { return "fake:" + face_; }

  const GlyphImage* glyph(std::uint32_t code) override {
    auto it = glyphs_.find(code);
    if (it != glyphs_.end()) return &it->second;
    GlyphImage g;
    if (code < 0x20 || code == 0x7F) {
      g.advance = 0;
    } else {
      g.advance = (code >= 0x100 ? full_ : half_) + bold_;
      // Both spaces, 0x20 and the two-byte 0x8140, keep their advance but stay blank.
      if (code != 0x20 && code != 0x8140 && g.advance > 0 && m_.ascent > 0) {
        g.blank = false;
        g.left = 0;
        g.top = m_.ascent;
        g.width = g.advance;
        g.height = m_.ascent;
        g.gray.assign(static_cast<std::size_t>(g.width) * g.height, 64);
        g.mono.assign(g.gray.size(), 1);
      }
    }
    // Rehashing an unordered_map does not move its elements, so pointers handed out earlier stay
    // valid as the cache grows.
    return &glyphs_.emplace(code, std::move(g)).first->second;
  }

 private:
  SizedFontMetrics m_;
  int half_ = 0, full_ = 0, bold_ = 0;
  std::string face_;
  std::unordered_map<std::uint32_t, GlyphImage> glyphs_;
};

}  // namespace

FakeTextBackend::FakeTextBackend()
    : families_{"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e",  // ＭＳ ゴシック
                "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9"} {}               // ＭＳ 明朝

std::shared_ptr<SizedFont> FakeTextBackend::open(const LogFont& lf) {
  // A failed allocation of the font gives an empty pointer, which font_create answers with null.
  return std::shared_ptr<SizedFont>(new (std::nothrow) FakeSizedFont(lf));
}

}  // namespace plat
