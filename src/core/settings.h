// The persistent system settings: one 59,300-byte record of everything that outlives a game in
// progress (display and reading options, two sound-level groups, text colours, the message-window
// style and font, the recollection records, the system flags, the CG-seen and recollection-reached
// flags and the message-read marks), kept in the scrambled file "rusk_system.dat" in the base
// folder. The block is a plain byte image: the file holds exactly these bytes, so every field lives
// at a fixed offset and is read and written little-endian through the accessors below.
// GUI thread only.
#pragma once
#include "core/scrambler.h"
#include "core/string.h"
#include "core/types.h"

// Offsets inside one sound-level group (41 bytes). Levels are percentages 0..100; mute bytes are
// 1 = muted. The current group starts at block offset 37, the user's group at 87.
namespace sound_level {
inline constexpr int kMaster = 0;
inline constexpr int kMasterMute = 1;
inline constexpr int kMusic = 2;  // movies follow it
inline constexpr int kMusicMute = 3;
inline constexpr int kVoiceA = 4;  // eight-character voice names ending in "a"
inline constexpr int kVoiceAMute = 5;
inline constexpr int kVoiceB = 6;  // other eight-character voice names
inline constexpr int kVoiceBMute = 7;
inline constexpr int kEffects = 8;
inline constexpr int kEffectsMute = 9;
inline constexpr int kAmbient1 = 10;      // ambient groups 1..5 at 10..14
inline constexpr int kFurther = 15;       // six further levels at 15..20, only kept and copied
inline constexpr int kAmbientMute1 = 30;  // ambient mutes 1..5 at 30..34
inline constexpr int kFurtherBytes = 35;  // six further bytes at 35..40, only kept and copied
inline constexpr int kGroupSize = 41;
}  // namespace sound_level

// One colour record: level is the opacity 0..255 (of a text, or of the message window for the
// window record); the colour is stored red, green, blue (not COLORREF order).
struct ColourRecord {
  u8 level = 0, red = 0, green = 0, blue = 0;
  bool operator==(const ColourRecord&) const = default;
};

namespace colour_index {
inline constexpr int kText = 0;
inline constexpr int kTextShadow = 1;
inline constexpr int kAltText = 2;
inline constexpr int kAltTextShadow = 3;
inline constexpr int kSpare = 4;  // stored and defaulted with the others; nothing draws with it
inline constexpr int kWindow = 5;
inline constexpr int kCount = 6;
}  // namespace colour_index

class SettingsBlock {
 public:
  // Field offsets and sizes; every byte outside the fields is 0 and stays 0.
  static constexpr u32 kFullscreen = 32;        // u8, 1 = 800x600 full screen
  static constexpr u32 kEffectLevel = 33;       // u8, transitions: 0 all, 1 reduced, 2 off
  static constexpr u32 kSkipUnread = 34;        // u8, 1 = skipping passes unread messages too
  static constexpr u32 kSkipAfterChoice = 35;   // u8, 0 = skip mode ends after a choice
  static constexpr u32 kAutoAfterChoice = 36;   // u8, 0 = auto mode ends after a choice
  static constexpr u32 kLevels = 37;            // current sound-level group
  static constexpr u32 kUserLevels = 87;        // the user's sound-level group
  static constexpr u32 kBgmDisabled = 137;      // u8, nonzero = music does not start
  static constexpr u32 kTextSpeed = 140;        // i32 ms per revealed character
  static constexpr u32 kAutoWait = 144;         // i32 auto-advance wait in units of 40 ms
  static constexpr u32 kColours = 148;          // six 4-byte ColourRecords
  static constexpr u32 kWindowStyle = 172;      // i32 message-window style 0..4
  static constexpr u32 kSceneStart = 176;       // 100 u32 script positions
  static constexpr u32 kSceneBackground = 576;  // 100 names of 20 bytes, NUL-padded
  static constexpr u32 kSceneBgm = 2576;        // 100 track bytes
  static constexpr u32 kSystemFlags = 2676;     // 800 i32
  static constexpr u32 kCgSeen = 5876;          // 600 i32, in the define file's CG order
  static constexpr u32 kSceneReached = 8276;    // 100 i32
  static constexpr u32 kMessageRead = 8676;     // one byte per message number; bit 0 = shown
  static constexpr u32 kFullAnimOn = 58676;     // i32
  static constexpr u32 kBlinkAnimOn = 58680;    // i32
  static constexpr u32 kMouthAnimOn = 58684;    // i32
  static constexpr u32 kSpareSwitch = 58688;    // i32, nothing depends on it
  static constexpr u32 kFontName = 58692;       // NUL-terminated face name (CP932)
  static constexpr u32 kSize = 59300;

