// What the screens ask of the application above them: the scene table, the display with its
// screen and work surfaces, pictures, the timed wait of the script, the sound and movie front end,
// the display-mode switches, and the interpreter. The program installs its own host
// (app/app_screen_host.h); tests install recording ones. GUI thread only.
#pragma once
#include "core/rect.h"
#include "core/types.h"

class DisplayDevice;
class RasterSurface;
class Scene;
class Surface;

class ScreenHost {
 public:
  virtual ~ScreenHost() = default;

  // --- scene table ----------------------------------------------------------------------------
  virtual int current_scene() = 0;
  virtual int set_scene(int index) = 0;  // 1, or 0 for an index outside 0..12
  virtual Scene* get_scene(int index) = 0;

  // --- display --------------------------------------------------------------------------------
  virtual DisplayDevice* display() = 0;  // null before the window exists
  virtual RasterSurface* screen() = 0;   // the 800x600 screen surface, or null
  virtual int text_antialias() = 0;      // 1: text is drawn from grey coverage
  // Loads image part `name` into `surface`; 0 (after telling the user) when it is missing.
  virtual int load_image(Surface* surface, const char* name) = 0;
  // The screen into work surface 0, the picture that composing the reading screen starts from.
  virtual void save_screen() = 0;
  // The reading screen (scene, message window, choice menu) composed on work surface 0.
  virtual RasterSurface* compose_message_screen() = 0;
  virtual void enter_fullscreen() = 0;
  virtual void restore_display_mode() = 0;
  virtual void center_window() = 0;

  // --- clock and the script's timed wait --------------------------------------------------------
  virtual u32 now() = 0;  // ms
  virtual void sleep(u32 ms) = 0;
  virtual u32 wait_deadline() = 0;
  virtual void set_wait_deadline(u32 ms) = 0;
  virtual int waiting() = 0;
  virtual void set_waiting(int v) = 0;

  // --- sound and movies -----------------------------------------------------------------------
  // Rewinds or stops finished movies; 1 while a movie plays.
  virtual int poll_movies() = 0;
  virtual void stop_all_movies(int slot) = 0;  // -1: every slot
  virtual void release_scene_movie() = 0;
  virtual void end_scene_movie() = 0;
  virtual void feed_bgm() = 0;
  virtual void stop_voice() = 0;
  virtual int is_playing(int handle) = 0;
  // Level 0..100 of a channel; the master level and the mutes are applied inside. A voice's own
  // mute byte (group A or B) is chosen by its name; without one, no voice mute applies.
  virtual void set_channel_volume(int handle, int level, const char* name) = 0;

  // --- the interpreter ------------------------------------------------------------------------
  virtual void run_script() = 0;        // Scenario::run(0)
  virtual void run_to_case(int n) = 0;  // n counts from 1
  virtual int replay_mode() = 0;        // 1 during a recollection replay
  virtual int unread_stop() = 0;        // 1: skipping must stop at the message just shown
  virtual void register_event_regions() = 0;
  virtual void set_local_flag(int n, int value) = 0;

