// A scene saved and loaded back through the program's own hosts: pictures from a real image
// folder, the real transition engine and display device (without a window), the save file on
// disk. The scene after the load is the scene before the save, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "core/settings.h"
#include "graphics/display_device.h"
#include "graphics/image_codec.h"
#include "graphics/particle_effects.h"
#include "graphics/raster_surface.h"
#include "graphics/surface_test_support.h"
#include "graphics/transition.h"
#include "scenario/game_state.h"
#include "scenario/opcodes.h"
#include "scenario/save_data.h"
#include "scenario/scenario.h"
#include "scenario_image.h"

namespace fs = std::filesystem;

namespace {

using app_test::le32;

class SceneRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/scene-round-trip-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ + "/cg");
    display_ = new DisplayDevice32;
    const DisplayDescriptor d = surface_test::descriptor(800, 600, 24, 0);
    ASSERT_EQ(display_->init(&d), status::kOk);
    old_base_ = g_app.base_folder.c_str() ? g_app.base_folder.c_str() : "";
    old_cg_ = g_app.cg_folder.c_str() ? g_app.cg_folder.c_str() : "";
    g_app.display = display_;
    g_app.screen = display_->screen_surface();
    g_app.base_folder.assign((dir_ + "/").c_str());
    g_app.cg_folder.assign((dir_ + "/cg/").c_str());
    g_transition.init(display_);
    // A background of bands, two characters (colour half and white mask) and a small picture.
    picture("bg", 800, 600,
            [](int x, int y) { return static_cast<u32>((x / 40) * 0x0A0B0C + (y / 60) * 0x040302); });
    picture("ch_a", 200, 300,
            [](int x, int y) { return x < 100 ? 0x3060A0u + static_cast<u32>(y % 7) : 0xFFFFFFu; });
    picture("ch_b", 160, 500, [](int x, int) { return x < 80 ? 0xA05020u : 0xFFFFFFu; });
    picture("ev", 64, 64, [](int x, int y) { return static_cast<u32>(x * 4 + y * 0x400); });
    ASSERT_EQ(g_scenario.create_layers(), 1);
    std::memset(g_settings_block.bytes, 0, sizeof g_settings_block.bytes);
    g_save_data.clear_current();
    for (auto& slot : g_save_data.slots) std::memset(&slot, 0, sizeof slot);
  }
  void TearDown() override {
    g_effects.reset();
    g_scenario.release_layers();
    g_scenario.code().free();
    g_app.display = nullptr;
    g_app.screen = nullptr;
    g_transition.init(nullptr);
    delete display_;
    g_app.base_folder.assign(old_base_.c_str());
    g_app.cg_folder.assign(old_cg_.c_str());
    fs::remove_all(dir_);
  }

  template <class F>
  void picture(const char* name, int w, int h, F colour) {
    RasterSurface* s = display_->create_raster_surface(surface_kind::kHeap);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->create(w, h), status::kOk);
    auto* p = static_cast<u32*>(s->lock());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * s->pitch() + x] = colour(x, y) | 0xFF000000u;
    (void)s->unlock();
    KzxCodec codec;
    ASSERT_EQ(codec.save_file((dir_ + "/cg/" + name + ".kzx").c_str(), s), status::kOk);
    (void)display_->destroy_surface(s);
  }

  static std::vector<u32> pixels(Surface* s) {
    std::vector<u32> out;
    if (!s) return out;
    const auto* p = static_cast<const u32*>(s->lock());
    if (!p) return out;
    for (int y = 0; y < s->height(); ++y)
      for (int x = 0; x < s->width(); ++x)
        out.push_back(p[static_cast<size_t>(y) * s->pitch() + x] & 0xFFFFFF);
    (void)s->unlock();
    return out;
  }

  std::string dir_, old_base_, old_cg_;
  DisplayDevice32* display_ = nullptr;
};

TEST_F(SceneRoundTrip, TheSceneAfterALoadIsTheSceneBeforeTheSave) {
  // Texts: 0 "bg", 1 "ch_a", 2 "ch_b", 3 "ev", 4 the message.
  std::vector<u8> c;
  auto op = [&](Op o) { c.push_back(byte_of(o)); };
  auto b = [&](u8 v) { c.push_back(v); };
  auto d = [&](u32 v) { le32(&c, v); };
  op(Op::kCgFull), d(0);
  const u32 slots[] = {0, 9, 12, 19};
  for (u32 i = 0; i < 4; ++i)
    op(Op::kCgMid), b(static_cast<u8>(slots[i])), d(100 + 190 * i), d(i % 2 ? 2 : 1);
  op(Op::kColorMode), d(1), b(0xE0), b(0xC0), b(0xA0);
  op(Op::kCgLoad), d(2), d(3);
  op(Op::kEffectEnv), b(3);
  op(Op::kEffect), b(0);
  const u32 message_at = 12 + static_cast<u32>(c.size());
  op(Op::kMessage), d(4), d(0);
  app_test::load_scenario(c, {"bg", "ch_a", "ch_b", "ev", "hello"});
  g_scenario.run(0);
  ASSERT_EQ(g_game_state.resume_position, message_at);
  const std::vector<u32> scene = pixels(g_scenario.scene_surface);
  const std::vector<u32> drawn = pixels(g_scenario.draw_surfaces[2]);
  ASSERT_EQ(scene.size(), 800u * 600u);
  // Character 0 (ch_a, colour half 100 wide, centred on 100) stands on the bottom edge, darkened
  // by the colour mode; the background shows beside it.
  ASSERT_EQ(g_scenario.character_slots[0].left_x, 50);
  const u32 char_pixel = scene[static_cast<size_t>(590) * 800 + 60];
  const u32 bg_pixel = scene[static_cast<size_t>(590) * 800 + 40];
  EXPECT_NE(char_pixel, bg_pixel);
  // ch_a's 0x3060A2 on that row, multiplied by the mode's colour (red 0xE0, green 0xC0, blue 0xA0).
  EXPECT_NEAR(static_cast<int>(char_pixel >> 16), (0x30 * 0xE0) >> 8, 1) << std::hex << char_pixel;
  EXPECT_NEAR(static_cast<int>(char_pixel >> 8 & 0xFF), (0x60 * 0xC0) >> 8, 1) << std::hex << char_pixel;
  EXPECT_NEAR(static_cast<int>(char_pixel & 0xFF), (0xA2 * 0xA0) >> 8, 1) << std::hex << char_pixel;
  ASSERT_EQ(drawn.size(), 64u * 64u);
  ASSERT_EQ(g_save_data.save_slot(3), 1);

  // Another scene in between: a fill, no characters, the particles stopped, no CgLoad picture.
  g_effects.stop();
  g_scenario.restart();
  g_scenario.clear_background();
  g_scenario.color_fill(0x10, 0x20, 0x30, 0, 0);
  (void)g_scenario.draw_surfaces[2]->release();
  g_game_state.color_mode = 0;
  EXPECT_NE(pixels(g_scenario.scene_surface), scene);

  EXPECT_GE(g_save_data.load_slot(3), 1);
  EXPECT_EQ(pixels(g_scenario.scene_surface), scene);
  EXPECT_EQ(pixels(g_scenario.draw_surfaces[2]), drawn);
  EXPECT_EQ(g_effects.type, 3);
  for (u32 slot : slots) EXPECT_NE(g_scenario.character_slots[slot].image_name[0], '\0') << slot;
}

}  // namespace
