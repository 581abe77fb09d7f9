#include "core/settings.h"

#include <cstring>

#include "core/file.h"
#include "core/data_file.h"
#include "core/system_texts.h"
#include "platform/desktop.h"
#include "platform/file.h"

namespace {

using app_text::kTitle;

using settings_text::kTextKeptAs;
using settings_text::kTextNotKept;
using settings_text::kTextSaveFailed;
using settings_text::kTextUnreadable;

using settings_text::kDefaultFace;

// Default sound-level groups, offsets 0..20; offsets 21..40 (mutes of the ambient groups and the
// further bytes) default to 0. The user group differs in ambient groups 2 and 5.
constexpr u8 kCurrentDefaults[21] = {100, 0,  90, 0,  100, 0,  100, 0,  80, 0,  //
                                     90,  90, 80, 80, 80,  70, 70,  70, 70, 70, 70};
constexpr u8 kUserDefaults[21] = {100, 0,  90, 0,  100, 0,  100, 0,  80, 0,  //
                                  90,  80, 80, 80, 95,  70, 70,  70, 70, 70, 70};

// Presets 0..3: master, music, voice A, voice B, effects, ambient 1..5, the six further levels.
constexpr u8 kPresets[4][11] = {
    {100, 70, 100, 100, 60, 60, 60, 40, 60, 60, 70},
    {100, 90, 100, 100, 0, 90, 90, 80, 0, 0, 0},
    {100, 70, 100, 100, 60, 90, 90, 70, 60, 60, 0},
    {100, 80, 80, 80, 80, 80, 80, 80, 80, 80, 0},
};

constexpr ColourRecord kDefaultColours[colour_index::kCount] = {
    {255, 255, 255, 255}, {255, 0, 0, 0},       {255, 255, 255, 255},
    {255, 0, 0, 0},       {255, 255, 255, 255}, {100, 0, 0, 0},
};

// Suffix of the name an unreadable settings file is kept under; numbered from the second one on.

i32 clamp_i32(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Guards each per-scene accessor, because the scene number is multiplied into a byte offset
// without a further check of the field's end.
bool scene_ok(int scene) { return scene >= 0 && scene < SettingsBlock::kSceneCount; }

// Writes a group's levels 0..20 and its bytes 30..40; offsets 21..29 are left as they are.
void write_group(u8* group, const u8 levels[21]) {
  std::memcpy(group, levels, 21);
  std::memset(group + sound_level::kAmbientMute1, 0, sound_level::kGroupSize - sound_level::kAmbientMute1);
}

// Unlike write_group this zeroes the whole group first, offsets 21..29 included, so nothing of the
// earlier state survives.
void fill_default_group(u8* group, const u8 levels[21]) {
  std::memset(group, 0, sound_level::kGroupSize);
  std::memcpy(group, levels, 21);
}

}  // namespace

// ---- SettingsBlock -------------------------------------------------------------------------

i32 SettingsBlock::get_i32(u32 offset) const {
  // The limit is kSize - 4 because four bytes are read from offset. A negative offset turned into
  // u32 becomes huge and is refused here too.
  if (offset > kSize - 4) return 0;
  const u8* p = bytes + offset;
  // Built byte by byte, so the result depends neither on the host's byte order nor on alignment:
  // 2C 01 00 00 gives 0x12C = 300.
  return static_cast<i32>(static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) |
                          (static_cast<u32>(p[2]) << 16) | (static_cast<u32>(p[3]) << 24));
}

// The inverse of get_i32 with the same bound; a write that does not fit is dropped without a
// report.
void SettingsBlock::put_i32(u32 offset, i32 v) {
  if (offset > kSize - 4) return;
  const u32 u = static_cast<u32>(v);
  u8* p = bytes + offset;
  p[0] = static_cast<u8>(u);
  p[1] = static_cast<u8>(u >> 8);
  p[2] = static_cast<u8>(u >> 16);
  p[3] = static_cast<u8>(u >> 24);
}

void SettingsBlock::set_text_speed(i32 v) { put_i32(kTextSpeed, clamp_i32(v, kTextSpeedMin, kTextSpeedMax)); }

void SettingsBlock::set_auto_wait(i32 v) { put_i32(kAutoWait, clamp_i32(v, kAutoWaitMin, kAutoWaitMax)); }

