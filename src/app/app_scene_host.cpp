// The scene layers' calls into the rest of the program.
#include "app/app_scene_host.h"

#include <cstring>

#include "app/app_scenario_host.h"
#include "app/application.h"
#include "core/settings.h"
#include "graphics/display_device.h"
#include "graphics/game_overlay.h"
#include "graphics/particle_effects.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "platform/system.h"
#include "scenario/interpreter_host.h"
#include "text/message_window.h"

DisplayDevice* AppSceneHost::display() { return g_app.display; }
RasterSurface* AppSceneHost::screen() { return g_app.screen; }
int AppSceneHost::load_image(Surface* surface, const char* name) { return g_app.load_image(surface, name); }

// Does nothing while there is no display, so layers can be composed without a window.
void AppSceneHost::present(const Rect& rect) {
  if (g_app.display) (void)g_app.display->present(&rect);
}

void AppSceneHost::sleep(u32 ms) { plat::sleep_ms(ms); }
int AppSceneHost::skip_mode() { return g_app.current_scene_mode() == game_mode::kSkip ? 1 : 0; }
void AppSceneHost::save_settings() { g_settings.save(); }

// Translates the script's effect into the transition's own parameter type. The effect number
// travels separately from the values and the rule name.
void AppSceneHost::run_transition(Surface* image, const SceneEffect& effect) {
  TransitionParams params;
  // The values are copied as raw bytes, so the build stops if one array changes size without the
  // other.
  static_assert(sizeof params.values == sizeof effect.values);
  std::memcpy(params.values, effect.values, sizeof params.values);
  // The length is that of the destination, so the effect's name field must be at least as large;
  // the assertion above does not cover this.
  std::memcpy(params.rule_name, effect.rule_name, sizeof params.rule_name);
  (void)g_transition.run(image, effect.number, &params, nullptr, nullptr);
}

void AppSceneHost::stop_full_anims() { g_overlay.stop_full_anims(); }
void AppSceneHost::stop_blink_anim(int slot) { g_overlay.stop_blink_anim(slot); }
void AppSceneHost::start_blink_anim(int slot, const char* name, RasterSurface* image, int x) {
  g_overlay.start_blink_anim(slot, name, image, x);
}
void AppSceneHost::stop_mouth_anims() { g_overlay.stop_mouth_anims(); }
void AppSceneHost::set_blink_timing(i32 base, i32 range, i32 third) {
  g_overlay.set_blink_timing(base, range, third);
}

// Both notices take their background from the same surface, so it should already hold the finished
// scene without them when this is called.
void AppSceneHost::save_under_notices(RasterSurface* surface) {
  g_overlay.save_under_volume_bars(surface);
  g_overlay.save_under_quick_notice(surface);
}

void AppSceneHost::start_particles(int type) { g_effects.start(type); }
void AppSceneHost::stop_particles() { g_effects.stop(); }
void AppSceneHost::stop_particle_spawning() { g_effects.stop_spawning(); }
void AppSceneHost::set_particle_image(const char* name) { g_effects.set_particle_image(name); }

// A null target means the application's screen, looked up at the call.
void AppSceneHost::draw_window_frame(Surface* target) {
  g_message_window.draw_frame(target ? target : static_cast<Surface*>(g_app.screen));
}

// Only stores the number; nothing is redrawn here, so a visible change needs a later
// draw_window_frame.
void AppSceneHost::set_window_style(int style) { g_message_window.style = style; }

// Works on the same writer that AppScenarioHost::setup_text_writer prepares, replacing its 200 x
// 200 surface with one of the requested size. The old surface is released first, so pointers got
// from text_draw must not be kept across this call.
void AppSceneHost::text_init(int width, int height) {
  TextWriter& w = g_scenario_host.text_writer;
  (void)w.release();
  (void)w.create(g_app.display, width, height);  // a refused size leaves the writer without a surface
}

// Returns the writer's own surface, not a copy, and null when drawing fails, for instance after a
// refused size. Callers must test for null and must not free the result.
RasterSurface* AppSceneHost::text_draw(const char* text) {
  TextWriter& w = g_scenario_host.text_writer;
  if (w.draw_text(text) != status::kOk) return nullptr;
  return w.surface();
}
