// Movie playback inside the main window: ten player slots, each showing one movie file in a
// rectangle of the window (logical 800x600 coordinates) with its sound in the mixer. A slot's
// player stands for the filter graph and its interfaces (control, events, video window, audio,
// seeking); the platform's movie service does the decoding and drawing.
//
// Results are 0 on success and kFailed otherwise (no player in the slot, a slot outside 0..9, a
// path that is too long, or a file that does not play). GUI thread only; the players' decoder
// threads never call back, and completion is read by poll.
#pragma once
#include <memory>

#include "core/rect.h"
#include "core/types.h"

namespace plat {
class AudioDevice;
class Movie;
}  // namespace plat

// One slot.
struct MovieGraph {
  i32 active = 0;  // something was started here; cleared only when the players are released
  std::unique_ptr<plat::Movie> movie;  // null until init and after release
};

class MoviePlayer {
 public:
  static constexpr int kSlots = 10;
  static constexpr int kPathSize = 260;
  static constexpr int kFailed = -1;
  // The owner window's client area, where the full-window movie of slot 0 goes.
  static constexpr int kClientWidth = 800;
  static constexpr int kClientHeight = 600;

  MoviePlayer();
  virtual ~MoviePlayer();  // shutdown(1)
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // 0 at once when already initialised; else remembers the window and makes the ten players.
  int init(int owner);
  // hide_all(detach), release_all, not initialised any more.
  void shutdown(int detach);
  void hide_all(int detach);
  void release_all();
  // Slot 0 over the whole client area. While a movie plays: stop(0) and kFailed.
  int play(const char* path, int full_screen);
  // The slot inside the rectangle, read as x = left, y = top, width = right, height = bottom
  // (the game's scripts were written against that reading). A second file in a busy slot
  // replaces the first.
  int play_in_rect(const char* path, const Rect& rect, int slot);
  // Hides and stops an active slot (clearing the playing flag); clears the loop flag in any case.
  void stop(int slot);
  // volume in hundredths of a decibel, -10000..0 (else 0 is answered); slot -1: every active slot.
  // 1 when every call succeeded, else 0.
  int set_volume(i32 volume, int slot);
  void set_rate(double rate, int slot);  // rate > 0
  void pause(int slot);
  void run(int slot);
  // Takes at most one event per active slot: a completed movie rewinds when the loop flag is set
  // and stops otherwise. Answers the playing flag.
  int poll();

  // The device whose mixer plays the movies' sound (not owned); null: movies play silently.
  void set_audio_device(plat::AudioDevice* device) { audio_device_ = device; }
  // The player of a slot (tests and diagnostics); null outside 0..9 or when not initialised.
  plat::Movie* slot_movie(int slot) const;

  int owner = 0;
  MovieGraph graphs[kSlots];
  u8 playing = 0;  // 1 while a movie started by play or play_in_rect has not been stopped
  char current_path[kPathSize] = {};
  i32 com = 0;       // 1 after a successful init
  u8 loop = 0;       // one flag for the whole player: completed movies rewind while it is 1
  i64 duration = 0;  // of the last movie started in a rectangle, 100-nanosecond units

 private:
  // Opens the path in the slot's player (0, or kFailed with a message naming the file).
  int render(int slot, const char* path);
  plat::AudioDevice* audio_device_ = nullptr;
};
