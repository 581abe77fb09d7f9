// The application's sound front end: voices, sound effects, ambient loops and music on the sound
// manager, with the volumes of the settings' current level group (movies: app_movies.cpp).
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_interpreter_host.h"
#include "app/application.h"
#include "app/audio_levels.h"
#include "core/settings.h"
#include "core/system_texts.h"
#include "platform/desktop.h"
#include "platform/file.h"
#include "platform/system.h"
#include "scenario/flag_window.h"
#include "scenario/game_state.h"
#include "scenario/opcodes.h"
#include "scenario/scenario.h"
#include "sound/sound_name.h"

namespace {

const u8* levels() { return g_settings_block.levels(); }

// Copies a name into one of the 260-byte name slots, cut to fit.
void record_name(char* slot, const char* name) {
  std::strncpy(slot, name ? name : "", Application::kSoundNameSize - 1);
  slot[Application::kSoundNameSize - 1] = 0;
}

// The ambient channel of a handle (5..16), or -1.
int ambient_channel(int handle) {
  const u32 h = static_cast<u32>(handle);
  if ((h & 0xFFFF) != 0) return -1;
  const int ch = static_cast<int>(h >> 16);
  return ch >= 5 && ch <= 16 ? ch : -1;
}

}  // namespace

// --- the voice pack and the lookup -------------------------------------------------------------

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

int Application::voice_exists(const char* name) {
  return load_sound(sound_handle::kVoice, name, false) ? 1 : 0;
}

// --- volumes -----------------------------------------------------------------------------------

bool Application::voice_allowed(const char* name) const {
  return audio_levels::voice_allowed(name, levels());
}

int Application::voice_level(const char* name) const { return audio_levels::voice_level(name, levels()); }

void Application::set_channel_volume(u32 handle, int level, const char* name) {
  const int mute = audio_levels::channel_mute(handle, name, static_cast<u32>(bgm_handle), levels());
  sound_manager.set_volume(handle, audio_levels::attenuation(level, mute, levels()));
}

void Application::apply_pending_frequency(u32 handle, int hz) {
  const int value = hz >= 0 ? hz : pending_frequency;
  if (value < 0) return;
  sound_manager.apply_frequency(handle, value);
  pending_frequency = -1;
}

// --- voices, effects, ambient loops ------------------------------------------------------------

namespace {

// Loads and starts a voice on `handle`; the volume is set before the start so that no moment of
// the new sound plays at full volume.
void start_voice(Application& app, u32 handle, const char* name, int loop) {
  if (!app.voice_allowed(name)) return;
  if (app.load_sound(handle, name, false)) {
    app.set_channel_volume(handle, app.voice_level(name), name);
    if (loop)
      app.sound_manager.play_loop(handle, 0);
    else
      app.sound_manager.play(handle);
    record_name(app.sound_names[0], name);
  }
  app.apply_pending_frequency(handle, -1);
}

void stop_sound(Application& app, u32 handle, char* slot) {
  app.sound_manager.set_volume(handle, -10000);
  app.sound_manager.stop(handle);
  if (slot) slot[0] = 0;
}

}  // namespace

void Application::play_voice(const char* name, int loop) {
  start_voice(*this, sound_handle::kVoice, name, loop);
}
void Application::stop_voice() { stop_sound(*this, sound_handle::kVoice, sound_names[0]); }
void Application::play_test_voice(const char* name) { start_voice(*this, sound_handle::kTestVoice, name, 0); }
void Application::stop_test_voice() { stop_sound(*this, sound_handle::kTestVoice, sound_names[0]); }

void Application::play_se(const char* name, int loop) {
  const u32 h = loop ? sound_handle::kEffectLoop : sound_handle::kEffectOnce;
  if (load_sound(h, name, false)) {
    set_channel_volume(h, levels()[sound_level::kEffects], nullptr);
    if (loop)
      sound_manager.play_loop(h, 0);
    else
      sound_manager.play(h);
    record_name(sound_names[loop ? 2 : 1], name);
  }
  apply_pending_frequency(h, -1);
}

void Application::stop_se_a() { stop_sound(*this, sound_handle::kEffectOnce, sound_names[1]); }
void Application::stop_se_b() { stop_sound(*this, sound_handle::kEffectLoop, sound_names[2]); }

void Application::play_ambient(const char* name, int handle) {
  const int ch = ambient_channel(handle);
  if (ch < 0) return;
  const u32 h = static_cast<u32>(handle);
  if (load_sound(h, name, true)) {
    set_channel_volume(h, audio_levels::ambient_level(h, levels()), nullptr);
    sound_manager.play_loop(h, 0);
    record_name(sound_names[ch - 5], name);
  }
  apply_pending_frequency(h, -1);
}

