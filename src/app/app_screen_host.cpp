/*
 * Carries the screens' requests to the program's global objects: the application for display,
 * sound and movies, the scenario for script control, and the message and flag windows for redraws.
 * Results come straight back, apart from a few that are dropped. The host keeps no state, so what
 * a screen reads here is whatever the globals hold at that moment. The display and screen pointers
 * are null until g_app.init_display has run and again after g_app.release. Handles and flags are
 * cast on the way through, because the screens pass plain int where the globals use narrower or
 * unsigned types.
 */
#include "app/app_screen_host.h"

#include "app/application.h"
#include "app/entry.h"
#include "core/settings.h"
#include "platform/desktop.h"
#include "platform/system.h"
#include "graphics/raster_surface.h"
#include "scenario/flag_window.h"
#include "scenario/scenario.h"
#include "text/message_window.h"

int AppScreenHost::current_scene() { return g_app.current_scene; }
// Index 13 is refused although get_scene accepts it: the application stops at scene_index::kQuit
// here, but at the table's size there.
int AppScreenHost::set_scene(int index) { return g_app.set_scene(index); }
Scene* AppScreenHost::get_scene(int index) { return g_app.get_scene(index); }
DisplayDevice* AppScreenHost::display() { return g_app.display; }
RasterSurface* AppScreenHost::screen() { return g_app.screen; }
int AppScreenHost::text_antialias() { return g_app.text_antialias; }
// The application releases the surface before it tries the files, so a failed load loses the old
// picture as well and shows a message box.
int AppScreenHost::load_image(Surface* surface, const char* name) { return g_app.load_image(surface, name); }
// The copy goes to work surface 0, which compose_message_screen also draws on, so a later compose
// overwrites it.
void AppScreenHost::save_screen() { g_app.save_screen(); }
RasterSurface* AppScreenHost::compose_message_screen() { return g_app.compose_message_screen(); }
// The leading :: selects the free function; without it the lookup would stop at this member, which
// takes no arguments.
void AppScreenHost::enter_fullscreen() { ::enter_fullscreen(800, 600); }
// Without the :: this would call itself without end.
void AppScreenHost::restore_display_mode() { ::restore_display_mode(); }
void AppScreenHost::center_window() { g_app.center_window(); }
u32 AppScreenHost::now() { return plat::time_ms(); }
void AppScreenHost::sleep(u32 ms) { plat::sleep_ms(ms); }
u32 AppScreenHost::wait_deadline() { return g_app.wait_deadline; }
void AppScreenHost::set_wait_deadline(u32 ms) { g_app.wait_deadline = ms; }
int AppScreenHost::waiting() { return g_app.waiting; }
// Only the low byte is kept: 1 reads back as 1, but 256 would read back as 0.
void AppScreenHost::set_waiting(int v) { g_app.waiting = static_cast<u8>(v); }

int AppScreenHost::poll_movies() { return g_app.poll_movies(); }
void AppScreenHost::stop_all_movies(int slot) { g_app.stop_all_movies(slot); }
void AppScreenHost::release_scene_movie() { g_app.release_scene_movie(); }
void AppScreenHost::end_scene_movie() { g_app.end_scene_movie(); }
void AppScreenHost::feed_bgm() { g_app.feed_bgm(); }
void AppScreenHost::stop_voice() { g_app.stop_voice(); }
int AppScreenHost::is_playing(int handle) {
  return g_app.sound_manager.is_playing(static_cast<SoundHandle>(handle));
}
void AppScreenHost::set_channel_volume(int handle, int level, const char* name) {
  g_app.set_channel_volume(static_cast<u32>(handle), level, name);
}

void AppScreenHost::run_script() { g_scenario.run(0); }
void AppScreenHost::run_to_case(int n) { g_scenario.run_to_case(static_cast<u32>(n)); }
int AppScreenHost::replay_mode() { return g_scenario.replay_mode(); }
int AppScreenHost::unread_stop() { return g_scenario.unread_stop(); }
void AppScreenHost::register_event_regions() { g_scenario.register_event_regions(); }
void AppScreenHost::set_local_flag(int n, int value) {
  Scenario::set_flag_value('f', static_cast<u32>(n), value);
}

void AppScreenHost::reset_current_scene() { g_app.reset_current_scene(); }
int AppScreenHost::image_exists(const char* name) { return g_app.image_exists(name); }
const char* AppScreenHost::base_folder() {
  // The string's c_str() can be null, which callers see as "". No copy is made, so don't hold the
  // pointer across a change of g_app.base_folder.
  return g_app.base_folder.c_str() ? g_app.base_folder.c_str() : "";
}
void AppScreenHost::message_box(const char* text) {
  plat::message_box(text, g_app.title.c_str(), plat::BoxIcon::Warning);
}
void AppScreenHost::start_silent_bgm() { g_app.start_silent_bgm(); }
void AppScreenHost::play_bgm(int track, int loop) { g_app.play_bgm(track, loop); }
void AppScreenHost::stop_bgm() { g_app.stop_bgm(); }
void AppScreenHost::fade_out_bgm(int seconds) { g_app.fade_out_bgm(seconds); }
void AppScreenHost::clear_pending_bgm() {
  // Acts on the sound manager's entry for bgm_handle; the track waiting in g_app.pending_bgm_track
  // is a separate thing and stays as it is.
  g_app.sound_manager.set_next_stream(static_cast<SoundHandle>(g_app.bgm_handle), "", -9999, 1);
}
void AppScreenHost::play_se(const char* name, int loop) { g_app.play_se(name, loop); }
void AppScreenHost::stop_se_a() { g_app.stop_se_a(); }
void AppScreenHost::stop_se_b() { g_app.stop_se_b(); }
void AppScreenHost::stop_channel(int handle) { g_app.stop_channel(handle); }
void AppScreenHost::play_ambient(const char* name, int handle) { g_app.play_ambient(name, handle); }
void AppScreenHost::play_voice(const char* name) { g_app.play_voice(name); }
void AppScreenHost::play_test_voice(const char* name) { g_app.play_test_voice(name); }
void AppScreenHost::stop_test_voice() { g_app.stop_test_voice(); }
void AppScreenHost::stop_bgm_stream() { g_app.stop_bgm_stream(); }
int AppScreenHost::bgm_handle() { return g_app.bgm_handle; }
void AppScreenHost::set_movie_volume(int volume) { (void)g_app.movie_player.set_volume(volume, -1); }
void AppScreenHost::init_movies() { g_app.init_movies(); }
void AppScreenHost::play_scene_movie(const char* name, const Rect& rect, int slot) {
  (void)g_app.play_scene_movie(name, &rect, slot);
}
RasterSurface* AppScreenHost::scene_surface() { return g_scenario.scene_surface; }
void AppScreenHost::set_window_style(int style) { g_scenario.set_window_style(style); }
void AppScreenHost::set_replay_mode(int on) { g_scenario.set_replay_mode(static_cast<u8>(on)); }
void AppScreenHost::restart_script() { (void)g_scenario.restart(); }
void AppScreenHost::refresh_flag_window() {
  // The local flags are refreshed only while the script's debug mode is exactly 1; the global ones
  // are refreshed on every call.
  if (g_scenario.debug_mode() == 1) g_flag_window.refresh_local();
  g_flag_window.refresh_global();
}
int AppScreenHost::system_flag(int n) { return g_settings_block.system_flag(n); }
// Draws on the visible screen surface, not on a work surface.
void AppScreenHost::redraw_message_window() { (void)g_message_window.redraw(g_app.screen); }
void AppScreenHost::clear_backlog() { g_message_window.clear_backlog(); }