  // --- what the menu screens add (title, save and load, logo, ending, configuration) ----------
  virtual void reset_current_scene() = 0;
  virtual int image_exists(const char* name) = 0;  // 1 when image part `name` can be loaded
  virtual const char* base_folder() = 0;           // engine path ending in '\', or empty
  virtual void message_box(const char* text) = 0;  // CP932, the window title as caption
  virtual void start_silent_bgm() = 0;
  virtual void play_bgm(int track, int loop) = 0;  // loop 1: looping, 0: once
  virtual void stop_bgm() = 0;
  virtual void fade_out_bgm(int seconds) = 0;
  virtual void clear_pending_bgm() = 0;  // the music's next stream forgotten
  virtual void play_se(const char* name, int loop) = 0;
  virtual void stop_se_a() = 0;
  virtual void stop_se_b() = 0;
  virtual void stop_channel(int handle) = 0;
  virtual void play_ambient(const char* name, int handle) = 0;
  virtual void play_voice(const char* name) = 0;
  virtual void play_test_voice(const char* name) = 0;  // the second voice channel, 0x500000
  virtual void stop_test_voice() = 0;
  virtual void stop_bgm_stream() = 0;  // the music channel stopped at once, without a fade
  virtual int bgm_handle() = 0;
  virtual void set_movie_volume(int volume) = 0;  // hundredths of a dB, every movie slot
  virtual void init_movies() = 0;
  virtual void play_scene_movie(const char* name, const Rect& rect, int slot) = 0;
  // The scene's picture under the message window (800 x 600), or null.
  virtual RasterSurface* scene_surface() = 0;
  virtual void set_window_style(int style) = 0;
  virtual void set_replay_mode(int on) = 0;
  virtual void restart_script() = 0;
  // The flag viewer shows the new values (its local page only in the developer launches).
  virtual void refresh_flag_window() = 0;
  virtual int system_flag(int n) = 0;
  virtual void redraw_message_window() = 0;  // onto the screen
  virtual void clear_backlog() = 0;
};

// Everything quiet: no scene table, no display, no picture, a clock standing at 1, no sound, no
// movie, and an interpreter that never runs.
class QuietScreenHost : public ScreenHost {
 public:
  int current_scene() override { return -1; }
  int set_scene(int) override { return 0; }
  Scene* get_scene(int) override { return nullptr; }
  DisplayDevice* display() override { return nullptr; }
  RasterSurface* screen() override { return nullptr; }
  int text_antialias() override { return 0; }
  int load_image(Surface*, const char*) override { return 0; }
  void save_screen() override {}
  RasterSurface* compose_message_screen() override { return nullptr; }
  void enter_fullscreen() override {}
  void restore_display_mode() override {}
  void center_window() override {}
  u32 now() override { return 1; }
  void sleep(u32) override {}
  u32 wait_deadline() override { return 0; }
  void set_wait_deadline(u32) override {}
  int waiting() override { return 0; }
  void set_waiting(int) override {}
  int poll_movies() override { return 0; }
  void stop_all_movies(int) override {}
  void release_scene_movie() override {}
  void end_scene_movie() override {}
  void feed_bgm() override {}
  void stop_voice() override {}
  int is_playing(int) override { return 0; }
  void set_channel_volume(int, int, const char*) override {}
  void run_script() override {}
  void run_to_case(int) override {}
  int replay_mode() override { return 0; }
  int unread_stop() override { return 0; }
  void register_event_regions() override {}
  void set_local_flag(int, int) override {}
  void reset_current_scene() override {}
  int image_exists(const char*) override { return 0; }
  const char* base_folder() override { return ""; }
  void message_box(const char*) override {}
  void start_silent_bgm() override {}
  void play_bgm(int, int) override {}
  void stop_bgm() override {}
  void fade_out_bgm(int) override {}
  void clear_pending_bgm() override {}
  void play_se(const char*, int) override {}
  void stop_se_a() override {}
  void stop_se_b() override {}
  void stop_channel(int) override {}
  void play_ambient(const char*, int) override {}
  void play_voice(const char*) override {}
  void play_test_voice(const char*) override {}
  void stop_test_voice() override {}
  void stop_bgm_stream() override {}
  int bgm_handle() override { return 0; }
  void set_movie_volume(int) override {}
  void init_movies() override {}
  void play_scene_movie(const char*, const Rect&, int) override {}
  RasterSurface* scene_surface() override { return nullptr; }
  void set_window_style(int) override {}
  void set_replay_mode(int) override {}
  void restart_script() override {}
  void refresh_flag_window() override {}
  int system_flag(int) override { return 0; }
  void redraw_message_window() override {}
  void clear_backlog() override {}
};

// The host every screen object starts with until the program installs its own.
QuietScreenHost& quiet_screen_host();
