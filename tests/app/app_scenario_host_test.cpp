/*
 * Checks how the scenario host draws its progress line and how it sets up and releases the
 * script's text writer, with a display and without one. The host finds the display through g_app,
 * so the fixture swaps in its own device before the test body runs and puts the earlier pointers
 * back afterwards.
 */
#include "app/app_scenario_host.h"

#include <gtest/gtest.h>

#include <set>

#include "app/application.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "platform/font_fake.h"

namespace {

// The application's display for the length of a test: a window-less 32-bit device.
class WithDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    DisplayDescriptor d{kDisplayDescriptorSize, 0, 0, 800, 600, 24, 0};
    ASSERT_EQ(device.init(&d), status::kOk);
    saved_display = g_app.display;
    saved_screen = g_app.screen;
    g_app.display = &device;
    g_app.screen = device.screen_surface();
  }
  // The device dies with the fixture, so g_app must stop pointing at it here.
  void TearDown() override {
    g_app.display = saved_display;
    g_app.screen = saved_screen;
  }
  DisplayDevice32 device;
  DisplayDevice* saved_display = nullptr;
  RasterSurface* saved_screen = nullptr;
};

// "処理済みの行：12": 14 cells and 2, each line over the last.
TEST_F(WithDisplay, ProgressLineCoversThePreviousOne) {
  AppScenarioHost host;
  RasterSurface* screen = g_app.screen;
  // Green is neither the text nor the cell colour, so any pixel that was drawn on shows.
  ASSERT_EQ(screen->fill_rect(0x00FF00, nullptr), status::kOk);
  const char progress[] =
      "\x8f\x88\x97\x9d\x8d\xcf\x82\xdd\x82\xcc\x8d\x73\x81\x46"
      "12";
  // The longer line goes first: 14 + 6 = 20 cells of 8 pixels, or 160. The second has 16 cells, or
  // 128 pixels, and the strip between the two widths is left out of both sets.
  host.draw_progress(
      "\x8f\x88\x97\x9d\x8d\xcf\x82\xdd\x82\xcc\x8d\x73\x81\x46"
      "888888");
  host.draw_progress(progress);
  const auto* px = static_cast<const u32*>(screen->lock());
  std::set<u32> inside, outside_line;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 300; ++x) {
      // The pointer is to u32, so pitch counts pixels here and not bytes.
      const u32 v = px[y * screen->pitch() + x];
      if (y < 16 && x < 16 * 8) inside.insert(v);
      if (y >= 16 || x >= 20 * 8) outside_line.insert(v);
    }
  screen->unlock();
  EXPECT_EQ(inside, (std::set<u32>{0xFFFFFF, 0x000000})) << "black text on white cells";
  EXPECT_EQ(outside_line, (std::set<u32>{0x00FF00})) << "nothing below or right of the longest line";
}

TEST_F(WithDisplay, TheScriptsWriterIsSetUpWhenTheScenarioLoads) {
  plat::FakeTextBackend fake;
  plat::ScopedTextBackend use(&fake);
  AppScenarioHost host;
  // Surfaces are counted from this starting value, because the device may register some of its
  // own. Two set-ups must add one entry, not two, and release_layers must remove it.
  const int before = device.registry_count();
  ASSERT_EQ(host.setup_text_writer(), 1);
  ASSERT_EQ(host.setup_text_writer(), 1) << "a second load replaces the writer's surface";
  EXPECT_EQ(device.registry_count(), before + 1);
  ASSERT_NE(host.text_writer.surface(), nullptr);
  EXPECT_EQ(host.text_writer.surface()->width(), 200);
  EXPECT_EQ(host.text_writer.surface()->height(), 200);
  const TextStyle& s = host.text_writer.saved_style();
  EXPECT_EQ(s.font_style.font.height, 20);
  EXPECT_EQ(s.font_style.font.width, 10);
  EXPECT_STREQ(s.font_style.font.face_name, kDefaultFaceName);
  EXPECT_EQ(s.font_style.shadow, 1);
  EXPECT_EQ(s.font_style.double_strike, 1);
  EXPECT_EQ(s.right_margin, 200);
  EXPECT_EQ(host.text_writer.draw_text("Hello"), status::kOk);
  ASSERT_FALSE(fake.text_out_calls().empty());
  EXPECT_EQ(fake.text_out_calls().back().y, 0);
  host.release_layers();
  EXPECT_EQ(host.text_writer.surface(), nullptr);
  EXPECT_EQ(device.registry_count(), before);
}

TEST(AppScenarioHostTest, WithoutADisplayNothingIsDrawnAndLoadingGoesOn) {
  DisplayDevice* saved = g_app.display;
  RasterSurface* saved_screen = g_app.screen;
  g_app.display = nullptr;
  g_app.screen = nullptr;
  AppScenarioHost host;
  host.draw_progress("x");
  // The result is still 1 without a surface, so a missing display doesn't stop the load; drawing
  // is what reports the lack, with kNoSurface.
  EXPECT_EQ(host.setup_text_writer(), 1);
  EXPECT_EQ(host.text_writer.surface(), nullptr);
  EXPECT_EQ(host.text_writer.draw_text("x"), status::kNoSurface);
  g_app.display = saved;
  g_app.screen = saved_screen;
}

}  // namespace