// The offset counts from the start of the current group; outside the group a read gives 0 and
// set_level does nothing. The user_level pair does the same on the user group.
u8 SettingsBlock::level(int offset) const {
  return offset >= 0 && offset < sound_level::kGroupSize ? levels()[offset] : 0;
}

void SettingsBlock::set_level(int offset, u8 v) {
  if (offset >= 0 && offset < sound_level::kGroupSize) levels()[offset] = v;
}

u8 SettingsBlock::user_level(int offset) const {
  return offset >= 0 && offset < sound_level::kGroupSize ? user_levels()[offset] : 0;
}

void SettingsBlock::set_user_level(int offset, u8 v) {
  if (offset >= 0 && offset < sound_level::kGroupSize) user_levels()[offset] = v;
}

ColourRecord SettingsBlock::colour(int index) const {
  if (index < 0 || index >= colour_index::kCount) return {};
  const u8* p = bytes + kColours + 4 * index;
  return {p[0], p[1], p[2], p[3]};
}

void SettingsBlock::set_colour(int index, const ColourRecord& c) {
  if (index < 0 || index >= colour_index::kCount) return;
  u8* p = bytes + kColours + 4 * index;
  p[0] = c.level;
  p[1] = c.red;
  p[2] = c.green;
  p[3] = c.blue;
}

// Positions use the signed accessors but keep all 32 bits: 0xFFFFFFFF is stored as -1 and comes
// back unchanged.
u32 SettingsBlock::scene_start(int scene) const {
  return scene_ok(scene) ? static_cast<u32>(get_i32(kSceneStart + 4 * scene)) : 0;
}

void SettingsBlock::set_scene_start(int scene, u32 position) {
  if (scene_ok(scene)) put_i32(kSceneStart + 4 * scene, static_cast<i32>(position));
}

// Returns the length copied, without the NUL. Once out is usable it is terminated on every path,
// so a bad scene yields an empty string.
int SettingsBlock::scene_background(int scene, char* out, int out_size) const {
  if (!out || out_size <= 0) return 0;
  out[0] = '\0';
  if (!scene_ok(scene)) return 0;
  const u8* name = bytes + kSceneBackground + kSceneNameSize * scene;
  int n = 0;
  while (n < kSceneNameSize && n < out_size - 1 && name[n] != 0) ++n;
  // A name that fills its field has no NUL in the block, so the length comes from the bounded loop
  // above and the terminator is added here.
  std::memcpy(out, name, static_cast<std::size_t>(n));
  out[n] = '\0';
  return n;
}

void SettingsBlock::set_scene_background(int scene, const char* name) {
  if (!scene_ok(scene)) return;
  u8* field = bytes + kSceneBackground + kSceneNameSize * scene;
  // Clearing first pads a shorter name with zeros and leaves no tail of the old one. The name must
  // therefore not point into this field; null just empties it.
  std::memset(field, 0, kSceneNameSize);
  if (!name) return;
  // Walk whole characters so that the cut never keeps a lead byte without its trail byte.
  int n = 0;
  while (name[n] != '\0') {
    // A lead byte directly before the NUL counts as one byte; a step of 2 would jump over the
    // terminator and read past the string.
    const int step = is_sjis_lead(static_cast<u8>(name[n])) && name[n + 1] != '\0' ? 2 : 1;
    if (n + step > kSceneNameSize) break;
    n += step;
  }
  std::memcpy(field, name, static_cast<std::size_t>(n));
}

// A stored byte above kTrackMax reads as 0, the same value the setter stores for a track out of
// range.
int SettingsBlock::scene_bgm(int scene) const {
  if (!scene_ok(scene)) return 0;
  const int track = bytes[kSceneBgm + scene];
  return track <= kTrackMax ? track : 0;
}

void SettingsBlock::set_scene_bgm(int scene, int track) {
  if (!scene_ok(scene)) return;
  bytes[kSceneBgm + scene] = static_cast<u8>(track >= 0 && track <= kTrackMax ? track : 0);
}

i32 SettingsBlock::scene_reached(int scene) const {
  return scene_ok(scene) ? get_i32(kSceneReached + 4 * scene) : 0;
}

void SettingsBlock::set_scene_reached(int scene, i32 v) {
  if (scene_ok(scene)) put_i32(kSceneReached + 4 * scene, v);
}

i32 SettingsBlock::system_flag(int n) const {
  return n >= 0 && n < kSystemFlagCount ? get_i32(kSystemFlags + 4 * n) : 0;
}