  static constexpr int kSceneCount = 100;
  static constexpr int kSceneNameSize = 20;  // a name of exactly 20 bytes has no NUL
  static constexpr int kSystemFlagCount = 800;
  static constexpr int kCgCount = 600;
  static constexpr int kMessageCount = 50000;
  static constexpr u32 kFontNameSize = 608;  // its last byte is always NUL

  static constexpr i32 kTextSpeedMin = 1, kTextSpeedMax = 200;  // 1 = the whole message at once
  static constexpr i32 kAutoWaitMin = 1, kAutoWaitMax = 50;
  static constexpr int kTrackMax = 99;  // music tracks are "00".."99"; 0 = no music

  // Single-byte options.
  u8 fullscreen() const { return bytes[kFullscreen]; }
  void set_fullscreen(u8 v) { bytes[kFullscreen] = v; }
  u8 effect_level() const { return bytes[kEffectLevel]; }
  void set_effect_level(u8 v) { bytes[kEffectLevel] = v; }
  u8 skip_unread() const { return bytes[kSkipUnread]; }
  void set_skip_unread(u8 v) { bytes[kSkipUnread] = v; }
  u8 skip_after_choice() const { return bytes[kSkipAfterChoice]; }
  void set_skip_after_choice(u8 v) { bytes[kSkipAfterChoice] = v; }
  u8 auto_after_choice() const { return bytes[kAutoAfterChoice]; }
  void set_auto_after_choice(u8 v) { bytes[kAutoAfterChoice] = v; }
  u8 bgm_disabled() const { return bytes[kBgmDisabled]; }
  void set_bgm_disabled(u8 v) { bytes[kBgmDisabled] = v; }

  // Reading options; the setters clamp to the ranges above.
  i32 text_speed() const { return get_i32(kTextSpeed); }
  void set_text_speed(i32 v);
  i32 auto_wait() const { return get_i32(kAutoWait); }
  void set_auto_wait(i32 v);
  i32 window_style() const { return get_i32(kWindowStyle); }
  void set_window_style(i32 v) { put_i32(kWindowStyle, v); }

  // The 41 bytes of a sound-level group, indexed by sound_level::*.
  u8* levels() { return bytes + kLevels; }
  const u8* levels() const { return bytes + kLevels; }
  u8* user_levels() { return bytes + kUserLevels; }
  const u8* user_levels() const { return bytes + kUserLevels; }
  // Checked forms: an offset outside 0..40 reads 0 and writes nothing.
  u8 level(int offset) const;
  void set_level(int offset, u8 v);
  u8 user_level(int offset) const;
  void set_user_level(int offset, u8 v);

  // colour_index::*; an index outside 0..5 reads {0,0,0,0} and writes nothing.
  ColourRecord colour(int index) const;
  void set_colour(int index, const ColourRecord& c);

