/*
 * Runs the SDL backend end to end without a display. The fixture picks the dummy driver before the
 * backend is made, since SDL reads the variable at start-up, installs the backend globally, and
 * withdraws it after shutdown. The test then creates a window, presents pixels and follows one
 * posted close through get, dispatch and the window procedure to its destroy.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/messages.h"

namespace {

// The real backend on SDL's dummy video driver: no display needed, but every call path runs.
class SdlDummy : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend_ = plat::make_sdl_backend();
    if (!backend_) GTEST_SKIP() << "SDL could not start its dummy video driver";
    plat::set_backend(backend_);
    plat::message_queue().clear();
  }
  void TearDown() override {
    // TearDown runs after a skipped SetUp too, when backend_ is null.
    if (backend_) backend_->shutdown();
    plat::set_backend(nullptr);
  }
  plat::Backend* backend_ = nullptr;
};

TEST_F(SdlDummy, WindowPresentsAndAPostedCloseEndsIt) {
  ASSERT_TRUE(plat::window_create("VELMORA\x81\x40Ver.1.01", 800, 600));
  plat::window_show();
  plat::window_center();
  std::vector<std::uint32_t> pixels(800 * 600, 0x00336699u);
  plat::PixelTarget src{pixels.data(), 800, 600, 800 * 4, 32};
  EXPECT_TRUE(plat::present(src, 0, 0, 800, 600));
  EXPECT_TRUE(plat::present(src, -50, -50, 900, 700));  // clamped, not refused
  EXPECT_TRUE(plat::present(src, 900, 900, 950, 950));  // off screen: nothing to do
  plat::flush_present();
  plat::DisplayMode mode = plat::desktop_display_mode();
  EXPECT_GE(mode.bits_per_pixel, 24);

  // Static because a lambda without captures must reach it; the reset covers repeated runs in one
  // process.
  static int destroys = 0;
  destroys = 0;
  plat::set_window_proc([](std::uint32_t id, std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
    if (id == plat::msg::kDestroy) {
      ++destroys;
      return 0;
    }
    return plat::default_window_proc(id, w, l);
  });
  plat::post_message(plat::msg::kClose, 0, 0);
  plat::Message m;
  ASSERT_EQ(plat::get_message(&m), 1);
  plat::dispatch_message(m);
  EXPECT_EQ(destroys, 1);
  plat::set_window_proc(nullptr);
}

}  // namespace
