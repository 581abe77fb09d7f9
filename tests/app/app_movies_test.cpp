// The application's movie front end on the real movie service (inline decoding, fake clock): where
// files are looked for, the volume from the music level, the scene movie's record, the commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_interpreter_host.h"
#include "app/application.h"
#include "core/settings.h"
#include "graphics/raster_surface.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/movie.h"
#include "platform/system.h"
#include "scenario/game_state.h"
#include "support/movie_fixtures.h"

namespace fs = std::filesystem;

namespace {

std::uint32_t& g_now = movie_fixtures::now;

class AppMovies : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(movie_fixtures::files().made) << "the ffmpeg program could not make the movie fixtures";
    movie_fixtures::use_fake_clock();
    // The game folder: base/movie/op.mpg; the current folder (where a bare name is looked for
    // when there is no data disc) holds disc.mpg.
    char tmpl[] = "/tmp/app-movies-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ + "/base/movie");
    fs::create_directories(dir_ + "/cwd");
    fs::copy_file(movie_fixtures::files().tone, dir_ + "/base/movie/op.mpg");
    fs::copy_file(movie_fixtures::files().tone, dir_ + "/cwd/disc.mpg");
    // "表.mpg" (UTF-8 on disk): in CP932 its character's second byte is 0x5C, which is no separator.
    fs::copy_file(movie_fixtures::files().mute, dir_ + "/base/movie/\xe8\xa1\xa8.mpg");
    old_cwd_ = fs::current_path();
    fs::current_path(dir_ + "/cwd");
    old_base_ = g_app.base_folder.c_str() ? g_app.base_folder.c_str() : "";
    g_app.base_folder.assign((dir_ + "/base/").c_str());
    old_levels_.assign(g_settings_block.levels(), g_settings_block.levels() + sound_level::kGroupSize);
    old_flag_ = g_settings_block.system_flag(10);
    g_settings_block.set_system_flag(10, 0);
    g_settings_block.set_level(sound_level::kMusic, 100);
    plat::AudioDeviceConfig c;
    c.output = plat::AudioOutput::kManual;
    ASSERT_EQ(device_.open(c), plat::AudioResult::kOk);
    g_app.movie_player.set_audio_device(&device_);
    g_app.init_movies();
  }
  void TearDown() override {
    g_app.stop_all_movies(-1);  // as every caller does before a release: clears the playing flag
    g_app.release_scene_movie();
    g_app.movie_player.set_audio_device(nullptr);
    device_.close();
    g_app.base_folder.assign(old_base_.c_str());
    std::copy(old_levels_.begin(), old_levels_.end(), g_settings_block.levels());
    g_settings_block.set_system_flag(10, old_flag_);
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
    movie_fixtures::use_real_clock();
  }

  plat::Movie* slot(int n) { return g_app.movie_player.slot_movie(n); }

  std::string dir_, old_base_;
  fs::path old_cwd_;
  std::vector<u8> old_levels_;
  i32 old_flag_ = 0;
  plat::AudioDevice device_;
};

TEST_F(AppMovies, TheMovieFolderThenTheDiscPathWhichIsTheBareNameWithoutADisc) {
  const Rect r{10, 20, 64, 48};
  EXPECT_EQ(g_app.play_movie("op.mpg", &r, 3), 0);
  ASSERT_TRUE(slot(3)->is_open());
  EXPECT_TRUE(slot(3)->visible());
  EXPECT_EQ(std::string(g_app.movie_player.current_path), dir_ + "/base/\\movie\\op.mpg");
  EXPECT_EQ(g_app.play_movie("disc.mpg", &r, 4), 0);
  EXPECT_STREQ(g_app.movie_player.current_path, "disc.mpg");
  EXPECT_EQ(g_app.play_movie("nowhere.mpg", &r, 5), MoviePlayer::kFailed);
  EXPECT_FALSE(slot(5)->is_open());
  EXPECT_EQ(g_app.play_movie("\x95\x5c.mpg", &r, 6), 0);  // "表.mpg" in CP932; its file's name is UTF-8
}

TEST_F(AppMovies, NamesThatLeaveTheMovieFolderAndBadSlotsAreRefused) {
  const Rect r{0, 0, 64, 48};
  const std::string long_name(300, 'a');
  for (const char* name : {"", "..\\base\\movie\\op.mpg", "../cwd/disc.mpg", "sub\\..\\..\\x.mpg", "\\tmp\\op.mpg",
                           "/tmp/op.mpg", "c:\\op.mpg", long_name.c_str()}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(g_app.play_movie(name, &r, 0), MoviePlayer::kFailed);
    EXPECT_EQ(g_app.play_scene_movie(name, &r, 0), 0);  // nothing started
    EXPECT_FALSE(slot(0)->is_open());
  }
  EXPECT_EQ(g_game_state.loop_movie_name[0], '\0');  // the long name is not recorded either
  for (int s : {-1, 10, 65535}) EXPECT_EQ(g_app.play_movie("op.mpg", &r, s), MoviePlayer::kFailed);
  EXPECT_EQ(g_app.play_movie("op..mpg", &r, 1), MoviePlayer::kFailed);  // allowed, but not there
}

TEST_F(AppMovies, VolumeFollowsTheMusicLevelAlone) {
  const struct {
    int level;
    i32 volume;
  } cases[] = {{100, 0}, {0, -9999}, {1, -4950}, {50, -2500}, {2, -4900}};
  const Rect r{0, 0, 64, 48};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    g_settings_block.set_level(sound_level::kMusic, static_cast<u8>(c.level));
    g_settings_block.set_level(sound_level::kMasterMute, 1);
    g_settings_block.set_level(sound_level::kMusicMute, 1);
    ASSERT_EQ(g_app.play_movie("op.mpg", &r, 2), 0);
    EXPECT_EQ(slot(2)->volume(), c.volume);
  }
}

