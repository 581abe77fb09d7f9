// The window skin over the picture under it, the buttons, the indicators, hiding and releasing.
#include <gtest/gtest.h>

#include <cstring>

#include "core/settings.h"
#include "message_test_support.h"

namespace {

using message_test::MessageFixture;

// A style sheet with known bands: art red where its mask is set (x < 100 only), a full background
// mask; buttons green (normal) and blue (highlighted) with full masks. The indicator sheet holds
// frame f of the auto rows in grey 10 + f and of the skip rows in grey 100 + f, with full masks.
int make_part(Surface* s, const char* name) {
  auto* r = dynamic_cast<RasterSurface*>(s);
  if (!r) return 0;
  if (std::strcmp(name, "p_message") == 0) {
    r->create(800, 1078);
    r->fill_rect(0, nullptr);
    const Rect art{0, 136, 800, 292}, art_mask{0, 292, 100, 448}, back_mask{0, 448, 800, 604};
    r->fill_rect(0x0000FF, &art);
    r->fill_rect(0xFFFFFF, &art_mask);
    r->fill_rect(0xFFFFFF, &back_mask);
    for (int i = 0; i < 9; ++i) {
      const int top = 604 + 18 * i;
      const Rect normal{0, top, 64, top + 18}, hot{64, top, 128, top + 18}, masks{128, top, 256, top + 18};
      r->fill_rect(0x00FF00, &normal);
      r->fill_rect(0xFF0000, &hot);
      r->fill_rect(0xFFFFFF, &masks);
    }
    return 1;
  }
  if (std::strcmp(name, "p_as_icon") == 0) {
    r->create(176, 288);
    for (int f = 0; f < 8; ++f) {
      const Rect frame{0, 36 * f, 88, 36 * f + 36}, mask{88, 36 * f, 176, 36 * f + 36};
      r->fill_rect(static_cast<u32>(f < 4 ? 10 + f : 100 + f - 4) * 0x010101u, &frame);
      r->fill_rect(0xFFFFFF, &mask);
    }
    return 1;
  }
  return 0;
}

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
    host.loader = make_part;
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
  window->draw_buttons(screen, -1, 0, 0, 1, 0);
  const int auto_frame = static_cast<int>(pixel(screen, 705, 25) & 0xFF);
  EXPECT_GE(auto_frame, 9);
  EXPECT_LE(auto_frame, 13);
  window->draw_buttons(screen, -1, 0, 0, 1, 1);
  const int skip_frame = static_cast<int>(pixel(screen, 705, 25) & 0xFF);
  EXPECT_NEAR(skip_frame - 100, auto_frame - 10, 1) << "skip over auto, one shared frame";
  host.menu_active = 1;
  window->draw_buttons(screen, -1, 0, 0, 0, 1);
  EXPECT_EQ(pixel(screen, 705, 25), 0u) << "no skip indicator while the choice menu is open";
  window->visible = 0;
  screen->fill_rect(0x123456, nullptr);
  window->draw_buttons(screen, -1, 0, 0, 1, 1);
  EXPECT_EQ(pixel(screen, 200, 460), 0x563412u) << "a hidden window draws no buttons";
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
