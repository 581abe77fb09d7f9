// The text painter: the order and places of its draws, its setters and status codes on the fake
// text backend, and bi-level pixels on the real one.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "platform/font_fake.h"
#include "platform/gdi.h"
#include "text/text_painter.h"

namespace {

// Checks what TextPainter sends to the text backend and which pixels come out of it. The first and
// third tests install a fake backend for their scope, and draws_of reduces its recorded text-out
// calls to position and colour, so that a whole sequence can be compared in order. The second test
// only reads the style record back after each setter. The last one installs no fake and looks at
// real pixels on a DIB surface.
struct Draw {
  int x, y;
  u32 colour;
  bool operator==(const Draw&) const = default;
};

// Keeps the order of the calls, which matters because later draws cover earlier ones. Text and
// font are left out and have to be checked on the calls themselves.
std::vector<Draw> draws_of(const plat::FakeTextBackend& fake) {
  std::vector<Draw> out;
  for (const auto& r : fake.text_out_calls()) out.push_back({r.x, r.y, r.colour});
  return out;
}

TEST(TextPainter, DrawOrderForEachFlagCombination) {
  plat::FakeTextBackend fake;
  plat::ScopedTextBackend use(&fake);
  std::vector<u32> pixels(64 * 32, 0);
  // The fourth value is the row length in bytes, 64 pixels of 4 bytes. The context draws into the
  // vector's memory, so the vector must live until dc_destroy.
  plat::DeviceContext* dc = plat::dc_create({pixels.data(), 64, 32, 64 * 4, 32});
  ASSERT_NE(dc, nullptr);
  constexpr u32 kText = 0x123456, kShadow = 0x654321;
  struct Case {
    u8 shadow, double_strike;
    std::vector<Draw> want;
  };
  // Traced from the origin (10, 20): the shadow goes one pixel right and down, to (11, 21). Double
  // strike repeats a draw one pixel further right, giving (12, 21) for the shadow and (11, 20) for
  // the text. The plain text comes last in every case, so it ends up on top.
  const Case cases[] = {
      {1, 1, {{11, 21, kShadow}, {12, 21, kShadow}, {11, 20, kText}, {10, 20, kText}}},
      {1, 0, {{11, 21, kShadow}, {10, 20, kText}}},
      {0, 1, {{11, 20, kText}, {10, 20, kText}}},
      {0, 0, {{10, 20, kText}}},
      {2, 2, {{10, 20, kText}}},  // only exactly 1 switches an effect on
      {1, 2, {{11, 21, kShadow}, {10, 20, kText}}},
  };
  for (const Case& c : cases) {
    TextPainter p;
    p.set_text_colour(kText);
    p.set_shadow_colour(kShadow);
    p.set_shadow(c.shadow);
    p.set_double_strike(c.double_strike);
    // Without this, the draws of the earlier cases would be compared too.
    fake.clear_calls();
    EXPECT_EQ(p.draw_text(dc, 10, 20, "Ab"), status::kOk);
    EXPECT_EQ(draws_of(fake), c.want) << int(c.shadow) << "/" << int(c.double_strike);
    for (const auto& r : fake.text_out_calls()) {
      EXPECT_EQ(r.text, "Ab");
      EXPECT_EQ(r.font.height, 16);
      EXPECT_EQ(r.font.width, 8);
      EXPECT_EQ(r.font.weight, 400) << "the bold is the double strike, never the weight";
      EXPECT_EQ(r.font.charset, 128);
      EXPECT_STREQ(r.font.face_name, kDefaultFaceName);
    }
  }
  EXPECT_EQ(plat::dc_selected_font(dc), nullptr) << "the previous font is selected back";
  plat::dc_destroy(dc);
}

TEST(TextPainter, DefaultsAndSetters) {
  TextPainter p;
  // A reference to the painter's own record, not a copy, so the checks below see each setter's
  // effect without asking for the style again.
  const FontStyle& s = *p.style();
  EXPECT_EQ(s.size, 76);
  EXPECT_EQ(s.font.height, 16);
  EXPECT_EQ(s.font.width, 8);
  EXPECT_EQ(s.font.weight, 400);
  EXPECT_EQ(s.font.charset, 128);
  EXPECT_STREQ(s.font.face_name, kDefaultFaceName);
  EXPECT_EQ(std::strlen(kDefaultFaceName), 13u);
  EXPECT_EQ(s.text_colour, 0xFFFFFFu);
  EXPECT_EQ(s.shadow_colour, 0u);
  EXPECT_EQ(s.shadow, 0);
  EXPECT_EQ(s.double_strike, 1) << "double strike is on by default";

  struct HeightCase {
    int h, want_h, want_w;
  };
  // The width follows as half the height, rounded down: 25 gives 12 and 2 gives 1. Height 1 would
  // give width 0, so the width stays 8. Zero and negative heights change nothing.
  for (const HeightCase& c : {HeightCase{25, 25, 12}, {1, 1, 8}, {0, 16, 8}, {-3, 16, 8}, {2, 2, 1}}) {
    // Back to 16 by 8 before each case; otherwise a refused value would show the size left by the
    // case before.
    p.reset();
    p.set_height(c.h);
    EXPECT_EQ(s.font.height, c.want_h) << c.h;
    EXPECT_EQ(s.font.width, c.want_w) << c.h;
  }
  struct CellCase {
    int w, h, want_w, want_h;
  };
  // Each side is taken only if it is positive, independently of the other: {0, 12} keeps the width
  // 8 and sets the height 12.
  for (const CellCase& c : {CellCase{0, 12, 8, 12}, {10, 0, 10, 16}, {-1, -1, 8, 16}, {5, 9, 5, 9}}) {
    p.reset();
    p.set_cell(c.w, c.h);
    EXPECT_EQ(s.font.width, c.want_w);
    EXPECT_EQ(s.font.height, c.want_h);
  }
  p.set_italic(1);
  EXPECT_EQ(s.font.italic, 1);
  p.set_face(nullptr);
  EXPECT_STREQ(s.font.face_name, kDefaultFaceName) << "a null face changes nothing";
  // 15 two-byte characters and one more: the cut keeps 30 bytes, never half a character.
  std::string long_face;
  for (int i = 0; i < 16; ++i) long_face += "\x82\xa0";
  p.set_face(long_face.c_str());
  // The name has room for 31 bytes and its terminator. Here the 31st byte would be the first half
  // of the sixteenth character, so the cut falls back to 30.
  EXPECT_EQ(std::strlen(s.font.face_name), 30u);
  p.set_face("abcdefghijklmnopqrstuvwxyz0123456789");
  // With single-byte characters all 31 bytes are used: 26 letters and 5 digits.
  EXPECT_EQ(std::string(s.font.face_name), "abcdefghijklmnopqrstuvwxyz01234");
}

TEST(TextPainter, StatusCodes) {
  plat::FakeTextBackend fake;
  plat::ScopedTextBackend use(&fake);
  TextPainter p;
  EXPECT_EQ(p.default_style(nullptr), status::kMissingArgument);
  EXPECT_EQ(p.set_style(nullptr), status::kMissingArgument);
  FontStyle other{};
  p.default_style(&other);
  other.size = 96;
  other.text_colour = 0x0000FF;
  // The size field is checked before anything is copied, so with 96 the new colour does not get
  // in; with 76 the same record is accepted.
  EXPECT_EQ(p.set_style(&other), status::kBadRecordSize);
  EXPECT_EQ(p.style()->text_colour, 0xFFFFFFu) << "a refused record changes nothing";
  other.size = 76;
  other.shadow = 1;
  EXPECT_EQ(p.set_style(&other), status::kOk);
  EXPECT_EQ(p.style()->text_colour, 0x0000FFu) << "the whole record is copied, colours and flags too";
  EXPECT_EQ(p.style()->shadow, 1);

  DisplayDevice32 device;
  RasterSurface* heap = device.create_raster_surface(surface_kind::kHeap);
  ASSERT_EQ(heap->create(8, 8), status::kOk);
  RasterSurface* dib = device.create_raster_surface(surface_kind::kDib);
  ASSERT_EQ(dib->create(32, 32), status::kOk);
  EXPECT_EQ(p.draw_text(nullptr, 0, 0, "a"), status::kMissingArgument);
  EXPECT_EQ(p.draw_text(dib->get_dc(), 0, 0, nullptr), status::kMissingArgument);
  EXPECT_EQ(p.draw_text_on_surface(nullptr, 0, 0, "a"), status::kMissingArgument);
  EXPECT_EQ(p.draw_text_on_surface(dib, 0, 0, nullptr), status::kMissingArgument);
  // A heap surface has no device context to draw with, unlike the DIB one, so a valid text still
  // fails here.
  EXPECT_EQ(p.draw_text_on_surface(heap, 0, 0, "a"), status::kNoDc);
  // None of the refused calls above got as far as the backend.
  EXPECT_TRUE(fake.text_out_calls().empty());

  dib->fill_rect(0xFF00FF, nullptr);
  EXPECT_EQ(p.draw_text_on_surface(dib, 2, 2, ""), status::kOk);
  const auto* px = static_cast<const u32*>(dib->lock());
  // The pitch may exceed the width, so this also covers any padding at the row ends.
  for (int i = 0; i < dib->pitch() * dib->height(); ++i) ASSERT_EQ(px[i], 0xFF00FFu) << "an empty text draws nothing";
  dib->unlock();
}

// On the installed faces: every pixel written is exactly the text or the shadow word with its fourth
// byte 0, so a magenta-keyed copy shows no fringe.
TEST(TextPainter, RealFontWritesOnlyTheTwoColoursOnMagenta) {
  DisplayDevice32 device;
  RasterSurface* dib = device.create_raster_surface(surface_kind::kDib);
  ASSERT_EQ(dib->create(200, 40), status::kOk);
  ASSERT_EQ(dib->fill_rect(0xFF00FF, nullptr), status::kOk);
  TextPainter p;
  // Sets the width to 10 as well. Double strike is still on by default, so together with the
  // shadow the text is drawn four times.
  p.set_height(20);
  p.set_shadow(1);
  p.set_text_colour(0x00FFFF);  // yellow as a COLORREF
  p.set_shadow_colour(0x404040);
  // 吾輩は猫 Aa
  ASSERT_EQ(p.draw_text_on_surface(dib, 4, 4, "\x8c\xe1\x94\x79\x82\xcd\x94\x4c Aa"), status::kOk);
  const auto* px = static_cast<const u32*>(dib->lock());
  std::set<u32> seen;
  for (int y = 0; y < dib->height(); ++y)
    for (int x = 0; x < dib->width(); ++x) seen.insert(px[y * dib->pitch() + x]);
  dib->unlock();
  // Equality checks both ways: a blended edge pixel would add a fourth colour, and a missing text
  // or shadow would leave fewer than three. The text colour 0x00FFFF reads back as 0xFFFF00
  // because a COLORREF has red in its low byte and the surface has blue there.
  EXPECT_EQ(seen, (std::set<u32>{0xFF00FF, 0xFFFF00, 0x404040}));
}

}  // namespace
