// The text service on the installed fonts (Debian fonts-ipafont-gothic, IPAGothic 00303 as Debian 12
// ships it). Metric numbers pinned here were measured on that package with FreeType 2.12.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/text.h"
#include "platform/text_backend.h"
#include "platform/text_internal.h"

namespace {

// CP932 byte strings (hex), with the text they hold.
const char kMsGothic[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";              // ＭＳ ゴシック
const char kMsPGothic[] = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";     // ＭＳ Ｐゴシック
const char kMsMincho[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";                             // ＭＳ 明朝
const char kMsPMincho[] = "\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9";                    // ＭＳ Ｐ明朝
const char kIpaGothicJa[] = "\x49\x50\x41\x83\x53\x83\x56\x83\x62\x83\x4e";                  // IPAゴシック

plat::LogFont make_logfont(const char* face, int height, int width, int weight = plat::kWeightNormal) {
  plat::LogFont lf{};
  lf.height = height;
  lf.width = width;
  lf.weight = weight;
  lf.charset = plat::kJapaneseCharset;
  plat::logfont_set_face(&lf, face);
  return lf;
}

// A 32-bit pixel buffer with a device context over it and one font selected.
struct Canvas {
  int width, height;
  std::vector<std::uint32_t> pixels;
  plat::DeviceContext* dc = nullptr;
  plat::Font* font = nullptr;

  Canvas(int w, int h, std::uint32_t fill = 0x00FF00FF)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {
    plat::PixelTarget t{pixels.data(), w, h, w * 4, 32};
    dc = plat::dc_create(t);
  }
  explicit Canvas(const plat::LogFont& lf, int w = 64, int h = 64) : Canvas(w, h) { use(lf); }
  ~Canvas() {
    plat::dc_select_font(dc, nullptr);
    if (font) plat::font_destroy(font);
    plat::dc_destroy(dc);
  }
  void use(const plat::LogFont& lf) {
    plat::dc_select_font(dc, nullptr);
    if (font) plat::font_destroy(font);
    font = plat::font_create(&lf);
    plat::dc_select_font(dc, font);
    plat::dc_set_bk_mode(dc, plat::kBkTransparent);
  }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

std::uint32_t code_of(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  return s.size() == 2 ? (static_cast<std::uint32_t>(p[0]) << 8) | p[1] : p[0];
}

plat::AbcWidths abc_of(plat::DeviceContext* dc, std::uint32_t code) {
  plat::AbcWidths abc{};
  EXPECT_TRUE(plat::get_char_abc_widths(dc, code, code, &abc));
  return abc;
}

// The advance text out moves the pen by, seen through a known glyph drawn after the character:
// the leftmost column where "ch" followed by ■ has ink that "ch" alone has not.
int text_out_advance(const plat::LogFont& lf, const std::string& ch) {
  Canvas both(lf, 200, 60), alone(lf, 200, 60), box(lf, 200, 60);
  const std::string probe = ch + "\x81\xa1";  // ■
  EXPECT_TRUE(plat::text_out(both.dc, 20, 10, probe.data(), static_cast<int>(probe.size())));
  EXPECT_TRUE(plat::text_out(alone.dc, 20, 10, ch.data(), static_cast<int>(ch.size())));
  EXPECT_TRUE(plat::text_out(box.dc, 20, 10, "\x81\xa1", 2));
  auto leftmost = [](const Canvas& a, const Canvas& b) {
    for (int x = 0; x < a.width; ++x)
      for (int y = 0; y < a.height; ++y)
        if (a.at(x, y) != b.at(x, y)) return x;
    return -1000;
  };
  const Canvas empty(200, 60);
  return leftmost(both, alone) - leftmost(box, empty);
}

TEST(FontFamilies, ListVirtualFacesFirstThenInstalledFamiliesInCp932) {
  std::vector<std::string> names = plat::font_families();
  ASSERT_GE(names.size(), 7u);
  EXPECT_EQ(names[0], kMsGothic);
  EXPECT_EQ(names[1], kMsPGothic);
  EXPECT_EQ(names[2], kMsMincho);
  EXPECT_EQ(names[3], kMsPMincho);
  EXPECT_EQ(names[4], "MS Gothic");
  EXPECT_EQ(names[5], "MS UI Gothic");
  EXPECT_NE(std::find(names.begin(), names.end(), kIpaGothicJa), names.end()) << "IPAGothic by its Japanese name";
  EXPECT_EQ(std::find(names.begin(), names.end(), "IPAGothic"), names.end()) << "one name per family";
  // The same list every time, each name once, every one a CP932 text that survives conversion.
  EXPECT_EQ(names, plat::font_families());
  for (const std::string& n : names) {
    EXPECT_EQ(std::count(names.begin(), names.end(), n), 1) << n;
    EXPECT_EQ(plat::utf8_to_cp932(plat::cp932_to_utf8(n)), n);
  }
}

TEST(FontFamilies, EnumerationStopsWhenTheCallbackSaysSo) {
  struct Seen {
    std::vector<std::string> names;
    std::size_t stop_after;
  } seen{{}, 3};
  auto proc = [](const plat::LogFont* lf, std::uint32_t type, void* user) -> int {
    auto* s = static_cast<Seen*>(user);
    EXPECT_EQ(type, plat::kFontTypeScalable);
    s->names.emplace_back(lf->face_name);
    return s->names.size() < s->stop_after ? 1 : 0;
  };
  EXPECT_EQ(plat::enum_font_families(proc, &seen), 0);
  ASSERT_EQ(seen.names.size(), 3u);
  EXPECT_EQ(seen.names[0], kMsGothic);
}

TEST(FontMatching, FacesResolveToInstalledJapaneseFamilies) {
  struct Case {
    const char* face;
    const char* family;
  };
  const Case cases[] = {
      {kMsGothic, "IPAGothic"},
      {"MS Gothic", "IPAGothic"},
      {"ms gothic", "IPAGothic"},         // without regard to case
      {kIpaGothicJa, "IPAGothic"},        // a family by its Japanese name
      {"IPAGothic", "IPAGothic"},         // and by its English one
      {"IPAPGothic", "IPAPGothic"},
      {"No Such Face", "IPAGothic"},      // missing: the default Japanese face
      {"", "IPAGothic"},                  // empty: likewise
      {"DejaVu Sans", "IPAGothic"},       // no Japanese coverage: likewise
      {"\x83\x5c\x83\x5c", "IPAGothic"},  // ソソ, a trail byte 0x5C
  };
  for (const Case& c : cases) EXPECT_EQ(plat::resolve_face_family(c.face), c.family) << c.face;
  // Every virtual face lands on a family with Japanese glyphs.
  for (const char* v : {kMsPGothic, kMsMincho, kMsPMincho, "MS UI Gothic"}) {
    const std::string family = plat::resolve_face_family(v);
    EXPECT_TRUE(family.rfind("IPA", 0) == 0) << v << " -> " << family;
  }
}

TEST(FontMatching, LongFaceNameMatchesByItsCutPrefix) {
  // A name longer than the field is cut to 31 bytes; the cut form still finds the family. No such
  // family is installed in the test machine, so check the cut itself and the fall-back it takes.
  plat::LogFont lf{};
  plat::logfont_set_face(&lf, "IPAGothic Extra Long Family Name For Testing");
  EXPECT_EQ(std::strlen(lf.face_name), 31u);
  // A two-byte character is never split by the cut.
  std::string dbcs(16, 'a');
  for (int i = 0; i < 8; ++i) dbcs += "\x83\x41";  // ア
  plat::logfont_set_face(&lf, dbcs.c_str());
  EXPECT_EQ(std::strlen(lf.face_name), 30u);
  // And a short name that only starts a family name does not match it.
  EXPECT_EQ(plat::resolve_face_family("IPAPGoth"), "IPAGothic");
}

TEST(FontMatching, FaceNamesMatchWholeOrByTheFieldsCut) {
  const std::string long_name = "Very Long Family Name Of A Font Over 31";  // 39 bytes
  const std::string cut31 = long_name.substr(0, 31);
  // ア repeated: 32 bytes, cut at 30 so that no character is split.
  std::string dbcs_name;
  for (int i = 0; i < 16; ++i) dbcs_name += "\x83\x41";
  struct Case {
    std::string name, face;
    int want;
  };
  const Case cases[] = {
      {"IPAGothic", "IPAGothic", 2},
      {"IPAGothic", "ipagothic", 2},
      {"\x83\x41", "\x83\x61", 0},           // a trail byte is never folded
      {long_name, cut31, 1},                   // the 31-byte prefix of a long name
      {long_name, "very long family name of a font", 1},
      {long_name, long_name.substr(0, 20), 0},  // a shorter prefix is another name
      {dbcs_name, dbcs_name.substr(0, 30), 1},
      {cut31, cut31, 2},
      {cut31, long_name, 0},                   // the face longer than the name
      {"IPAGothic", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::face_name_match(c.name, c.face), c.want) << c.name << " / " << c.face;
}

TEST(FontMetrics, VirtualFaceKeepsTheWindowsCell) {
  Canvas c(make_logfont(kMsGothic, 20, 10));
  plat::TextMetrics tm{};
  ASSERT_TRUE(plat::get_text_metrics(c.dc, &tm));
  EXPECT_EQ(tm.height, 20);
  EXPECT_EQ(tm.ascent, 17);  // round(20 x 220 / 256)
  EXPECT_EQ(tm.descent, 3);
  EXPECT_EQ(tm.internal_leading, 0);
  EXPECT_EQ(tm.ave_char_width, 10);
  EXPECT_EQ(plat::text_extent(c.dc, "\x82\xa0", 2), 20);  // あ
  EXPECT_EQ(plat::text_extent(c.dc, "A", 1), 10);
  EXPECT_EQ(plat::text_extent(c.dc, "\xb1", 1), 10);  // ｱ
}

TEST(FontMetrics, RealFaceTakesTheEmFromItsWindowsAscentAndDescent) {
  // IPAGothic: unitsPerEm 2048, winAscent 1802, winDescent 401. A 20-pixel cell gives an em of
  // 20 x 2048 / 2203 = 18.6 pixels, which the font's integer-ppem flag makes 19.
  Canvas c(make_logfont("IPAGothic", 20, 0));
  plat::TextMetrics tm{};
  ASSERT_TRUE(plat::get_text_metrics(c.dc, &tm));
  EXPECT_EQ(tm.height, 20);
  EXPECT_EQ(tm.ascent, 16);  // round(20 x 1802 / 2203)
  EXPECT_EQ(tm.descent, 4);
  EXPECT_EQ(tm.internal_leading, 1);
  EXPECT_EQ(plat::text_extent(c.dc, "\x82\xa0", 2), 19);
  // The width 10 stretches a half-width character to 10 pixels, a full-width one to 20.
  c.use(make_logfont("IPAGothic", 20, 10));
  EXPECT_EQ(plat::text_extent(c.dc, "\x82\xa0", 2), 20);
  EXPECT_EQ(plat::text_extent(c.dc, "A", 1), 10);
}

TEST(FontMetrics, PositiveHeightIsTheCellForEveryFaceAndSize) {
  for (const char* face : {kMsGothic, "IPAGothic", "IPAPGothic", "No Such Face"}) {
    for (int h : {1, 2, 7, 12, 16, 20, 23, 32, 48, 100, 999}) {
      Canvas c(make_logfont(face, h, h / 2));
      plat::TextMetrics tm{};
      ASSERT_TRUE(plat::get_text_metrics(c.dc, &tm));
      EXPECT_EQ(tm.ascent + tm.descent, h) << face << " " << h;
      EXPECT_EQ(tm.height, h);
      EXPECT_GE(tm.descent, 0);
    }
  }
}

TEST(FontMetrics, HeightZeroAndNegativeHeights) {
  Canvas c(make_logfont(kMsGothic, 0, 0));
  plat::TextMetrics tm{};
  ASSERT_TRUE(plat::get_text_metrics(c.dc, &tm));
  EXPECT_EQ(tm.height, 16);
  // A negative height is the em: for a virtual face the em is the cell.
  c.use(make_logfont(kMsGothic, -24, 0));
  ASSERT_TRUE(plat::get_text_metrics(c.dc, &tm));
  EXPECT_EQ(tm.height, 24);
  // For IPAGothic the cell is larger than the em: 24 x 2203 / 2048 = 25.8.
  c.use(make_logfont("IPAGothic", -24, 0));
  ASSERT_TRUE(plat::get_text_metrics(c.dc, &tm));
  EXPECT_EQ(tm.height, 26);
}

// One advance for a character across ABC widths, grey glyph metrics and text out.
TEST(FontGlyphs, AdvanceIsTheSameInEveryCall) {
  const std::string chars[] = {
      "A", "g", " ", "~", "\\",
      "\xb1", "\xdf",               // ｱ ﾟ (half-width katakana)
      "\x82\xa0", "\x83\x41",       // あ ア
      "\x8a\xbf", "\x8e\x9a",       // 漢 字
      "\x81\x41", "\x81\x42",       // 、 。
      "\x81\x40",                   // ideographic space
      "\x81\x60",                   // ～ (U+FF5E)
      "\x80", "\xa0", "\xfd",       // unmapped single bytes
      "\x85\x40", "\xf0\x40",       // unmapped two-byte codes (a gap, user-defined area)
      "\r", "\n",                   // control bytes
  };
  for (const char* face : {kMsGothic, "IPAGothic", "IPAPGothic"}) {
    for (int weight : {plat::kWeightNormal, plat::kWeightBold}) {
      for (int italic : {0, 1}) {
        plat::LogFont lf = make_logfont(face, 20, 10, weight);
        lf.italic = static_cast<std::uint8_t>(italic);
        Canvas c(lf);
        for (const std::string& ch : chars) {
          const std::uint32_t code = code_of(ch);
          const plat::AbcWidths abc = abc_of(c.dc, code);
          plat::GlyphMetrics gm{};
          const std::uint32_t size = plat::get_glyph_gray8(c.dc, code, &gm, 0, nullptr);
          ASSERT_NE(size, plat::kGlyphError);
          const int advance = abc.a + abc.b + abc.c;
          const std::string where = std::string(face) + " w" + std::to_string(weight) + " i" +
                                    std::to_string(italic) + " code " + std::to_string(code);
          EXPECT_EQ(gm.cell_inc_x, advance) << where;
          EXPECT_EQ(plat::text_extent(c.dc, ch.data(), static_cast<int>(ch.size())), advance) << where;
          EXPECT_GE(abc.b, 1) << where;
          EXPECT_GE(gm.black_box_x, 1) << where;
          EXPECT_GE(gm.black_box_y, 1) << where;
          EXPECT_LE(gm.black_box_x, abc.b) << where;  // the engine widens cells when the box is wider
          if (size == 0) {
            EXPECT_EQ(gm.black_box_x, 1) << where;
            EXPECT_EQ(gm.black_box_y, 1) << where;
          } else {
            EXPECT_EQ(gm.origin_x, abc.a) << where;
            EXPECT_EQ(size, static_cast<std::uint32_t>(((gm.black_box_x + 3) & ~3) * gm.black_box_y)) << where;
          }
          // Blank, unmapped and control codes draw nothing.
          if (ch == " " || ch == "\x81\x40" || ch == "\x80" || ch == "\xa0" || ch == "\xfd" || ch == "\x85\x40" ||
              ch == "\xf0\x40" || ch == "\r" || ch == "\n")
            EXPECT_EQ(size, 0u) << where;
          else
            EXPECT_GT(size, 0u) << where;
        }
        // Text out moves the pen by the same advance.
        if (italic == 0) {
          for (const std::string& ch : chars) {
            if (ch == "\xfd") continue;  // a lead byte: it would take the probe's first byte along
            const plat::AbcWidths abc = abc_of(c.dc, code_of(ch));
            EXPECT_EQ(text_out_advance(lf, ch), abc.a + abc.b + abc.c) << face << " code " << code_of(ch);
          }
        }
      }
    }
  }
}


TEST(FontGlyphs, GreyBitmapsHoldLevelsUpTo64InsideTheirCell) {
  const std::string chars[] = {"A", "g", "j", "W", "\xb1", "\x82\xa0", "\x8a\xbf", "\x81\xa1", "\x81\x41", "\x81\x5b"};
  for (const char* face : {kMsGothic, "IPAGothic"}) {
    for (int h : {12, 20, 33}) {
      Canvas c(make_logfont(face, h, h / 2));
      plat::TextMetrics tm{};
      ASSERT_TRUE(plat::get_text_metrics(c.dc, &tm));
      for (const std::string& ch : chars) {
        const std::uint32_t code = code_of(ch);
        plat::GlyphMetrics gm{};
        const std::uint32_t size = plat::get_glyph_gray8(c.dc, code, &gm, 0, nullptr);
        ASSERT_GT(size, 0u) << face << " " << h << " " << code;
        // A sentinel after the bitmap shows nothing is written past the size it reported.
        std::vector<std::uint8_t> buf(size + 8, 0xEE);
        ASSERT_EQ(plat::get_glyph_gray8(c.dc, code, &gm, size + 8, buf.data()), size);
        EXPECT_EQ(buf[size], 0xEE);
        const int pitch = (gm.black_box_x + 3) & ~3;
        int top = 0, full = 0;
        for (int row = 0; row < gm.black_box_y; ++row)
          for (int col = 0; col < pitch; ++col) {
            const int v = buf[static_cast<std::size_t>(row) * pitch + col];
            ASSERT_LE(v, 64) << face << " " << h << " " << code;
            if (col >= gm.black_box_x) {
              EXPECT_EQ(v, 0) << "padding";
            }
            if (row == 0) top = std::max(top, v);
            full += v == 64;
          }
        EXPECT_GT(top, 0) << "the first row is inside the ink";
        if (h >= 20 && code == 0x81A1) {
          EXPECT_GT(full, 0) << "a filled square reaches level 64";
        }
        // The box lies inside the cell (from ascent above to descent below the baseline) for
        // these characters, which stay within the em.
        EXPECT_LE(gm.origin_y, tm.ascent) << face << " " << h << " " << code;
        EXPECT_GE(gm.origin_y - gm.black_box_y, -tm.descent) << face << " " << h << " " << code;
        EXPECT_GE(gm.origin_x, 0) << code;
        EXPECT_LE(gm.origin_x + gm.black_box_x, gm.cell_inc_x) << code;
      }
    }
  }
}

TEST(FontGlyphs, CharacterTheFaceLacksComesFromAnotherFaceWithOneAdvance) {
  // IPAGothic has no U+2211 (CP932 87 94, ∑); DejaVu Sans, which Debian's fontconfig brings, has.
  const std::vector<std::string> families = plat::font_families();
  const bool dejavu = std::find(families.begin(), families.end(), "DejaVu Sans") != families.end();
  for (const char* face : {kMsGothic, "IPAGothic"}) {
    for (int weight : {plat::kWeightNormal, plat::kWeightBold}) {
      Canvas c(make_logfont(face, 20, 10, weight), 60, 40);
      const plat::AbcWidths abc = abc_of(c.dc, 0x8794);
      plat::GlyphMetrics gm{};
      const std::uint32_t size = plat::get_glyph_gray8(c.dc, 0x8794, &gm, 0, nullptr);
      EXPECT_EQ(gm.cell_inc_x, abc.a + abc.b + abc.c);
      EXPECT_EQ(plat::text_extent(c.dc, "\x87\x94", 2), gm.cell_inc_x);
      EXPECT_EQ(text_out_advance(make_logfont(face, 20, 10, weight), "\x87\x94"), gm.cell_inc_x);
      if (dejavu) {
        EXPECT_GT(size, 0u) << face;
        EXPECT_TRUE(plat::text_out(c.dc, 10, 5, "\x87\x94", 2));
        EXPECT_NE(std::count(c.pixels.begin(), c.pixels.end(), 0u), 0) << "ink drawn";
      }
    }
  }
}

TEST(FontGlyphs, BitmapCallsRejectShortBuffersAndMissingArguments) {
  Canvas c(make_logfont(kMsGothic, 20, 10));
  plat::GlyphMetrics gm{};
  const std::uint32_t size = plat::get_glyph_gray8(c.dc, 0x82A0, &gm, 0, nullptr);
  ASSERT_GT(size, 0u);
  std::vector<std::uint8_t> buf(size);
  EXPECT_EQ(plat::get_glyph_gray8(c.dc, 0x82A0, &gm, size - 1, buf.data()), plat::kGlyphError);
  EXPECT_EQ(plat::get_glyph_gray8(c.dc, 0x82A0, nullptr, size, buf.data()), plat::kGlyphError);
  plat::AbcWidths abc[3]{};
  EXPECT_FALSE(plat::get_char_abc_widths(c.dc, 0x42, 0x41, abc));
  EXPECT_FALSE(plat::get_char_abc_widths(c.dc, 0x41, 0x41, nullptr));
  ASSERT_TRUE(plat::get_char_abc_widths(c.dc, 0x41, 0x43, abc));
  for (const plat::AbcWidths& w : abc) EXPECT_EQ(w.a + w.b + w.c, 10);
}

TEST(FontGlyphs, SyntheticBoldWidensEveryGlyphByOnePixelAtTextSizes) {
  for (const char* face : {kMsGothic, "IPAGothic"}) {
    Canvas regular(make_logfont(face, 20, 10)), bold(make_logfont(face, 20, 10, plat::kWeightBold));
    for (std::uint32_t code : {0x41u, 0x67u, 0xB1u, 0x82A0u, 0x8ABFu, 0x20u}) {
      const plat::AbcWidths r = abc_of(regular.dc, code), b = abc_of(bold.dc, code);
      EXPECT_EQ(b.a + b.b + b.c, r.a + r.b + r.c + 1) << face << " " << code;
      if (code != 0x20) {
        // The outline grows to the right by the bold amount; corners may reach a pixel further.
        const int grown = (b.a + b.b) - (r.a + r.b);
        EXPECT_GE(grown, 1) << code;
        EXPECT_LE(grown, 2) << code;
        EXPECT_GE(b.a, r.a - 1) << code;
      }
    }
    plat::TextMetrics tr{}, tb{};
    ASSERT_TRUE(plat::get_text_metrics(regular.dc, &tr));
    ASSERT_TRUE(plat::get_text_metrics(bold.dc, &tb));
    EXPECT_EQ(tb.height, tr.height);
    EXPECT_EQ(tb.ave_char_width, tr.ave_char_width + 1);
    EXPECT_EQ(tb.weight, plat::kWeightBold);
  }
}

TEST(FontGlyphs, ItalicKeepsTheAdvanceAndLeansTheBox) {
  plat::LogFont lf = make_logfont(kMsGothic, 20, 10);
  Canvas upright(lf);
  lf.italic = 1;
  Canvas italic(lf);
  for (std::uint32_t code : {0x49u, 0x82A0u}) {
    const plat::AbcWidths u = abc_of(upright.dc, code), i = abc_of(italic.dc, code);
    EXPECT_EQ(i.a + i.b + i.c, u.a + u.b + u.c);
    EXPECT_GT(i.b, u.b) << code;
  }
}

TEST(FontTextOut, WritesOnlyTheTextColourWithTheFourthByteZero) {
  Canvas c(make_logfont(kMsGothic, 20, 10), 120, 40);
  std::fill(c.pixels.begin(), c.pixels.end(), 0xFFFF00FFu);
  plat::dc_set_text_colour(c.dc, 0x00332211);  // COLORREF: red 0x11, green 0x22, blue 0x33
  const char text[] = "\x8a\xbf\x8e\x9a Ag";  // 漢字 Ag
  ASSERT_TRUE(plat::text_out(c.dc, 2, 2, text, static_cast<int>(sizeof(text) - 1)));
  int ink = 0;
  for (std::uint32_t v : c.pixels) {
    if (v == 0xFFFF00FFu) continue;
    EXPECT_EQ(v, 0x00112233u);
    ++ink;
  }
  EXPECT_GT(ink, 40);
}

TEST(FontTextOut, PlacesTheBaselineAsTheAlignmentSays) {
  // The bottom row of ink of "一" (a single bar resting on no descender) relative to y.
  auto lowest_ink = [](std::uint32_t align) {
    Canvas c(make_logfont(kMsGothic, 20, 10), 60, 80);
    plat::dc_set_text_colour(c.dc, 0xFFFFFF);
    EXPECT_NE(plat::dc_set_text_align(c.dc, align), plat::kAlignError);
    EXPECT_TRUE(plat::text_out(c.dc, 10, 40, "\x81\xa1", 2));  // ■
    int low = -1;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        if (c.at(x, y) == 0x00FFFFFF) low = y;
    return low;
  };
  const int top = lowest_ink(plat::kAlignTop), base = lowest_ink(plat::kAlignBaseline),
            bottom = lowest_ink(plat::kAlignBottom);
  EXPECT_EQ(top - base, 17);  // the ascent
  EXPECT_EQ(base - bottom, 3);  // the descent
  Canvas c(make_logfont(kMsGothic, 20, 10));
  EXPECT_EQ(plat::dc_set_text_align(c.dc, 1), plat::kAlignError) << "updating a current position";
}

TEST(FontTextOut, OpaqueModeFillsTheCellsWithTheBackgroundColour) {
  Canvas c(make_logfont(kMsGothic, 20, 10), 80, 40);
  plat::dc_set_bk_mode(c.dc, plat::kBkOpaque);
  plat::dc_set_bk_colour(c.dc, 0x000000FF);
  plat::dc_set_text_colour(c.dc, 0x00FF0000);
  ASSERT_TRUE(plat::text_out(c.dc, 5, 6, "A\x82\xa0", 3));  // A あ: 30 pixels of cells
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const bool inside = x >= 5 && x < 35 && y >= 6 && y < 26;
      const std::uint32_t v = c.at(x, y);
      if (inside) {
        EXPECT_TRUE(v == 0x00FF0000u || v == 0x000000FFu) << x << "," << y;
      } else {
        EXPECT_EQ(v, 0x00FF00FFu) << x << "," << y;
      }
    }
}

TEST(FontTextOut, ClipsToThePixelsForAnyPosition) {
  // A 30 x 20 target inside a larger buffer: the pitch leaves a margin right of every row, and
  // rows above and below are outside the target too.
  const int w = 30, h = 20, pitch_px = 40, guard_rows = 4;
  std::vector<std::uint32_t> buffer(static_cast<std::size_t>(pitch_px) * (h + 2 * guard_rows), 0x00ABCDEF);
  plat::DeviceContext* dc =
      plat::dc_create(plat::PixelTarget{buffer.data() + guard_rows * pitch_px, w, h, pitch_px * 4, 32});
  ASSERT_NE(dc, nullptr);
  plat::LogFont lf = make_logfont(kMsGothic, 24, 12);
  lf.underline = 1;
  plat::Font* f = plat::font_create(&lf);
  plat::dc_select_font(dc, f);
  plat::dc_set_bk_mode(dc, plat::kBkOpaque);
  const char text[] = "\x81\xa1\x81\xa1\x81\xa1";  // ■■■
  const int positions[][2] = {{-10, -10}, {20, 10}, {-50, 5}, {25, -20}, {65000, 65000}, {-2147483647, 3},
                              {2147483647, 0}, {0, -2147483647}, {29, 19}};
  int drawn = 0;
  for (const auto& p : positions) {
    EXPECT_TRUE(plat::text_out(dc, p[0], p[1], text, 6));
    for (int row = 0; row < h + 2 * guard_rows; ++row)
      for (int col = 0; col < pitch_px; ++col) {
        const bool target = row >= guard_rows && row < guard_rows + h && col < w;
        const std::uint32_t v = buffer[static_cast<std::size_t>(row) * pitch_px + col];
        if (!target) ASSERT_EQ(v, 0x00ABCDEFu) << p[0] << "," << p[1] << " row " << row << " col " << col;
        else drawn += v != 0x00ABCDEFu;
      }
  }
  EXPECT_GT(drawn, 0);
  plat::dc_select_font(dc, nullptr);
  plat::font_destroy(f);
  plat::dc_destroy(dc);
}

TEST(FontTextOut, UnderlineRunsUnderTheTextInsideTheCell) {
  plat::LogFont lf = make_logfont(kMsGothic, 20, 10);
  lf.underline = 1;
  Canvas c(lf, 80, 40);
  plat::dc_set_text_colour(c.dc, 0xFFFFFF);
  ASSERT_TRUE(plat::text_out(c.dc, 10, 5, "  ", 2));  // blanks: only the line is drawn
  int rows = 0;
  for (int y = 0; y < c.height; ++y) {
    int count = 0;
    for (int x = 0; x < c.width; ++x) count += c.at(x, y) == 0x00FFFFFF;
    if (count == 0) continue;
    ++rows;
    EXPECT_EQ(count, 20) << "from x to the pen's end";
    EXPECT_EQ(c.at(10, y), 0x00FFFFFFu);
    EXPECT_GE(y, 5 + 17) << "below the baseline";
    EXPECT_LT(y, 5 + 20) << "inside the cell";
  }
  EXPECT_GE(rows, 1);
}

TEST(FontTextOut, StrikeOutRunsAboveTheBaselineInsideTheCell) {
  plat::LogFont lf = make_logfont(kMsGothic, 20, 10);
  lf.strike_out = 1;
  Canvas c(lf, 80, 40);
  plat::dc_set_text_colour(c.dc, 0xFFFFFF);
  ASSERT_TRUE(plat::text_out(c.dc, 10, 5, "\x81\x40", 2));  // an ideographic space: only the line
  int rows = 0;
  for (int y = 0; y < c.height; ++y) {
    int count = 0;
    for (int x = 0; x < c.width; ++x) count += c.at(x, y) == 0x00FFFFFF;
    if (count == 0) continue;
    ++rows;
    EXPECT_EQ(count, 20);
    EXPECT_GE(y, 5) << "inside the cell";
    EXPECT_LT(y, 5 + 17) << "above the baseline";
  }
  EXPECT_GE(rows, 1);
}

TEST(FontTextOut, BlankUnmappedAndControlCodesDrawNothing) {
  const std::string texts[] = {" ", "\x81\x40", "\x80", "\xa0", "\xfd\xfd", "\x85\x40", "\xf0\x40", "\r\n", "\t",
                               "\x81"};  // the last: a lead byte with nothing after it
  for (const char* face : {kMsGothic, "IPAGothic"}) {
    Canvas c(make_logfont(face, 20, 10), 80, 40);
    plat::dc_set_text_colour(c.dc, 0xFFFFFF);
    for (const std::string& t : texts) ASSERT_TRUE(plat::text_out(c.dc, 10, 5, t.data(), static_cast<int>(t.size())));
    for (std::uint32_t v : c.pixels) ASSERT_EQ(v, 0x00FF00FFu) << face;
  }
}

TEST(FontTextOut, SixteenBitTargetsGetRgb555) {
  std::vector<std::uint16_t> px(40 * 30, 0x7FFF);
  plat::DeviceContext* dc = plat::dc_create(plat::PixelTarget{px.data(), 40, 30, 80, 16});
  ASSERT_NE(dc, nullptr);
  plat::dc_set_bk_mode(dc, plat::kBkTransparent);
  plat::dc_set_text_colour(dc, 0x0000F8);  // red 0xF8
  ASSERT_TRUE(plat::text_out(dc, 0, 0, "\x81\xa1", 2));  // the default font
  int ink = 0;
  for (std::uint16_t v : px) {
    if (v == 0x7FFF) continue;
    EXPECT_EQ(v, 0x1F << 10);
    ++ink;
  }
  EXPECT_GT(ink, 0);
  plat::dc_destroy(dc);
}

TEST(FontContext, MeasuringContextMeasuresButDrawsNothing) {
  plat::DeviceContext* dc = plat::dc_create_measuring();
  ASSERT_NE(dc, nullptr);
  plat::LogFont lf = make_logfont(kMsGothic, 20, 10);
  plat::Font* f = plat::font_create(&lf);
  EXPECT_EQ(plat::dc_select_font(dc, f), nullptr);
  EXPECT_FALSE(plat::text_out(dc, 0, 0, "A", 1));
  EXPECT_EQ(plat::text_extent(dc, "A\x82\xa0", 3), 30);
  EXPECT_FALSE(plat::font_destroy(f)) << "a selected font stays";
  EXPECT_EQ(plat::dc_select_font(dc, nullptr), f);
  EXPECT_TRUE(plat::font_destroy(f));
  // With no font selected the default face serves at 16 pixels.
  plat::TextMetrics tm{};
  ASSERT_TRUE(plat::get_text_metrics(dc, &tm));
  EXPECT_EQ(tm.height, 16);
  plat::dc_destroy(dc);
}

TEST(FontContext, RejectsTargetsItCouldWriteOutsideOf) {
  std::vector<std::uint32_t> px(100 * 10);
  EXPECT_EQ(plat::dc_create(plat::PixelTarget{px.data(), 100, 10, 396, 32}), nullptr) << "pitch below a row";
  EXPECT_EQ(plat::dc_create(plat::PixelTarget{px.data(), 10, 10, 42, 32}), nullptr) << "pitch not whole pixels";
  EXPECT_EQ(plat::dc_create(plat::PixelTarget{nullptr, 10, 10, 40, 32}), nullptr);
  EXPECT_EQ(plat::dc_create(plat::PixelTarget{px.data(), 10, 10, 40, 24}), nullptr);
  plat::DeviceContext* dc = plat::dc_create(plat::PixelTarget{px.data(), 100, 10, 400, 32});
  ASSERT_NE(dc, nullptr);
  plat::dc_destroy(dc);
}

TEST(FontObjects, RecordIsKeptAndFaceNamesRoundTrip) {
  for (const char* face : {kMsGothic, kMsPGothic, kMsMincho, kMsPMincho, kIpaGothicJa}) {
    plat::LogFont lf = make_logfont(face, 18, 9);
    plat::Font* f = plat::font_create(&lf);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(plat::font_logfont(f)->face_name, face);
    EXPECT_EQ(plat::font_logfont(f)->height, 18);
    plat::font_destroy(f);
  }
  // A face field without a NUL is read as its 31 first bytes and does not overrun the record.
  plat::LogFont lf = make_logfont("", 20, 10);
  std::memset(lf.face_name, 'x', sizeof(lf.face_name));
  plat::Font* f = plat::font_create(&lf);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::strlen(plat::font_logfont(f)->face_name), 31u);
  EXPECT_EQ(plat::font_resolved_family(f), "IPAGothic");
  plat::font_destroy(f);
  EXPECT_EQ(plat::font_create(nullptr), nullptr);
}

TEST(FontObjects, ExtremeRequestsStillGiveUsableFonts) {
  const int sizes[][2] = {{1, 0}, {1, 1}, {999, 499}, {20, 1}, {20, 999}, {-1, 0}, {100000, 100000},
                          {-2147483647, -2147483647}, {20, -10}};
  for (const auto& s : sizes) {
    Canvas c(make_logfont(kMsGothic, s[0], s[1]), 16, 16);
    plat::TextMetrics tm{};
    ASSERT_TRUE(plat::get_text_metrics(c.dc, &tm));
    EXPECT_GE(tm.height, 1);
    EXPECT_EQ(tm.ascent + tm.descent, tm.height);
    plat::AbcWidths abc{};
    EXPECT_TRUE(plat::get_char_abc_widths(c.dc, 0x82A0, 0x82A0, &abc));
    EXPECT_GE(abc.b, 1);
    plat::GlyphMetrics gm{};
    EXPECT_NE(plat::get_glyph_gray8(c.dc, 0x82A0, &gm, 0, nullptr), plat::kGlyphError);
    EXPECT_TRUE(plat::text_out(c.dc, 0, 0, "\x82\xa0", 2));
  }
  // Width -10 is the width 10.
  Canvas c(make_logfont(kMsGothic, 20, -10));
  EXPECT_EQ(plat::text_extent(c.dc, "A", 1), 10);
}

}  // namespace
