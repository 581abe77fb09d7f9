// The save data's host of the program: forwards each step of a load to the program's objects.
#pragma once
#include "scenario/save_data.h"

// The program's own: g_app, g_message_window, g_overlay, g_select_menu, g_flag_window, g_scenario.
class AppSaveHost : public SaveHost {
 public:
  const char* base_folder() const override;
  const char* file_name() const override;
  const char* title() const override;
  void message_box(const char* text, const char* caption) override;
  u32 code_size() const override;
  void clear_backlog() override;
  void stop_bgm() override;
  void play_bgm(int track, int loop) override;
  void set_sound_text(int field, const char* text) override;
  void set_current_scene_mode(int mode) override;
  void restore_scene() override;
  void play_se(const char* name, int loop) override;
  void stop_se_a() override;
  void stop_se_b() override;
  void play_ambient(const char* name, int handle) override;
  void stop_channel(int handle) override;
  void forget_wait_cursor() override;
  void set_game_scene_mode(int mode) override;
  void set_game_scene_shown_entry(int entry) override;
  void init_movies() override;
  void play_scene_movie(const char* name, const Rect& rect, int slot) override;
  void close_select_menu() override;
  void reset_current_hover() override;
  void jump(u32 offset) override;
  void run() override;
  int debug_mode() const override;
  void refresh_local_flags() override;
  void refresh_global_flags() override;
};
