// The layer over the game screen (click-wait cursor, character animations). Not built yet: it
// loads no parts and draws nothing.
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
  void stop_mouth_anims() {}
};
extern GameOverlay g_overlay;
