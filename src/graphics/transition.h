// The screen-transition engine: shows a new picture on the screen surface by one of the numbered
// effects (plain cut, pattern dissolves, crossfades, blur, rotations, blinds, tiles, doors, soft and
// rule-image wipes, mosaics, shake, white and colour flashes, moving lines, pushes).
//
// An effect runs to its end before run() returns: the engine blocks the GUI thread in a frame loop
// of its own, feeding the music and dispatching at most one queued window message per frame through
// its host. The window procedure starts no transition, so the engine is never re-entered.
//
// Coordinates are pixels of the 800 x 600 screen; rectangles are {left, top, right, bottom}, right
// and bottom exclusive. GUI thread only.
#pragma once
#include <optional>

#include "core/rect.h"
#include "core/types.h"

class DisplayDevice;
class RasterSurface;
class Surface;

// The parameter record of the script's effect commands. Only effects 50 and 70 to 72 read it.
struct TransitionParams {
  // 70 shake: [0] vertical amplitude px, [1] horizontal amplitude px, [2] frame interval ms,
  //           [3] duration ms.
  // 71 fade to white: [0] duration ms.
  // 72 colour flash: [0] duration ms; [1], [2], [3] blue, green, red of the first colour; [4], [5],
  //           [6] blue, green, red of the last colour (channels outside 0-255 are clamped).
  i32 values[8] = {};
  char rule_name[260] = {};  // 50: image part name of the rule picture, NUL-terminated
};

// What the engine needs from the application above it. The clock, the sleep, the message pump and
// the random generator default to the platform's; tests replace them.
class TransitionHost {
 public:
  virtual ~TransitionHost() = default;
  // Refills the music stream (once per frame, so the stream's ring never replays stale sound).
  virtual void feed_bgm() = 0;
  // Loads image part `name` into `surface` (which it resizes); 1, or 0 after telling the user.
  virtual int load_image(Surface* surface, const char* name) = 0;
  // Tells the user that memory ran out and ends the program; returns only where a test stands in.
  virtual void out_of_memory() = 0;

  virtual u32 now();
  virtual void sleep(u32 ms);
  // Takes one queued window message, if any, and dispatches it to the window procedure.
  virtual void dispatch_one_message();
  // The classic generator: 0..32767.
  virtual int random();
};

class TransitionEffect {
 public:
  static constexpr int kScreenWidth = 800;
  static constexpr int kScreenHeight = 600;

  TransitionEffect();
  TransitionEffect(const TransitionEffect&) = delete;
  TransitionEffect& operator=(const TransitionEffect&) = delete;
  virtual ~TransitionEffect() = default;

  // Takes the display (not owned; its screen surface is what every effect draws on) and makes the
  // work surface (without pixels); frame_interval := 100.
  void init(DisplayDevice* display);
  // Not owned; null restores the quiet host (no music, no image is found, the platform's clock).
  void set_host(TransitionHost* host);
  TransitionHost* host() const { return host_; }

  // Shows `image` by effect `number`. Without an area the whole screen is played at (0, 0);
  // with one, that part of the image is played at (dest.left, dest.top). Returns 0 when nothing
  // was done: a null image, the engine not initialised, an area without a destination, or an
  // effect that reads parameters (50, 70, 71, 72) given none. Otherwise 1 once the effect is over.
  int run(Surface* image, int number, const TransitionParams* params, const Rect* area, const Rect* dest);

  // The effect-level setting applied to a number: level 1 turns the heavier effects into 10 or 20,
  // level 2 turns every number into the plain cut except 70 and 71, which do nothing at all
  // (nullopt). Any other level changes nothing.
  static std::optional<int> reduce(int number, int level);
  // True for the 41 numbers that carry an effect; every other number is the plain cut.
  static bool has_effect(int number);

  // next_frame := now + frame_interval.
  void start_clock();
  // The end of one frame: feed the music, sleep to the deadline (or restart the schedule when
  // late), dispatch at most one message.
  void wait_frame();

  // Presents made by the last run (also those of rectangles wholly outside the screen).
  int presents() const { return presents_; }

  Surface* image = nullptr;       // the new picture of the running call; not owned
  RasterSurface* work = nullptr;  // scratch surface, owned by the display device
  Rect area{0, 0, kScreenWidth, kScreenHeight};
  int number = 0;
  u32 next_frame = 0;        // ms of the host clock
  int frame_interval = 100;  // ms

 private:
  int play(int x, int y, const TransitionParams* params, const Rect* dest);

  // Shorthands shared by the effects.
  void present(const Rect& r);
  void present_area() { present(area); }
  void frame() {
    present_area();
    wait_frame();
  }
  void start(int interval) {
    frame_interval = interval;
    start_clock();
  }
  void draw_new();
  void blend(u32 alpha);
  void save_screen();
  void restore_screen();
  void release_work();
  RasterSurface* copy_screen(bool whole);
  void destroy(RasterSurface* s);
  void finish();

  void plain_cut(const Rect* dest);
  void pattern_dissolve(int frames, int per_frame, const Rect* dest);
  void crossfade(int steps, int step_alpha, int interval, const Rect* dest);
  void overlay(u32 alpha);
  void blur(bool dissolve);
  void rotation(int s0, int ds, int n, int step_alpha);
  void blinds(bool columns);
  void random_tiles();
  void interleaved_columns();
  void doors();
  void staggered_doors();
  void diagonal_soft_wipe();
  void soft_wipe(bool rightwards);
  void column_wipe();
  void rule_wipe(const TransitionParams& params);
  void mosaic(bool coarse);
  void shake(const TransitionParams& params);
  void fade_to_white(const TransitionParams& params);
  void colour_flash(const TransitionParams& params);
  void moving_lines(int which);
  void push(int which);

  DisplayDevice* display_ = nullptr;
  RasterSurface* screen_ = nullptr;
  TransitionHost* host_;
  int x_ = 0;
  int y_ = 0;
  int presents_ = 0;  // presents of the running call, for the trace
};

extern TransitionEffect g_transition;
