// What the scene layers of the Scenario ask of the rest of the program: the display device that
// makes their surfaces, the screen surface and presenting it, loading pictures, the transition
// engine, the overlay's animations and save-unders, the particle effects, the message window's
// frame and style, the script's text writer, the game screen's skip mode, the clock's sleep and
// the settings file. The program installs its own (app/app_scene_host.h); until then the quiet
// host below stands in (no display: no surface is made and nothing is drawn). Tests install
// recording ones. GUI thread only.
#pragma once
#include "core/rect.h"
#include "core/types.h"

class DisplayDevice;
class RasterSurface;
class Surface;

// One run of the transition engine as the script asks for it: the effect number and the
// parameter record (only effects 50 and 70 to 72 read it; an empty record is all zero).
struct SceneEffect {
  int number = 0;
  i32 values[8] = {};
  char rule_name[260] = {};  // effect 50: the rule picture's part name
};

class SceneHost {
 public:
  virtual ~SceneHost() = default;

  // The device that makes the layer surfaces; null when there is no display.
  virtual DisplayDevice* display() = 0;
  // Application::screen, or null.
  virtual RasterSurface* screen() = 0;
  // Application::load_image: 1, or 0 after the missing-picture box (the surface has no pixels).
  virtual int load_image(Surface* surface, const char* name) = 0;
  // DisplayDevice::present of a rectangle of the screen surface.
  virtual void present(const Rect& rect) = 0;
  virtual void sleep(u32 ms) = 0;
  // 1 while the current screen's mode is GameSceneMode::Skip.
  virtual int skip_mode() = 0;
  virtual void save_settings() = 0;

  // TransitionEffect::run (image, effect, its parameters, whole screen).
  virtual void run_transition(Surface* image, const SceneEffect& effect) = 0;

  // GameOverlay.
  virtual void stop_full_anims() = 0;
  virtual void stop_blink_anim(int slot) = 0;  // -1: every slot
  virtual void start_blink_anim(int slot, const char* name, RasterSurface* image, int x) = 0;
  virtual void stop_mouth_anims() = 0;
  virtual void set_blink_timing(i32 base, i32 range, i32 third) = 0;
  // save_under_volume_bars and save_under_quick_notice of the surface.
  virtual void save_under_notices(RasterSurface* surface) = 0;

  // ParticleEffects.
  virtual void start_particles(int type) = 0;
  virtual void stop_particles() = 0;
  virtual void stop_particle_spawning() = 0;
  virtual void set_particle_image(const char* name) = 0;

  // MessageWindow: draw_frame on the surface (null: the screen); its style := style.
  virtual void draw_window_frame(Surface* target) = 0;
  virtual void set_window_style(int style) = 0;

  // The script's TextWriter: released and made again at width x height; a text drawn on its
  // surface, which is returned (null when there is none).
  virtual void text_init(int width, int height) = 0;
  virtual RasterSurface* text_draw(const char* text) = 0;
};

// No display: no surfaces, no picture, nothing drawn, played or saved.
class QuietSceneHost : public SceneHost {
 public:
  DisplayDevice* display() override { return nullptr; }
  RasterSurface* screen() override { return nullptr; }
  int load_image(Surface*, const char*) override { return 0; }
  void present(const Rect&) override {}
  void sleep(u32) override {}
  int skip_mode() override { return 0; }
  void save_settings() override {}
  void run_transition(Surface*, const SceneEffect&) override {}
  void stop_full_anims() override {}
  void stop_blink_anim(int) override {}
  void start_blink_anim(int, const char*, RasterSurface*, int) override {}
  void stop_mouth_anims() override {}
  void set_blink_timing(i32, i32, i32) override {}
  void save_under_notices(RasterSurface*) override {}
  void start_particles(int) override {}
  void stop_particles() override {}
  void stop_particle_spawning() override {}
  void set_particle_image(const char*) override {}
  void draw_window_frame(Surface*) override {}
  void set_window_style(int) override {}
  void text_init(int, int) override {}
  RasterSurface* text_draw(const char*) override { return nullptr; }
};