void Application::stop_channel(int handle) {
  const int ch = ambient_channel(handle);
  if (ch < 0) return;
  stop_sound(*this, static_cast<u32>(handle), sound_names[ch - 5]);
}

// --- music -------------------------------------------------------------------------------------

bool Application::find_bgm_file(std::string* out, const char* name) const {
  if (!name || !sound_name_allowed(name)) return false;
  std::string local = std::string(base_folder.c_str() ? base_folder.c_str() : "") + "\\bgm\\" + name;
  if (plat::file_exists(local)) {
    *out = local;
    return true;
  }
  // On the data disc; without one the prefix is empty and the bare name is tried in the current
  // folder (which start-up makes the program's folder).
  const char letter = find_data_disc();
  std::string disc = letter ? std::string(1, letter) + ":\\setup\\bgm\\" + name : std::string(name);
  if (plat::file_exists(disc)) {
    *out = disc;
    return true;
  }
  return false;
}

namespace {

bool find_track(const Application& app, int track, std::string* path) {
  if (track < 0 || track > 99) return false;
  char name[8];
  std::snprintf(name, sizeof(name), "%02d.eog", track);
  if (app.find_bgm_file(path, name)) return true;
  std::snprintf(name, sizeof(name), "%02d.wav", track);
  return app.find_bgm_file(path, name);
}

// A new music stream for `path` in place of the old one (whatever its length: a stream that could
// not open, or an untagged one of length 0, is deleted too), at the music level.
void new_music_stream(Application& app, const std::string& path) {
  if (app.bgm_handle != 0) app.sound_manager.delete_channel(static_cast<u32>(app.bgm_handle));
  const int ch = app.sound_manager.new_stream(path.c_str());
  app.bgm_handle = static_cast<int>(app.sound_manager.create_buffer(ch));
  app.set_channel_volume(static_cast<u32>(app.bgm_handle), levels()[sound_level::kMusic], nullptr);
}

}  // namespace

void Application::play_bgm(int track, int loop) {
  const u32 h0 = static_cast<u32>(bgm_handle);
  if (track != g_game_state.bgm_track && g_settings_block.bgm_disabled() == 0) {
    std::string path;
    if (!find_track(*this, track, &path)) return;
    plat::sleep_ms(100);
    if (sound_manager.is_playing(h0)) {
      // The new track waits for the fade; start_pending_bgm starts it, once or looping.
      pending_bgm_track = track;
      pending_bgm_loop = loop;
      fade_out_bgm(3);
    } else {
      new_music_stream(*this, path);
      g_game_state.bgm_track = static_cast<u8>(track);
      const u32 h = static_cast<u32>(bgm_handle);
      if (loop == 1) {
        if (!sound_manager.is_playing(h)) sound_manager.play_loop(h, 0);
      } else {
        stop_bgm();  // a track played once is never the current one
        if (!sound_manager.is_playing(h)) sound_manager.play(h);
      }
    }
  }
  if (track == 0) stop_bgm();
  apply_pending_frequency(static_cast<u32>(bgm_handle), -1);
}

void Application::start_pending_bgm() {
  if (sound_manager.is_playing(static_cast<u32>(bgm_handle))) return;
  g_game_state.bgm_track = 0;
  g_flag_window.set_sound_text(0, " ");
  if (pending_bgm_track <= 0) return;
  std::string path;
  if (!find_track(*this, pending_bgm_track, &path)) {
    pending_bgm_track = -1;
    return;
  }
  new_music_stream(*this, path);
  const u32 h = static_cast<u32>(bgm_handle);
  g_game_state.bgm_track = static_cast<u8>(pending_bgm_track);
  if (pending_bgm_loop == 1)
    sound_manager.play_loop(h, 0);
  else
    sound_manager.play(h);
  apply_pending_frequency(h, -1);
  char text[16];
  std::snprintf(text, sizeof(text), "%d", pending_bgm_track);
  pending_bgm_track = -1;
  g_flag_window.set_sound_text(0, text);
}

void Application::fade_out_bgm(int seconds) {
  const u32 h = static_cast<u32>(bgm_handle);
  if (h != 0 && sound_manager.is_playing(h)) sound_manager.fade_out(h, seconds);
}

void Application::stop_bgm() {
  sound_manager.stop(static_cast<u32>(bgm_handle));
  g_game_state.bgm_track = 0;
  pending_bgm_track = -1;
}