TEST_F(AppMovies, TheSceneMovieLoopsAndIsRecordedEvenWhenMoviesAreOff) {
  const Rect r{100, 100, 64, 48};
  EXPECT_EQ(g_app.play_scene_movie("op.mpg", &r, 1), 0);
  EXPECT_TRUE(slot(1)->running());
  EXPECT_EQ(g_app.movie_player.loop, 1);
  EXPECT_STREQ(g_game_state.loop_movie_name, "op.mpg");
  EXPECT_EQ(g_game_state.loop_movie_rect.left, 100);
  EXPECT_EQ(g_game_state.loop_movie_rect.right, 64);
  int ms = 0;
  while (g_app.poll_movies() && ms < 3000) {
    device_.render(std::vector<std::int16_t>(882).data(), 441);
    g_now += 10;
    ms += 10;
  }
  EXPECT_EQ(ms, 3000);  // it loops

  g_app.stop_all_movies(-1);
  g_app.release_scene_movie();
  EXPECT_EQ(g_game_state.loop_movie_name[0], '\0');
  g_app.init_movies();
  g_settings_block.set_system_flag(10, 1);
  EXPECT_EQ(g_app.play_scene_movie("op.mpg", nullptr, 0), 0);
  EXPECT_FALSE(slot(0)->is_open());
  EXPECT_STREQ(g_game_state.loop_movie_name, "op.mpg");
  const SavedRect& saved = g_game_state.loop_movie_rect;
  EXPECT_EQ((std::vector<i32>{saved.left, saved.top, saved.right, saved.bottom}), (std::vector<i32>{0, 0, 800, 600}));
}

TEST_F(AppMovies, TheScriptsMovieInstructions) {
  // PlayCutMovie 2, 0, 0, 64, 48 naming pool text 7 of no loaded scenario: no name, nothing
  // starts, and the wait for a playing movie gives up after its 500 ms.
  Operands ops;
  ops.count = 6;
  const u32 cut[6] = {2, 0, 0, 64, 48, 7};
  for (int i = 0; i < 6; ++i) ops.op[i].value = cut[i];
  ASSERT_EQ(g_app.movie_player.playing, 0);
  const std::uint32_t before = g_now;
  EXPECT_TRUE(perform_movie_command(0x6F, ops));
  EXPECT_GE(g_now - before, 500u);
  EXPECT_LE(g_now - before, 502u);
  EXPECT_FALSE(slot(2)->is_open());
  const Rect r{0, 0, 64, 48};
  ASSERT_EQ(g_app.play_movie("op.mpg", &r, 0), 0);
  ops.count = 2;
  ops.op[0].value = 0;
  ops.op[1].value = 15;
  EXPECT_TRUE(perform_movie_command(0x71, ops));
  EXPECT_DOUBLE_EQ(slot(0)->rate(), 1.5);
  const int toggle = g_movie_pause_toggle;
  ops.count = 1;
  EXPECT_TRUE(perform_movie_command(0x72, ops));
  EXPECT_EQ(slot(0)->running(), toggle != 0);
  EXPECT_TRUE(perform_movie_command(0x72, ops));
  EXPECT_EQ(slot(0)->running(), toggle == 0);
  g_game_state.loop_movie_name[0] = 'x';
  ops.count = 0;
  EXPECT_TRUE(perform_movie_command(0x73, ops));
  EXPECT_EQ(g_app.movie_player.com, 0);
  EXPECT_EQ(g_game_state.loop_movie_name[0], '\0');
  EXPECT_FALSE(perform_movie_command(0x74, ops));
}

// Records what reaches the window.
class PresentRecorder : public plat::InertBackend {
 public:
  bool present(const plat::PixelTarget& src, int l, int t, int r, int b) override {
    const auto* row = static_cast<const std::uint8_t*>(src.pixels) + static_cast<size_t>(300) * src.pitch_bytes;
    centre = reinterpret_cast<const std::uint32_t*>(row)[400];
    whole = l == 0 && t == 0 && r == 800 && b == 600;
    ++presents;
    return true;
  }
  std::uint32_t centre = 0xFFFFFFFF;
  bool whole = false;
  int presents = 0;
};

TEST_F(AppMovies, EndingTheSceneMovieLeavesABlackScreenOnlyForARecordedMovie) {
  PresentRecorder window;
  plat::set_backend(&window);
  ASSERT_EQ(g_app.init_display(1, 800, 600), 1);
  ASSERT_NE(g_app.screen, nullptr);
  g_app.screen->fill_rect(0xFFFFFF, nullptr);
  g_game_state.loop_movie_name[0] = '\0';
  g_app.end_scene_movie();
  EXPECT_EQ(window.presents, 0);
  EXPECT_EQ(g_app.movie_player.com, 0);

  const Rect r{0, 0, 64, 48};
  g_app.init_movies();
  ASSERT_EQ(g_app.play_scene_movie("op.mpg", &r, 0), 0);
  g_settings_block.set_system_flag(10, 1);
  g_app.end_scene_movie();
  EXPECT_EQ(window.presents, 0);
  g_settings_block.set_system_flag(10, 0);
  g_app.end_scene_movie();
  EXPECT_EQ(window.presents, 1);
  EXPECT_TRUE(window.whole);
  EXPECT_EQ(window.centre & 0xFFFFFF, 0u);
  EXPECT_FALSE(slot(0));
  g_app.release();
  plat::set_backend(nullptr);
}

}  // namespace