  // Recollection records, scene 0..99. Out-of-range scenes read 0 / "" and write nothing.
  u32 scene_start(int scene) const;
  void set_scene_start(int scene, u32 position);
  // Copies the name with its 20-byte bound into out (out_size bytes, NUL-terminated; 21 holds
  // every name); returns the bytes copied.
  int scene_background(int scene, char* out, int out_size) const;
  // Stores at most 20 bytes, NUL-padded, never ending on the first byte of a two-byte character.
  void set_scene_background(int scene, const char* name);
  // The track, or 0 (no music) for a stored byte outside 0..99.
  int scene_bgm(int scene) const;
  // A track outside 0..99 is stored as 0.
  void set_scene_bgm(int scene, int track);
  i32 scene_reached(int scene) const;
  void set_scene_reached(int scene, i32 v);

  // Flags and marks; out-of-range numbers read 0 and write nothing (the setters return 0 then).
  i32 system_flag(int n) const;
  int set_system_flag(int n, i32 v);
  i32 cg_seen(int n) const;
  int set_cg_seen(int n, i32 v);
  u8 message_read(int n) const;
  int set_message_read(int n, u8 v);

  i32 full_anim_on() const { return get_i32(kFullAnimOn); }
  void set_full_anim_on(i32 v) { put_i32(kFullAnimOn, v); }
  i32 blink_anim_on() const { return get_i32(kBlinkAnimOn); }
  void set_blink_anim_on(i32 v) { put_i32(kBlinkAnimOn, v); }
  i32 mouth_anim_on() const { return get_i32(kMouthAnimOn); }
  void set_mouth_anim_on(i32 v) { put_i32(kMouthAnimOn, v); }
  i32 spare_switch() const { return get_i32(kSpareSwitch); }
  void set_spare_switch(i32 v) { put_i32(kSpareSwitch, v); }

  // The face name; always NUL-terminated within its 608 bytes as long as writers use
  // set_font_name (load forces the terminator on what the file holds).
  const char* font_name() const { return reinterpret_cast<const char*>(bytes + kFontName); }
  // Stores at most 607 bytes (never splitting a two-byte character) and zeroes the rest.
  void set_font_name(const char* face);

  // Little-endian 32-bit access at any offset of the block; offsets past the end read 0.
  i32 get_i32(u32 offset) const;
  void put_i32(u32 offset, i32 v);

  u8 bytes[kSize];
};

// The layout is the file format: each field follows the one before it with the documented gaps.
static_assert(sizeof(SettingsBlock) == SettingsBlock::kSize);
static_assert(SettingsBlock::kSize == 59300);
static_assert(SettingsBlock::kFullscreen == 32);
static_assert(SettingsBlock::kEffectLevel == SettingsBlock::kFullscreen + 1);
static_assert(SettingsBlock::kSkipUnread == SettingsBlock::kEffectLevel + 1);
static_assert(SettingsBlock::kSkipAfterChoice == SettingsBlock::kSkipUnread + 1);
static_assert(SettingsBlock::kAutoAfterChoice == SettingsBlock::kSkipAfterChoice + 1);
static_assert(SettingsBlock::kLevels == SettingsBlock::kAutoAfterChoice + 1);
static_assert(SettingsBlock::kLevels + sound_level::kGroupSize + 9 == SettingsBlock::kUserLevels);
static_assert(SettingsBlock::kUserLevels == SettingsBlock::kLevels + 50);
static_assert(SettingsBlock::kUserLevels + sound_level::kGroupSize + 9 == SettingsBlock::kBgmDisabled);
static_assert(SettingsBlock::kBgmDisabled + 1 + 2 == SettingsBlock::kTextSpeed);
static_assert(SettingsBlock::kTextSpeed + 4 == SettingsBlock::kAutoWait);
static_assert(SettingsBlock::kAutoWait + 4 == SettingsBlock::kColours);
static_assert(SettingsBlock::kColours + 4 * colour_index::kCount == SettingsBlock::kWindowStyle);
static_assert(SettingsBlock::kWindowStyle + 4 == SettingsBlock::kSceneStart);
static_assert(SettingsBlock::kSceneStart + 4 * SettingsBlock::kSceneCount == SettingsBlock::kSceneBackground);
static_assert(SettingsBlock::kSceneBackground + SettingsBlock::kSceneNameSize * SettingsBlock::kSceneCount ==
              SettingsBlock::kSceneBgm);
