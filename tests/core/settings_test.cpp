/*
 * Checks how the settings block is laid out, given defaults, edited through its accessors, and
 * saved to and loaded from disk. Tests of layout, defaults, levels and accessors work on a
 * SystemSettings in memory and compare raw block bytes. The file tests run on a fixture that
 * supplies a temporary folder and a backend that records message boxes, so both the folder's
 * contents and the user notices can be checked. Helpers scramble and unscramble plain bytes
 * directly, which lets a test build odd files for load() and inspect what save() wrote without
 * relying on the opposite operation.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_fixtures.h"
#include "core/file.h"
#include "core/heap.h"
#include "platform/backend.h"

namespace {

namespace fs = std::filesystem;
using byte_fixtures::Bytes;
using byte_fixtures::from_hex;

constexpr u32 kBlock = SettingsBlock::kSize;

// "VELMORA　Ver.1.01" in CP932.
const Bytes kTitleBytes = from_hex("56 45 4C 4D 4F 52 41 81 40 56 65 72 2E 31 2E 30 31");

// A backend that only records message boxes; everything else is inert.
class BoxRecorder : public plat::InertBackend {
 public:
  struct Box {
    std::string text, caption;
  };
  // Text and caption are copied into strings, so a recorded box stays valid after the caller's
  // buffers are gone. A null pointer is stored as an empty string because std::string must not be
  // built from null.
  int message_box(const char* text, const char* caption, plat::BoxIcon) override {
    boxes.push_back({text ? text : "", caption ? caption : ""});
    return 1;
  }

  std::vector<Box> boxes;
};

Bytes block_bytes(const SettingsBlock& b) { return Bytes(b.bytes, b.bytes + kBlock); }

// The block alone is 59,300 bytes, so the object goes on the heap rather than the stack. Each call
// builds a new one, so edits made by a test can't leak into the expected bytes.
Bytes default_block() {
  auto s = std::make_unique<SystemSettings>();
  return block_bytes(s->block);
}

// A scrambled file of the given plain bytes, as the engine would write it.
Bytes scrambled(const Bytes& plain) {
  BufferScrambler scrambler;
  MemoryFile source, out;
  // With no plain bytes the source is left unallocated, and scramble_buffer must still succeed;
  // that yields the header-only file used further down. These helpers use EXPECT because gtest's
  // ASSERT macros can't be used in a function that returns a value.
  if (!plain.empty()) {
    EXPECT_EQ(source.alloc(static_cast<u32>(plain.size())), status::kOk);
    std::memcpy(source.data(), plain.data(), plain.size());
  }
  EXPECT_EQ(scrambler.scramble_buffer(&source, &out), status::kOk);
  return Bytes(out.data(), out.data() + out.buffer_size());
}

Bytes unscrambled(const Bytes& file) {
  BufferScrambler scrambler;
  MemoryFile source, out;
  EXPECT_EQ(source.alloc(static_cast<u32>(file.size())), status::kOk);
  std::memcpy(source.data(), file.data(), file.size());
  EXPECT_EQ(scrambler.unscramble_buffer(&source, &out), status::kOk);
  // An output without data becomes an empty vector, so a caller's comparison fails normally
  // instead of reading through null.
  return out.data() ? Bytes(out.data(), out.data() + out.buffer_size()) : Bytes();
}

// Lowest byte first, whatever the host's byte order: 0x80000000 is stored as 00 00 00 80. The
// caller must make sure that offset + 3 is still inside b.
void put_le32(Bytes& b, u32 offset, u32 v) {
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<u8>(v >> (8 * i));
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder goes in before any settings object exists, so every notice raised during a test
    // reaches it.
    plat::set_backend(&recorder_);
    settings_ = std::make_unique<SystemSettings>();
    settings_->set_base_folder(folder_.engine("").c_str());
  }
  void TearDown() override {
    // Zero disarms the injected allocation failure. Doing it here covers a test that returned
    // early from an ASSERT, which would otherwise leave the failure armed for the next test.
    heap::fail_nth_allocation(0);
    // The backend is global while recorder_ is a member of the fixture, so the pointer has to be
    // withdrawn before the recorder is destroyed.
    plat::set_backend(nullptr);
  }

  fs::path settings_file() const { return folder_.file(SystemSettings::kFileName); }
  void write_settings_file(const Bytes& bytes) const { byte_fixtures::write_file(settings_file(), bytes); }
  Bytes read_settings_file() const { return byte_fixtures::read_file(settings_file()); }
  // Directory iteration has no defined order, so the names are sorted to be comparable with a
  // fixed list. Subfolders are listed as well as files.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Loads a file with the given plain block bytes into fresh defaults.
  void load_plain(const Bytes& plain) {
    write_settings_file(scrambled(plain));
    // A failed ASSERT leaves only this helper, and the calling test goes on. The load goes into
    // whatever settings_ currently holds, so a test that loads repeatedly has to put a new object
    // there first.
    ASSERT_EQ(settings_->load(), 1);
  }

  byte_fixtures::TempFolder folder_;
  BoxRecorder recorder_;
  std::unique_ptr<SystemSettings> settings_;
};

// ---- Layout and defaults -------------------------------------------------------------------

TEST(SettingsBlockLayout, FileImageIsTheBlock) {
  EXPECT_EQ(sizeof(SettingsBlock), 59300u);
  // The file is 20 bytes longer than the block: 59,320 - 59,300. Those 20 bytes are the
  // scrambler's header.
  EXPECT_EQ(SystemSettings::kFileSize, 59320u);
}

// Every byte of the default block: the rows below, and 0 everywhere else.
TEST(SettingsDefaults, ExactBytes) {
  struct Row {
    u32 offset;
    const char* hex;
  };
  // A level's offset is the group's start plus its index. Ambient 5 has index 14, so the current
  // group keeps it at 37 + 14 = 51 (0x50 = 80) and the user group at 87 + 14 = 101 (0x5F = 95),
  // the values the accessors are asked for at the end.
  const Row rows[] = {
      {32, "00 00 00 00 00"},
      // Current group: master, mute, music, mute, voice A, mute, voice B, mute, effects, mute,
      // ambient 1-5, six further levels, then 21-40 all 0.
      {37, "64 00 5A 00 64 00 64 00 50 00 5A 5A 50 50 50 46 46 46 46 46 46"},
      // User group: ambient 2 is 80 and ambient 5 is 95.
      {87, "64 00 5A 00 64 00 64 00 50 00 5A 50 50 50 5F 46 46 46 46 46 46"},
      {137, "00"},
      {140, "14 00 00 00  32 00 00 00"},
      {148, "FF FF FF FF  FF 00 00 00  FF FF FF FF  FF 00 00 00  FF FF FF FF  64 00 00 00"},
      {172, "00 00 00 00"},
      {58676, "01 00 00 00  01 00 00 00  01 00 00 00  01 00 00 00"},
      // ＭＳ ゴシック
      {58692, "82 6C 82 72 20 83 53 83 56 83 62 83 4E 00"},
  };
  // Starting from zeros means that a stray nonzero default anywhere outside the rows fails the
  // comparison.
  Bytes expected(kBlock, 0);
  for (const Row& r : rows) {
    const Bytes b = from_hex(r.hex);
    std::copy(b.begin(), b.end(), expected.begin() + r.offset);
  }
  const Bytes actual = default_block();
  ASSERT_EQ(actual.size(), expected.size());
  for (u32 i = 0; i < kBlock; ++i) {
    // ASSERT stops at the first differing byte; an EXPECT here could print tens of thousands of
    // failures for a single shifted field.
    ASSERT_EQ(actual[i], expected[i]) << "block offset " << i;
  }

  auto s = std::make_unique<SystemSettings>();
  EXPECT_EQ(s->block.text_speed(), 20);
  EXPECT_EQ(s->block.auto_wait(), 50);
  // Six four-byte colour records start at 148. The window colour is the last, at 148 + 5 * 4 =
  // 168, where the bytes 64 00 00 00 read as {100, 0, 0, 0}.
  EXPECT_EQ(s->block.colour(colour_index::kWindow), (ColourRecord{100, 0, 0, 0}));
  EXPECT_EQ(s->block.level(sound_level::kAmbient1 + 4), 80);
  EXPECT_EQ(s->block.user_level(sound_level::kAmbient1 + 4), 95);
  EXPECT_STREQ(s->block.font_name(), "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");
}

// set_defaults restores exactly its own fields and nothing else.
TEST(SettingsDefaults, SetDefaultsLeavesGroupsRecordsFlagsAndMarks) {
  auto s = std::make_unique<SystemSettings>();
  // The filler marks every byte, so one that set_defaults leaves alone still reads 0x5A, and one
  // it owns has to be written even where its default is 0.
  std::memset(s->block.bytes, 0x5A, kBlock);
  s->set_defaults();
  const Bytes defaults = default_block();

  // The font field counts as owned up to the end of the block. Its default name takes 13 bytes and
  // a terminator, so set_defaults also has to clear the rest of the field rather than just copy
  // the name in.
  auto owned_by_set_defaults = [](u32 i) {
    return (i >= 32 && i <= 36) || i == 137 || (i >= 140 && i < 148) || (i >= 148 && i < 172) ||
           (i >= 172 && i < 176) || (i >= 58676 && i < 58692) || i >= SettingsBlock::kFontName;
  };
  for (u32 i = 0; i < kBlock; ++i) {
    const u8 want = owned_by_set_defaults(i) ? defaults[i] : 0x5A;
    ASSERT_EQ(s->block.bytes[i], want) << "block offset " << i;
  }
}

// ---- Sound-level groups ----------------------------------------------------------------------

TEST(SettingsLevels, PresetsWriteTheExactCurrentGroup) {
  struct Case {
    int preset;
    const char* group;  // the 41 bytes of the current group afterwards
  };
  // Each string is 21 bytes for indexes 0 to 20, then 9 for 21 to 29 and 11 for 30 to 40. In
  // preset 0, for example, index 2 (music) is 0x46 = 70.
  const Case cases[] = {
      {0, "64 00 46 00 64 00 64 00 3C 00 3C 3C 28 3C 3C 46 46 46 46 46 46"
          " 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00 00 00"},
      {1, "64 00 5A 00 64 00 64 00 00 00 5A 5A 50 00 00 00 00 00 00 00 00"
          " 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00 00 00"},
      {2, "64 00 46 00 64 00 64 00 3C 00 5A 5A 46 3C 3C 00 00 00 00 00 00"
          " 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00 00 00"},
      {3, "64 00 50 00 50 00 50 00 50 00 50 50 50 50 50 00 00 00 00 00 00"
          " 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    auto s = std::make_unique<SystemSettings>();
    // Every mute and every byte at 30..40 set, so that the preset must clear them.
    for (int off : {1, 3, 5, 7, 9}) s->block.set_level(off, 1);
    for (int off = 30; off <= 40; ++off) s->block.set_level(off, 1);
    // A preset may write the current group only; this copy shows whether the user's own levels
    // were touched.
    const Bytes user_before(s->block.user_levels(), s->block.user_levels() + 41);

    s->apply_preset(c.preset);
    EXPECT_EQ(Bytes(s->block.levels(), s->block.levels() + 41), from_hex(c.group));
    EXPECT_EQ(Bytes(s->block.user_levels(), s->block.user_levels() + 41), user_before);
  }
}

TEST(SettingsLevels, PresetFourCopiesTheUserGroupAndOthersChangeNothing) {
  auto s = std::make_unique<SystemSettings>();
  // Every level gets a different value, 3 to 23, so a copy that is shifted or leaves out an index
  // can't pass by chance.
  for (int off = 0; off <= 20; ++off) s->block.set_user_level(off, static_cast<u8>(off + 3));
  for (int off = 30; off <= 40; ++off) s->block.set_user_level(off, static_cast<u8>(off & 1));
  s->apply_preset(4);
  EXPECT_EQ(Bytes(s->block.levels(), s->block.levels() + 41),
            Bytes(s->block.user_levels(), s->block.user_levels() + 41));

  // Only 0 to 4 are presets. Any other number, negative ones and INT_MIN included, must leave the
  // whole block as it was.
  for (int n : {5, -1, 100, INT_MIN}) {
    const Bytes before = block_bytes(s->block);
    s->apply_preset(n);
    EXPECT_EQ(block_bytes(s->block), before) << "preset " << n;
  }
}

TEST(SettingsLevels, ResetTouchesTheCurrentGroupAloneWithItsOwnDefaults) {
  auto s = std::make_unique<SystemSettings>();
  // Preset 3 moves the current group away from its defaults (ambient 2 goes from 90 to 80), so the
  // reset has something to undo.
  s->apply_preset(3);
  s->block.set_level(sound_level::kAmbientMute1 + 1, 1);
  s->block.set_user_level(sound_level::kMusic, 7);
  s->reset_levels();
  EXPECT_EQ(s->block.level(sound_level::kAmbient1 + 1), 90);  // not the user group's 80
  EXPECT_EQ(s->block.level(sound_level::kAmbient1 + 4), 80);  // not the user group's 95
  EXPECT_EQ(s->block.level(sound_level::kAmbientMute1 + 1), 0);
  EXPECT_EQ(s->block.user_level(sound_level::kMusic), 7);

  // Unlike reset_levels, this restores the user group too, so the 7 stored above disappears. Only
  // levels were changed in this test, which is why the whole block can be compared with the
  // defaults.
  s->set_default_levels();
  EXPECT_EQ(block_bytes(s->block), default_block());
}

// ---- Accessors -------------------------------------------------------------------------------

TEST(SettingsAccessors, IndexedFieldsStayInsideTheirArrays) {
  auto s = std::make_unique<SystemSettings>();
  const Bytes before = block_bytes(s->block);
  // Out-of-range writes change no byte; out-of-range reads give 0.
  EXPECT_EQ(s->block.set_system_flag(800, 7), 0);
  // The flag and mark setters report 0 for a refused index and 1 for a stored value. Most indexes
  // tried here are the first past the end (800, 600, 50000, 100, 41, 6) or -1, where an off-by-one
  // check would show.
  EXPECT_EQ(s->block.set_system_flag(-1, 7), 0);
  EXPECT_EQ(s->block.set_cg_seen(600, 7), 0);
  EXPECT_EQ(s->block.set_message_read(50000, 1), 0);
  s->block.set_scene_start(100, 7);
  s->block.set_scene_reached(-1, 7);
  s->block.set_scene_bgm(100, 7);
  s->block.set_scene_background(100, "x");
  s->block.set_level(41, 7);
  s->block.set_user_level(-1, 7);
  s->block.set_colour(6, {1, 2, 3, 4});
  // A 32-bit field needs four bytes. At kBlock - 3 only three are left, so neither the write here
  // nor the read below may go ahead.
  s->block.put_i32(kBlock - 3, 7);
  EXPECT_EQ(block_bytes(s->block), before);
  EXPECT_EQ(s->block.system_flag(800), 0);
  EXPECT_EQ(s->block.cg_seen(-1), 0);
  EXPECT_EQ(s->block.message_read(50000), 0);
  EXPECT_EQ(s->block.get_i32(kBlock - 3), 0);

  // The last entry of each array lands on its last bytes.
  ASSERT_EQ(s->block.set_system_flag(799, -2), 1);
  // Flags are four bytes, low byte first, so -2 is stored as FE FF FF FF. The four zeros after it
  // show that the write didn't run into the next field.
  EXPECT_EQ(Bytes(s->block.bytes + 5872, s->block.bytes + 5880), from_hex("FE FF FF FF 00 00 00 00"));
  ASSERT_EQ(s->block.set_cg_seen(599, 1), 1);
  EXPECT_EQ(s->block.bytes[8272], 1);
  ASSERT_EQ(s->block.set_message_read(49999, 1), 1);
  EXPECT_EQ(s->block.bytes[58675], 1);
  // The default value 1 starts at 58676, directly after the last read mark at 58675. A mark
  // written wider than one byte would have damaged it.
  EXPECT_EQ(s->block.full_anim_on(), 1);
}

TEST(SettingsAccessors, TrackNumbersOutsideTheRangeMeanNoMusic) {
  struct Case {
    int track, seen;
  };
  // Valid tracks are 1 to 99 and anything else reads as 0. The second half of the loop narrows the
  // number to a byte first: 356 becomes 100 and -1 becomes 255, both still outside the range, so
  // one expected value serves both paths.
  const Case cases[] = {{0, 0}, {1, 1}, {99, 99}, {100, 0}, {255, 0}, {-1, 0}, {356, 0}};
  auto s = std::make_unique<SystemSettings>();
  for (const Case& c : cases) {
    s->block.set_scene_bgm(3, c.track);
    EXPECT_EQ(s->block.scene_bgm(3), c.seen) << c.track;
    // A byte written directly is bounded on reading too.
    s->block.bytes[SettingsBlock::kSceneBgm + 4] = static_cast<u8>(c.track);
    EXPECT_EQ(s->block.scene_bgm(4), c.seen) << c.track;
  }
}

TEST(SettingsAccessors, ReadingOptionsAreClampedOnWrite) {
  struct Case {
    i32 in, speed, wait;
  };
  // Text speed is held to 1 to 200 and auto wait to 1 to 50. The input 51 tells the two limits
  // apart: it stays 51 as a speed but becomes 50 as a wait.
  const Case cases[] = {{INT_MIN, 1, 1}, {-1, 1, 1}, {0, 1, 1},        {1, 1, 1},
                        {50, 50, 50},    {51, 51, 50}, {200, 200, 50}, {201, 200, 50},
                        {INT_MAX, 200, 50}};
  auto s = std::make_unique<SystemSettings>();
  for (const Case& c : cases) {
    s->block.set_text_speed(c.in);
    s->block.set_auto_wait(c.in);
    EXPECT_EQ(s->block.text_speed(), c.speed) << c.in;
    EXPECT_EQ(s->block.auto_wait(), c.wait) << c.in;
  }
}

TEST(SettingsAccessors, SceneBackgroundNamesKeepTheirTwentyByteBound) {
  auto s = std::make_unique<SystemSettings>();
  // Scene 99 has the last background slot, and the track of scene 0 follows that array. The 42
  // acts as a guard: a name running past its 20 bytes would overwrite it.
  s->block.set_scene_bgm(0, 42);
  // A 260-byte name (as a game state holds it) stops at 20 bytes and spills into nothing.
  const std::string long_name(259, 'b');
  s->block.set_scene_background(99, long_name.c_str());
  s->block.set_scene_background(98, "short");
  char out[64];
  // The return value is the name's length without the terminator. A full slot has no terminator of
  // its own, so the reader adds one in the output buffer.
  EXPECT_EQ(s->block.scene_background(99, out, sizeof out), 20);
  EXPECT_EQ(std::string(out), std::string(20, 'b'));
  EXPECT_EQ(s->block.scene_bgm(0), 42);
  EXPECT_EQ(s->block.bytes[SettingsBlock::kSceneBgm], 42);
  EXPECT_EQ(s->block.scene_background(98, out, sizeof out), 5);
  EXPECT_STREQ(out, "short");

  // A two-byte character across the bound is dropped whole: 19 bytes stored.
  std::string dbcs(19, 'c');
  dbcs += "\x83\x41";  // ア
  // The lead byte 0x83 would take the slot's last position, index 19, and its trail byte would
  // fall outside. Keeping the lead alone would leave half a character, so position 19 must be 0.
  s->block.set_scene_background(7, dbcs.c_str());
  EXPECT_EQ(s->block.scene_background(7, out, sizeof out), 19);
  EXPECT_EQ(s->block.bytes[SettingsBlock::kSceneBackground + 7 * 20 + 19], 0);

  // A smaller output buffer bounds the copy too.
  char small[5];
  // Five bytes of output hold four characters and the terminator, and the result counts what was
  // copied, not what is stored.
  EXPECT_EQ(s->block.scene_background(99, small, sizeof small), 4);
  EXPECT_STREQ(small, "bbbb");
}

TEST(SettingsAccessors, FontNameKeepsItsTerminator) {
  auto s = std::make_unique<SystemSettings>();
  const std::string face(1000, 'F');
  s->block.set_font_name(face.c_str());
  // The field runs from 58692 to the end of the block, 608 bytes, so at most 607 characters fit
  // before the terminator.
  EXPECT_EQ(std::strlen(s->block.font_name()), 607u);
  EXPECT_EQ(s->block.bytes[kBlock - 1], 0);
}

// ---- The settings file ----------------------------------------------------------------------

// Fills every kind of field with something other than its default.
void change_everything(SettingsBlock& b) {
  b.set_fullscreen(1);
  b.set_effect_level(2);
  b.set_skip_unread(1);
  // Speed, wait and the tracks below stay inside their valid ranges. Load corrects values outside
  // them, and the byte-for-byte comparisons after a reload would then fail.
  b.set_text_speed(137);
  b.set_auto_wait(9);
  b.set_window_style(3);
  b.set_colour(colour_index::kWindow, {200, 1, 2, 3});
  b.set_level(sound_level::kMusicMute, 1);
  b.set_user_level(sound_level::kEffects, 33);
  for (int i = 0; i < 100; ++i) {
    // The four bytes differ from each other (scene 1 is stored as 04 03 02 01), so a mistake in
    // byte order or in the entry's position changes the result.
    b.set_scene_start(i, 0x01020304u * static_cast<u32>(i));
    b.set_scene_bgm(i, i);
    b.set_scene_reached(i, i & 1);
    // These names are 17 or 18 bytes long, below the bound of 20, so they are stored whole.
    b.set_scene_background(i, ("bg_" + std::to_string(i) + "_twenty_bytes").c_str());
  }
  // The steps of 7, 3 and 11 leave untouched entries between the set ones, so a write landing on a
  // neighbour is visible. The first flag is -5, which covers negative values too.
  for (int i = 0; i < 800; i += 7) b.set_system_flag(i, i * 1000 - 5);
  for (int i = 0; i < 600; i += 3) b.set_cg_seen(i, 1);
  for (int i = 0; i < 50000; i += 11) b.set_message_read(i, 1);
  b.set_mouth_anim_on(0);
  b.set_font_name("\x82\x6c\x82\x72 \x96\xbe\x92\xa9");  // ＭＳ 明朝
}

TEST_F(SettingsTest, SavedFileIsTheScrambledBlockAndLoadsBackIdentically) {
  change_everything(settings_->block);
  ASSERT_EQ(settings_->save(), 1);
  const Bytes file = read_settings_file();
  ASSERT_EQ(file.size(), 59320u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), from_hex("17 5a 3b 8c"));
  // Unscrambling the file directly checks what save() wrote without going through load(), so
  // matching mistakes in the two can't cancel out.
  EXPECT_EQ(unscrambled(file), block_bytes(settings_->block));
  // A first save has nothing to back up, and no temporary file may be left behind.
  EXPECT_EQ(listing(), std::vector<std::string>{"rusk_system.dat"});

  // A new object starts from the defaults, so the changed values it shows after load() can only
  // have come from the file.
  auto fresh = std::make_unique<SystemSettings>();
  fresh->set_base_folder(folder_.engine("").c_str());
  ASSERT_EQ(fresh->load(), 1);
  EXPECT_EQ(block_bytes(fresh->block), block_bytes(settings_->block));
  EXPECT_TRUE(recorder_.boxes.empty());
}

TEST_F(SettingsTest, DefaultsSaveAndReloadUnchanged) {
  ASSERT_EQ(settings_->save(), 1);
  EXPECT_EQ(read_settings_file().size(), 59320u);
  auto fresh = std::make_unique<SystemSettings>();
  fresh->set_base_folder(folder_.engine("").c_str());
  ASSERT_EQ(fresh->load(), 1);
  EXPECT_EQ(block_bytes(fresh->block), default_block());
}

// Files that give no block: the defaults stay. An existing one is kept aside and told once.
TEST_F(SettingsTest, UnreadableFilesLeaveTheDefaults) {
  struct Case {
    const char* name;
    bool exists;
    const char* hex;
  };
  const Case cases[] = {
      {"no file", false, ""},
      {"empty file", true, ""},
      {"ten bytes", true, "175a3b8c 00000000 00000000 0000"},
      {"nineteen bytes", true, "175a3b8c 00000000 00000000 00000000 000000"},
      // Made by hand: the tag word is off by one bit, the rest is a plausible file.
      {"foreign tag", true, "175a3b8d 11111111 11111111 11111111 11111111 41424344 45464748"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty folder. A kept file from the case before would push the next one to
    // another name, and its saved settings would still be there to load.
    fs::remove_all(folder_.path());
    fs::create_directories(folder_.path());
    recorder_.boxes.clear();
    const Bytes content = from_hex(c.hex);
    if (c.exists) write_settings_file(content);

    auto s = std::make_unique<SystemSettings>();
    s->set_base_folder(folder_.engine("").c_str());
    EXPECT_EQ(s->load(), 0);
    EXPECT_EQ(block_bytes(s->block), default_block());
    if (!c.exists) {
      EXPECT_TRUE(recorder_.boxes.empty());
      EXPECT_TRUE(listing().empty());
      continue;
    }
    // Kept aside under another name, byte for byte; told once, with the window title as caption.
    EXPECT_EQ(listing(), std::vector<std::string>{"rusk_system.dat.bad"});
    EXPECT_EQ(byte_fixtures::read_file(folder_.file("rusk_system.dat.bad")), content);
    ASSERT_EQ(recorder_.boxes.size(), 1u);
    // The caption is compared as raw bytes, since the title holds a two-byte CP932 character.
    EXPECT_EQ(Bytes(recorder_.boxes[0].caption.begin(), recorder_.boxes[0].caption.end()), kTitleBytes);
    // The kept file is named as the user finds it: its Linux path, '/' separators, none doubled.
    const std::string shown = fs::weakly_canonical(folder_.file("rusk_system.dat.bad")).string();
    EXPECT_NE(recorder_.boxes[0].text.find(shown), std::string::npos) << recorder_.boxes[0].text;

    // The next save writes a new file and leaves the kept one alone.
    ASSERT_EQ(s->save(), 1);
    // Once the unreadable file has been renamed, its old name is free and saving works normally;
    // only a file that can't be moved blocks saves.
    EXPECT_EQ(read_settings_file().size(), 59320u);
    EXPECT_EQ(byte_fixtures::read_file(folder_.file("rusk_system.dat.bad")), content);
    EXPECT_EQ(recorder_.boxes.size(), 1u);
  }
}

TEST_F(SettingsTest, AHeaderOnlyFileReplacesNothing) {
  // The file is just the 20-byte header. One byte less is unreadable, but this one counts as a
  // successful load of zero block bytes: the result is 1, nothing is copied and nothing is put
  // aside.
  write_settings_file(scrambled({}));
  EXPECT_EQ(settings_->load(), 1);
  EXPECT_EQ(block_bytes(settings_->block), default_block());
  EXPECT_TRUE(recorder_.boxes.empty());
}

TEST_F(SettingsTest, SecondUnreadableFileGetsTheNextKeptName) {
  const Bytes foreign = from_hex("00000000 11111111 11111111 11111111 11111111 4142");
  // The first file is long enough but has the wrong tag, the second is too short. Both are put
  // aside, and the numbering goes from ".bad" straight to ".bad2".
  write_settings_file(foreign);
  EXPECT_EQ(settings_->load(), 0);
  write_settings_file(from_hex("0102"));
  EXPECT_EQ(settings_->load(), 0);
  EXPECT_EQ(listing(), (std::vector<std::string>{"rusk_system.dat.bad", "rusk_system.dat.bad2"}));
  EXPECT_EQ(byte_fixtures::read_file(folder_.file("rusk_system.dat.bad")), foreign);
  EXPECT_EQ(byte_fixtures::read_file(folder_.file("rusk_system.dat.bad2")), from_hex("0102"));
}

// When no kept name is free the file cannot be put aside: it stays, and saves are refused.
TEST_F(SettingsTest, UnreadableFileThatCannotBeKeptAsideBlocksSaving) {
  byte_fixtures::write_file(folder_.file("rusk_system.dat.bad"), {1});
  // Together with ".bad" this takes all 99 names that load() may try, up to ".bad99".
  for (int i = 2; i <= 99; ++i) {
    byte_fixtures::write_file(folder_.file("rusk_system.dat.bad" + std::to_string(i)), {1});
  }
  const Bytes foreign = from_hex("0badf00d 11111111 11111111 11111111 11111111 4142");
  write_settings_file(foreign);
  EXPECT_EQ(settings_->load(), 0);
  EXPECT_TRUE(settings_->saves_refused());
  ASSERT_EQ(recorder_.boxes.size(), 1u);
  // The refusal protects the only copy of the unreadable file, which a save would replace. The
  // user was already told during load, so the refused save shows no second box.
  EXPECT_EQ(settings_->save(), 0);
  EXPECT_EQ(read_settings_file(), foreign);
  EXPECT_EQ(recorder_.boxes.size(), 1u);
}

TEST_F(SettingsTest, ShortBlockReplacesOnlyItsBeginning) {
  Bytes plain(100);
  // The 100 bytes end before the reading options at 140, so no clamp on load applies and they must
  // arrive exactly as written. The values wrap at 256: index 36 gives 253, index 37 gives 4.
  for (int i = 0; i < 100; ++i) plain[i] = static_cast<u8>(i * 7 + 1);
  load_plain(plain);
  Bytes expected = default_block();
  std::copy(plain.begin(), plain.end(), expected.begin());
  EXPECT_EQ(block_bytes(settings_->block), expected);
}

TEST_F(SettingsTest, LongBlockIsCut) {
  auto source = std::make_unique<SystemSettings>();
  change_everything(source->block);
  Bytes plain = block_bytes(source->block);
  // This adds 700 bytes of 0xEE after the 59,300 of the block. Load has to stop at the block's
  // end, or they would be written past it.
  plain.resize(60000, 0xEE);
  load_plain(plain);
  EXPECT_EQ(block_bytes(settings_->block), block_bytes(source->block));
}

// Only the leading bytes of a file can reach the block: a huge file is not read whole.
TEST_F(SettingsTest, HugeFileIsReadOnlyAsFarAsTheBlockGoes) {
  auto source = std::make_unique<SystemSettings>();
  change_everything(source->block);
  write_settings_file(scrambled(block_bytes(source->block)));
  // The added part reads as zeros and the real 59,320 bytes stay at the front. The new size is
  // above INT_MAX, so it must not pass through a signed 32-bit length either.
  fs::resize_file(settings_file(), 3'000'000'000ull);  // sparse: no disk is used
  ASSERT_EQ(settings_->load(), 1);
  EXPECT_EQ(block_bytes(settings_->block), block_bytes(source->block));
}

TEST_F(SettingsTest, UnterminatedFontNameIsCutAtTheEndOfTheBlock) {
  Bytes plain = default_block();
  // All 608 bytes of the field become 'A', leaving no terminator. Load has to force the block's
  // last byte to 0, which costs one character and leaves 607.
  std::fill(plain.begin() + SettingsBlock::kFontName, plain.end(), 'A');
  load_plain(plain);
  EXPECT_EQ(settings_->block.bytes[kBlock - 1], 0);
  EXPECT_EQ(std::string(settings_->block.font_name()), std::string(607, 'A'));
}

TEST_F(SettingsTest, LoadedReadingOptionsAreClamped) {
  struct Case {
    u32 speed_in, wait_in;
    i32 speed, wait;
  };
  // The stored words are judged as signed numbers. 0x80000000 is therefore far below the minimum
  // and gives 1; an unsigned comparison would have produced 200.
  const Case cases[] = {
      {0, 0, 1, 1},
      {1, 1, 1, 1},
      {200, 50, 200, 50},
      {201, 51, 200, 50},
      {0x80000000u, 0xFFFFFFFFu, 1, 1},  // INT_MIN and -1
      {0x7FFFFFFFu, 0x7FFFFFFFu, 200, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed_in);
    Bytes plain = default_block();
    put_le32(plain, SettingsBlock::kTextSpeed, c.speed_in);
    put_le32(plain, SettingsBlock::kAutoWait, c.wait_in);
    // A new object per case keeps the values of one load from hiding a failure in the next.
    settings_ = std::make_unique<SystemSettings>();
    settings_->set_base_folder(folder_.engine("").c_str());
    load_plain(plain);
    EXPECT_EQ(settings_->block.text_speed(), c.speed);
    EXPECT_EQ(settings_->block.auto_wait(), c.wait);
  }
}

TEST_F(SettingsTest, LoadedTrackNumbersOutsideTheRangeMeanNoMusic) {
  const u8 stored[] = {0, 1, 99, 100, 200, 255};
  const int seen[] = {0, 1, 99, 0, 0, 0};
  Bytes plain = default_block();
  for (int i = 0; i < 6; ++i) plain[SettingsBlock::kSceneBgm + i] = stored[i];
  load_plain(plain);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(settings_->block.scene_bgm(i), seen[i]) << "stored " << int(stored[i]);
    // Load corrects the byte in the block itself, so a stored 200 becomes 0 there and isn't merely
    // hidden by the accessor. The next save then writes the corrected value.
    EXPECT_EQ(settings_->block.bytes[SettingsBlock::kSceneBgm + i], seen[i]);
  }
}

// Names of exactly 20 bytes have no terminator; reading stops at the bound, not in the next field.
TEST_F(SettingsTest, LoadedBackgroundNamesAreReadWithTheirBound) {
  Bytes plain = default_block();
  std::fill(plain.begin() + SettingsBlock::kSceneBackground,
            plain.begin() + SettingsBlock::kSceneBgm, 'n');
  // Track 5 is valid, so load leaves these bytes alone. Reading scene 99 past its 20 bytes would
  // pick up the 5s, while scenes 0 and 50 would run on into the 'n's of the next slot.
  std::fill(plain.begin() + SettingsBlock::kSceneBgm, plain.begin() + SettingsBlock::kSystemFlags, 5);
  load_plain(plain);
  char out[64];
  for (int scene : {0, 50, 99}) {
    EXPECT_EQ(settings_->block.scene_background(scene, out, sizeof out), 20);
    EXPECT_EQ(std::string(out), std::string(20, 'n'));
  }
}

// ---- Writing ---------------------------------------------------------------------------------

TEST_F(SettingsTest, FailedSavesAreReportedOnceAndKeepTheOldFile) {
  ASSERT_EQ(settings_->save(), 1);
  const Bytes old_file = read_settings_file();
  change_everything(settings_->block);

  // The temporary file that MemoryFile::save_file writes beside the target cannot be created.
  fs::create_directory(folder_.file("rusk_system.dat.~sav"));
  // A folder holding the temporary name can't be opened as a file, so the save fails before the
  // real file is touched.
  EXPECT_EQ(settings_->save(), 0);
  EXPECT_NE(settings_->last_save_status(), status::kOk);
  EXPECT_EQ(read_settings_file(), old_file);
  // A second failure in a row returns 0 again but shows no further box; otherwise a lasting
  // problem would interrupt the user at every save.
  EXPECT_EQ(settings_->save(), 0);
  ASSERT_EQ(recorder_.boxes.size(), 1u);
  EXPECT_EQ(Bytes(recorder_.boxes[0].caption.begin(), recorder_.boxes[0].caption.end()), kTitleBytes);

  // A save that works again clears the failure; the next failure is told again.
  fs::remove(folder_.file("rusk_system.dat.~sav"));
  EXPECT_EQ(settings_->save(), 1);
  EXPECT_EQ(settings_->last_save_status(), status::kOk);
  EXPECT_EQ(unscrambled(read_settings_file()), block_bytes(settings_->block));
  // The folder named here doesn't exist, and save() must fail without creating it. The box count
  // goes to 2 because the successful save in between ended the earlier run of failures.
  settings_->set_base_folder(folder_.engine("missing\\").c_str());
  EXPECT_EQ(settings_->save(), 0);
  EXPECT_EQ(recorder_.boxes.size(), 2u);
  EXPECT_FALSE(fs::exists(folder_.file("missing")));
}

// The file a save replaces stays as "rusk_system.dat.bak" (one generation), and copied back over a
// damaged settings file it loads as the settings it held.
TEST_F(SettingsTest, TheReplacedFileIsKeptAsOneBackupThatRestores) {
  ASSERT_EQ(settings_->save(), 1);
  EXPECT_EQ(listing(), std::vector<std::string>{"rusk_system.dat"});
  const Bytes first = read_settings_file();
  change_everything(settings_->block);
  ASSERT_EQ(settings_->save(), 1);
  const fs::path backup = folder_.file("rusk_system.dat.bak");
  // The backup holds the file from before the second save, which is the defaults. That is why the
  // restored block is compared with default_block() at the end.
  EXPECT_EQ(byte_fixtures::read_file(backup), first);
  EXPECT_EQ(listing(), (std::vector<std::string>{"rusk_system.dat", "rusk_system.dat.bak"}));
  // A failed save leaves the backup as it was too.
  fs::create_directory(folder_.file("rusk_system.dat.~sav"));
  // The backup may be replaced only once the new file has been written. Were it renewed earlier, a
  // failed save could lose the older generation.
  EXPECT_EQ(settings_->save(), 0);
  fs::remove(folder_.file("rusk_system.dat.~sav"));
  EXPECT_EQ(byte_fixtures::read_file(backup), first);

  // Cutting the file to 300 bytes plays the damaged settings file that the backup then overwrites.
  byte_fixtures::write_file(settings_file(), Bytes(first.begin(), first.begin() + 300));
  fs::copy_file(backup, settings_file(), fs::copy_options::overwrite_existing);
  auto restored = std::make_unique<SystemSettings>();
  restored->set_base_folder(folder_.engine("").c_str());
  ASSERT_EQ(restored->load(), 1);
  EXPECT_EQ(block_bytes(restored->block), default_block());
}

TEST_F(SettingsTest, SaveOntoAFolderFailsAndLeavesIt) {
  // A folder takes the place of the settings file itself, so here it is the target that can't be
  // replaced, not the temporary file. The listing below also shows that no temporary file remains.
  fs::create_directory(settings_file());
  EXPECT_EQ(settings_->save(), 0);
  EXPECT_TRUE(fs::is_directory(settings_file()));
  EXPECT_EQ(listing(), std::vector<std::string>{"rusk_system.dat"});
  EXPECT_EQ(recorder_.boxes.size(), 1u);
  // Nothing to read there: the defaults stay, silently.
  EXPECT_EQ(settings_->load(), 0);
  EXPECT_EQ(recorder_.boxes.size(), 1u);
}

// Each allocation of a save in turn fails: either the save fails and the old file stays whole,
// or it succeeds and the new file is complete.
TEST_F(SettingsTest, SaveUnderFailingAllocationsNeverLeavesAHalfFile) {
  ASSERT_EQ(settings_->save(), 1);
  const Bytes old_file = read_settings_file();
  change_everything(settings_->block);
  int failures = 0;
  for (int k = 1; k <= 12; ++k) {
    heap::fail_nth_allocation(k);
    const int ok = settings_->save();
    // Disarmed straight after the save, because the checks below allocate as well and would
    // otherwise run into a failure that is still pending.
    heap::fail_nth_allocation(0);
    if (ok) {
      EXPECT_EQ(unscrambled(read_settings_file()), block_bytes(settings_->block)) << k;
      // Success means that the save got through with the k-th allocation set to fail, usually
      // because it makes fewer than k, so larger values would add nothing.
      break;
    }
    ++failures;
    EXPECT_EQ(read_settings_file(), old_file) << k;
  }
  // At least one save must really have failed; without this the test would pass even if the
  // injection never took effect.
  EXPECT_GT(failures, 0);
}

TEST_F(SettingsTest, EmptyBaseFolderIsTheCurrentFolder) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder_.path());
  settings_->set_base_folder("");
  String path;
  settings_->file_path(&path);
  EXPECT_STREQ(path.c_str(), "rusk_system.dat");
  const int saved = settings_->save();
  // The current folder belongs to the whole process, so it is restored before the result is
  // checked. Later tests must not start inside this temporary folder.
  fs::current_path(previous);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(read_settings_file().size(), 59320u);

  settings_->set_base_folder("C:\\game\\");
  settings_->file_path(&path);
  // file_path puts a separator between a non-empty base and the name even if the base already ends
  // in one, hence the doubled backslash. An empty base gets none, as the bare name above shows.
  EXPECT_STREQ(path.c_str(), "C:\\game\\\\rusk_system.dat");
}

}  // namespace
