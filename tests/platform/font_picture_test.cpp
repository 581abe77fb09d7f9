// Golden pictures of Japanese text drawn by text out and by grey glyph bitmaps, compared exactly.
// The pictures hold IPAGothic 00303 as Debian 12 ships it (fonts-ipafont-gothic 00303-23) rendered by
// FreeType 2.12; another font or FreeType version changes pixels, and the pictures must then be made
// again: run the test with TEXT_GOLDEN_UPDATE=1 and look at them before committing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_picture.h"
#include "platform/font.h"
#include "platform/gdi.h"

namespace {

const char kMsGothic[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック
// 「吾輩は猫である。」ｶﾀｶﾅ Aa1
const char kLine[] =
    "\x81\x75\x8c\xe1\x94\x79\x82\xcd\x94\x4c\x82\xc5\x82\xa0\x82\xe9\x81\x42\x81\x76\xb6\xc0\xb6\xc5\x20\x41\x61\x31";

using golden::compare_with_golden;
using golden::Picture;

// Ties a picture to the context drawing into it and the font selected there. The context is given
// a raw pointer into pic.pixels, so that vector must not be resized while dc is alive.
struct Surface {
  Picture pic;
  plat::DeviceContext* dc;
  plat::Font* font = nullptr;
  Surface(int w, int h, std::uint32_t fill) {
    pic.width = w;
    pic.height = h;
    pic.pixels.assign(static_cast<std::size_t>(w) * h, fill);
    dc = plat::dc_create(plat::PixelTarget{pic.pixels.data(), w, h, w * 4, 32});
  }
  ~Surface() {
    plat::dc_select_font(dc, nullptr);
    plat::font_destroy(font);
    plat::dc_destroy(dc);
  }
  // Replaces the current font, deselecting it first because a font still selected in a context is
  // not destroyed. Background mode and alignment are set again on each call, but the text colour
  // is left to the caller.
  void select(int height, int weight, const char* face = kMsGothic) {
    plat::dc_select_font(dc, nullptr);
    if (font) plat::font_destroy(font);
    plat::LogFont lf{};
    lf.height = height;
    lf.width = height / 2;
    lf.weight = weight;
    lf.charset = plat::kJapaneseCharset;
    plat::logfont_set_face(&lf, face);
    font = plat::font_create(&lf);
    plat::dc_select_font(dc, font);
    plat::dc_set_bk_mode(dc, plat::kBkTransparent);
    plat::dc_set_text_align(dc, 0);
  }
};

// Grey glyphs composed as the message window does it: each level v becomes the grey 4v - 1 (64
// gives 255) at the pen plus the box origin, rows from the baseline up by the origin.
void draw_gray_line(Surface& s, int x, int y, const char* text) {
  plat::TextMetrics tm{};
  ASSERT_TRUE(plat::get_text_metrics(s.dc, &tm));
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; p[i];) {
    std::uint32_t code = p[i];
    // A lead byte takes the next byte along, so 81 75 becomes 0x8175, while half-width katakana
    // such as B6 stay single. The test of p[i + 1] keeps a lead byte at the end from swallowing
    // the terminator.
    if (((p[i] >= 0x81 && p[i] <= 0x9F) || p[i] >= 0xE0) && p[i + 1]) code = (code << 8) | p[++i];
    ++i;
    plat::AbcWidths abc{};
    ASSERT_TRUE(plat::get_char_abc_widths(s.dc, code, code, &abc));
    plat::GlyphMetrics gm{};
    const std::uint32_t size = plat::get_glyph_gray8(s.dc, code, &gm, 0, nullptr);
    ASSERT_NE(size, plat::kGlyphError);
    std::vector<std::uint8_t> bits(size);
    if (size) {
      ASSERT_EQ(plat::get_glyph_gray8(s.dc, code, &gm, size, bits.data()), size);
    }
    const int pitch = (gm.black_box_x + 3) & ~3;
    // A blank glyph has no bitmap or a 1 by 1 box; it draws nothing but still moves the pen below.
    if (size && !(gm.black_box_x == 1 && gm.black_box_y == 1)) {
      for (int row = 0; row < gm.black_box_y; ++row)
        for (int col = 0; col < gm.black_box_x; ++col) {
          const int v = bits[static_cast<std::size_t>(row) * pitch + col];
          // y is the top of the line and origin_y is measured up from the baseline: with y 4,
          // ascent 17 and origin_y 16, the first row lands on 5.
          const int px = x + abc.a + col, py = y + tm.ascent - gm.origin_y + row;
          // Level 0 has to be skipped, not just for speed: 0 * 4 - 1 masked to 8 bits is 255,
          // which would paint the empty parts white.
          if (v == 0 || px < 0 || py < 0 || px >= s.pic.width || py >= s.pic.height) continue;
          const std::uint32_t f = static_cast<std::uint32_t>(v * 4 - 1) & 0xFF;
          s.pic.pixels[static_cast<std::size_t>(py) * s.pic.width + px] = f * 0x010101u;
        }
    }
    x += abc.a + abc.b + abc.c;
  }
}

TEST(FontPictures, TextOutLineMatchesGolden) {
  Surface s(360, 60, 0x00FF00FF);
  s.select(20, plat::kWeightNormal);
  plat::dc_set_text_colour(s.dc, 0x0000FF);  // red as a COLORREF
  ASSERT_TRUE(plat::text_out(s.dc, 4, 4, kLine, static_cast<int>(sizeof(kLine) - 1)));
  s.select(20, plat::kWeightBold);
  plat::dc_set_text_colour(s.dc, 0xFFFFFF);
  ASSERT_TRUE(plat::text_out(s.dc, 4, 32, kLine, static_cast<int>(sizeof(kLine) - 1)));
  compare_with_golden(s.pic, "text/text_out_line.png");
}

TEST(FontPictures, GreyGlyphLineMatchesGolden) {
  Surface s(360, 60, 0);
  s.select(20, plat::kWeightNormal);
  draw_gray_line(s, 4, 4, kLine);
  s.select(20, plat::kWeightBold);
  draw_gray_line(s, 4, 32, kLine);
  compare_with_golden(s.pic, "text/gray_glyph_line.png");
}

}  // namespace
