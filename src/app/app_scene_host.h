// The scene layers' host of the program: the display and image folder of g_app, the transition
// engine, the overlay, the particle effects, the message window and the script's text writer.
#pragma once
#include "scenario/scene_host.h"

// The program's own: g_app, g_transition, g_overlay, g_effects, g_message_window, g_settings and
// the text writer of g_scenario_host.
class AppSceneHost : public SceneHost {
 public:
  DisplayDevice* display() override;
  RasterSurface* screen() override;
  int load_image(Surface* surface, const char* name) override;
  void present(const Rect& rect) override;
  void sleep(u32 ms) override;
  int skip_mode() override;
  void save_settings() override;
  void run_transition(Surface* image, const SceneEffect& effect) override;
  void stop_full_anims() override;
  void stop_blink_anim(int slot) override;
  void start_blink_anim(int slot, const char* name, RasterSurface* image, int x) override;
  void stop_mouth_anims() override;
  void set_blink_timing(i32 base, i32 range, i32 third) override;
  void save_under_notices(RasterSurface* surface) override;
  void start_particles(int type) override;
  void stop_particles() override;
  void stop_particle_spawning() override;
  void set_particle_image(const char* name) override;
  void draw_window_frame(Surface* target) override;
  void set_window_style(int style) override;
  void text_init(int width, int height) override;
  RasterSurface* text_draw(const char* text) override;
};