// Returns 1 when the value was stored and 0 when n is out of range; set_cg_seen and
// set_message_read answer the same way.
int SettingsBlock::set_system_flag(int n, i32 v) {
  if (n < 0 || n >= kSystemFlagCount) return 0;
  put_i32(kSystemFlags + 4 * n, v);
  return 1;
}

i32 SettingsBlock::cg_seen(int n) const { return n >= 0 && n < kCgCount ? get_i32(kCgSeen + 4 * n) : 0; }

int SettingsBlock::set_cg_seen(int n, i32 v) {
  if (n < 0 || n >= kCgCount) return 0;
  put_i32(kCgSeen + 4 * n, v);
  return 1;
}

// One byte per message, not four as for the flags and CG entries, so n is added to the field
// offset unscaled.
u8 SettingsBlock::message_read(int n) const {
  return n >= 0 && n < kMessageCount ? bytes[kMessageRead + n] : 0;
}

int SettingsBlock::set_message_read(int n, u8 v) {
  if (n < 0 || n >= kMessageCount) return 0;
  bytes[kMessageRead + n] = v;
  return 1;
}

void SettingsBlock::set_font_name(const char* face) {
  u8* field = bytes + kFontName;
  std::memset(field, 0, kFontNameSize);
  if (!face) return;
  u32 n = 0;
  while (face[n] != '\0') {
    const u32 step = is_sjis_lead(static_cast<u8>(face[n])) && face[n + 1] != '\0' ? 2 : 1;
    // Stops one byte short of the field, unlike the scene names, so the zeroed last byte always
    // ends the face name. A two-byte character that would reach that byte is left out whole.
    if (n + step > kFontNameSize - 1) break;
    n += step;
  }
  std::memcpy(field, face, n);
}

// ---- SystemSettings ------------------------------------------------------------------------

SystemSettings::SystemSettings() {
  // The two default calls below set only some fields; scene records, flags and read marks start at
  // 0 because of this.
  std::memset(block.bytes, 0, sizeof block.bytes);
  set_defaults();
  set_default_levels();
}

SystemSettings::~SystemSettings() = default;

// Leaves the sound levels, scene records, flags and read marks alone, so calling it later does not
// erase progress.
void SystemSettings::set_defaults() {
  block.set_fullscreen(0);
  block.set_effect_level(0);
  block.set_skip_unread(0);
  block.set_skip_after_choice(0);
  block.set_auto_after_choice(0);
  block.set_bgm_disabled(0);
  block.set_text_speed(20);
  block.set_auto_wait(50);
  for (int i = 0; i < colour_index::kCount; ++i) block.set_colour(i, kDefaultColours[i]);
  block.set_window_style(0);
  block.set_full_anim_on(1);
  block.set_blink_anim_on(1);
  block.set_mouth_anim_on(1);
  block.set_spare_switch(1);
  block.set_font_name(kDefaultFace);
}

void SystemSettings::set_default_levels() {
  fill_default_group(block.levels(), kCurrentDefaults);
  fill_default_group(block.user_levels(), kUserDefaults);
}

// Restores the current group only; the user group, which preset 4 copies from, is kept.
void SystemSettings::reset_levels() { fill_default_group(block.levels(), kCurrentDefaults); }

// 0..3 take a row of kPresets and 4 takes the user's own levels; other numbers change nothing.
// Only the current group is written.
void SystemSettings::apply_preset(int n) {
  if (n == 4) {
    u8 copy[sound_level::kGroupSize];
    std::memcpy(copy, block.user_levels(), sizeof copy);
    // Copies offsets 0..20 and then 30 to the end, the same ranges write_group covers, so offsets
    // 21..29 of the current group stay as they were.
    std::memcpy(block.levels(), copy, 21);
    std::memcpy(block.levels() + sound_level::kAmbientMute1, copy + sound_level::kAmbientMute1,
                sound_level::kGroupSize - sound_level::kAmbientMute1);
    return;
  }
  if (n < 0 || n > 3) return;
  const u8* p = kPresets[n];
  // Starts at zero because the offsets not assigned below are written to the group as well.
  u8 levels[21] = {};
  levels[sound_level::kMaster] = p[0];
  levels[sound_level::kMusic] = p[1];
  levels[sound_level::kVoiceA] = p[2];
  levels[sound_level::kVoiceB] = p[3];
  levels[sound_level::kEffects] = p[4];
  for (int i = 0; i < 5; ++i) levels[sound_level::kAmbient1 + i] = p[5 + i];
  // One table value serves all six: preset 0 puts 70 in each, after its ambient levels 60, 60, 40,
  // 60, 60.
  for (int i = 0; i < 6; ++i) levels[sound_level::kFurther + i] = p[10];
  write_group(block.levels(), levels);
}

