// The window skin over the picture under it, the buttons, the indicators, hiding and releasing.
#include <gtest/gtest.h>

#include <cstring>

#include "core/settings.h"
#include "message_test_support.h"
#include "platform/system.h"

namespace {

using message_test::MessageFixture;

// Masked copies weigh by m / 256, so a full mask gives 254 for 255: compare channels within 1.
bool near(u32 got, u32 want) {
  for (int shift : {0, 8, 16}) {
    const int g = static_cast<int>((got >> shift) & 0xFF), w = static_cast<int>((want >> shift) & 0xFF);
    if (g - w > 1 || w - g > 1) return false;
  }
  return true;
}

class Frame : public MessageFixture {
 protected:
  void SetUp() override {
    host.loader = message_test::make_part;
    MessageFixture::SetUp();
  }
  u32 pixel(RasterSurface* s, int x, int y) {
    const auto* p = static_cast<const u32*>(s->lock());
    const u32 v = p[y * s->pitch() + x];
    s->unlock();
    return v;
  }
};

TEST_F(Frame, SkinDarkensTheBackgroundByTheWindowLevel) {
  RasterSurface* screen = device.screen_surface();
  struct Case {
    u8 level;
    u32 background;  // composed pixel outside the art
  };
  for (const Case& c : {Case{0, 0x808080}, Case{255, 0x000000}}) {
    ColourRecord w = g_settings_block.colour(colour_index::kWindow);
    w.level = c.level;
    g_settings_block.set_colour(colour_index::kWindow, w);
    screen->fill_rect(0x808080, nullptr);
    window->draw_frame(screen);
    EXPECT_EQ(pixel(window->saved_background(), 400, 50), 0x808080u);
    const u32 got = pixel(window->composed_window(), 400, 50);
    for (int shift : {0, 8, 16}) {
      const int want = static_cast<int>((c.background >> shift) & 0xFF);
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), want, 1) << int(c.level);
    }
    EXPECT_TRUE(near(pixel(window->composed_window(), 50, 50), c.level == 255 ? 0u : 0xFF0000u))
        << "the art, darkened as the background";
  }
  g_settings.set_defaults();
}

TEST_F(Frame, ButtonsAndIndicators) {
  RasterSurface* screen = device.screen_surface();
  screen->fill_rect(0, nullptr);
  window->draw_frame(screen);
  for (int hovered : {-1, 9, 4}) {
    window->draw_buttons(screen, hovered, 0, 0, 0, 0);
    for (int i = 0; i < 9; ++i)
      EXPECT_TRUE(near(pixel(screen, 198 + 66 * i + 5, 457 + 5), i == hovered ? 0x0000FFu : 0x00FF00u))
          << hovered << " " << i;
  }
  host.menu_active = 1;
  window->draw_buttons(screen, -1, 0, 0, 0, 1);
  EXPECT_EQ(pixel(screen, 705, 25), 0u) << "no skip indicator while the choice menu is open";
  window->visible = 0;
  screen->fill_rect(0x123456, nullptr);
  window->draw_buttons(screen, -1, 0, 0, 1, 1);
  EXPECT_EQ(pixel(screen, 200, 460), 0x563412u) << "a hidden window draws no buttons";
}

// The indicator area shows the picture of now, not the one under the last frame of the window.
TEST_F(Frame, IndicatorAreaFollowsThePictureDrawnWithoutAFrame) {
  RasterSurface* screen = device.screen_surface();
  screen->fill_rect(0, nullptr);
  window->draw_frame(screen);
  screen->fill_rect(0x304050, nullptr);  // a new picture, put up without the window's frame
  window->draw_buttons(screen, -1, 0, 0, 0, 0);
  EXPECT_EQ(pixel(screen, 705, 25), 0x504030u) << "no indicator: the area is left as it is";
  window->draw_buttons(screen, -1, 0, 0, 1, 0);
  EXPECT_NE(pixel(screen, 705, 25), 0x504030u) << "the auto indicator is up";
  window->draw_buttons(screen, -1, 0, 0, 0, 0);
  EXPECT_EQ(pixel(screen, 705, 25), 0x504030u) << "and goes, leaving the picture under it";
  EXPECT_EQ(pixel(screen, 790, 80), 0x504030u);
}

u32 g_now = 0;
u32 fake_now() { return g_now; }

// One frame counter and one deadline serve both indicators: auto steps every 400 ms, skip every
// 300 ms, and skip is drawn over auto.
TEST_F(Frame, IndicatorsShareOneFrameCounter) {
  plat::ClockHooks clock;
  clock.now = &fake_now;
  plat::set_clock_hooks(clock);
  RasterSurface* screen = device.screen_surface();
  screen->fill_rect(0, nullptr);
  window->draw_frame(screen);
  struct Step {
    u32 now;
    int auto_mode, skip_mode;
    u32 grey;  // of the frame drawn at (700, 20)
  };
  const Step steps[] = {
      {1000, 1, 0, 80},                      // the first call passes the deadline: frame 1, next step at 1400
      {1399, 1, 0, 80},  {1401, 1, 0, 120},  // frame 2 until 1801
      {1500, 1, 1, 140},                     // skip over auto, in the same frame
      {1802, 1, 1, 180},                     // auto steps to frame 3 (next at 2202); skip follows it
      {2203, 0, 1, 60},                      // skip alone: frame 0, next step 300 ms on
      {2502, 0, 1, 60},  {2504, 0, 1, 100},
  };
  for (const Step& s : steps) {
    g_now = s.now;
    window->draw_buttons(screen, -1, 0, 0, s.auto_mode, s.skip_mode);
    EXPECT_TRUE(near(pixel(screen, 705, 25), s.grey * 0x010101u))
        << s.now << ": " << std::hex << pixel(screen, 705, 25);
  }
  plat::set_clock_hooks({});
}

TEST_F(Frame, HideShowAndReleaseTwice) {
  RasterSurface* screen = device.screen_surface();
  screen->fill_rect(0x111111, nullptr);
  window->draw_frame(screen);
  window->redraw(screen);
  EXPECT_NE(pixel(screen, 50, 500), 0x111111u);
  window->toggle_visible(screen);
  EXPECT_EQ(window->visible, 0);
  EXPECT_EQ(pixel(screen, 50, 500), 0x111111u) << "the picture under the window is back";
  screen->fill_rect(0x222222, nullptr);
  window->toggle_visible(screen);
  EXPECT_EQ(window->visible, 1);
  EXPECT_EQ(pixel(screen, 50, 500), 0x222222u) << "showing does not redraw";

  const int registered = device.registry_count();
  window->release();
  EXPECT_EQ(device.registry_count(), registered - 14) << "every surface goes back";
  window->release();
  EXPECT_EQ(window->first_cell(), nullptr);
  EXPECT_EQ(window->show_message(0), -1) << "an empty backlog after release";
}

}  // namespace
