// The cold grey glyph: the engine's anti-aliased message path for a character it has not drawn
// before (size query, bitmap, text metrics, as the message window asks) against FreeType's own
// load and render of the same character (FT_Load_Char with FT_LOAD_RENDER, outlines only, as the
// engine loads them) from IPAGothic.
//
// Truly cold on both sides: every call takes the next of the 2,820 kanji of the first level, and
// after the last one both sides move to the next of 35 cell sizes around 20 pixels (heights 18-22,
// half widths 8-14). The engine keeps at most 32 unused sized fonts and empties them all when a
// 33rd is opened, so a size comes back only after its glyphs were dropped.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pairs.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/text.h"

namespace pairs {

namespace {

constexpr int kHeights = 5, kWidths = 7;  // heights 18 + i, half widths 8 + j

plat::LogFont message_font(int height, int width) {
  plat::LogFont lf{};
  lf.height = height;
  lf.width = width;
  lf.weight = plat::kWeightNormal;
  lf.charset = plat::kJapaneseCharset;
  plat::logfont_set_face(&lf, "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");  // ＭＳ ゴシック
  return lf;
}

// One code point from UTF-8 (the conversion gives exactly one character for a kanji).
std::uint32_t code_point(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  if (s.size() == 3) return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  return 0;
}

// The first kanji level (lead bytes 0x89-0x97) as Shift-JIS codes and as code points.
struct Kanji {
  std::vector<std::uint32_t> sjis, unicode;
  Kanji() {
    for (std::uint32_t lead = 0x89; lead <= 0x97; ++lead)
      for (std::uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        const char b[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        const std::uint32_t cp = code_point(plat::cp932_to_utf8(std::string_view(b, 2)));
        if (cp == 0 || cp == 0xFFFD) continue;
        sjis.push_back((lead << 8) | trail);
        unicode.push_back(cp);
      }
  }
};
const Kanji& kanji() {
  static const Kanji k;
  return k;
}

// The engine's side: one glyph as the message window takes it.
struct EngineGlyph {
  std::vector<std::uint8_t> bitmap;
  plat::GlyphMetrics gm{};
  std::uint32_t size = 0;
};

void engine_glyph(plat::DeviceContext* dc, std::uint32_t code, EngineGlyph* out) {
  out->size = plat::get_glyph_gray8(dc, code, &out->gm, 0, nullptr);
  if (out->size != plat::kGlyphError && out->size > 0) {
    if (out->bitmap.size() < out->size) out->bitmap.resize(out->size);
    plat::get_glyph_gray8(dc, code, &out->gm, out->size, out->bitmap.data());
  }
  plat::TextMetrics tm{};
  plat::get_text_metrics(dc, &tm);
}

struct EngineSide {
  plat::DeviceContext* dc = plat::dc_create_measuring();
  plat::Font* font = nullptr;
  std::size_t next = 0;
  int size_index = 0;
  EngineGlyph glyph;
  void select(int index) {
    plat::dc_select_font(dc, nullptr);
    if (font) plat::font_destroy(font);
    const plat::LogFont lf = message_font(18 + index / kWidths, 8 + index % kWidths);
    font = plat::font_create(&lf);
    plat::dc_select_font(dc, font);
  }
  EngineSide() { select(0); }
  ~EngineSide() {
    plat::dc_select_font(dc, nullptr);
    plat::font_destroy(font);
    plat::dc_destroy(dc);
  }
  void step() {
    engine_glyph(dc, kanji().sjis[next], &glyph);
    if (++next == kanji().sjis.size()) {
      next = 0;
      size_index = (size_index + 1) % (kHeights * kWidths);
      select(size_index);
    }
  }
};

// The file of a regular face of IPAGothic that fontconfig lists; empty when none.
std::string ipagothic_file() {
  std::string file;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return file;
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  if (pat && objects) {
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("IPAGothic"));
    if (FcFontSet* set = FcFontList(config, pat, objects)) {
      for (int i = 0; i < set->nfont && file.empty(); ++i) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
      }
      FcFontSetDestroy(set);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pat) FcPatternDestroy(pat);
  FcConfigDestroy(config);
  return file;
}

struct FreeTypeSide {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::size_t next = 0;
  int size_index = 0;
  FreeTypeSide() {
    const std::string file = ipagothic_file();
    if (FT_Init_FreeType(&library) != 0 || file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0) {
      face = nullptr;
      return;
    }
    select(0);
  }
  ~FreeTypeSide() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  // The engine's cell of height h and half width w is an em of 2w x h pixels.
  void select(int index) { FT_Set_Pixel_Sizes(face, 2 * (8 + index % kWidths), 18 + index / kWidths); }
  bool load(std::uint32_t cp) { return face && FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) == 0; }
  void step() {
    if (!load(kanji().unicode[next])) std::abort();
    if (++next == kanji().unicode.size()) {
      next = 0;
      size_index = (size_index + 1) % (kHeights * kWidths);
      select(size_index);
    }
  }
};

EngineSide& engine_side() {
  static EngineSide e;
  return e;
}
FreeTypeSide& freetype_side() {
  static FreeTypeSide f;
  return f;
}

// The largest level difference between the engine's 65-level glyph and FreeType's 256-level
// render converted to 65 levels, over the first 300 kanji at the 20-pixel cell; -1 when a black
// box (the rows and columns holding ink) differs in place or size.
int compare_glyphs() {
  plat::DeviceContext* dc = plat::dc_create_measuring();
  const plat::LogFont lf = message_font(20, 10);
  plat::Font* font = plat::font_create(&lf);
  plat::dc_select_font(dc, font);
  FreeTypeSide ft;
  ft.select(2 * kWidths + 2);  // height 20, half width 10
  int worst = 0;
  EngineGlyph g;
  for (std::size_t i = 0; i < 300 && worst >= 0; ++i) {
    engine_glyph(dc, kanji().sjis[i], &g);
    if (!ft.load(kanji().unicode[i])) {
      worst = -1;
      break;
    }
    const FT_Bitmap& bm = ft.face->glyph->bitmap;
    auto level = [&](int row, int col) { return (bm.buffer[row * bm.pitch + col] * 64 + 127) / 255; };
    int r0 = static_cast<int>(bm.rows), r1 = -1, c0 = static_cast<int>(bm.width), c1 = -1;
    for (int r = 0; r < static_cast<int>(bm.rows); ++r)
      for (int c = 0; c < static_cast<int>(bm.width); ++c)
        if (level(r, c) > 0) {
          r0 = std::min(r0, r);
          r1 = std::max(r1, r);
          c0 = std::min(c0, c);
          c1 = std::max(c1, c);
        }
    if (r1 < 0 || g.size == 0 || g.size == plat::kGlyphError || g.gm.black_box_x != c1 - c0 + 1 ||
        g.gm.black_box_y != r1 - r0 + 1 || g.gm.origin_x != ft.face->glyph->bitmap_left + c0 ||
        g.gm.origin_y != ft.face->glyph->bitmap_top - r0) {
      worst = -1;
      break;
    }
    const int pitch = (g.gm.black_box_x + 3) & ~3;
    for (int r = 0; r < g.gm.black_box_y; ++r)
      for (int c = 0; c < g.gm.black_box_x; ++c)
        worst = std::max(worst, std::abs(g.bitmap[static_cast<std::size_t>(r * pitch + c)] - level(r + r0, c + c0)));
  }
  plat::dc_select_font(dc, nullptr);
  plat::font_destroy(font);
  plat::dc_destroy(dc);
  return worst;
}

}  // namespace

void add_glyph_pairs(std::vector<Pair>& out) {
  out.push_back({"glyph_cold:freetype_render:kanji", [] { engine_side().step(); }, [] { freetype_side().step(); }, compare_glyphs, 0});
}

}  // namespace pairs
