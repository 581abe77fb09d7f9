// Cost of one grey glyph (the anti-aliased message path asks for the size, then the bitmap, then
// the text metrics, per character) from a warm cache; a font object per drawn string; and a line
// of bi-level text out. The cold glyph, against FreeType's own render, is a pair of
// glyph_pairs.cpp.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/font.h"
#include "platform/gdi.h"

namespace {

plat::LogFont message_font(int height) {
  plat::LogFont lf{};
  lf.height = height;
  lf.width = height / 2;
  lf.weight = plat::kWeightNormal;
  lf.charset = plat::kJapaneseCharset;
  plat::logfont_set_face(&lf, "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");  // ＭＳ ゴシック
  return lf;
}

// Two-byte codes of the first kanji level (rows 0x88 to 0x98), in order.
std::vector<std::uint32_t> kanji_codes() {
  std::vector<std::uint32_t> codes;
  for (std::uint32_t lead = 0x89; lead <= 0x97; ++lead)
    for (std::uint32_t trail = 0x40; trail <= 0xFC; ++trail)
      if (trail != 0x7F) codes.push_back((lead << 8) | trail);
  return codes;
}

void one_glyph(plat::DeviceContext* dc, std::uint32_t code, std::vector<std::uint8_t>& buf) {
  plat::GlyphMetrics gm{};
  const std::uint32_t size = plat::get_glyph_gray8(dc, code, &gm, 0, nullptr);
  if (size != plat::kGlyphError && size > 0) {
    if (buf.size() < size) buf.resize(size);
    plat::get_glyph_gray8(dc, code, &gm, size, buf.data());
  }
  plat::TextMetrics tm{};
  plat::get_text_metrics(dc, &tm);
  benchmark::DoNotOptimize(buf.data());
}

void BM_GrayGlyphWarm(benchmark::State& state) {
  plat::DeviceContext* dc = plat::dc_create_measuring();
  const plat::LogFont lf = message_font(20);
  plat::Font* font = plat::font_create(&lf);
  plat::dc_select_font(dc, font);
  const std::vector<std::uint32_t> all = kanji_codes();
  const std::vector<std::uint32_t> codes(all.begin(), all.begin() + 64);
  std::vector<std::uint8_t> buf;
  for (std::uint32_t c : codes) one_glyph(dc, c, buf);
  std::size_t i = 0;
  for (auto _ : state) {
    one_glyph(dc, codes[i], buf);
    i = (i + 1) % codes.size();
  }
  plat::dc_select_font(dc, nullptr);
  plat::font_destroy(font);
  plat::dc_destroy(dc);
}
BENCHMARK(BM_GrayGlyphWarm);

void BM_FontPerString(benchmark::State& state) {
  plat::DeviceContext* dc = plat::dc_create_measuring();
  const plat::LogFont lf = message_font(18);
  for (auto _ : state) {
    plat::Font* font = plat::font_create(&lf);
    plat::Font* old = plat::dc_select_font(dc, font);
    plat::dc_select_font(dc, old);
    plat::font_destroy(font);
  }
  plat::dc_destroy(dc);
}
BENCHMARK(BM_FontPerString);

void BM_TextOutLine(benchmark::State& state) {
  std::vector<std::uint32_t> px(870 * 40, 0x00FF00FF);
  plat::DeviceContext* dc = plat::dc_create(plat::PixelTarget{px.data(), 870, 40, 870 * 4, 32});
  const plat::LogFont lf = message_font(20);
  plat::Font* font = plat::font_create(&lf);
  plat::dc_select_font(dc, font);
  plat::dc_set_bk_mode(dc, plat::kBkTransparent);
  plat::dc_set_text_colour(dc, 0xFFFFFF);
  // 「吾輩は猫である。名前はまだ無い。」 twice: 36 full-width characters, most of a message line.
  const char line[] =
      "\x81\x75\x8c\xe1\x94\x79\x82\xcd\x94\x4c\x82\xc5\x82\xa0\x82\xe9\x81\x42\x96\xbc\x91\x4f\x82\xcd\x82\xdc\x82\xbe"
      "\x96\xb3\x82\xa2\x81\x42\x81\x76"
      "\x81\x75\x8c\xe1\x94\x79\x82\xcd\x94\x4c\x82\xc5\x82\xa0\x82\xe9\x81\x42\x96\xbc\x91\x4f\x82\xcd\x82\xdc\x82\xbe"
      "\x96\xb3\x82\xa2\x81\x42\x81\x76";
  for (auto _ : state) plat::text_out(dc, 0, 10, line, static_cast<int>(sizeof(line) - 1));
  plat::dc_select_font(dc, nullptr);
  plat::font_destroy(font);
  plat::dc_destroy(dc);
}
BENCHMARK(BM_TextOutLine);

}  // namespace