void SystemSettings::set_base_folder(const char* folder) { base_folder_.assign(folder ? folder : ""); }

void SystemSettings::file_path(String* out) const {
  if (!out) return;
  out->assign("");
  // An empty base folder is the current folder: the bare name, never "\name" at the root.
  const char* base = base_folder();
  if (base[0] != '\0') {
    out->append(base);
    out->append("\\");
  }
  out->append(kFileName);
}

void SystemSettings::report(const char* text) const {
  plat::message_box(text, kTitle, plat::BoxIcon::Warning);
}

// Returns 1 when the file was written, else 0 with the reason in last_save_status_.
int SystemSettings::save() {
  if (saves_refused_) {
    // The unreadable file still lies where the new one would go; it was told at load.
    last_save_status_ = status::kBadState;
    return 0;
  }
  String path;
  file_path(&path);
  const StatusCode st = save_scrambled_file(scrambler, block.bytes, SettingsBlock::kSize, path.c_str());
  if (st != status::kOk) {
    last_save_status_ = st;
    // Repeated failures show one box; a successful save clears the mark, so a later failure is
    // told again.
    if (!save_failure_told_) {
      save_failure_told_ = true;
      report(kTextSaveFailed);
    }
    return 0;
  }
  last_save_status_ = status::kOk;
  save_failure_told_ = false;
  return 1;
}

// Returns 1 only when a file was read and accepted. A missing file and an unreadable one both give
// 0 and leave the block as it was, but only the unreadable one is reported.
int SystemSettings::load() {
  String path;
  file_path(&path);
  if (path.c_str() == nullptr) return 0;

  if (!plat::file_exists(path.c_str())) return 0;  // no file: the defaults stay, silently
  // A file that exists but cannot be opened or sized counts as unreadable (kept aside below).
  u32 size = 0;
  // From here st carries the first failure: each later step runs only while it is ok, so every
  // kind of bad file ends in the single branch that keeps it aside.
  StatusCode st = probe_file_size(path.c_str(), &size);

  BinaryBuffer file;
  BinaryBuffer plain;
  if (st == status::kOk && size < kScrambleHeaderSize) st = status::kOutputTooSmall;
  // Only the first 59,320 bytes can reach the block, so no more is read: a huge file never
  // becomes a huge allocation. The scramble runs front to back, so a cut file unscrambles to the
  // same leading bytes.
  if (st == status::kOk) st = file.load_file(path.c_str(), size < kFileSize ? size : kFileSize);
  if (st == status::kOk) st = scrambler.unscramble_buffer(&file, &plain);

  if (st != status::kOk) {
    // Unreadable: keep the defaults, and keep the file where the next save cannot reach it.
    String text;
    // Without a kept copy the next save would replace the only one, so saving is blocked instead.
    if (!keep_unreadable_file(path, kTextUnreadable, kTextKeptAs, kTextNotKept, &text)) saves_refused_ = true;
    report(text.c_str() ? text.c_str() : kTextUnreadable);
    return 0;
  }

  // A shorter file replaces only the front of the block: 120 bytes hold 100 plain ones, so bytes
  // 0..99 change and the rest keep their defaults. A file of just the 20-byte header copies
  // nothing and still counts as loaded.
  const u32 n = plain.buffer_size() < SettingsBlock::kSize ? plain.buffer_size() : SettingsBlock::kSize;
  if (n > 0 && plain.data() != nullptr) std::memcpy(block.bytes, plain.data(), n);

  // The file is outside input: bound what its readers rely on.
  block.bytes[SettingsBlock::kFontName + SettingsBlock::kFontNameSize - 1] = 0;
  // Writing each value back through its setter applies the clamp to what the file held.
  block.set_text_speed(block.text_speed());
  block.set_auto_wait(block.auto_wait());
  // The getter turns an unknown track into 0, and storing that result corrects the byte in the
  // block itself, so the next save writes the corrected value.
  for (int i = 0; i < SettingsBlock::kSceneCount; ++i) block.set_scene_bgm(i, block.scene_bgm(i));
  return 1;
}
