// The screens' host of the program: forwards to g_app, the display-mode switches of the entry and
// g_scenario.
#pragma once
#include "screens/screen_host.h"

// Lets the screens work against the ScreenHost interface instead of naming the globals themselves.
// It has no fields of its own, so a second instance would act on the same program state.
class AppScreenHost : public ScreenHost {
 public:
  int current_scene() override;
  // Gives 1 for 0..12; any other index gives 0 and leaves the current screen unchanged.
  int set_scene(int index) override;
  // Null outside 0..13. The application owns the scene and deletes it in init and release, so
  // callers must not delete it.
  Scene* get_scene(int index) override;
  DisplayDevice* display() override;
  RasterSurface* screen() override;
  int text_antialias() override;
  int load_image(Surface* surface, const char* name) override;
  void save_screen() override;
  // Gives the application's work surface 0 whether or not a choice is on offer. It is borrowed,
  // can be null, and is overwritten by the next save_screen.
  RasterSurface* compose_message_screen() override;
  void enter_fullscreen() override;
  void restore_display_mode() override;
  void center_window() override;
  u32 now() override;
  void sleep(u32 ms) override;
  u32 wait_deadline() override;
  void set_wait_deadline(u32 ms) override;
  int waiting() override;
  void set_waiting(int v) override;
  int poll_movies() override;
  void stop_all_movies(int slot) override;
  void release_scene_movie() override;
  void end_scene_movie() override;
  void feed_bgm() override;
  void stop_voice() override;
  int is_playing(int handle) override;
  void set_channel_volume(int handle, int level, const char* name) override;
  void run_script() override;
  void run_to_case(int n) override;
  int replay_mode() override;
  int unread_stop() override;
  void register_event_regions() override;
  void set_local_flag(int n, int value) override;
  void reset_current_scene() override;
  int image_exists(const char* name) override;
  // Ends with a backslash when set, so a name can be appended directly; empty means the current
  // folder.
  const char* base_folder() override;
  void message_box(const char* text) override;
  void start_silent_bgm() override;
  void play_bgm(int track, int loop) override;
  void stop_bgm() override;
  // Takes whole seconds, whereas sleep takes milliseconds.
  void fade_out_bgm(int seconds) override;
  void clear_pending_bgm() override;
  void play_se(const char* name, int loop) override;
  void stop_se_a() override;
  void stop_se_b() override;
  void stop_channel(int handle) override;
  // The handle names one of the ambient channels, 0x50000..0x100000, and stop_channel takes the
  // same value to end the loop.
  void play_ambient(const char* name, int handle) override;
  void play_voice(const char* name) override;
  void play_test_voice(const char* name) override;
  void stop_test_voice() override;
  void stop_bgm_stream() override;
  int bgm_handle() override;
  void set_movie_volume(int volume) override;
  void init_movies() override;
  void play_scene_movie(const char* name, const Rect& rect, int slot) override;
  RasterSurface* scene_surface() override;
  void set_window_style(int style) override;
  void set_replay_mode(int on) override;
  void restart_script() override;
  void refresh_flag_window() override;
  int system_flag(int n) override;
  void redraw_message_window() override;
  void clear_backlog() override;
};

extern AppScreenHost g_screen_host;
