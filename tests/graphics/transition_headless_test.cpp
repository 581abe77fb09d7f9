// The transition engine on the headless backend, as the program runs it: the platform's clock,
// sleep and message pump, the display presenting to the window, screenshots taken by the input
// script at chosen virtual times, and the trace naming each effect and its presents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "graphics/display_device.h"
#include "graphics/png_picture.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "platform/headless_fixture.h"
#include "surface_test_support.h"
#include "transition_test_support.h"

namespace fs = std::filesystem;
using transition_test::blend;

namespace {

// Two backgrounds: a dusk gradient with a pale disc, and a green field under a blue sky.
u32 dusk(int x, int y) {
  const int dx = x - 560, dy = y - 200;
  if (dx * dx + dy * dy < 70 * 70) return 0xF0E0B0;
  return (static_cast<u32>(60 + y / 5) << 16) | (static_cast<u32>(30 + y / 8) << 8) |
         static_cast<u32>(120 - y / 6);
}
u32 field(int x, int y) {
  if (y < 380) return (static_cast<u32>(90 + y / 6) << 16) | (static_cast<u32>(150 + y / 5) << 8) | 235u;
  return (static_cast<u32>(40 + (x % 97) / 4) << 16) | (static_cast<u32>(140 + (y - 380) / 4) << 8) | 50u;
}
// The rule picture of the wipe: levels 0-31 along the diagonal from the top-left corner.
int rule_level(int x, int y) { return (x + y) * 32 / 1400; }

class ProgramHost : public TransitionHost {
 public:
  void feed_bgm() override { ++feeds; }
  int load_image(Surface* s, const char* name) override {
    if (std::strcmp(name, "rule_diagonal") != 0 || s->create(800, 600) != status::kOk) return 0;
    transition_test::fill(s, [](int x, int y) { return static_cast<u32>(rule_level(x, y)); });
    return 1;
  }
  void out_of_memory() override {}
  int feeds = 0;
};

int g_dispatched = 0;
std::intptr_t count_messages(std::uint32_t, std::uintptr_t, std::intptr_t) {
  ++g_dispatched;
  return 0;
}

class TransitionHeadless : public HeadlessTest {
 protected:
  void TearDown() override {
    // TRANSITION_SHOTS=<folder> keeps the screenshots for a look.
    if (const char* keep = std::getenv("TRANSITION_SHOTS"))
      for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().extension() == ".png")
          fs::copy_file(e.path(), fs::path(keep) / e.path().filename(), fs::copy_options::overwrite_existing);
    HeadlessTest::TearDown();
  }
};

u32 shot_pixel(Surface* shot, int x, int y) { return transition_test::pixel_at(shot, x, y); }

TEST_F(TransitionHeadless, ScreenshotsShowTheIntermediateFramesOfACrossfadeAndARuleWipe) {
  // The crossfade 22 starts at 0 ms: frame k (alpha 16 k) is presented at 100 (k - 1) ms and the
  // pump after it runs at 100 k ms. The rule wipe starts when the crossfade ends, at 1500 ms; its
  // frame f is presented at 1500 + 41 f ms.
  ASSERT_NE(start("0 key_down 65\n"
                  "550 screenshot fade_6.png\n"
                  "1120 screenshot fade_12.png\n"
                  "2340 screenshot rule_20.png\n"
                  "2950 screenshot rule_35.png\n"
                  "9000 close\n",
                  true),
            nullptr);
  plat::set_window_proc(count_messages);

  DisplayDevice32 device;
  DisplayDescriptor d = surface_test::descriptor(800, 600, 24);
  ASSERT_EQ(device.init(&d), status::kOk);
  RasterSurface* screen = device.screen_surface();
  transition_test::fill(screen, dusk);
  RasterSurface* image = device.create_raster_surface(surface_kind::kHeap);
  ASSERT_EQ(image->create(800, 600), status::kOk);
  transition_test::fill(image, field);
  ProgramHost host;
  TransitionEffect engine;
  engine.init(&device);
  engine.set_host(&host);
  g_settings.block.set_effect_level(0);
  const u32 start = plat::time_ms();

  ASSERT_EQ(engine.run(image, 22, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(plat::time_ms() - start, 1500u);
  transition_test::fill(image, dusk);  // and back to the dusk by the rule
  TransitionParams params;
  std::strcpy(params.rule_name, "rule_diagonal");
  ASSERT_EQ(engine.run(image, 50, &params, nullptr, nullptr), 1);
  EXPECT_EQ(host.feeds, 15 + 49);
  EXPECT_EQ(g_dispatched, 1) << "the key press, in the first frame";
  plat::set_backend(nullptr);  // the backend stays with the platform, which deletes it

  RasterSurface* shot = device.create_raster_surface(surface_kind::kHeap);
  const struct {
    const char* file;
    int x, y;
  } points[] = {{"", 10, 10}, {"", 560, 200}, {"", 400, 500}, {"", 790, 590}};
  for (int k : {6, 12}) {
    ASSERT_EQ(load_png_picture(shot, (dir_ + "/fade_" + std::to_string(k) + ".png").c_str()), status::kOk);
    for (const auto& p : points)
      EXPECT_EQ(shot_pixel(shot, p.x, p.y), blend(field(p.x, p.y), dusk(p.x, p.y), 16 * k))
          << "frame " << k << " at " << p.x << "," << p.y;
  }
  // The rule wipe from the field back to the dusk: frame f fades level k in with alpha
  // min(16 (f - k), 255) over its 17 frames.
  for (int f : {20, 35}) {
    ASSERT_EQ(load_png_picture(shot, (dir_ + "/rule_" + std::to_string(f) + ".png").c_str()), status::kOk);
    for (const auto& p : points) {
      const int k = rule_level(p.x, p.y);
      const u32 old = field(p.x, p.y);
      const u32 expected =
          f < k ? old : blend(dusk(p.x, p.y), old, std::min(16 * (std::min(f, k + 16) - k), 255));
      EXPECT_EQ(shot_pixel(shot, p.x, p.y), expected) << "frame " << f << " at " << p.x << "," << p.y;
    }
  }

  const std::string t = trace();
  EXPECT_NE(t.find("t=0 transition 22 effect 22\n"), std::string::npos) << t;
  EXPECT_NE(t.find("t=1500 transition end presents=16\n"), std::string::npos);
  EXPECT_NE(t.find("t=1500 transition 50 effect 50\n"), std::string::npos);
  EXPECT_NE(t.find("transition end presents=49\n"), std::string::npos);
}

}  // namespace
