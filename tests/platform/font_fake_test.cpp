// The fixed-metric text backend that layout tests run on.
#include <gtest/gtest.h>

#include <vector>

#include "platform/font.h"
#include "platform/font_fake.h"
#include "platform/gdi.h"

namespace {

plat::LogFont logfont(int height, int width, int weight = plat::kWeightNormal) {
  plat::LogFont lf{};
  lf.height = height;
  lf.width = width;
  lf.weight = weight;
  lf.charset = plat::kJapaneseCharset;
  plat::logfont_set_face(&lf, "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");  // ＭＳ ゴシック
  return lf;
}

TEST(FakeText, FixedAdvancesAscentAndBoxGlyphs) {
  plat::FakeTextBackend fake;
  // Declared after the fake, so it is destroyed first and the backend is released while the fake
  // still exists.
  plat::ScopedTextBackend use(&fake);
  struct Case {
    int height, width, weight;
    int half, full, ascent;
  };
  // The ascents fit seven eighths of the height, rounded: 20 gives 17.5 and so 18, 25 gives 21.875
  // and so 22. Width 0 means half the height (24 gives 12), height 0 means 16, and bold adds one
  // pixel to half and full widths alike (10 to 11, 20 to 21).
  const Case cases[] = {
      {20, 10, 400, 10, 20, 18}, {16, 8, 400, 8, 16, 14}, {25, 12, 400, 12, 24, 22},
      {24, 0, 400, 12, 24, 21},  {20, 10, 700, 11, 21, 18}, {0, 0, 400, 8, 16, 14},
  };
  plat::DeviceContext* dc = plat::dc_create_measuring();
  for (const Case& c : cases) {
    const plat::LogFont lf = logfont(c.height, c.width, c.weight);
    plat::Font* f = plat::font_create(&lf);
    plat::dc_select_font(dc, f);
    plat::TextMetrics tm{};
    ASSERT_TRUE(plat::get_text_metrics(dc, &tm));
    EXPECT_EQ(tm.ascent, c.ascent) << c.height;
    EXPECT_EQ(tm.height, c.height ? c.height : 16);
    plat::AbcWidths abc[2]{};
    ASSERT_TRUE(plat::get_char_abc_widths(dc, 0x41, 0x41, &abc[0]));
    ASSERT_TRUE(plat::get_char_abc_widths(dc, 0x82A0, 0x82A0, &abc[1]));
    EXPECT_EQ(abc[0].a, 0);
    EXPECT_EQ(abc[0].c, 0);
    EXPECT_EQ(abc[0].b, c.half);
    EXPECT_EQ(abc[1].b, c.full);
    plat::GlyphMetrics gm{};
    // With no buffer the call fills in the metrics and returns the byte count, which sizes the
    // buffer for the second call.
    const std::uint32_t size = plat::get_glyph_gray8(dc, 0x82A0, &gm, 0, nullptr);
    EXPECT_EQ(gm.black_box_x, c.full);
    EXPECT_EQ(gm.black_box_y, c.ascent);
    EXPECT_EQ(gm.origin_y, c.ascent);
    std::vector<std::uint8_t> bits(size);
    ASSERT_EQ(plat::get_glyph_gray8(dc, 0x82A0, &gm, size, bits.data()), size);
    // Rows are padded to a multiple of 4 bytes: a width of 21 gives a pitch of 24, and the last 3
    // columns must be 0.
    const int pitch = (c.full + 3) & ~3;
    for (int row = 0; row < gm.black_box_y; ++row)
      for (int col = 0; col < pitch; ++col) EXPECT_EQ(bits[row * pitch + col], col < c.full ? 64 : 0);
    EXPECT_EQ(plat::get_glyph_gray8(dc, 0x20, &gm, 0, nullptr), 0u) << "spaces are blank";
    EXPECT_EQ(plat::text_extent(dc, "\r\n", 2), 0) << "controls advance by nothing";
    // The context must let go of the font before it is destroyed, and each case selects its own.
    plat::dc_select_font(dc, nullptr);
    plat::font_destroy(f);
  }
  plat::dc_destroy(dc);
}

TEST(FakeText, RecordsAndDrawsTextOut) {
  plat::FakeTextBackend fake;
  plat::ScopedTextBackend use(&fake);
  std::vector<std::uint32_t> px(100 * 30, 0);
  // The pitch is in bytes: 100 pixels of 4 bytes make 400.
  plat::DeviceContext* dc = plat::dc_create(plat::PixelTarget{px.data(), 100, 30, 400, 32});
  const plat::LogFont lf = logfont(20, 10);
  plat::Font* f = plat::font_create(&lf);
  plat::dc_select_font(dc, f);
  plat::dc_set_bk_mode(dc, plat::kBkTransparent);
  plat::dc_set_text_colour(dc, 0x0000FF);
  // The length counts bytes, not characters: one for A and two for the full-width kana.
  ASSERT_TRUE(plat::text_out(dc, 3, 2, "A\x82\xa0", 3));
  ASSERT_EQ(fake.text_out_calls().size(), 1u);
  EXPECT_EQ(fake.text_out_calls()[0].x, 3);
  EXPECT_EQ(fake.text_out_calls()[0].text, "A\x82\xa0");
  EXPECT_EQ(fake.text_out_calls()[0].colour, 0x0000FFu);
  EXPECT_EQ(fake.text_out_calls()[0].font.height, 20);
  // Boxes from x 3 to 33 (10 + 20), rows 2 to 20 (the ascent, 18).
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= 3 && x < 33 && y >= 2 && y < 20;
      // The colour was given as a COLORREF with red in the low byte, so 0x0000FF is stored as the
      // pixel 0x00FF0000.
      EXPECT_EQ(px[y * 100 + x], inside ? 0x00FF0000u : 0u) << x << "," << y;
    }
  // The family list has to come from whichever backend is in use, here the fake.
  EXPECT_EQ(plat::font_families(), fake.families());
  plat::dc_select_font(dc, nullptr);
  plat::font_destroy(f);
  plat::dc_destroy(dc);
}

}  // namespace
