// The layer over the game screen (click-wait cursor, character animations). Not built yet: it
// loads no parts, draws nothing and starts no animation. The animation starts are virtual so that
// a test can watch what the define data asks of it.
//
// Mouth slots are 0..19 (a character slot, or a running number for background parts); full
// animation slots are 0..9. x is the horizontal offset of the part's picture on the scene.
#pragma once
class RasterSurface;
class GameOverlay {
 public:
  virtual ~GameOverlay() = default;
  int load_parts() { return 0; }
  void release_parts() {}
  void hide_volume_bars() {}
  void hide_quick_notice() {}
  void show_wait_cursor(RasterSurface*) {}
  void forget_wait_cursor() {}
  void hide_wait_cursor(RasterSurface*) {}
  // Once per game-screen frame, onto the screen surface.
  void draw_wait_cursor() {}
  void draw_volume_bars() {}
  void draw_quick_notice() {}
  void draw_full_anims() {}
  // What lies under the bars and the notice, taken from `surface` before they are drawn on it.
  void save_under_volume_bars(RasterSurface*) {}
  void save_under_quick_notice(RasterSurface*) {}
  void stop_blink_anim(int /*slot*/) {}

  virtual void stop_mouth_anims() {}
  virtual void start_mouth_anim(int /*slot*/, const char* /*name*/, RasterSurface* /*surface*/,
                                int /*x*/) {}
  virtual void start_group_mouth_anim(int /*slot*/, const char* /*name*/,
                                      RasterSurface* /*surface*/, int /*x*/,
                                      const char* /*group*/) {}
  virtual void stop_full_anims() {}
  virtual void start_full_anim(int /*slot*/, const char* /*name*/, RasterSurface* /*surface*/,
                               int /*x*/) {}
};
extern GameOverlay g_overlay;