static_assert(SettingsBlock::kSceneBgm + SettingsBlock::kSceneCount == SettingsBlock::kSystemFlags);
static_assert(SettingsBlock::kSystemFlags + 4 * SettingsBlock::kSystemFlagCount == SettingsBlock::kCgSeen);
static_assert(SettingsBlock::kCgSeen + 4 * SettingsBlock::kCgCount == SettingsBlock::kSceneReached);
static_assert(SettingsBlock::kSceneReached + 4 * SettingsBlock::kSceneCount == SettingsBlock::kMessageRead);
static_assert(SettingsBlock::kMessageRead + SettingsBlock::kMessageCount == SettingsBlock::kFullAnimOn);
static_assert(SettingsBlock::kFullAnimOn + 4 == SettingsBlock::kBlinkAnimOn);
static_assert(SettingsBlock::kBlinkAnimOn + 4 == SettingsBlock::kMouthAnimOn);
static_assert(SettingsBlock::kMouthAnimOn + 4 == SettingsBlock::kSpareSwitch);
static_assert(SettingsBlock::kSpareSwitch + 4 == SettingsBlock::kFontName);
static_assert(SettingsBlock::kFontName + SettingsBlock::kFontNameSize == SettingsBlock::kSize);

// The owner of the block and of its file. The base folder is the folder of "rusk_system.dat"
// (Application::base_folder, ending with '\'); an empty one means the current folder.
class SystemSettings {
 public:
  static constexpr char kFileName[] = "rusk_system.dat";
  static constexpr u32 kFileSize = SettingsBlock::kSize + kScrambleHeaderSize;  // 59,320

  // Zeroes the block, then set_defaults and set_default_levels.
  SystemSettings();
  SystemSettings(const SystemSettings&) = delete;
  SystemSettings& operator=(const SystemSettings&) = delete;
  virtual ~SystemSettings();

  // Display, reading, colour, style, animation and font defaults; leaves the sound groups, the
  // recollection records, the flags and the marks alone.
  void set_defaults();
  void set_default_levels();  // both sound groups
  void reset_levels();        // the current group alone
  // 0..3: a level preset into the current group (mutes and offsets 30..40 := 0); 4: the user
  // group (offsets 0..20 and 30..40) into the current group; any other n changes nothing.
  void apply_preset(int n);

  // Writes the file atomically (temporary file, then rename). 1 on success; 0 when it failed, the
  // old file being left as it was and the failure told once in a message box (again only after a
  // later save succeeded).
  int save();
  // Reads the file over the start of the block (a short file replaces only the beginning, a long
  // one is cut) and then bounds what it read: the font name's last byte := NUL, text speed and
  // auto wait clamped, music tracks outside 0..99 := 0. 1 when the file was read. No file: 0,
  // block unchanged, silently. A file that cannot be read or unscrambled: 0, block unchanged, the
  // file kept aside as "rusk_system.dat.bad" (or ".bad2" ... ".bad99") so that the next save does
  // not overwrite it, and one message box saying so; when it cannot be kept aside, saves are
  // refused for the rest of the run instead.
  int load();

  void set_base_folder(const char* folder);
  const char* base_folder() const { return base_folder_.c_str() ? base_folder_.c_str() : ""; }
  // The file's engine path: base folder + '\' + name, or the bare name for an empty base folder.
  void file_path(String* out) const;

  // Status of the last failed save, or 0; true once saves are refused for this run.
  [[nodiscard]] StatusCode last_save_status() const { return last_save_status_; }
  bool saves_refused() const { return saves_refused_; }

  SettingsBlock block;
  BufferScrambler scrambler;

 private:
  void report(const char* text) const;

  String base_folder_;
  StatusCode last_save_status_ = status::kOk;
  bool save_failure_told_ = false;
  bool saves_refused_ = false;
};

// The one instance and its block.
extern SystemSettings g_settings;
extern SettingsBlock& g_settings_block;
