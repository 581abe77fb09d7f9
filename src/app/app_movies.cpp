// The application's movie front end: where a movie file is looked for, its volume from the music
// level, the looping scene movie recorded in the game state, and the script's movie commands.
#include <cstring>
#include <string>

#include "app/app_interpreter_host.h"
#include "app/application.h"
#include "core/settings.h"
#include "core/types.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "platform/system.h"
#include "scenario/game_state.h"
#include "scenario/opcodes.h"
#include "scenario/scenario.h"
#include "text/message_window.h"

int g_movie_pause_toggle = 0;

namespace {

constexpr int kSkipMoviesFlag = 10;  // system flag: scene movies are not played
// The rectangle a scene movie without one is recorded with: the whole screen.
constexpr Rect kWholeScreen{0, 0, 800, 600};

// A movie name is a file inside the movie folder: not empty, shorter than its 260-byte fields,
// not absolute (no leading separator, no drive), no ".." component. Separators are '\' and '/'
// where they stand as single-byte characters (0x5C may be the second byte of a CP932 character).
bool acceptable_movie_name(const char* name) {
  if (!name || !name[0]) return false;
  size_t n = std::strlen(name);
  if (n >= static_cast<size_t>(GameState::kNameSize)) return false;
  if (name[0] == '\\' || name[0] == '/') return false;
  size_t start = 0;
  for (size_t i = 0; i <= n; ++i) {
    u8 c = static_cast<u8>(name[i]);
    if (i < n && is_sjis_lead(c) && i + 1 < n) {
      ++i;
      continue;
    }
    if (c == ':') return false;
    if (i == n || c == '\\' || c == '/') {
      if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
      start = i + 1;
    }
  }
  return true;
}

// The disc's copy: " :\setup\movie\" with the blank replaced by the disc's drive letter. Without a
// disc the drive byte is the end of the text, so the name is appended to nothing: the bare name.
std::string disc_movie_path(char letter, const char* name) {
  if (!letter) return name;
  return std::string(1, letter) + ":\\setup\\movie\\" + name;
}

// (music level - 100) x 50 hundredths of a decibel, -9999 from -5000 down. The master level and
// the mutes do not apply to movies.
i32 movie_volume() {
  i32 v = (static_cast<i32>(g_settings_block.level(sound_level::kMusic)) - 100) * 50;
  return v <= -5000 ? -9999 : v;
}

}  // namespace

void Application::init_movies() {
  // A movie's sound plays in the game's mixer; without a started sound device movies are silent.
  if (sound_manager.is_initialised()) movie_player.set_audio_device(&sound_manager.audio_device());
  movie_player.init(window);
}

int Application::play_movie(const char* name, const Rect* rect, int slot) {
  int result = MoviePlayer::kFailed;
  if (acceptable_movie_name(name)) {
    std::string path = std::string(base_folder.c_str() ? base_folder.c_str() : "") + "\\movie\\" + name;
    result = rect ? movie_player.play_in_rect(path.c_str(), *rect, slot) : movie_player.play(path.c_str(), 0);
    if (result != 0) {
      path = disc_movie_path(find_data_disc(), name);
      result =
          rect ? movie_player.play_in_rect(path.c_str(), *rect, slot) : movie_player.play(path.c_str(), 0);
    }
  }
  movie_player.set_volume(movie_volume(), -1);
  return result;
}

