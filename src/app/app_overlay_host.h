// The overlay's and the particle effects' host of the program: the display and image folder of
// g_app, the define data's records, the current game state and the save slots, the message window.
#pragma once
#include "graphics/overlay_host.h"

// The program's own: g_app, g_define_data, g_save_data, g_message_window.
class AppOverlayHost : public OverlayHost {
 public:
  DisplayDevice* display() override;
  int load_image(Surface* surface, const char* name) override;
  bool find_mepachi(const char* name, OverlayPart* out) override;
  bool find_kuti(const char* name, OverlayPart* out) override;
  bool find_kuti_in_group(const char* name, const char* group, OverlayPart* out) override;
  bool find_full_anime(int index, const char* name, OverlayPart* out) override;
  i32* mepachi_time() override;
  int colour_mode(u32* colour) override;
  bool full_anims_on() override;
  // The scenario's copy of the scene made after each transition that shows it.
  RasterSurface* composed_scene() override;
  bool save_stamp(int slot, SaveStamp* out) override;
  // The message window as it stands (hidden by the player or not; its rectangle).
  bool message_window_visible() override;
  Rect message_window_rect() override;
  // No text writer exists yet: the notice has no writer and draws no text.
  bool create_notice_writer() override;
  Surface* draw_notice_text(const char* text) override;
  void release_notice_writer() override;
};
