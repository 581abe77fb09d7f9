// MoviePlayer's slots, flags and events on the real movie service (inline decoding, fake clock).
#include "sound/movie_player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/movie.h"
#include "platform/movie_overlay.h"
#include "platform/system.h"
#include "support/movie_fixtures.h"

namespace {

std::uint32_t& g_now = movie_fixtures::now;

class MoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(movie_fixtures::files().made) << "the ffmpeg program could not make the movie fixtures";
    movie_fixtures::use_fake_clock();
    ASSERT_EQ(player_.init(1), 0);
  }
  void TearDown() override {
    player_.shutdown(1);
    movie_fixtures::use_real_clock();
  }

  // Polls once per 10 ms of clock until the playing flag drops; the milliseconds it took.
  int play_out(int limit_ms) {
    int ms = 0;
    while (player_.poll() && ms < limit_ms) {
      g_now += 10;
      ms += 10;
    }
    return ms;
  }

  int shown_frame_at(int x, int y) {
    plat::movie_overlays_advance();
    std::vector<std::uint32_t> s(800 * 600, 0);
    plat::movie_overlays_composite(s.data(), 800, 600);
    return movie_fixtures::frame_at(s[static_cast<size_t>(y) * 800 + x]);
  }

  const std::string& mute() { return movie_fixtures::files().mute; }
  MoviePlayer player_;
};

TEST_F(MoviePlayerTest, AMovieInARectanglePlaysToItsEndAndStops) {
  // right and bottom are the width and height.
  ASSERT_EQ(player_.play_in_rect(mute().c_str(), Rect{200, 100, 64, 48}, 3), 0);
  EXPECT_EQ(player_.playing, 1);
  EXPECT_EQ(player_.graphs[3].active, 1);
  EXPECT_EQ(std::string(player_.current_path), mute());
  // The container's estimate: MPEG program streams without sound come out a little short.
  EXPECT_NEAR(static_cast<double>(player_.duration) / plat::kMovieUnitsPerSecond, 1.0, 0.15);
  EXPECT_EQ(shown_frame_at(200, 100), 0);
  EXPECT_EQ(shown_frame_at(263, 147), 0);
  EXPECT_EQ(shown_frame_at(264, 147), -1);
  EXPECT_EQ(player_.poll(), 1);
  int ms = play_out(3000);
  EXPECT_GE(ms, 990);
  EXPECT_LE(ms, 1100);
  EXPECT_EQ(player_.playing, 0);
  EXPECT_EQ(player_.graphs[3].active, 1);   // active until released
  EXPECT_EQ(shown_frame_at(200, 100), -1);  // stopped movies are hidden
}

TEST_F(MoviePlayerTest, TheLoopFlagRewindsUntilAnyStopClearsIt) {
  ASSERT_EQ(player_.play_in_rect(mute().c_str(), Rect{0, 0, 64, 48}, 1), 0);
  ASSERT_EQ(player_.play_in_rect(mute().c_str(), Rect{100, 0, 64, 48}, 2), 0);
  player_.loop = 1;
  EXPECT_EQ(play_out(3500), 3500);  // still playing after three passes
  EXPECT_GE(shown_frame_at(10, 10), 0);
  player_.stop(7);  // an idle slot: the loop flag goes all the same
  EXPECT_EQ(player_.loop, 0);
  EXPECT_EQ(player_.playing, 1);
  EXPECT_LE(play_out(3000), 1100);
}

TEST_F(MoviePlayerTest, StopHidesAtOnceAndEndsThePlayingFlagForEveryone) {
  ASSERT_EQ(player_.play_in_rect(mute().c_str(), Rect{0, 0, 64, 48}, 0), 0);
  ASSERT_EQ(player_.play_in_rect(mute().c_str(), Rect{100, 0, 64, 48}, 5), 0);
  player_.stop(5);
  EXPECT_EQ(player_.playing, 0);
  EXPECT_EQ(shown_frame_at(110, 10), -1);
  EXPECT_EQ(shown_frame_at(10, 10), 0);  // slot 0 still shows
}

TEST_F(MoviePlayerTest, TheFullWindowMovieIsRefusedWhilePlaying) {
  ASSERT_EQ(player_.play(mute().c_str(), 0), 0);
  EXPECT_EQ(shown_frame_at(799, 599), 0);
  EXPECT_EQ(player_.play(mute().c_str(), 0), MoviePlayer::kFailed);
  EXPECT_EQ(player_.playing, 0);
  EXPECT_EQ(shown_frame_at(799, 599), -1);
}

