// The game's sound levels: which level group entry and mute byte govern a channel, how a voice's
// name picks its group, and how a level of 0..100 becomes an attenuation. `levels` is one sound
// level group of the settings (41 bytes, indexed by sound_level::*). Pure functions.
#pragma once
#include "core/types.h"

namespace audio_levels {

// The voice names that always play (the configuration screen's samples and the menu voices).
bool is_fixed_voice(const char* name);
// False for an eight-byte name (not a fixed one) whose group, A for a last byte 'a' else B, has
// level 0 or is muted; true otherwise.
bool voice_allowed(const char* name, const u8* levels);
// The group's level for an eight-byte name, 100 for any other length.
int voice_level(const char* name, const u8* levels);
// The level of an ambient handle's group (0x50000..0x100000), 100 for another handle.
int ambient_level(u32 handle, const u8* levels);
// The mute byte that governs `handle`: the voice groups by name for the voice and test voice
// (none unless the name has eight bytes), the effects, the five ambient groups, the music for
// `bgm_handle`, none for any other handle.
int channel_mute(u32 handle, const char* name, u32 bgm_handle, const u8* levels);
// (level x master / 100 - 100) x 50 in hundredths of a decibel, -9999 at or below -5000 (silent
// but playing) and for a mute or the master mute.
int attenuation(int level, int mute, const u8* levels);

}  // namespace audio_levels