void Application::stop_bgm_stream() { sound_manager.stop(static_cast<u32>(bgm_handle)); }

void Application::feed_bgm() { sound_manager.stream_tick(static_cast<u32>(bgm_handle)); }

void Application::start_silent_bgm() {
  std::string path;
  if (!find_track(*this, 0, &path)) return;
  // Keeps the feed message coming every 60 ms for the whole run (the silent stream itself is
  // never fed). The test is on the music handle, so the logo screen's call makes a second one.
  if (sound_manager.length_ms(static_cast<u32>(bgm_handle)) <= 0) {
    const int ch = sound_manager.new_stream(path.c_str());
    second_music_handle = static_cast<int>(sound_manager.create_buffer(ch));
  }
  sound_manager.play_loop(static_cast<u32>(second_music_handle), 0);
  sound_manager.set_volume(static_cast<u32>(second_music_handle), -10000);
}

void Application::stop_second_music() { sound_manager.stop(static_cast<u32>(second_music_handle)); }

// --- the script's sound instructions -----------------------------------------------------------

namespace {

constexpr char kSystemCaption[] = "SYSTEM";
constexpr int kSkipMode = 6;

// The text operand at `i`, through the scenario's string resolution.
const char* text_operand(const Operands& ops, int i) {
  if (i >= ops.count) return "";
  const char* t = g_scenario.resolve_string_arg(g_scenario.text_at(ops.op[i].value));
  return t ? t : "";
}

void copy_field(char* dst, const char* src) {
  std::strncpy(dst, src, GameState::kNameSize - 1);
  dst[GameState::kNameSize - 1] = 0;
}

void stop_ambient(int channel) {
  g_game_state.ambient_names[channel - 1][0] = 0;
  g_app.stop_channel((channel + 4) << 16);
  g_flag_window.set_sound_text(channel, " ");
}

}  // namespace

bool perform_sound_command(u8 opcode, const Operands& ops) {
  const int first = ops.count > 0 ? static_cast<int>(ops.op[0].value) : 0;
  switch (static_cast<Op>(opcode)) {
    case Op::kMusicPlay: {
      g_app.play_bgm(first, 1);
      char text[16];
      std::snprintf(text, sizeof(text), "%d", first);
      g_flag_window.set_sound_text(0, text);
      return true;
    }
    case Op::kMusicStop:
      g_app.stop_bgm();
      g_flag_window.set_sound_text(0, " ");
      return true;
    case Op::kMusicStopFade:
      g_app.fade_out_bgm(first / 1000 < 1 ? 1 : first / 1000);
      return true;
    case Op::kSoundEffectPlay:
      if (g_app.current_scene_mode() != kSkipMode) g_app.play_se(text_operand(ops, 0), 0);
      return true;
    case Op::kSoundEffectPlayLoop:
      copy_field(g_game_state.loop_se_name, text_operand(ops, 0));
      g_app.play_se(g_game_state.loop_se_name, 1);
      return true;
    case Op::kSoundEffectPlayLoopStop:
      g_game_state.loop_se_name[0] = 0;
      g_app.stop_se_b();
      return true;
    case Op::kSoundEffectPlayLoopABCD: {
      if (first < 1 || first > GameState::kAmbientChannels) {
        plat::message_box(sound_text::kAmbientBadChannel, kSystemCaption, plat::BoxIcon::None);
        return true;
      }
      char* slot = g_game_state.ambient_names[first - 1];
      copy_field(slot, text_operand(ops, 1));
      g_app.play_ambient(slot, (first + 4) << 16);
      g_flag_window.set_sound_text(first, slot);
      return true;
    }
    case Op::kSoundEffectPlayLoopStopABCD:
      if (first < 1 || first > GameState::kAmbientChannels)
        plat::message_box(sound_text::kAmbientBadStop, kSystemCaption, plat::BoxIcon::None);
      else
        stop_ambient(first);
      return true;
    case Op::kSoundEffectPlayLoopStopABCDALL:
      for (int c = 1; c <= GameState::kAmbientChannels; ++c) stop_ambient(c);
      return true;
    case Op::kSoundEffectPitch:
      g_app.pending_frequency = static_cast<int>(ops.count > 0 ? ops.op[0].value : 0);
      return true;
    case Op::kSoundEffectPitchDefault: {
      static const int kPresets[] = {30000, 34000, 38000, 50000, 100000};
      const u32 n = ops.count > 0 ? ops.op[0].value : 5;
      g_app.pending_frequency = n < 5 ? kPresets[n] : -1;
      return true;
    }
    default:
      return false;
  }
}
