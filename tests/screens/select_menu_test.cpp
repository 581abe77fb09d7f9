/*
 * Drives the global select menu through a fake host and checks text placement, hit regions and
 * drawn pixels. Each test opens the menu on the host's screen and fills in choices; set_choice
 * places a text and switches on region 12 plus its index, and the draw calls take that same region
 * id as the hovered one. Expected pixels come from repeating the blits on a second surface or from
 * known fill colours. Menu, input and settings are globals, so they are reset before each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/screen_fixture.h"
#include "screens/select_menu.h"

namespace {

using namespace screen_test;

class ChoiceMenu : public ::testing::Test {
 protected:
  void SetUp() override { reset_globals(host); }
  // The global menu outlives the host member, so it is closed while the host is still attached and
  // then loses its pointer before the host is destroyed.
  void TearDown() override {
    g_select_menu.close();
    g_select_menu.set_host(nullptr);
  }
  void open(int n) {
    // Right and bottom are edges, not sizes. The area's middle is x = 430, yet the expected texts
    // centre on x = 400, the middle of the 800-pixel screen.
    Rect area{60, 100, 800, 500};
    g_select_menu.open(host.screen(), &area, n);
  }
  FakeHost host;
};

// A single-byte character is 10 pixels wide, so x is 400 - 5 * length: 20 characters give 300, and
// 100 give -100, which is kept and not clamped. The row step depends on the count: 170 for two
// choices, 100 for three, 90 for four and 60 for six.
TEST_F(ChoiceMenu, LayoutTable) {
  struct Case {
    int count;
    int i;
    int length;
    int x, y;
  } cases[] = {
      {2, 0, 20, 300, 140}, {2, 1, 20, 300, 310},   {3, 0, 8, 360, 120}, {3, 1, 8, 360, 220},
      {3, 2, 8, 360, 320},  {4, 0, 2, 390, 90},     {4, 1, 2, 390, 180}, {4, 2, 2, 390, 270},
      {4, 3, 2, 390, 360},  {2, 0, 100, -100, 140}, {1, 0, 4, 380, 240}, {5, 4, 4, 380, 350},
      {6, 0, 4, 380, 75},   {6, 5, 4, 380, 375},
  };
  for (const Case& c : cases) {
    open(c.count);
    std::string text(static_cast<size_t>(c.length), 'x');
    g_select_menu.set_choice(c.i, text.c_str());
    const ChoiceEntry& e = g_select_menu.choice(c.i);
    EXPECT_EQ(e.x, c.x) << c.count << "/" << c.i;
    EXPECT_EQ(e.y, c.y) << c.count << "/" << c.i;
    // The region is fixed in x and does not follow the text width. It starts 10 pixels above the
    // text, so a choice at y = 140 reacts from 130 up to 170.
    const HitRegion& r = g_input.regions[12 + c.i];
    EXPECT_EQ(r.active, 1);
    EXPECT_EQ(r.x, 108);
    EXPECT_EQ(r.y, c.y - 10);
    EXPECT_EQ(r.width, 590);
    EXPECT_EQ(r.height, 40);
    // Every plate of every layout stays above the message window.
    EXPECT_LE(c.y - 19 + 56, 444);
    g_select_menu.close();
  }
}

TEST_F(ChoiceMenu, OutOfRangeChoicesChangeNothing) {
  open(2);
  // With two choices open, index 2 is already out of range. The null text on a valid index must
  // also leave region 12 off.
  g_select_menu.set_choice(2, "x");
  g_select_menu.set_choice(-1, "x");
  g_select_menu.set_choice(0, nullptr);
  EXPECT_EQ(g_select_menu.choice(0).text, nullptr);
  // Reading outside the table still returns a usable entry, one whose text is null.
  EXPECT_EQ(g_select_menu.choice(6).text, nullptr);
  EXPECT_EQ(g_select_menu.choice(-1).text, nullptr);
  for (int id = 12; id < 18; ++id) EXPECT_EQ(g_input.regions[id].active, 0) << id;

  // More than six choices are taken as six: no region past 17.
  g_select_menu.close();
  open(9);
  EXPECT_EQ(g_select_menu.count(), 6);
  for (int i = 0; i < 9; ++i) g_select_menu.set_choice(i, "x");
  EXPECT_EQ(g_input.regions[18].active, 0);
  EXPECT_EQ(g_input.regions[17].active, 1);
}

TEST_F(ChoiceMenu, OpenRefusesWhatItCannotUse) {
  Rect area{60, 100, 800, 500};
  g_select_menu.open(nullptr, &area, 2);
  g_select_menu.open(host.screen(), nullptr, 2);
  g_select_menu.open(host.screen(), &area, 0);
  EXPECT_EQ(g_select_menu.active, 0);
  // The surface and area passed next are valid, so the missing host alone causes the refusal.
  g_select_menu.set_host(nullptr);  // no display
  g_select_menu.open(host.screen(), &area, 2);
  EXPECT_EQ(g_select_menu.active, 0);
}

TEST_F(ChoiceMenu, CloseKeepsTheCountAndDropsTheRegions) {
  open(3);
  for (int i = 0; i < 3; ++i) g_select_menu.set_choice(i, "abc");
  g_select_menu.close();
  EXPECT_EQ(g_select_menu.active, 0);
  EXPECT_EQ(g_select_menu.count(), 3);
  for (int id = 12; id < 18; ++id) EXPECT_EQ(g_input.regions[id].active, 0);
  EXPECT_EQ(g_select_menu.background(), nullptr);
  // Drawing a closed menu does nothing.
  RasterSurface* screen = host.screen();
  // The probe at (300, 130) lies inside the first plate of a three-choice layout, rows 101 to 156,
  // so a menu that still drew would change it.
  screen->fill_rect(0x123456, nullptr);
  g_select_menu.draw_with_background(screen, 12);
  EXPECT_EQ(pixel(screen, 300, 130), word(0x123456));
}

TEST_F(ChoiceMenu, RegisterRegionsPutsBackWhatSetChoicePlaced) {
  open(2);
  g_select_menu.set_choice(0, "ab");
  g_select_menu.set_choice(1, "cd");
  // Wipes the regions but not the menu's own entries, from which register_regions has to rebuild
  // them.
  g_input.deactivate_all();
  g_select_menu.register_regions();
  move_to(403, 320);
  EXPECT_EQ(g_input.hit_test(), 13);
  move_to(403, 150);
  EXPECT_EQ(g_input.hit_test(), 12);
}

// The plates are compared with what the raster operations themselves give for the same inputs.
TEST_F(ChoiceMenu, DrawingBlendsThePlatesAndHighlightsTheHoveredOne) {
  RasterSurface* screen = host.screen();
  // Filled before the menu opens, so that its background is blended over a known colour.
  screen->fill_rect(0x404040, nullptr);
  open(2);
  g_select_menu.set_choice(0, "ab");
  g_select_menu.set_choice(1, "cd");

  RasterSurface* sheet = host.device.create_raster_surface(surface_kind::kHeap);
  host.load_image(sheet, "p_select");
  RasterSurface* expect = host.device.create_raster_surface(surface_kind::kHeap);
  expect->create(800, 600);
  expect->fill_rect(0x404040, nullptr);
  // Plates start 19 pixels above the text: y = 140 and 310 give tops 121 and 291. The probes at x
  // = 600 are on the plates but right of the short texts.
  Rect blended{0, 168, 586, 224};
  expect->blit_mask_alpha(108, 121, sheet, &blended, sheet, 0, 224);
  expect->blit_mask_alpha(108, 291, sheet, &blended, sheet, 0, 224);
  // The background holds the blended plates.
  EXPECT_EQ(pixel(g_select_menu.background(), 600, 125), pixel(expect, 600, 125));

  g_select_menu.draw_with_background(screen, 13);
  // These plates are 584 wide, two less than the blended ones. The hovered plate's mask starts at
  // row 168, the same sheet rows that hold the blended plate's colour.
  Rect normal{0, 0, 584, 56}, lit{0, 56, 584, 112};
  // Drawn on top of the blended plates already in expect, because a partial mask lets them show
  // through.
  expect->blit_mask_alpha(108, 121, sheet, &normal, sheet, 0, 112);
  expect->blit_mask_alpha(108, 291, sheet, &lit, sheet, 0, 168);
  EXPECT_EQ(pixel(screen, 600, 125), pixel(expect, 600, 125));  // first plate: normal
  EXPECT_EQ(pixel(screen, 600, 295), pixel(expect, 600, 295));  // second plate: hovered
  EXPECT_NE(pixel(screen, 600, 125), pixel(screen, 600, 295));
  // The rows of the message window are not the menu's.
  screen->fill_rect(0x010203, nullptr);
  g_select_menu.draw_with_background(screen, -1);
  EXPECT_EQ(pixel(screen, 400, 450), word(0x010203));
  // Without the background (the save screen's thumbnail) every plate is the normal one.
  screen->fill_rect(0x404040, nullptr);
  // Refilled without the blended plates, since draw leaves that layer out.
  expect->fill_rect(0x404040, nullptr);
  expect->blit_mask_alpha(108, 291, sheet, &normal, sheet, 0, 112);
  g_select_menu.draw(screen, 13);
  EXPECT_EQ(pixel(screen, 600, 295), pixel(expect, 600, 295));
  EXPECT_EQ(pixel(screen, 600, 180), word(0x404040));  // nothing between the plates
  host.device.destroy_surface(sheet);
  host.device.destroy_surface(expect);
}

// Counts the pixels of a rectangle that differ from a colour.
int differing(RasterSurface* s, const Rect& r, u32 colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += pixel(s, x, y) != colour;
  return n;
}

TEST_F(ChoiceMenu, TextIsDrawnWithAndWithoutAntiAliasing) {
  static const char kText[] = "\x82\xa0\x82\xa2\x82\xa4";  // three full-width kana, 60 pixels
  for (int aa : {1, 0}) {
    host.antialias = aa;
    RasterSurface* screen = host.screen();
    (void)screen->fill_rect(0, nullptr);
    open(2);
    g_select_menu.set_choice(0, kText);
    g_select_menu.set_choice(1, kText);
    const ChoiceEntry& c = g_select_menu.choice(1);
    // Six bytes at 10 pixels each are 60 pixels, so x = 400 - 30.
    ASSERT_EQ(c.x, 370);
    // Taken at x = 200, on the plate but far left of the text, to get the blended colour without
    // glyphs.
    u32 plate = pixel(g_select_menu.background(), 200, c.y + 5);
    g_select_menu.draw_with_background(screen, 13);
    Rect text{c.x, c.y, c.x + 60, c.y + 20};
    EXPECT_GT(differing(screen, text, plate), 20) << "anti-aliasing " << aa;
    Rect left_of_text{c.x - 40, c.y, c.x - 2, c.y + 20};
    if (aa) {
      // The hovered plate is drawn over the blended one.
      EXPECT_NE(pixel(screen, 200, c.y + 5), plate);
    } else {
      // Only the blended plates: the hovered choice looks like the others.
      EXPECT_EQ(pixel(screen, 200, c.y + 5), plate);
      EXPECT_EQ(differing(screen, left_of_text, plate), 0);
    }
    g_select_menu.close();
  }
}

}  // namespace
