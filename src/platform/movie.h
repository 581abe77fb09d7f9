// Movie service: a media file played inside a rectangle of the window, with its sound in the mixer.
//
// A Movie is one player: open() reads a container and builds decoders for its best video and audio
// streams; pictures are converted to the screen's 32-bit B, G, R, X layout at the rectangle's size
// and the sound to the device's rate, stereo 16-bit, played as the Movie's own MixerSource with its
// own volume. Positions and durations are in 100-nanosecond units (kMovieUnitsPerSecond).
//
// Clock: while a movie with sound plays, its clock is the sound the mixer has consumed (so the
// picture follows the sound); without sound, or once the sound has ended, the platform's
// millisecond clock (virtual on the headless backend). A rate r plays the movie r times as fast,
// the sound resampled by the same factor, so its pitch moves with it.
//
// Display: while visible, the picture due at the clock is composited over the window's picture
// inside the rectangle (logical 800x600 coordinates, scaled with the window) on every present and
// repaint, and the backend's message pump shows new pictures even when the program presents
// nothing. Input over the rectangle stays with the main window.
//
// Threading: every member function is for the GUI thread. Decoding runs on one worker thread per
// open movie (MovieDecoding::kThreads) or, on the headless backend, inside the calls that need the
// data (MovieDecoding::kInline: no thread, so a run repeats exactly). Worker threads hand pictures
// over through a locked queue, never call into the engine, and are joined by stop() and close().
#pragma once
#include <cstdint>

namespace plat {

class AudioDevice;

enum class MovieResult {
  kOk = 0,
  kNotOpen,       // nothing is open in this player
  kFileNotFound,  // the path names no file
  kUnplayable,    // not a container FFmpeg reads, or no stream it can decode
  kInvalidParam,  // argument out of range (rate <= 0, volume outside -10000..0, null pointer)
  kNoAudio,       // the movie has no sound (or no device to play it on)
  kOutOfMemory,
};
const char* movie_result_text(MovieResult r);  // "ok", "file not found", ... for logs

inline constexpr std::int64_t kMovieUnitsPerSecond = 10000000;
inline constexpr int kMovieEventComplete = 1;  // video and sound have both reached their end

enum class MovieDecoding { kThreads, kInline };
// Chosen by the backend before any movie opens (the headless backend takes kInline).
void set_movie_decoding(MovieDecoding mode);

class Movie {
 public:
  Movie();
  ~Movie();  // close()
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  // Opens path (CP932, '\' separators, resolved by the file service; never read as a URL) and
  // cues nothing yet: the movie is stopped at its start, hidden. Whatever was open before is closed
  // first (a second file replaces the first). audio null: the sound track is not played.
  MovieResult open(const char* path, AudioDevice* audio);
  void close();  // joins the worker, frees decoders; the player can open again
  bool is_open() const;
  bool has_video() const;
  bool has_audio() const;  // a sound track that is being played into a device

  // Where the picture goes: x, y, width, height in logical window coordinates. A width or height
  // of 0 or less shows nothing. Pictures decoded after the call have the new size.
  void set_rect(int x, int y, int width, int height);
  void set_visible(bool on);
  bool visible() const;
  // The mouse cursor is hidden while it is over the picture of this movie (shown and visible);
  // off after open.
  void set_hides_cursor(bool on);

  // pause: cue (the first picture is decoded and shown while visible) and hold the clock.
  // run: start the clock. stop: hold the clock, join the worker, keep the position.
  MovieResult pause();
  MovieResult run();
  MovieResult stop();
  bool running() const;

  // The next event, if any: kMovieEventComplete once per pass through the movie while it runs.
  bool get_event(int* code);
  // Back to the start (also while running): the picture, the sound and the completion event.
  MovieResult rewind();
  MovieResult set_rate(double rate);  // rate > 0
  double rate() const;
  std::int64_t duration() const;  // 0 when unknown
  std::int64_t position() const;
  // Hundredths of a decibel, -10000 (silence) .. 0; kNoAudio without a sound track.
  MovieResult set_volume(std::int32_t volume);
  std::int32_t volume() const;  // the last accepted volume (0 after open)

  struct Impl;  // internal

 private:
  Impl* impl_ = nullptr;
};

}  // namespace plat
