// A movie in the SDL backend's window (dummy video driver, software renderer): the picture the
// window shows holds the movie's frame inside its rectangle over the presented picture, and it
// moves on while the program only pumps messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/desktop.h"
#include "platform/messages.h"
#include "platform/movie.h"
#include "platform/system.h"
#include "support/movie_fixtures.h"

namespace {

class SdlMovie : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(movie_fixtures::files().made);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend_ = plat::make_sdl_backend();
    if (!backend_) GTEST_SKIP() << "SDL could not start its dummy video driver";
    plat::set_backend(backend_);
    plat::message_queue().clear();
    plat::set_movie_decoding(plat::MovieDecoding::kThreads);
  }
  void TearDown() override {
    if (backend_) backend_->shutdown();
    plat::set_backend(nullptr);
  }

  // The window's picture as the renderer last drew it, B, G, R, X.
  static std::uint32_t pixel(int x, int y) {
    // The backend's window: the newest one (earlier tests may have made and closed others).
    SDL_Window* w = nullptr;
    for (Uint32 id = 1; id < 256; ++id)
      if (SDL_Window* any = SDL_GetWindowFromID(id)) w = any;
    SDL_Renderer* r = w ? SDL_GetRenderer(w) : nullptr;
    if (!r) return 0xFFFFFFFF;
    std::uint32_t p = 0;
    SDL_Rect rect{x, y, 1, 1};
    if (SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_RGB888, &p, 4) != 0) return 0xFFFFFFFF;
    return p & 0xFFFFFF;
  }

  plat::Backend* backend_ = nullptr;
};

TEST_F(SdlMovie, TheWindowShowsTheFrameInsideItsRectangle) {
  ASSERT_TRUE(plat::window_create("movie", 800, 600));
  plat::window_show();
  std::vector<std::uint32_t> ground(800 * 600, 0x00336699);
  plat::PixelTarget src{ground.data(), 800, 600, 800 * 4, 32};
  ASSERT_TRUE(plat::present(src, 0, 0, 800, 600));
  plat::flush_present();
  ASSERT_EQ(pixel(10, 10), 0x336699u);

  plat::Movie movie;
  ASSERT_EQ(movie.open(movie_fixtures::files().mute.c_str(), nullptr), plat::MovieResult::kOk);
  movie.set_rect(200, 100, 128, 96);
  movie.set_visible(true);
  movie.run();
  int first = -1, last = -1;
  const std::uint32_t start = plat::time_ms();
  while (plat::time_ms() - start < 600) {
    plat::Message m;
    while (plat::peek_message(&m)) {
    }
    int f = movie_fixtures::frame_at(pixel(250, 150));
    if (f >= 0 && first < 0) first = f;
    if (f >= 0) last = f;
    plat::sleep_ms(10);
  }
  EXPECT_GE(first, 0);
  EXPECT_GT(last, first);  // new pictures reached the window without a present
  EXPECT_GE(last, 8);
  EXPECT_LE(last, 20);
  EXPECT_EQ(pixel(199, 150), 0x336699u);  // the presented picture around it
  EXPECT_EQ(pixel(328, 150), 0x336699u);
  EXPECT_EQ(movie_fixtures::frame_at(pixel(327, 195)), last);

  // Hidden: gone at the next pump, without a present.
  movie.set_visible(false);
  plat::Message m;
  plat::peek_message(&m);
  EXPECT_EQ(pixel(250, 150), 0x336699u);
}

// A movie that hides the cursor: SDL's cursor goes while it is over the picture, and comes back
// when the movie is hidden.
TEST_F(SdlMovie, TheCursorIsHiddenOverAMovieThatHidesIt) {
  ASSERT_TRUE(plat::window_create("movie", 800, 600));
  plat::window_show();
  plat::Movie movie;
  ASSERT_EQ(movie.open(movie_fixtures::files().mute.c_str(), nullptr), plat::MovieResult::kOk);
  movie.set_rect(0, 0, 800, 600);
  SDL_Window* w = nullptr;
  for (Uint32 id = 1; id < 256; ++id)
    if (SDL_Window* any = SDL_GetWindowFromID(id)) w = any;
  if (w) SDL_WarpMouseInWindow(w, 400, 300);
  int x = -1, y = -1;
  plat::cursor_position(&x, &y);
  if (x < 0 || y < 0 || x >= 800 || y >= 600) GTEST_SKIP() << "the dummy driver's mouse is off the window";
  movie.set_visible(true);
  movie.pause();
  plat::Message m;
  plat::peek_message(&m);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "a movie that does not hide it";
  movie.set_hides_cursor(true);
  // Its first picture comes from the decoder thread.
  const std::uint32_t start = plat::time_ms();
  do {
    plat::peek_message(&m);
    plat::sleep_ms(5);
  } while (SDL_ShowCursor(SDL_QUERY) != SDL_DISABLE && plat::time_ms() - start < 1000);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  movie.set_visible(false);
  plat::peek_message(&m);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

}  // namespace
