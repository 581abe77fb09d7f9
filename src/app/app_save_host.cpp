// The save data's calls into the rest of the program.
#include "app/app_save_host.h"

#include "app/application.h"
#include "graphics/game_overlay.h"
#include "platform/desktop.h"
#include "scenario/compiled_scenario.h"
#include "scenario/flag_window.h"
#include "scenario/save_data.h"
#include "scenario/scenario.h"
#include "screens/select_menu.h"
#include "text/message_window.h"

// Never returns null: a missing folder text becomes an empty string, so callers can append to it
// directly.
const char* AppSaveHost::base_folder() const {
  const char* base = g_app.base_folder.c_str();
  return base ? base : "";
}

const char* AppSaveHost::file_name() const {
  // Application::init names the file only when it found the program's folder.
  return g_app.save_file_name[0] != '\0' ? g_app.save_file_name : SaveData::kFileName;
}

const char* AppSaveHost::title() const {
  const char* title = g_app.title.c_str();
  return title && title[0] != '\0' ? title : app_text::kTitle;
}

void AppSaveHost::message_box(const char* text, const char* caption) {
  plat::message_box(text, caption, plat::BoxIcon::Warning);
}

// Gives the offset at which the instructions end, measured from the start of the image, or 0 when
// no usable image is loaded.
u32 AppSaveHost::code_size() const {
  // Instructions run from the end of the header to the label table, whose offset opens the image.
  BinaryBuffer& image = g_scenario.code();
  const u32 size = image.buffer_size();
  const u8* p = image.data();
  // The size test also keeps the four byte reads below inside the buffer, since the header holds
  // that offset.
  if (p == nullptr || size < compiled::kCodeStart) return 0;
  // The offset is stored lowest byte first and is put together byte by byte, so neither alignment
  // nor the machine's byte order matters. Bytes 00 10 00 00 give 0x1000, that is 4096.
  const u32 labels = static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
                     (static_cast<u32>(p[3]) << 24);
  // An offset inside the header or past the end is not used, and the whole image counts as code:
  // 4096 in an image of 3000 bytes gives 3000.
  return labels >= compiled::kCodeStart && labels <= size ? labels : size;
}

void AppSaveHost::clear_backlog() { g_message_window.clear_backlog(); }
void AppSaveHost::stop_bgm() { g_app.stop_bgm(); }
void AppSaveHost::play_bgm(int track, int loop) { g_app.play_bgm(track, loop); }
void AppSaveHost::set_sound_text(int field, const char* text) { g_flag_window.set_sound_text(field, text); }

// Acts on whichever scene is current at the call, so a change of scene before it changes the
// receiver; set_game_scene_mode always addresses the game scene. A missing scene is skipped.
void AppSaveHost::set_current_scene_mode(int mode) {
  if (Scene* scene = g_app.get_scene(g_app.current_scene)) scene->set_mode(mode);
}

void AppSaveHost::restore_scene() { (void)g_scenario.restore_scene(); }
void AppSaveHost::jump(u32 offset) { g_scenario.jump(offset); }
void AppSaveHost::run() { g_scenario.run(0); }

void AppSaveHost::play_se(const char* name, int loop) { g_app.play_se(name, loop); }
void AppSaveHost::stop_se_a() { g_app.stop_se_a(); }
void AppSaveHost::stop_se_b() { g_app.stop_se_b(); }
void AppSaveHost::play_ambient(const char* name, int handle) { g_app.play_ambient(name, handle); }
void AppSaveHost::stop_channel(int handle) { g_app.stop_channel(handle); }
void AppSaveHost::forget_wait_cursor() { g_overlay.forget_wait_cursor(); }

void AppSaveHost::set_game_scene_mode(int mode) {
  if (Scene* scene = g_app.get_scene(scene_index::kGame)) scene->set_mode(mode);
}

void AppSaveHost::set_game_scene_shown_entry(int entry) {
  if (Scene* scene = g_app.get_scene(scene_index::kGame)) scene->set_shown_entry(entry);
}

// Has to come before play_scene_movie, which does not set up the player, its window or its sound
// device itself.
void AppSaveHost::init_movies() { g_app.init_movies(); }

// The rectangle is always passed on, so a movie that is played takes the looping branch. The
// result can be dropped because the name and rectangle are recorded in the game state even when
// the movie does not start.
void AppSaveHost::play_scene_movie(const char* name, const Rect& rect, int slot) {
  g_app.play_scene_movie(name, &rect, slot);
}

void AppSaveHost::close_select_menu() { g_select_menu.close(); }
void AppSaveHost::reset_current_hover() { g_app.reset_current_hover(); }
int AppSaveHost::debug_mode() const { return g_scenario.debug_mode(); }
void AppSaveHost::refresh_local_flags() { g_flag_window.refresh_local(); }
void AppSaveHost::refresh_global_flags() { g_flag_window.refresh_global(); }
