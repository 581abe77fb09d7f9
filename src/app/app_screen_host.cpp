#include "app/app_screen_host.h"

#include "app/application.h"
#include "app/entry.h"
#include "platform/system.h"
#include "scenario/scenario.h"

int AppScreenHost::current_scene() { return g_app.current_scene; }
int AppScreenHost::set_scene(int index) { return g_app.set_scene(index); }
Scene* AppScreenHost::get_scene(int index) { return g_app.get_scene(index); }
DisplayDevice* AppScreenHost::display() { return g_app.display; }
RasterSurface* AppScreenHost::screen() { return g_app.screen; }
int AppScreenHost::text_antialias() { return g_app.text_antialias; }
int AppScreenHost::load_image(Surface* surface, const char* name) { return g_app.load_image(surface, name); }
void AppScreenHost::save_screen() { g_app.save_screen(); }
RasterSurface* AppScreenHost::compose_message_screen() { return g_app.compose_message_screen(); }
void AppScreenHost::enter_fullscreen() { ::enter_fullscreen(800, 600); }
void AppScreenHost::restore_display_mode() { ::restore_display_mode(); }
void AppScreenHost::center_window() { g_app.center_window(); }
u32 AppScreenHost::now() { return plat::time_ms(); }
void AppScreenHost::sleep(u32 ms) { plat::sleep_ms(ms); }
u32 AppScreenHost::wait_deadline() { return g_app.wait_deadline; }
void AppScreenHost::set_wait_deadline(u32 ms) { g_app.wait_deadline = ms; }
int AppScreenHost::waiting() { return g_app.waiting; }
void AppScreenHost::set_waiting(int v) { g_app.waiting = static_cast<u8>(v); }

int AppScreenHost::poll_movies() { return g_app.poll_movies(); }
void AppScreenHost::stop_all_movies(int slot) { g_app.stop_all_movies(slot); }
void AppScreenHost::release_scene_movie() { g_app.release_scene_movie(); }
void AppScreenHost::end_scene_movie() { g_app.end_scene_movie(); }
void AppScreenHost::feed_bgm() { g_app.feed_bgm(); }
void AppScreenHost::stop_voice() { g_app.stop_voice(); }
int AppScreenHost::is_playing(int handle) { return g_app.sound_manager.is_playing(static_cast<SoundHandle>(handle)); }
void AppScreenHost::set_channel_volume(int handle, int level) {
  g_app.set_channel_volume(static_cast<u32>(handle), level, nullptr);
}

void AppScreenHost::run_script() { g_scenario.run(0); }
void AppScreenHost::run_to_case(int n) { g_scenario.run_to_case(static_cast<u32>(n)); }
int AppScreenHost::replay_mode() { return g_scenario.replay_mode(); }
int AppScreenHost::unread_stop() { return g_scenario.unread_stop(); }
// The script's event table is not kept yet: the event wait registers no region.
void AppScreenHost::register_event_regions() {}
void AppScreenHost::set_local_flag(int n, int value) { Scenario::set_flag_value('f', static_cast<u32>(n), value); }
