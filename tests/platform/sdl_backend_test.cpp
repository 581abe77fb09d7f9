/*
 * Drives the SDL backend through the plat functions and checks windows, painting and event routing
 * from outside. SetUp makes a backend, installs it as the current one and empties the shared
 * message queue; TearDown shuts it down and uninstalls it. The first test goes from creating a
 * window through presenting pixels to a posted close. The second pushes raw SDL events at a
 * dialog's window and checks that the dialog's listener hears them while the main window's queue
 * stays empty.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/backend.h"
#include "platform/dialog.h"
#include "platform/messages.h"

namespace {

// The real backend on SDL's dummy video driver: no display needed, but every call path runs.
class SdlDummy : public ::testing::Test {
 protected:
  void SetUp() override {
    // This must come before the backend is made, because SDL reads the driver name when its video
    // part starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend_ = plat::make_sdl_backend();
    if (!backend_) GTEST_SKIP() << "SDL could not start its dummy video driver";
    plat::set_backend(backend_);
    plat::message_queue().clear();
  }
  void TearDown() override {
    // TearDown runs even when SetUp skipped, and then there is no backend to shut down.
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

  static int destroys = 0;
  // A static needs no capture in the lambda below, but it keeps its value when the test is
  // repeated in one process, so it is zeroed here.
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
  // One dispatch is enough: the procedure hands kClose to the default one, and kDestroy arrives
  // before dispatch_message returns.
  plat::dispatch_message(m);
  EXPECT_EQ(destroys, 1);
  plat::set_window_proc(nullptr);
}

TEST_F(SdlDummy, ADialogsInputNeverBecomesAMessageOfTheMainWindow) {
  ASSERT_TRUE(plat::window_create("main", 800, 600));
  dlgtest::Heard heard;
  dlgtest::TestDialog model(&heard, "dialog");
  plat::Dialog* d = model.d;
  plat::dialog_show(d, true);
  plat::dialog_focus(d, dlgtest::kEdit, false);

  SDL_Window* main = nullptr;
  SDL_Window* dialog = nullptr;
  // Ids are tried from 1, since SDL gives no window the id 0; the title tells the two windows
  // apart.
  for (std::uint32_t id = 1; id < 64 && (!main || !dialog); ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (!w) continue;
    (std::string(SDL_GetWindowTitle(w)) == "main" ? main : dialog) = w;
  }
  ASSERT_NE(main, nullptr);
  ASSERT_NE(dialog, nullptr);
  std::uint32_t dialog_id = SDL_GetWindowID(dialog);

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = dialog_id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 120;
  e.button.y = 35;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.windowID = dialog_id;
  k.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  k.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&k);
  SDL_Event w{};
  w.type = SDL_WINDOWEVENT;
  w.window.windowID = dialog_id;
  w.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&w);

  plat::Message m;
  EXPECT_FALSE(plat::peek_message(&m));
  // Four events give three entries, in the order pushed: press and release together make one
  // command.
  EXPECT_EQ(heard.events, (std::vector<std::string>{"command 13", "command 2", "close"}));

  // The same key addressed to the main window is the main window's.
  k.key.windowID = SDL_GetWindowID(main);
  SDL_PushEvent(&k);
  ASSERT_TRUE(plat::peek_message(&m));
  EXPECT_EQ(m.id, plat::msg::kKeyDown);
  EXPECT_EQ(m.wparam, 0x1Bu);

  // Changes of the model reach the window.
  plat::dialog_resize(d, 200, 150);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(dialog, &ww, &wh);
  EXPECT_EQ(ww, 200);
  EXPECT_EQ(wh, 150);
  plat::dialog_show(d, false);
  EXPECT_EQ(SDL_GetWindowFlags(dialog) & SDL_WINDOW_SHOWN, 0u);
}


}  // namespace
