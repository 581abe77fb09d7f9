// The script's environment effects over the screen: falling streaks, snow flakes and drifting
// petals, optionally hidden behind foreground objects by a mask picture.
//
// The simulation advances only where a screen calls update() and draw() in its step (the caller
// presents afterwards); the script starts, stops and switches off spawning. A screen that keeps
// its own picture and never redraws it (the game screen) calls draw_over_screen() at the end of
// each frame and put_back() at the start of the next, so that the particles never stay in the
// picture it works on. Window timer 0 runs at
// 10 ms while an effect runs and at 25 ms after a stop or reset; it only wakes the message loop.
// Positions are floats in screen pixels, truncated for drawing; times are ms of the host clock.
// GUI thread only.
#pragma once
#include "core/types.h"
#include "graphics/overlay_host.h"

class RasterSurface;
class Surface;

struct Flake {
  float x = 0, y = 0, vx = 0, vy = 0;  // pixels, pixels per tick
  i32 kind = 0;                        // 0: flake picture A, else B
  i32 active = 0;
};

struct Petal {
  float x = 0, y = 0, vx = 0, vy = 0;
  i32 frame = 0;
  i32 small = 0;  // 1: small petal, 0: large
  i32 active = 0;
};

class ParticleEffects {
 public:
  static constexpr int kParticles = 256;
  static constexpr u32 kTimer = 0;
  static constexpr u32 kRunningPeriod = 10;
  static constexpr u32 kIdlePeriod = 25;

  ParticleEffects();
  ParticleEffects(const ParticleEffects&) = delete;
  ParticleEffects& operator=(const ParticleEffects&) = delete;
  virtual ~ParticleEffects();

  // Not owned; null restores the quiet host.
  void set_host(OverlayHost* host);

  // The backup (800 x 600), the message-window copy, the pictures "ef_snow" (32 x 32: flake A at
  // (16, 0) with its mask at (0, 0), flake B at (16, 16) with its mask at (0, 16)), "p_rosel"
  // (24 x 24 frames side by side, masks 24 rows below) and "p_roses" (16 x 16 frames, masks 16
  // rows below), and the foreground mask without pixels.
  void load_parts();
  void release_parts();

  // Snapshots the screen into the backup; for a type other than -1 starts that effect.
  void start(int type);
  // Ends a running effect: the screen is put back from the backup and presented.
  void stop();
  // Ends a running effect without touching the screen.
  void reset();
  void stop_spawning() { no_spawn = 1; }
  // The foreground mask: where its pixels are not 0 the clean picture covers streaks and petals.
  void set_particle_image(const char* name);
  // One simulation step: the backup's message-window area follows the screen, then, when the
  // tick is due, the effect's tick.
  void update();
  // Draws the flakes and petals; ends the effect once spawning is off and nothing is left.
  void draw();
  // One frame over a screen that keeps its own picture: the screen as it stands becomes the clean
  // picture (the backup), then update() and draw(); the streaks of the last tick are drawn again
  // when no tick was due. Nothing while no effect runs.
  void draw_over_screen();
  // Puts the clean picture back where the last draw_over_screen() drew. Once a frame has been
  // drawn that way, stop() puts back only that, not the snapshot of the start (the screen has
  // moved on since).
  void put_back();

  int type = 0;
  RasterSurface* backup = nullptr;
  RasterSurface* window_copy = nullptr;
  Surface* snow_image = nullptr;
  Surface* large_petal_image = nullptr;
  Surface* small_petal_image = nullptr;
  u32 next_tick = 0;
  Flake flakes[kParticles];
  Petal petals[kParticles];
  int no_spawn = 0;
  RasterSurface* foreground_mask = nullptr;

 private:
  RasterSurface* screen() const;
  void clear_particles();
  void streak_tick();
  void flake_tick();
  void petal_tick();
  void segment(u32 colour, int x, int y, int length, u32 alpha);
  // A segment of the tick's streaks, kept so that a frame without a tick can draw them again.
  void keep_segment(int x, int y, int length, u32 alpha);
  void paint_streaks();
  void cover(int x, int y, int size);
  // The source column of a large petal's frame position n, kept inside the picture.
  int large_petal_x(int n) const;

  OverlayHost* host_;

  struct Segment {
    i32 x, y, length;
    u32 alpha;
  };
  // The most one tick makes: type 20, 30 streaks of up to 67 pixels.
  static constexpr int kMaxSegments = 2048;
  Segment segments_[kMaxSegments] = {};
  int segment_count_ = 0;
  // What draw_over_screen() covered: the particles' rectangles, or the whole screen for streaks.
  Rect covered_[kParticles] = {};
  int covered_count_ = 0;
  bool covered_whole_ = false;
  bool on_screen_ = false;       // particles drawn over the screen and not put back yet
  bool follows_screen_ = false;  // draw_over_screen() has run since the start
};

extern ParticleEffects g_effects;
