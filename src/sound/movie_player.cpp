/*
 * Plays movies in ten slots, each with its own platform player made by init(). play() and
 * play_in_rect() open the file through render(), then place, show and start it. Completion is
 * noticed in poll(), which has to be called regularly and either rewinds or stops the movie. The
 * playing flag, the loop flag and the current path are shared by the slots.
 */
#include "sound/movie_player.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/headless.h"
#include "platform/movie.h"
#include "platform/text.h"

namespace {

bool valid_slot(int slot) { return slot >= 0 && slot < MoviePlayer::kSlots; }

}  // namespace

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer() { shutdown(1); }

// Either makes the ten players or none: when memory runs out, shutdown() drops those already made
// and the answer is 1, not kFailed.
int MoviePlayer::init(int owner_window) {
  if (com == 1) return 0;
  owner = owner_window;
  for (MovieGraph& g : graphs) {
    // The nothrow form gives null instead of an exception, which the next test relies on.
    g.movie.reset(new (std::nothrow) plat::Movie);
    if (!g.movie) {
      shutdown(1);
      return 1;
    }
  }
  com = 1;
  return 0;
}

void MoviePlayer::shutdown(int detach) {
  hide_all(detach);
  release_all();
  com = 0;
}

void MoviePlayer::hide_all(int) {
  // Without child windows there is no owner to detach from: hiding is all there is.
  for (MovieGraph& g : graphs)
    if (g.movie) g.movie->set_visible(false);
}

void MoviePlayer::release_all() {
  for (MovieGraph& g : graphs) {
    g.movie.reset();  // closes the file and joins its decoder
    // Cleared together with the player, so that players made by a later init() start out as idle
    // slots.
    g.active = 0;
  }
}

plat::Movie* MoviePlayer::slot_movie(int slot) const {
  return valid_slot(slot) ? graphs[slot].movie.get() : nullptr;
}

// The slot must be valid and hold a player, as it is dereferenced at once; both callers check this
// first.
int MoviePlayer::render(int slot, const char* path) {
  plat::Movie& m = *graphs[slot].movie;
  if (!path) return kFailed;
  // One byte is kept for the closing zero, so 259 bytes is the longest path. The same limit lets
  // the callers copy it into current_path uncut.
  if (std::strlen(path) >= kPathSize) {
    std::fprintf(stderr, "movie: a path of more than %d bytes is refused\n", kPathSize - 1);
    plat::trace("movie refused: path too long");
    return kFailed;
  }
  plat::MovieResult r = m.open(path, audio_device_);
  if (r != plat::MovieResult::kOk) {
    // The path is in code page 932. It is converted for the messages, while the player gets the
    // bytes as they came.
    std::string name = plat::cp932_to_utf8(path);
    std::fprintf(stderr, "movie: %s: %s\n", name.c_str(), plat::movie_result_text(r));
    plat::trace("movie " + name + ": " + plat::movie_result_text(r));
    return kFailed;
  }
  return 0;
}

// Called while a movie plays, this works as a stop: the new path is not opened and the answer is
// kFailed.
int MoviePlayer::play(const char* path, int) {
  if (!graphs[0].movie) return kFailed;
  if (playing) {
    stop(0);
    return kFailed;
  }
  if (render(0, path) != 0) return kFailed;
  // The whole client area; full-screen mode is the window's own business here, since the
  // picture is part of the window's picture and scales with it.
  plat::Movie& m = *graphs[0].movie;
  m.set_rect(0, 0, kClientWidth, kClientHeight);
  m.set_visible(true);
  m.set_hides_cursor(true);  // the full-window movie keeps the cursor out of its picture
  if (m.pause() != plat::MovieResult::kOk || m.run() != plat::MovieResult::kOk) return kFailed;
  playing = 1;
  graphs[0].active = 1;
  std::snprintf(current_path, sizeof current_path, "%s", path);
  plat::trace("movie 0 plays " + plat::cp932_to_utf8(path) + " over the window");
  return 0;
}

// Does not look at the playing flag, so movies in several slots can run side by side.
int MoviePlayer::play_in_rect(const char* path, const Rect& rect, int slot) {
  if (!valid_slot(slot) || !graphs[slot].movie) return kFailed;
  if (render(slot, path) != 0) return kFailed;
  plat::Movie& m = *graphs[slot].movie;
  m.set_rect(rect.left, rect.top, rect.right, rect.bottom);
  m.set_visible(true);
  m.set_hides_cursor(false);  // a movie in a rectangle leaves the cursor shown
  if (m.pause() != plat::MovieResult::kOk || m.run() != plat::MovieResult::kOk) return kFailed;
  playing = 1;
  graphs[slot].active = 1;
  std::snprintf(current_path, sizeof current_path, "%s", path);
  duration = m.duration();
  plat::trace("movie " + std::to_string(slot) + " plays " + plat::cp932_to_utf8(path));
  return 0;
}

// The slot stays active after a stop, so set_volume() and set_rate() still reach its player.
void MoviePlayer::stop(int slot) {
  if (valid_slot(slot) && graphs[slot].movie && graphs[slot].active) {
    graphs[slot].movie->set_visible(false);
    graphs[slot].movie->stop();
    playing = 0;
  }
  loop = 0;
}

// Slots without a started movie are passed over and do not count as failures: with nothing active
// the answer is 1.
int MoviePlayer::set_volume(i32 volume, int slot) {
  if (volume < -10000 || volume > 0) return 0;
  bool ok = true;
  for (int i = 0; i < kSlots; ++i) {
    if (slot != -1 && slot != i) continue;
    if (!graphs[i].movie || !graphs[i].active) continue;
    if (graphs[i].movie->set_volume(volume) != plat::MovieResult::kOk) ok = false;
  }
  return ok ? 1 : 0;
}

void MoviePlayer::set_rate(double rate, int slot) {
  if (valid_slot(slot) && graphs[slot].movie && graphs[slot].active) graphs[slot].movie->set_rate(rate);
}

void MoviePlayer::pause(int slot) {
  if (valid_slot(slot) && graphs[slot].movie) graphs[slot].movie->pause();
}

void MoviePlayer::run(int slot) {
  if (valid_slot(slot) && graphs[slot].movie) graphs[slot].movie->run();
}

int MoviePlayer::poll() {
  // init() makes the players together, so slot 0 tells whether there are any.
  if (!graphs[0].movie) return 0;
  for (int i = 0; i < kSlots; ++i) {
    if (!graphs[i].active || !graphs[i].movie) continue;
    int code = 0;
    if (!graphs[i].movie->get_event(&code)) continue;
    // Events other than completion are taken from the player and dropped.
    if (code != plat::kMovieEventComplete) continue;
    plat::trace("movie " + std::to_string(i) + (loop == 1 ? " ends and starts again" : " ends"));
    if (loop == 1)
      graphs[i].movie->rewind();
    else
      stop(i);
  }
  return playing;
}