int Application::play_scene_movie(const char* name, const Rect* rect, int slot) {
  int result = 0;
  if (g_settings_block.system_flag(kSkipMoviesFlag) == 0 && acceptable_movie_name(name)) {
    std::string path = std::string(base_folder.c_str() ? base_folder.c_str() : "") + "\\movie\\" + name;
    if (rect) movie_player.loop = 1;
    int first =
        rect ? movie_player.play_in_rect(path.c_str(), *rect, slot) : movie_player.play(path.c_str(), 0);
    if (first != 0) {
      path = disc_movie_path(find_data_disc(), name);
      if (rect) movie_player.loop = 1;
      result =
          rect ? movie_player.play_in_rect(path.c_str(), *rect, slot) : movie_player.play(path.c_str(), 0);
    }
    movie_player.set_volume(movie_volume(), -1);
  }
  // The record is made whatever happened, so that a loaded game tries the movie again.
  GameState& gs = g_game_state;
  std::memset(gs.loop_movie_name, 0, sizeof gs.loop_movie_name);
  if (name && std::strlen(name) < sizeof gs.loop_movie_name)
    std::memcpy(gs.loop_movie_name, name, std::strlen(name));
  const Rect r = rect ? *rect : kWholeScreen;
  gs.loop_movie_rect = SavedRect{r.left, r.top, r.right, r.bottom};
  return result;
}

int Application::poll_movies() { return movie_player.poll(); }

void Application::set_movie_rate(int slot, double value) { movie_player.set_rate(value / 10.0, slot); }

void Application::toggle_movie_pause(int) {
  if (g_movie_pause_toggle == 0)
    movie_player.pause(0);
  else
    movie_player.run(0);
  g_movie_pause_toggle = (g_movie_pause_toggle + 1) % 2;
}

void Application::stop_all_movies(int slot) {
  if (slot >= 0) return;
  for (int i = 0; i < MoviePlayer::kSlots; ++i) movie_player.stop(i);
}

void Application::release_movies() { movie_player.shutdown(1); }

void Application::release_scene_movie() {
  g_game_state.loop_movie_name[0] = '\0';
  movie_player.shutdown(1);
}

void Application::end_scene_movie() {
  stop_all_movies(-1);
  release_movies();
  if (g_settings_block.system_flag(kSkipMoviesFlag) == 0 && g_game_state.loop_movie_name[0] != '\0' &&
      screen && display) {
    // The movie's picture leaves the screen with it: the next screen starts from black.
    // Without a window there is nothing to show: the black screen is still there for the next one.
    (void)screen->fill_rect(0, nullptr);
    (void)display->present_all();
  }
}

namespace {

// After a start the script waits up to this long for the player to report a playing movie.
constexpr u32 kStartWaitMs = 500;

void wait_for_movie_start() {
  const u32 start = plat::time_ms();
  while (!g_app.poll_movies() && plat::time_ms() - start < kStartWaitMs) plat::sleep_ms(1);
}

}  // namespace

bool perform_movie_command(u8 opcode, const Operands& ops) {
  switch (static_cast<Op>(opcode)) {
    case Op::kPlayCutMovie:        // slot, left, top, right, bottom, name
    case Op::kPlayCutMovieLoop: {  // the same, looping, recorded in the game state
      if (ops.count < 6) return true;
      const int slot = static_cast<int>(ops.op[0].value);
      const Rect rect{static_cast<int>(ops.op[1].value), static_cast<int>(ops.op[2].value),
                      static_cast<int>(ops.op[3].value), static_cast<int>(ops.op[4].value)};
      const char* name = g_scenario.text_at(ops.op[5].value);
      g_app.init_movies();
      if (static_cast<Op>(opcode) == Op::kPlayCutMovie)
        g_app.play_movie(name, &rect, slot);
      else
        g_app.play_scene_movie(name, &rect, slot);
      wait_for_movie_start();
      if (static_cast<Op>(opcode) == Op::kPlayCutMovieLoop)
        g_message_window.draw_frame(g_scenario.scene_surface);
      return true;
    }
    case Op::kPlayMovieRateSet:  // slot, rate x 10
      if (ops.count >= 2)
        g_app.set_movie_rate(static_cast<int>(ops.op[0].value), static_cast<i32>(ops.op[1].value));
      return true;
    case Op::kPlayMoviePause:
      g_app.toggle_movie_pause(ops.count >= 1 ? static_cast<int>(ops.op[0].value) : 0);
      return true;
    case Op::kReleaseMovie:
      g_app.stop_all_movies(-1);
      g_app.release_scene_movie();
      g_message_window.draw_frame(g_scenario.scene_surface);
      return true;
    default: return false;
  }
}