// The full-window movie hides the cursor over its picture while it shows; a movie in a rectangle
// (the script's cut movies, even one as large as the window) leaves it shown.
TEST_F(MoviePlayerTest, OnlyTheFullWindowMovieHidesTheCursor) {
  ASSERT_EQ(player_.play_in_rect(mute().c_str(), Rect{0, 0, 800, 600}, 1), 0);
  plat::movie_overlays_advance();
  EXPECT_FALSE(plat::movie_overlays_hide_cursor_at(400, 300));
  player_.stop(1);
  ASSERT_EQ(player_.play(mute().c_str(), 0), 0);
  plat::movie_overlays_advance();
  for (auto [x, y] : {std::pair{0, 0}, std::pair{400, 300}, std::pair{799, 599}})
    EXPECT_TRUE(plat::movie_overlays_hide_cursor_at(x, y)) << x << "," << y;
  EXPECT_FALSE(plat::movie_overlays_hide_cursor_at(800, 300)) << "outside the window";
  player_.stop(0);
  plat::movie_overlays_advance();
  EXPECT_FALSE(plat::movie_overlays_hide_cursor_at(400, 300)) << "a stopped movie is hidden";
  // The slot played in a rectangle afterwards shows the cursor again.
  ASSERT_EQ(player_.play_in_rect(mute().c_str(), Rect{0, 0, 800, 600}, 0), 0);
  plat::movie_overlays_advance();
  EXPECT_FALSE(plat::movie_overlays_hide_cursor_at(400, 300));
}

TEST_F(MoviePlayerTest, BadSlotsPathsAndFilesAreRefused) {
  const Rect r{0, 0, 64, 48};
  for (int slot : {-1, 10, 65535}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(player_.play_in_rect(mute().c_str(), r, slot), MoviePlayer::kFailed);
    player_.stop(slot);
    player_.pause(slot);
    player_.run(slot);
    player_.set_rate(1.5, slot);
  }
  std::string long_path(300, 'a');
  EXPECT_EQ(player_.play_in_rect(long_path.c_str(), r, 0), MoviePlayer::kFailed);
  EXPECT_EQ(player_.play_in_rect(nullptr, r, 0), MoviePlayer::kFailed);
  EXPECT_EQ(player_.play_in_rect((movie_fixtures::files().dir + "/none.mpg").c_str(), r, 0),
            MoviePlayer::kFailed);
  EXPECT_EQ(player_.playing, 0);
  EXPECT_EQ(player_.graphs[0].active, 0);
  EXPECT_EQ(player_.poll(), 0);
}

TEST_F(MoviePlayerTest, VolumeRangeAndSlots) {
  ASSERT_EQ(player_.play_in_rect(movie_fixtures::files().tone.c_str(), Rect{0, 0, 64, 48}, 4), 0);
  EXPECT_EQ(player_.set_volume(1, -1), 0);
  EXPECT_EQ(player_.set_volume(-10001, -1), 0);
  // Without a device the movie has no sound to set: the call fails, as on a movie without sound.
  EXPECT_EQ(player_.set_volume(-100, -1), 0);
  EXPECT_EQ(player_.set_volume(-100, 6), 1);  // an idle slot: nothing to fail
}

TEST_F(MoviePlayerTest, ShutdownReleasesAndInitMakesThePlayersAgain) {
  ASSERT_EQ(player_.play_in_rect(mute().c_str(), Rect{0, 0, 64, 48}, 2), 0);
  EXPECT_EQ(player_.init(1), 0);  // already initialised: nothing changes
  EXPECT_NE(player_.slot_movie(2), nullptr);
  player_.shutdown(1);
  EXPECT_EQ(player_.com, 0);
  EXPECT_EQ(player_.graphs[2].active, 0);
  EXPECT_EQ(player_.slot_movie(2), nullptr);
  EXPECT_EQ(player_.play_in_rect(mute().c_str(), Rect{0, 0, 64, 48}, 2), MoviePlayer::kFailed);
  EXPECT_EQ(player_.poll(), 0);
  EXPECT_EQ(shown_frame_at(10, 10), -1);
  ASSERT_EQ(player_.init(1), 0);
  EXPECT_EQ(player_.play_in_rect(mute().c_str(), Rect{0, 0, 64, 48}, 2), 0);
}

TEST_F(MoviePlayerTest, ASecondFileInABusySlotReplacesTheFirst) {
  ASSERT_EQ(player_.play_in_rect(movie_fixtures::files().tone.c_str(), Rect{0, 0, 64, 48}, 0), 0);
  g_now += 500;
  ASSERT_EQ(player_.play_in_rect(mute().c_str(), Rect{300, 300, 64, 48}, 0), 0);
  EXPECT_EQ(shown_frame_at(10, 10), -1);
  EXPECT_EQ(shown_frame_at(310, 310), 0);
  EXPECT_FALSE(player_.slot_movie(0)->has_audio());
}

}  // namespace
