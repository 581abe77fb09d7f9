// What the running program gives the message window: the display and screen of the application
// object, its image parts and folders, the anti-aliasing switch, the boxes, the notices to the
// screens, the wait cursor of the overlay, the voices and the choice menu's state.
#pragma once
#include "text/message_window.h"

class AppMessageWindowHost : public MessageWindowHost {
 public:
  DisplayDevice* display() override;
  RasterSurface* screen() override;
  int load_image(Surface* surface, const char* name) override;
  int text_antialias() override;
  void set_text_antialias(int on) override;
  std::string base_folder() override;
  void message_box(const char* text, bool owned) override;
  void set_glyph_delay(int delay) override;
  void set_scene_mode(int mode) override;
  void show_wait_cursor(int x, int y, bool restart_animation) override;
  void play_voice(const char* name) override;
  int select_menu_active() override;
};

extern AppMessageWindowHost g_message_window_host;
