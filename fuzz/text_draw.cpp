// Arbitrary bytes as a font request and a CP932 text: text out into a small surface (clipping at
// every edge), ABC widths and grey glyphs of every code in the text, and the advance rule that ties
// them together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/font.h"
#include "platform/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first eight bytes hold the settings and the rest is the text, so an input of exactly eight
  // bytes draws an empty string.
  if (size < 8) return 0;
  plat::LogFont lf{};
  // The remainder keeps the sign, so heights run from -47 to 47: byte 0xFF gives -1, and 0x30
  // gives 0.
  lf.height = static_cast<std::int8_t>(data[0]) % 48;  // small sizes keep the run fast
  lf.width = static_cast<std::int8_t>(data[1]) % 32;
  lf.weight = data[2] & 1 ? plat::kWeightBold : plat::kWeightNormal;
  lf.italic = data[2] & 2;
  lf.underline = data[2] & 4;
  lf.strike_out = data[2] & 8;
  lf.charset = plat::kJapaneseCharset;
  static const char* const kFaces[] = {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", "IPAGothic", "",
                                       "IPAPGothic", "no such face"};
  plat::logfont_set_face(&lf, kFaces[data[3] % 5]);
  // Origins run from -148 to 107, so text can start beyond each edge of the 33 by 17 surface.
  const int x = static_cast<std::int8_t>(data[4]) - 20, y = static_cast<std::int8_t>(data[5]) - 20;
  const std::uint32_t align = (data[6] & 1 ? plat::kAlignRight : 0) | (data[6] & 2 ? plat::kAlignBaseline : 0);
  const char* text = reinterpret_cast<const char*>(data + 8);
  const int len = static_cast<int>(size - 8);

  std::vector<std::uint32_t> pixels(33 * 17, 0);
  plat::DeviceContext* dc = plat::dc_create(plat::PixelTarget{pixels.data(), 33, 17, 33 * 4, 32});
  plat::Font* font = plat::font_create(&lf);
  plat::dc_select_font(dc, font);
  plat::dc_set_bk_mode(dc, data[7] & 1 ? plat::kBkOpaque : plat::kBkTransparent);
  plat::dc_set_text_align(dc, align);
  plat::text_out(dc, x, y, text, len);

  for (int i = 0; i < len;) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    std::uint32_t code = b;
    // A lead byte pairs only with a nonzero byte inside the text: 0x82 0x6C becomes 0x826C.
    // Otherwise it stands alone, so i still advances and nothing past len is read.
    if (((b >= 0x81 && b <= 0x9F) || b >= 0xE0) && i + 1 < len && text[i + 1]) {
      code = (code << 8) | static_cast<std::uint8_t>(text[i + 1]);
      i += 2;
    } else {
      i += 1;
    }
    plat::AbcWidths abc{};
    if (!plat::get_char_abc_widths(dc, code, code, &abc) || abc.b < 1) std::abort();
    plat::GlyphMetrics gm{};
    // With no buffer the call only reports the bytes needed; zero is valid and skips the second
    // call, which must otherwise return the same count.
    const std::uint32_t need = plat::get_glyph_gray8(dc, code, &gm, 0, nullptr);
    if (need == plat::kGlyphError || gm.cell_inc_x != abc.a + abc.b + abc.c) std::abort();
    std::vector<std::uint8_t> buf(need);
    if (need && plat::get_glyph_gray8(dc, code, &gm, need, buf.data()) != need) std::abort();
    // Grey levels run from 0 to 64, not to 255.
    for (std::uint8_t v : buf)
      if (v > 64) std::abort();
  }
  // Deselected first, so that the context does not hold a destroyed font.
  plat::dc_select_font(dc, nullptr);
  plat::font_destroy(font);
  plat::dc_destroy(dc);
  return 0;
}
