/*
 * Turns a sound handle or voice name into an index in the caller's level bytes, and a level into
 * an attenuation. Voice lookups go by the name's last byte, ambient lookups by the handle's range,
 * and both fall back to 100 when no group applies. The level and mute lookups are separate, and
 * attenuation takes their results as arguments and applies the master entries itself.
 */
#include "app/audio_levels.h"

#include <cstring>

#include "core/settings.h"

namespace audio_levels {

namespace {

bool eight_bytes(const char* name) { return name && std::strlen(name) == 8; }
// Reads the eighth byte unchecked, so callers test eight_bytes first.
bool group_a(const char* name) { return name[7] == 'a'; }

}  // namespace

bool is_fixed_voice(const char* name) {
  static const char* const kFixed[] = {"w123456a", "w123456b", "mx_bgv_s", "mx_bgv_k", "mx_lse_h"};
  if (!name) return false;
  for (const char* f : kFixed)
    if (std::strcmp(name, f) == 0) return true;
  return false;
}

bool voice_allowed(const char* name, const u8* levels) {
  if (!eight_bytes(name) || is_fixed_voice(name)) return true;
  const bool a = group_a(name);
  const u8 level = levels[a ? sound_level::kVoiceA : sound_level::kVoiceB];
  const u8 mute = levels[a ? sound_level::kVoiceAMute : sound_level::kVoiceBMute];
  return level != 0 && mute != 1;
}

int voice_level(const char* name, const u8* levels) {
  if (!eight_bytes(name)) return 100;
  return levels[group_a(name) ? sound_level::kVoiceA : sound_level::kVoiceB];
}

namespace {

// 0..4 for the ambient group of a handle, -1 for none.
int ambient_group(u32 handle) {
  if (handle == 0x50000) return 0;
  if (handle == 0x60000) return 1;
  if (handle == 0x70000) return 2;
  // Only whole multiples of 0x10000 count: 0x90000 is in group 3, while 0x90001 has no group.
  if (handle >= 0x80000 && handle <= 0xA0000 && (handle & 0xFFFF) == 0) return 3;
  if (handle >= 0xB0000 && handle <= 0x100000 && (handle & 0xFFFF) == 0) return 4;
  return -1;
}

}  // namespace

int ambient_level(u32 handle, const u8* levels) {
  const int g = ambient_group(handle);
  // The group is added to the first ambient index, so the five ambient entries must stay
  // consecutive and in group order.
  return g < 0 ? 100 : levels[sound_level::kAmbient1 + g];
}

int channel_mute(u32 handle, const char* name, u32 bgm_handle, const u8* levels) {
  if (handle == 0x10000 || handle == 0x500000) {
    if (!eight_bytes(name)) return 0;
    return levels[group_a(name) ? sound_level::kVoiceAMute : sound_level::kVoiceBMute];
  }
  if (handle == 0x30000 || handle == 0x40000) return levels[sound_level::kEffectsMute];
  const int g = ambient_group(handle);
  if (g >= 0) return levels[sound_level::kAmbientMute1 + g];
  return handle == bgm_handle ? levels[sound_level::kMusicMute] : 0;
}

int attenuation(int level, int mute, const u8* levels) {
  if (mute) level = 0;
  if (levels[sound_level::kMasterMute])
    level = 0;
  else
    level = static_cast<int>(static_cast<float>(level) * levels[sound_level::kMaster] / 100.0f);
  // Level 80 under master 50 becomes 40, hence -3000; level 0 gives -5000, which the next line
  // turns into -9999.
  const int a = (level - 100) * 50;
  return a <= -5000 ? -9999 : a;
}

}  // namespace audio_levels
