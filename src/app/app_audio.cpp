// The application's sound and movie front end. Voices are looked up through the voice pack and
// the voice folder; music, effects, ambient loops and movies are not played yet: those calls
// return at once.
#include <string>

#include "app/application.h"
#include "platform/file.h"
#include "sound/sound_name.h"

void Application::open_voice_pack() {
  // The base folder ends in '\' and "\voice\" is appended as it stands (the doubled separator is
  // collapsed by the file service).
  std::string folder = std::string(base_folder.c_str() ? base_folder.c_str() : "") + "\\voice\\";
  voice_folder.assign(folder.c_str());
  std::string path = folder + voice_pack_name;
  if (!plat::file_exists(path)) {
    const char letter = find_data_disc();
    path = letter ? std::string(1, letter) + ":\\setup\\voice\\" + voice_pack_name : std::string();
    if (path.empty()) no_voice_pack = 1;
  }
  sound_manager.init(window, path.empty() ? nullptr : path.c_str(), 0, 100, 2, 2, 44100, 16);
}

int Application::load_sound(u32 handle, const char* name, bool ambient) {
  if (!sound_name_allowed(name)) {
    sound_manager.load(handle, "");  // as a name that is nowhere: the channel is emptied
    return 0;
  }
  const std::string folder = voice_folder.c_str() ? voice_folder.c_str() : "";
  const std::string tries[4] = {
      no_voice_pack ? folder + name + ".wav" : std::string(name) + ".eog",
      folder + name + ".eog",
      folder + name + ".wav",
      std::string(name) + ".wav",
  };
  const int count = ambient ? 4 : 3;
  for (int i = 0; i < count; ++i)
    if (sound_manager.load(handle, tries[i].c_str())) return i + 1;
  return 0;
}

int Application::voice_exists(const char* name) { return load_sound(sound_handle::kVoice, name, false) ? 1 : 0; }

void Application::start_silent_bgm() {}
void Application::start_pending_bgm() {}
void Application::stop_bgm() {}
void Application::fade_out_bgm(int) {}
void Application::play_voice(const char*) {}
void Application::stop_voice() {}
void Application::play_bgm(int, int) {}
void Application::play_se(const char*, int) {}
void Application::stop_se_a() {}
void Application::stop_se_b() {}
void Application::play_ambient(const char*, int) {}
void Application::stop_channel(int) {}
void Application::init_movies() {}
int Application::play_scene_movie(const char*, const Rect*, int) { return 0; }
void Application::stop_second_music() {}
void Application::feed_bgm() {}
void Application::stop_all_movies(int) {}
void Application::release_movies() {}
