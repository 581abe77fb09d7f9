// The one application object (g_app): folders and file names, the display device with the screen
// surface and three work surfaces, the table of the 14 screens with the current index, and the
// members of the sound and movie front end. GUI thread only.
#pragma once
#include <string>

#include "core/pack_archive.h"
#include "core/rect.h"
#include "core/scene.h"
#include "core/string.h"
#include "core/system_texts.h"
#include "core/types.h"
#include "sound/movie_player.h"
#include "sound/sound_manager.h"

class DisplayDevice;
class RasterSurface;
class Surface;

class Application {
 public:
  static constexpr int kWorkSurfaces = 3;
  static constexpr int kSoundNameSlots = 20;
  static constexpr int kSoundNameSize = 260;

  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Copies the command line, takes the program's folder and names, builds every screen, selects
  // the logo and opens the image pack. 1 (a failed command-line copy ends the program).
  int init(int instance, int previous_instance, const char* command_line, int show_command);
  // Frees what init and init_display made; safe to call more than once.
  void release();
  // 1 and n current for n from 0 to 12; 0 and no change otherwise.
  int set_scene(int n);
  Scene* get_scene(int i) const;  // entries 0..13, else null
  int run_scene();
  int current_scene_mode() const;
  void reset_current_scene();
  void reset_current_hover();
  // 0 for no window or a size below 1. A desktop of 16 bits per pixel or fewer ends the program.
  int init_display(int window, int width, int height);
  // Loads part `name` from the image folder (".kzx", else ".bmp"); a missing picture is reported in
  // a message box and gives 0 (the surface is left without pixels).
  int load_image(Surface* surface, const char* name);
  int image_exists(const char* name) const;
  char find_data_disc() const;  // 'a'..'z', or 0
  void open_cg_pack();
  void center_window();
  void save_screen();
  RasterSurface* compose_message_screen();
  void end_scene_movie();

  // The sound and movie front end (the music stream, voices, sound effects, ambient loops, movies).
  // The voice pack beside the program (else on the data disc) and the sound device.
  void open_voice_pack();
  // 1 when the voice `name` is found (the voice channel then holds it, nothing plays), else 0.
  int voice_exists(const char* name);
  // Loads `name` into the channel of `handle` by the lookup chain: the pack entry name + ".eog"
  // (or, without a voice pack, the voice folder's name + ".wav"), then the voice folder's
  // name + ".eog" and name + ".wav", and for an ambient loop last the bare name + ".wav" (each try
  // as a pack entry first, then as a file). Answers the number of the try that loaded, 0 when none
  // did (the channel is then left empty). A name the scenario may not use counts as not found.
  int load_sound(u32 handle, const char* name, bool ambient);

  // Voices (channel 1) and the configuration screen's test voice (channel 80); a voice whose
  // group is off or muted is not played (and does not stop the one playing).
  bool voice_allowed(const char* name) const;
  int voice_level(const char* name) const;
  void play_voice(const char* name, int loop = 0);
  void stop_voice();
  void play_test_voice(const char* name);
  void stop_test_voice();
  // Sound effects: once on channel 3, looping on channel 4.
  void play_se(const char* name, int loop);
  void stop_se_a();
  void stop_se_b();
  // Ambient loops on the twelve channels 5..16 (handles 0x50000..0x100000).
  void play_ambient(const char* name, int handle);
  void stop_channel(int handle);
  // Sets the handle's volume from a level of 0..100, its mute byte and the master level.
  void set_channel_volume(u32 handle, int level, const char* name);
  // Applies `hz`, or the script's pending pitch when hz is negative, and spends the pending one.
  void apply_pending_frequency(u32 handle, int hz);

  // Music: track n is "\bgm\nn.eog" (else ".wav") beside the program or on the data disc; a new
  // track over playing music waits for a 3 s fade-out and starts at the next start_pending_bgm.
  // Track 0 is the silent track.
  void play_bgm(int track, int loop);
  void start_pending_bgm();
  void stop_bgm();
  void stop_bgm_stream();
  void fade_out_bgm(int seconds);
  void feed_bgm();
  void start_silent_bgm();
  void stop_second_music();
  // *out := the path of the music file `name` that exists; false when there is none.
  bool find_bgm_file(std::string* out, const char* name) const;

  void init_movies();
  // 0 when the movie was started or nothing was started.
  int play_scene_movie(const char* name, const Rect* rect, int slot);
  void stop_all_movies(int slot);
  void release_movies();
  // The rest of the movie front end. Names are file names inside the movie folder (or the data
  // disc's): an empty name, one of 260 bytes or more, an absolute one and one with a ".."
  // component are refused (nothing starts, the volume is still set). Slots 0..9; a rectangle is
  // read as x = left, y = top, width = right, height = bottom. 0 on success.
  int play_movie(const char* name, const Rect* rect, int slot);
  int poll_movies();                            // the playing flag
  void set_movie_rate(int slot, double value);  // rate value / 10
  void toggle_movie_pause(int ignored);         // slot 0: pause, then run, then pause, ...
  void release_scene_movie();

  int instance = 0;
  int previous_instance = 0;
  int window = 0;  // nonzero once the main window exists
  char* command_line = nullptr;
  int show_command = 0;
  DisplayDevice* display = nullptr;
  RasterSurface* screen = nullptr;
  PackArchive cg_pack;
  RasterSurface* work_surfaces[kWorkSurfaces] = {nullptr, nullptr, nullptr};
  String title;
  String base_folder;  // ends with '\' (empty: the current folder)
  String exe_name;
  String disc_label;
  String voice_folder;
  String cg_folder;
  int loose_images = 0;
  int text_antialias = 0;
  int current_scene = 0;
  Scene* scenes[scene_index::kCount] = {};
  Rect screen_rect;
  int screen_depth = 0;
  char sound_names[kSoundNameSlots][kSoundNameSize] = {};
  SoundManager sound_manager;
  int no_voice_pack = 0;
  int bgm_handle = 0;
  int second_music_handle = 0;
  int pending_bgm_track = -1;
  int pending_bgm_loop = 0;
  MoviePlayer movie_player;
  char voice_pack_name[16] = {};
  char cg_pack_name[16] = {};
  char save_file_name[16] = {};
  u32 wait_deadline = 0;
  u8 waiting = 0;
  int pending_frequency = -1;
};

extern Application g_app;
// Application::toggle_movie_pause's state: 0 pauses next, 1 runs next. Never reset.
extern int g_movie_pause_toggle;

// System texts of the application, CP932: the Japanese ones come from core/system_texts.txt.
namespace app_text {
inline constexpr const char kDiscLabel[] = "VELMORA";
}  // namespace app_text
