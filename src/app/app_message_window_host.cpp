/*
 * Answers the message window's requests from the program's global objects, keeping no state of its
 * own. Display, screen and fonts' smoothing switch are read from g_app at each call, so a change
 * there is seen at the next request.
 */
#include "app/app_message_window_host.h"

#include "app/application.h"
#include "graphics/game_overlay.h"
#include "platform/desktop.h"
#include "screens/select_menu.h"

DisplayDevice* AppMessageWindowHost::display() { return g_app.display; }
RasterSurface* AppMessageWindowHost::screen() { return g_app.screen; }
int AppMessageWindowHost::load_image(Surface* surface, const char* name) {
  return g_app.load_image(surface, name);
}
int AppMessageWindowHost::text_antialias() { return g_app.text_antialias; }
void AppMessageWindowHost::set_text_antialias(int on) { g_app.text_antialias = on; }

std::string AppMessageWindowHost::base_folder() {
  const char* b = g_app.base_folder.c_str();
  return b ? std::string(b) : std::string();
}

// The owned flag selects only the icon: none when true, a warning when false. A null or empty
// title falls back to the built-in one.
void AppMessageWindowHost::message_box(const char* text, bool owned) {
  const char* title = g_app.title.c_str();
  plat::message_box(text, title && title[0] ? title : app_text::kTitle,
                    owned ? plat::BoxIcon::None : plat::BoxIcon::Warning);
}

// Goes to the game scene even while another scene is current; set_scene_mode below goes to the
// current one. Both do nothing when the scene is absent.
void AppMessageWindowHost::set_glyph_delay(int delay) {
  if (Scene* game = g_app.get_scene(scene_index::kGame)) game->set_glyph_delay(delay);
}

void AppMessageWindowHost::set_scene_mode(int mode) {
  if (Scene* scene = g_app.get_scene(g_app.current_scene)) scene->set_mode(mode);
}

void AppMessageWindowHost::show_wait_cursor(int x, int y, bool restart_animation) {
  g_overlay.set_cursor_pos(x, y);
  g_overlay.show_wait_cursor(g_app.screen);
  // Without a restart the frame base is left alone, so the animation carries on where it was.
  if (restart_animation) g_overlay.cursor_frame_base = 0;
}

void AppMessageWindowHost::play_voice(const char* name) { g_app.play_voice(name); }
int AppMessageWindowHost::select_menu_active() { return g_select_menu.active; }
