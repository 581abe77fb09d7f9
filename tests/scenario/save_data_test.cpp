/*
 * Checks how games are saved and loaded: the byte layout of a record, the choice of the resume
 * position, and the way of a slot from memory into the scrambled file and back. The tests drive
 * SaveData through a host that records calls and boxes, in a temporary folder and with a fixed
 * clock, so results can be compared exactly. Records get a seeded pattern, are made loadable where
 * needed and are then compared byte for byte. Loading reads the file again first, so a slot must
 * be on disk as well as in memory.
 */
#include "scenario/save_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_fixtures.h"
#include "core/file.h"
#include "core/heap.h"
#include "platform/system.h"
#include "scenario/scenario.h"

namespace {

namespace fs = std::filesystem;
using byte_fixtures::Bytes;

constexpr u32 kRecord = GameState::kSize;
// Valid code offsets run from 12, behind the header, to 4999; 5000 is the first one past the end.
constexpr u32 kCode = 5000;  // size of the compiled scenario the fake host reports

// "VELMORA　Ver.1.01" in CP932.
constexpr char kTitle[] = "VELMORA\x81\x40Ver.1.01";

// Whole-file read in one call (byte-wise stream iteration is slow on files of megabytes).
Bytes read_file(const fs::path& p) {
  // Opening at the end makes tellg give the size. A file that cannot be opened gives empty Bytes,
  // just like an empty one, so tests that care about the difference also look at the folder
  // listing.
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamsize n = in.tellg();
  Bytes b(static_cast<std::size_t>(n < 0 ? 0 : n));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(b.data()), n);
  return b;
}

// Compares as raw bytes, which is sound because the fields leave no padding between them; the
// layout test below proves that.
Bytes bytes_of(const GameState& s) {
  const u8* p = reinterpret_cast<const u8*>(&s);
  return Bytes(p, p + sizeof s);
}

Bytes bytes_of(const GameState* slots, int count) {
  const u8* p = reinterpret_cast<const u8*>(slots);
  return Bytes(p, p + static_cast<std::size_t>(count) * kRecord);
}

bool all_zero(const GameState& s) {
  const Bytes b = bytes_of(s);
  return std::all_of(b.begin(), b.end(), [](u8 v) { return v == 0; });
}

// Undoes the scrambling without going through SaveData, so the file is checked independently of
// read_file. The result lacks the 20-byte header: 3136020 bytes in the file give 3136000 bytes of
// slots. A failure is reported and gives empty Bytes.
Bytes unscrambled(const Bytes& file) {
  BufferScrambler scrambler;
  MemoryFile source, out;
  EXPECT_EQ(source.alloc(static_cast<u32>(file.size())), status::kOk);
  std::memcpy(source.data(), file.data(), file.size());
  EXPECT_EQ(scrambler.unscramble_buffer(&source, &out), status::kOk);
  return out.data() ? Bytes(out.data(), out.data() + out.buffer_size()) : Bytes();
}

// Every byte of the record from a seeded sequence, texts then terminated within their fields, so
// that bytes behind a text's NUL and reserved bytes are carried too.
void fill_pattern(GameState* s, u32 seed) {
  u8* p = reinterpret_cast<u8*>(s);
  u32 x = seed;
  for (u32 i = 0; i < kRecord; ++i) {
    // Unsigned overflow wraps by definition, so a seed gives the same record on each run.
    x = x * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a sequence repeat after a short period.
    // Seed 1 makes x 0x41C67EA6, so the first byte is 0xC6.
    p[i] = static_cast<u8>(x >> 16);
  }
  // read_file terminates the texts as well. Without this step a record would come back from the
  // file changed, and the byte comparisons would fail.
  s->terminate_texts();
}

// A record that passes the load checks against a code of kCode bytes.
void make_loadable(GameState* s, u32 seed) {
  // The pattern comes first, since it would overwrite the fields set below. Whatever is not set
  // keeps its pattern bytes and so shows whether it is carried along.
  fill_pattern(s, seed);
  s->in_use = 1;
  // Position 0 with a resume position of 640 is the case in which load_slot returns 1 and leaves
  // the select menu open.
  s->op_position = 0;
  s->resume_position = 640;
  s->trainer_pending = 0;
  s->bgm_track = 5;
  // With a depth of 2 both entries below are checked; 4999 is the last offset that still lies
  // inside the code.
  s->call_depth = 2;
  s->return_stack[0] = 100;
  s->return_stack[1] = 4999;
  s->system_flag_log_count = 3;
  // Pattern bytes in these names would reach the host as sounds and a movie to play, so they are
  // emptied; tests that want them set their own.
  std::memset(s->loop_se_name, 0, sizeof s->loop_se_name);
  for (auto& name : s->ambient_names) std::memset(name, 0, sizeof name);
  std::memset(s->loop_movie_name, 0, sizeof s->loop_movie_name);
}

// The fourth value, 31, is the one expected as the day of the stamp. The 5 before it, the seconds
// and the milliseconds do not appear in the record.
plat::LocalTime fixed_time() { return {2010, 12, 5, 31, 23, 59, 58, 999}; }

std::string hex(int v) {
  // Sixteen bytes are enough for "0x", eight digits and the NUL.
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", v);
  return buf;
}

// Records every call of the load sequence as one line, and the boxes.
class RecordingSaveHost : public SaveHost {
 public:
  struct Box {
    std::string text, caption;
  };

  // The pointer stays good until folder is assigned again, which the tests do between calls and
  // not during one.
  const char* base_folder() const override { return folder.c_str(); }
  const char* file_name() const override { return "rusk_save.sav"; }
  const char* title() const override { return kTitle; }
  void message_box(const char* text, const char* caption) override { boxes.push_back({text, caption}); }
  u32 code_size() const override { return code; }

  void clear_backlog() override { calls.push_back("clear_backlog"); }
  void stop_bgm() override { calls.push_back("stop_bgm"); }
  void play_bgm(int track, int loop) override {
    calls.push_back("play_bgm " + std::to_string(track) + " " + std::to_string(loop));
    // Samples the track at the moment of the call, because the final state cannot show whether it
    // was cleared before or after play_bgm. It needs data to point to the SaveData under test;
    // tests that replace data_ set it again.
    if (data) track_at_play = data->current.bgm_track;
  }
  void set_sound_text(int field, const char* text) override {
    // The quotes make a text of a single blank visible, which is what a stopped channel gets.
    calls.push_back("sound_text " + std::to_string(field) + " '" + text + "'");
  }
  void set_current_scene_mode(int mode) override { calls.push_back("scene_mode " + std::to_string(mode)); }
  void restore_scene() override { calls.push_back("restore_scene"); }
  void play_se(const char* name, int loop) override {
    calls.push_back(std::string("play_se ") + name + " " + std::to_string(loop));
  }
  void stop_se_a() override { calls.push_back("stop_se_a"); }
  void stop_se_b() override { calls.push_back("stop_se_b"); }
  void play_ambient(const char* name, int handle) override {
    calls.push_back(std::string("play_ambient ") + name + " " + hex(handle));
  }
  void stop_channel(int handle) override { calls.push_back("stop_channel " + hex(handle)); }
  void forget_wait_cursor() override { calls.push_back("forget_wait_cursor"); }
  void set_game_scene_mode(int mode) override { calls.push_back("game_mode " + std::to_string(mode)); }
  void set_game_scene_shown_entry(int entry) override {
    calls.push_back("game_shown_entry " + std::to_string(entry));
  }
  void init_movies() override { calls.push_back("init_movies"); }
  void play_scene_movie(const char* name, const Rect& r, int slot) override {
    calls.push_back(std::string("play_scene_movie ") + name + " " + std::to_string(r.left) + "," +
                    std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                    std::to_string(r.bottom) + " " + std::to_string(slot));
  }
  void close_select_menu() override { calls.push_back("close_select_menu"); }
  void reset_current_hover() override { calls.push_back("reset_current_hover"); }
  void jump(u32 offset) override { calls.push_back("jump " + std::to_string(offset)); }
  void run() override { calls.push_back("run"); }
  int debug_mode() const override { return debug; }
  void refresh_local_flags() override { calls.push_back("refresh_local"); }
  void refresh_global_flags() override { calls.push_back("refresh_global"); }

  // Compares whole lines, not parts of them, so the name, the numbers and the blanks must all
  // match.
  bool called(const std::string& line) const {
    return std::find(calls.begin(), calls.end(), line) != calls.end();
  }

  std::string folder;
  // The upper limit for resume and return offsets; tests change it to play a scenario that is
  // absent or has no instructions.
  u32 code = kCode;
  int debug = 0;
  SaveData* data = nullptr;
  // Stays -1 until play_bgm is called, so 0 really means that a cleared track was seen.
  int track_at_play = -1;
  std::vector<std::string> calls;
  std::vector<Box> boxes;
};

// Gives each test its own folder, host and SaveData. The host is set up first, because fresh()
// hands its address to the new object.
class SaveDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ClockHooks hooks;
    hooks.local_time = &fixed_time;
    plat::set_clock_hooks(hooks);
    host_.folder = folder_.engine("");
    data_ = fresh();
    host_.data = data_.get();
  }
  void TearDown() override {
    // The allocation failure and the clock are global, so they are put back even when a test ended
    // early; otherwise the next test would inherit them.
    heap::fail_nth_allocation(0);
    plat::set_clock_hooks(plat::ClockHooks{});
  }

  // A second object on the same host and folder acts like the program after a restart: it knows
  // nothing but what the file tells it.
  std::unique_ptr<SaveData> fresh() {
    auto d = std::make_unique<SaveData>();
    d->set_host(&host_);
    return d;
  }

  fs::path save_file() const { return folder_.file("rusk_save.sav"); }
  Bytes read_save_file() const { return read_file(save_file()); }
  void write_save_file(const Bytes& b) const { byte_fixtures::write_file(save_file(), b); }
  // Sorted, since a directory iterator gives no fixed order. Tests compare the complete list, so a
  // leftover temporary file or an unexpected backup fails them.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Puts a loadable record into slot n of the file (and of memory).
  void store_slot(int n, const GameState& s) {
    // The slot is set in memory as well, and write_file writes all 100 slots, so slots stored
    // earlier stay in the file.
    data_->slots[n] = s;
    // ASSERT ends just this helper; the calling test is marked as failed but runs on.
    ASSERT_EQ(data_->write_file(), 1);
  }

  byte_fixtures::TempFolder folder_;
  // Declared before data_ and therefore destroyed after it, so the host pointer held by the
  // SaveData stays good for as long as the object lives.
  RecordingSaveHost host_;
  std::unique_ptr<SaveData> data_;
};

// ---- The record ------------------------------------------------------------------------------

TEST(GameStateLayout, FieldsTileTheRecordAtTheirOffsets) {
  struct Field {
    const char* name;
    std::size_t offset, size, expected_offset, expected_size;
  };
// Sets the compiler's offset and size beside the literal ones, so a changed type or a moved field
// is reported by name.
#define FIELD(f, off, size) {#f, offsetof(GameState, f), sizeof(GameState::f), off, size}
  // The list must be complete and in order, as each field has to start where the one before it
  // ends. The reserved fields fill the places where the compiler would otherwise pad: string_vars
  // ends at 15928 + 12221 = 28149, and three reserved bytes bring full_anim_on to 28152, a
  // multiple of four.
  const Field fields[] = {
      FIELD(reserved_head, 0, 31),        FIELD(in_use, 31, 1),
      FIELD(reserved_stamp, 32, 2),       FIELD(save_year, 34, 2),
      FIELD(save_month, 36, 1),           FIELD(save_day, 37, 1),
      FIELD(save_hour, 38, 1),            FIELD(save_minute, 39, 1),
      FIELD(save_title, 40, 141),         FIELD(save_memo, 181, 101),
      FIELD(save_comment, 282, 602),      FIELD(op_position, 884, 4),
      FIELD(resume_position, 888, 4),     FIELD(bgm_track, 892, 1),
      FIELD(call_depth, 893, 1),          FIELD(reserved_call, 894, 2),
      FIELD(return_stack, 896, 40),       FIELD(trainer_pending, 936, 1),
      FIELD(background_name, 937, 260),   FIELD(background_is_fill, 1197, 1),
      FIELD(layer_kind, 1198, 20),        FIELD(reserved_layers, 1218, 2),
      FIELD(layer_x, 1220, 80),           FIELD(layer_y, 1300, 80),
      FIELD(layer_name, 1380, 400),       FIELD(env_effect, 1780, 4),
      FIELD(loop_se_name, 1784, 260),     FIELD(ambient_names, 2044, 5200),
      FIELD(cg_load_names, 7244, 5200),   FIELD(loop_movie_name, 12444, 260),
      FIELD(loop_movie_rect, 12704, 16),  FIELD(color_mode, 12720, 4),
      FIELD(color_red, 12724, 1),         FIELD(color_green, 12725, 1),
      FIELD(color_blue, 12726, 1),        FIELD(reserved_color, 12727, 1),
      FIELD(local_flags, 12728, 3200),    FIELD(string_vars, 15928, 12221),
      FIELD(reserved_vars, 28149, 3),     FIELD(full_anim_on, 28152, 4),
      FIELD(system_flag_log, 28156, 3200), FIELD(system_flag_log_count, 31356, 4),
  };
#undef FIELD
  std::size_t end = 0;
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.offset, f.expected_offset);
    EXPECT_EQ(f.size, f.expected_size);
    EXPECT_EQ(f.offset, end) << "gap or overlap before the field";
    end = f.offset + f.size;
  }
  // The last field ends at 31356 + 4 = 31360, which equals the size of the struct, so there is no
  // padding at the tail either.
  EXPECT_EQ(end, 31360u);
  EXPECT_EQ(sizeof(GameState), 31360u);
  // A hundred records of 31360 bytes, and with the 20-byte header 3136020 in the file.
  EXPECT_EQ(SaveData::kSlotBytes, 3136000u);
  EXPECT_EQ(SaveData::kFileSize, 3136020u);
}

TEST(GameStateLayout, MultiByteFieldsAreLittleEndianAtTheirOffsets) {
  auto s = std::make_unique<GameState>();
  std::memset(s.get(), 0, sizeof *s);
  s->save_year = 0x07da;
  // The last element of an array proves the element size too: entry 9 starts at 896 + 9 * 4 = 932,
  // and layer_y[19] at 1300 + 19 * 4 = 1376.
  s->return_stack[9] = 0x11223344u;
  s->layer_y[19] = -2;
  s->loop_movie_rect.bottom = 0x0a0b0c0d;
  s->local_flags[799] = 0x01020304;
  s->system_flag_log_count = 800;
  const Bytes b = bytes_of(*s);
  EXPECT_EQ(Bytes(b.begin() + 34, b.begin() + 36), (Bytes{0xda, 0x07}));
  EXPECT_EQ(Bytes(b.begin() + 932, b.begin() + 936), (Bytes{0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(Bytes(b.begin() + 1376, b.begin() + 1380), (Bytes{0xfe, 0xff, 0xff, 0xff}));
  EXPECT_EQ(Bytes(b.begin() + 12716, b.begin() + 12720), (Bytes{0x0d, 0x0c, 0x0b, 0x0a}));
  EXPECT_EQ(Bytes(b.begin() + 15924, b.begin() + 15928), (Bytes{0x04, 0x03, 0x02, 0x01}));
  // 800 is 0x0320, stored with its low byte 0x20 first.
  EXPECT_EQ(Bytes(b.begin() + 31356, b.end()), (Bytes{0x20, 0x03, 0x00, 0x00}));
}

TEST(GameStateTexts, TerminateCutsEveryTextAtTheEndOfItsField) {
  auto s = std::make_unique<GameState>();
  // With 'A' in each byte there is no NUL anywhere, so each text overruns its field until it is
  // cut.
  std::memset(s.get(), 'A', sizeof *s);
  EXPECT_FALSE(s->texts_terminated());
  s->terminate_texts();
  EXPECT_TRUE(s->texts_terminated());
  // The NUL takes the last byte of the field, so the 141 bytes of the title leave 140 characters.
  EXPECT_EQ(std::strlen(s->save_title), 140u);
  EXPECT_EQ(std::strlen(s->save_comment), 601u);
  EXPECT_EQ(std::strlen(s->layer_name[19]), 19u);
  EXPECT_EQ(std::strlen(s->ambient_names[19]), 259u);
  EXPECT_EQ(std::strlen(s->string_vars[120]), 100u);
  // Numbers are no texts: untouched.
  EXPECT_EQ(s->call_depth, 'A');
  EXPECT_EQ(s->reserved_vars[2], 'A');
  // Each field alone is noticed.
  s->terminate_texts();
  // Overwrites the NUL of one name in the middle of an array, which shows that entries are looked
  // at singly and not just the array as a whole.
  s->cg_load_names[7][259] = 'B';
  EXPECT_FALSE(s->texts_terminated());
}

// ---- The resume decision ---------------------------------------------------------------------

struct ResumeCase {
  // The first three values after the name go into the record; target, result and close_menu are
  // what the plan must say.
  const char* name;
  u8 trainer;
  u32 op, resume;
  u32 target;
  int result;
  bool close_menu;
};

// Taken together the rows say this. A pending byte of exactly 1 gives result 2 and leaves the menu
// alone. Otherwise a resume position of 0, or one equal to op_position, gives 2 and closes the
// menu, and anything else gives 1. The target is the resume position, with 0 replaced by 12: op
// 300 with resume 0 gives target 12, result 2 and a closed menu.
const ResumeCase kResumeCases[] = {
    {"right after Trainer", 1, 640, 640, 640, 2, false},
    {"Trainer before the first message", 1, 0, 0, 12, 2, false},
    {"while a choice is offered", 0, 0, 640, 640, 1, false},
    {"during a later wait", 0, 900, 640, 640, 1, false},
    {"on the message line", 0, 640, 640, 640, 2, true},
    {"before the first message", 0, 0, 0, 12, 2, true},
    {"before the first message, running", 0, 300, 0, 12, 2, true},
    {"a pending byte other than 1", 2, 640, 640, 640, 2, true},
};

TEST(ResumePlanTest, Table) {
  auto s = std::make_unique<GameState>();
  for (const ResumeCase& c : kResumeCases) {
    SCOPED_TRACE(c.name);
    // Zeroed for each row, so nothing but the three fields set below can influence the plan.
    std::memset(s.get(), 0, sizeof *s);
    s->trainer_pending = c.trainer;
    s->op_position = c.op;
    s->resume_position = c.resume;
    const ResumePlan plan = plan_resume(*s);
    EXPECT_EQ(plan.target, c.target);
    EXPECT_EQ(plan.result, c.result);
    EXPECT_EQ(plan.close_menu, c.close_menu);
  }
}

TEST_F(SaveDataTest, LoadResumesAsThePlanSays) {
  auto s = std::make_unique<GameState>();
  for (const ResumeCase& c : kResumeCases) {
    SCOPED_TRACE(c.name);
    // Made loadable anew for each row, as this also sets the three fields that the row then
    // replaces.
    make_loadable(s.get(), 3);
    s->trainer_pending = c.trainer;
    s->op_position = c.op;
    s->resume_position = c.resume;
    store_slot(7, *s);
    host_.calls.clear();
    EXPECT_EQ(data_->load_slot(7), c.result);
    const std::vector<std::string>& calls = host_.calls;
    // Gives the index of the first such line, or the number of calls when there is none. That is
    // why jump is first checked against the size, before its neighbours are compared with it.
    auto at = [&](const std::string& line) { return std::find(calls.begin(), calls.end(), line) - calls.begin(); };
    const auto jump = at("jump " + std::to_string(c.target));
    ASSERT_LT(jump, static_cast<std::ptrdiff_t>(calls.size()));
    EXPECT_EQ(at("run"), jump + 1);
    EXPECT_EQ(host_.called("close_select_menu"), c.close_menu);
    EXPECT_EQ(host_.called("reset_current_hover"), c.close_menu);
    if (c.close_menu) {
      // The menu is closed and the hover reset directly before the jump: with the jump at index 10
      // they are at 8 and 9, and run is at 11.
      EXPECT_EQ(at("close_select_menu") + 2, jump);
      EXPECT_EQ(at("reset_current_hover") + 1, jump);
    }
  }
}

// ---- Clearing --------------------------------------------------------------------------------

TEST_F(SaveDataTest, ClearCurrentZeroesTheGameWithFullAnimationsOn) {
  // Starts from pattern bytes, since a record that was already zero would prove nothing.
  fill_pattern(&data_->current, 9);
  data_->clear_current();
  EXPECT_EQ(data_->current.full_anim_on, 1);
  // This flag is the one field that is not zero after clearing; with it taken away, the whole
  // record can be compared with zero.
  data_->current.full_anim_on = 0;
  EXPECT_TRUE(all_zero(data_->current));
}

TEST_F(SaveDataTest, ClearSlotInRangeOnlyAndWithoutWritingTheFile) {
  const struct {
    int n;
    int result;
  } cases[] = {{-1, 0}, {0, 1}, {42, 1}, {99, 1}, {100, 0}, {INT_MIN, 0}, {INT_MAX, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    // Each slot gets its own seed, so clearing the wrong one, or writing past the right one, shows
    // in the comparison of all slots.
    for (int i = 0; i < SaveData::kSlotCount; ++i) make_loadable(&data_->slots[i], 100 + i);
    const Bytes before = bytes_of(data_->slots, SaveData::kSlotCount);
    EXPECT_EQ(data_->clear_slot(c.n), c.result);
    // The expected image is the old one with just the cleared record copied in: slot 42 starts at
    // byte 42 * 31360 = 1317120. For a refused number it stays as it was.
    Bytes expected = before;
    if (c.result == 1) {
      const GameState& s = data_->slots[c.n];
      EXPECT_EQ(s.in_use, 0);
      EXPECT_EQ(s.full_anim_on, 1);
      auto cleared = std::make_unique<GameState>(s);
      cleared->full_anim_on = 0;
      EXPECT_TRUE(all_zero(*cleared));
      const Bytes slot = bytes_of(s);
      std::copy(slot.begin(), slot.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.n) * kRecord);
    }
    EXPECT_EQ(bytes_of(data_->slots, SaveData::kSlotCount), expected);
  }
  // Clearing changes memory alone; no file is written until something is saved.
  EXPECT_TRUE(listing().empty());
}

// ---- Saving and the file ---------------------------------------------------------------------

TEST_F(SaveDataTest, RoundTripKeepsTheSlotByteForByteButTheStamp) {
  fill_pattern(&data_->current, 1);
  // Starts at 0 so that the 1 expected in the slot must come from save_slot.
  data_->current.in_use = 0;
  auto before = std::make_unique<GameState>(data_->current);
  ASSERT_EQ(data_->save_slot(7), 1);

  // The stamp goes into the current game too; "in use" only into the slot.
  EXPECT_EQ(data_->current.save_year, 2010);
  EXPECT_EQ(data_->current.save_minute, 59);
  EXPECT_EQ(data_->current.in_use, 0);

  auto other = fresh();
  ASSERT_EQ(other->read_file(), 1);
  const GameState& s = other->slots[7];
  EXPECT_EQ(s.in_use, 1);
  EXPECT_EQ(s.save_year, 2010);
  EXPECT_EQ(s.save_month, 12);
  EXPECT_EQ(s.save_day, 31);
  EXPECT_EQ(s.save_hour, 23);
  EXPECT_EQ(s.save_minute, 59);
  // Exactly seven bytes may differ from the game as it was before saving: "in use" at 31 and the
  // stamp at 34 to 39, with the year 2010 stored as 0xda 0x07.
  Bytes expected = bytes_of(*before);
  expected[31] = 1;
  const Bytes stamp = {0xda, 0x07, 12, 31, 23, 59};
  std::copy(stamp.begin(), stamp.end(), expected.begin() + 34);
  EXPECT_EQ(bytes_of(s), expected);
  // The other slots were empty in memory, and since the file holds all 100 they must come back
  // empty.
  for (int i = 0; i < SaveData::kSlotCount; ++i) {
    if (i != 7) {
      EXPECT_TRUE(all_zero(other->slots[i])) << i;
    }
  }
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(SaveDataTest, FileIsTheHeaderAndTheHundredScrambledSlots) {
  // Fills slots 0, 11, 22 and so on up to 99, so both ends of the file hold data with empty slots
  // between.
  for (int i = 0; i < SaveData::kSlotCount; i += 11) make_loadable(&data_->slots[i], 200 + i);
  data_->slots[33].op_position = 0x0a0b0c0d;
  ASSERT_EQ(data_->write_file(), 1);
  const Bytes file = read_save_file();
  ASSERT_EQ(file.size(), 3136020u);
  // The tag at the start of the header is compared as raw bytes, since unscrambled() gives back
  // the slots without it.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0x17, 0x5a, 0x3b, 0x8c}));
  const Bytes plain = unscrambled(file);
  ASSERT_EQ(plain.size(), 3136000u);
  EXPECT_EQ(plain, bytes_of(data_->slots, SaveData::kSlotCount));
  // Slot 33 starts at 1034880, so its op_position is at 1035764. Finding the value there checks
  // the place in the file by plain arithmetic, without the struct.
  const std::size_t op = 33 * kRecord + 884;
  EXPECT_EQ(Bytes(plain.begin() + op, plain.begin() + op + 4), (Bytes{0x0d, 0x0c, 0x0b, 0x0a}));
  // After a first save the temporary file is gone, and there is no backup because no file was
  // replaced.
  EXPECT_EQ(listing(), std::vector<std::string>{"rusk_save.sav"});
}

TEST_F(SaveDataTest, OutOfRangeSlotsChangeNothing) {
  fill_pattern(&data_->current, 4);
  // The slots at both ends are filled because a number just outside the range would hit them
  // first.
  make_loadable(&data_->slots[0], 5);
  make_loadable(&data_->slots[99], 6);
  const Bytes current = bytes_of(data_->current);
  const Bytes slots = bytes_of(data_->slots, SaveData::kSlotCount);
  for (int n : {-1, 100, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(data_->save_slot(n), 0);
    EXPECT_EQ(data_->slot_to_current(n), 0);
    // Loading reports failure as -1, unlike saving and copying, which return 0.
    EXPECT_EQ(data_->load_slot(n), -1);
  }
  EXPECT_EQ(bytes_of(data_->current), current);
  EXPECT_EQ(bytes_of(data_->slots, SaveData::kSlotCount), slots);
  EXPECT_TRUE(listing().empty());
  EXPECT_TRUE(host_.calls.empty());
}

// A save file that disappears during play leaves the slots the save screen shows as they were.
TEST_F(SaveDataTest, MissingFileLeavesTheSlotsSilently) {
  for (int i = 0; i < SaveData::kSlotCount; ++i) make_loadable(&data_->slots[i], i);
  const Bytes slots = bytes_of(data_->slots, SaveData::kSlotCount);
  // A missing file is an ordinary state, so read_file returns 0 without a box and does not empty
  // the slots as it does for a damaged file.
  EXPECT_EQ(data_->read_file(), 0);
  EXPECT_EQ(bytes_of(data_->slots, SaveData::kSlotCount), slots);
  EXPECT_TRUE(host_.boxes.empty());
  // Loading finds nothing to read again: nothing changes, the slot stays shown.
  const Bytes current = bytes_of(data_->current);
  // The slot is usable in memory, yet loading fails because the reread finds no file.
  EXPECT_EQ(data_->load_slot(4), -1);
  EXPECT_EQ(bytes_of(data_->current), current);
  EXPECT_EQ(bytes_of(data_->slots, SaveData::kSlotCount), slots);
  EXPECT_TRUE(listing().empty());
  // A folder of that name is no file either.
  fs::create_directory(save_file());
  // A folder under the save name is treated like a missing file: it is neither put aside nor
  // reported.
  EXPECT_EQ(data_->read_file(), 0);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_TRUE(fs::is_directory(save_file()));
}

TEST_F(SaveDataTest, ReadTerminatesTextsThatFillTheirFields) {
  make_loadable(&data_->slots[3], 8);
  // Fills the field to its last byte, so no NUL is left; string_vars[120] below is the last of its
  // array.
  std::memset(data_->slots[3].save_title, 'T', sizeof data_->slots[3].save_title);
  std::memset(data_->slots[3].string_vars[120], 'V', sizeof data_->slots[3].string_vars[120]);
  // Refused as it stands in memory; after the way through the file the same slot is accepted,
  // because reading cuts the texts.
  EXPECT_FALSE(SaveData::slot_usable(data_->slots[3], kCode));
  ASSERT_EQ(data_->write_file(), 1);
  ASSERT_EQ(data_->read_file(), 1);
  EXPECT_EQ(std::strlen(data_->slots[3].save_title), 140u);
  EXPECT_EQ(std::strlen(data_->slots[3].string_vars[120]), 100u);
  EXPECT_TRUE(SaveData::slot_usable(data_->slots[3], kCode));
}

TEST_F(SaveDataTest, PlainContentsOfAnyOtherSizeGiveEmptySlots) {
  auto plain = std::make_unique<GameState[]>(SaveData::kSlotCount);
  for (int i = 0; i < SaveData::kSlotCount; ++i) make_loadable(&plain[i], 60 + i);
  const u8* bytes = reinterpret_cast<const u8*>(plain.get());
  // Neither a shorter nor a longer content is read in part: one byte too few or too many empties
  // all the slots.
  for (u32 n : {0u, 1u, SaveData::kSlotBytes - 1, SaveData::kSlotBytes + 1}) {
    SCOPED_TRACE(n);
    // Loads good contents before each wrong size, so the empty slots afterwards are the work of
    // the failed call and not left from the round before.
    ASSERT_EQ(data_->read_plain(bytes, SaveData::kSlotBytes), 1);
    EXPECT_EQ(data_->read_plain(bytes, n), 0);
    for (int i = 0; i < SaveData::kSlotCount; ++i) ASSERT_TRUE(all_zero(data_->slots[i])) << i;
  }
  EXPECT_EQ(data_->read_plain(nullptr, SaveData::kSlotBytes), 0);
  // read_plain reports by its result alone; the boxes belong to the reading of the file.
  EXPECT_TRUE(host_.boxes.empty());
}

// Files that give no slots: all 100 are empty afterwards, the file is kept aside byte for byte,
// told once with the window title, and the next save writes a new file beside it.
TEST_F(SaveDataTest, UnreadableFilesGiveEmptySlotsAndAreKeptAside) {
  make_loadable(&data_->slots[4], 77);
  ASSERT_EQ(data_->write_file(), 1);
  const Bytes good = read_save_file();
  Bytes foreign = good;
  // One changed bit in the tag, with the size still right, so the tag by itself must be enough to
  // refuse the file.
  foreign[0] ^= 0x01;
  const Bytes header_only(good.begin(), good.begin() + 20);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty file", {}},
      {"nineteen bytes", Bytes(good.begin(), good.begin() + 19)},
      {"header only", header_only},
      {"one byte short", Bytes(good.begin(), good.end() - 1)},
      {"one byte long", [&] { Bytes b = good; b.push_back(0); return b; }()},
      {"twice as long", [&] { Bytes b = good; b.insert(b.end(), good.begin(), good.end()); return b; }()},
      {"foreign tag", foreign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An emptied folder makes ".bad" free again; otherwise the second case would be kept as
    // ".bad2".
    fs::remove_all(folder_.path());
    fs::create_directories(folder_.path());
    host_.boxes.clear();
    write_save_file(c.bytes);
    auto d = fresh();
    // Filled beforehand, so the empty slots must come from the failed read.
    for (int i = 0; i < SaveData::kSlotCount; ++i) make_loadable(&d->slots[i], 300 + i);
    EXPECT_EQ(d->read_file(), 0);
    for (int i = 0; i < SaveData::kSlotCount; ++i) ASSERT_TRUE(all_zero(d->slots[i])) << i;
    EXPECT_EQ(listing(), std::vector<std::string>{"rusk_save.sav.bad"});
    EXPECT_EQ(read_file(folder_.file("rusk_save.sav.bad")), c.bytes);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, kTitle);
    // The box has to name the kept file by its full path, so the player can find it.
    const std::string shown = fs::weakly_canonical(folder_.file("rusk_save.sav.bad")).string();
    EXPECT_NE(host_.boxes[0].text.find(shown), std::string::npos) << host_.boxes[0].text;

    // An otherwise zero game can be saved. The new file takes the free name, and neither the kept
    // file nor the number of boxes changes.
    d->current.resume_position = 640;
    ASSERT_EQ(d->save_slot(0), 1);
    EXPECT_EQ(read_save_file().size(), 3136020u);
    EXPECT_EQ(read_file(folder_.file("rusk_save.sav.bad")), c.bytes);
    EXPECT_EQ(host_.boxes.size(), 1u);
  }
}

TEST_F(SaveDataTest, SecondUnreadableFileGetsTheNextKeptName) {
  write_save_file({1, 2, 3});
  EXPECT_EQ(data_->read_file(), 0);
  write_save_file({4, 5});
  EXPECT_EQ(data_->read_file(), 0);
  // The kept names count on from ".bad" to ".bad2"; there is no ".bad1".
  EXPECT_EQ(listing(), (std::vector<std::string>{"rusk_save.sav.bad", "rusk_save.sav.bad2"}));
  EXPECT_EQ(read_file(folder_.file("rusk_save.sav.bad")), (Bytes{1, 2, 3}));
  EXPECT_EQ(read_file(folder_.file("rusk_save.sav.bad2")), (Bytes{4, 5}));
  EXPECT_EQ(host_.boxes.size(), 2u);
}

// When no kept name is free the file cannot be put aside: it stays, told once, and is never
// overwritten by a save.
TEST_F(SaveDataTest, UnreadableFileThatCannotBeKeptAsideBlocksSaving) {
  byte_fixtures::write_file(folder_.file("rusk_save.sav.bad"), {1});
  // Together with the plain ".bad" this takes all 99 names, up to ".bad99".
  for (int i = 2; i <= 99; ++i) byte_fixtures::write_file(folder_.file("rusk_save.sav.bad" + std::to_string(i)), {1});
  const Bytes broken = {0x0b, 0xad, 0xf0, 0x0d, 1, 2, 3};
  write_save_file(broken);
  EXPECT_EQ(data_->read_file(), 0);
  EXPECT_TRUE(data_->writes_refused());
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].caption, kTitle);
  // The unreadable file is still the one copy of its contents, so save_slot and write_file both
  // refuse, and the bytes are compared to prove it.
  EXPECT_EQ(data_->save_slot(0), 0);
  EXPECT_EQ(data_->write_file(), 0);
  EXPECT_EQ(read_save_file(), broken);
  EXPECT_EQ(data_->read_file(), 0);
  // Reading again fails again but adds no second box.
  EXPECT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(data_->slots[0].in_use, 0);
}

TEST_F(SaveDataTest, FailedWriteKeepsTheOldFileAndTheSlotAndIsToldOnce) {
  make_loadable(&data_->current, 10);
  ASSERT_EQ(data_->save_slot(3), 1);
  const Bytes old_file = read_save_file();
  const Bytes old_slots = bytes_of(data_->slots, SaveData::kSlotCount);

  // The temporary file the atomic save writes beside the target cannot be created.
  fs::create_directory(folder_.file("rusk_save.sav.~sav"));
  // Another seed, so the game in memory differs from slot 3 and a slot overwritten by the failed
  // save would show.
  make_loadable(&data_->current, 11);
  EXPECT_EQ(data_->save_slot(3), 0);
  EXPECT_EQ(data_->save_slot(4), 0);
  EXPECT_NE(data_->last_write_status(), status::kOk);
  EXPECT_EQ(read_save_file(), old_file);
  EXPECT_EQ(bytes_of(data_->slots, SaveData::kSlotCount), old_slots);
  // Two saves failed, but the player is told just once until a write has worked again.
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].caption, kTitle);

  // Loading after the failure still brings back what the file holds.
  host_.calls.clear();
  // Slot 4 was never stored: the failed save must not have left it in use.
  EXPECT_EQ(data_->load_slot(4), -1);
  EXPECT_TRUE(host_.calls.empty());
  ASSERT_EQ(data_->load_slot(3), 1);
  // Slot 3 covers the bytes from 94080 up to 125440 of the slot image.
  Bytes want(old_slots.begin() + 3 * kRecord, old_slots.begin() + 4 * kRecord);
  want[892] = 0;  // the music track, which the music front end sets again
  EXPECT_EQ(bytes_of(data_->current), want);

  // A write that works again clears the failure; the next failure is told again.
  fs::remove(folder_.file("rusk_save.sav.~sav"));
  EXPECT_EQ(data_->save_slot(4), 1);
  EXPECT_EQ(data_->last_write_status(), status::kOk);
  EXPECT_EQ(unscrambled(read_save_file()), bytes_of(data_->slots, SaveData::kSlotCount));
  // A folder that does not exist is a second way to fail. It must give a new box, since the
  // successful save in between ended the silence, and saving must not create the folder.
  host_.folder = folder_.engine("missing\\");
  EXPECT_EQ(data_->save_slot(5), 0);
  EXPECT_EQ(host_.boxes.size(), 2u);
  EXPECT_FALSE(fs::exists(folder_.file("missing")));
}

// A save interrupted while its temporary file was being written leaves that file behind, and the
// previous save file whole: it still reads, and the next save replaces both cleanly.
TEST_F(SaveDataTest, InterruptedSaveLeavesThePreviousFileReadable) {
  make_loadable(&data_->current, 14);
  ASSERT_EQ(data_->save_slot(6), 1);
  const Bytes old_file = read_save_file();
  // The 100000 bytes hold the header and a little more than three records, as if the write had
  // stopped halfway.
  Bytes partial(old_file.begin(), old_file.begin() + 100000);
  byte_fixtures::write_file(folder_.file("rusk_save.sav.~sav"), partial);

  auto restarted = fresh();
  // Reading goes by the save name alone, so the partial temporary file beside it does not matter.
  ASSERT_EQ(restarted->read_file(), 1);
  EXPECT_EQ(restarted->slots[6].in_use, 1);
  EXPECT_EQ(read_save_file(), old_file);
  restarted->current = restarted->slots[6];
  ASSERT_EQ(restarted->save_slot(7), 1);
  // The next save uses the temporary name again and leaves nothing under it; the file it replaced
  // is now the backup.
  EXPECT_EQ(listing(), (std::vector<std::string>{"rusk_save.sav", "rusk_save.sav.bak"}));
  EXPECT_EQ(read_file(folder_.file("rusk_save.sav.bak")), old_file);
  EXPECT_EQ(unscrambled(read_save_file()), bytes_of(restarted->slots, SaveData::kSlotCount));
  EXPECT_TRUE(host_.boxes.empty());
}

// Every save keeps the file it replaces as ".bak": after two saves it holds the first file's bytes,
// and a player who copies it over a damaged save file gets the first save back.
TEST_F(SaveDataTest, TheReplacedFileIsKeptAsOneBackupThatRestores) {
  make_loadable(&data_->current, 14);
  ASSERT_EQ(data_->save_slot(3), 1);
  // The first save replaces nothing, so there is no backup yet.
  EXPECT_EQ(listing(), std::vector<std::string>{"rusk_save.sav"});
  const Bytes first = read_save_file();
  make_loadable(&data_->current, 15);
  ASSERT_EQ(data_->save_slot(4), 1);
  const fs::path backup = folder_.file("rusk_save.sav.bak");
  EXPECT_EQ(read_file(backup), first);
  const Bytes second = read_save_file();
  // The two files must differ, or the later comparison could not tell which of them the backup
  // holds.
  EXPECT_NE(second, first);

  // A third save moves the generation on: the backup is the second file now.
  ASSERT_EQ(data_->save_slot(5), 1);
  EXPECT_EQ(read_file(backup), second);
  EXPECT_EQ(listing(), (std::vector<std::string>{"rusk_save.sav", "rusk_save.sav.bak"}));

  // The save file is damaged; the backup, copied over it, loads as the second save left it.
  write_save_file(Bytes(first.begin(), first.begin() + 1000));
  fs::copy_file(backup, save_file(), fs::copy_options::overwrite_existing);
  auto restored = fresh();
  ASSERT_EQ(restored->read_file(), 1);
  EXPECT_EQ(restored->slots[3].in_use, 1);
  EXPECT_EQ(restored->slots[4].in_use, 1);
  // Slot 5 came with the third save, which the backup of the second file cannot contain.
  EXPECT_EQ(restored->slots[5].in_use, 0);
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(SaveDataTest, SaveOntoAFolderFailsAndLeavesIt) {
  fs::create_directory(save_file());
  EXPECT_EQ(data_->save_slot(0), 0);
  EXPECT_TRUE(fs::is_directory(save_file()));
  EXPECT_EQ(listing(), std::vector<std::string>{"rusk_save.sav"});
  // The slot in memory goes back to empty when the write fails, so it does not show a game that is
  // not on disk.
  EXPECT_EQ(data_->slots[0].in_use, 0);
  EXPECT_EQ(host_.boxes.size(), 1u);
}

// Each allocation of a save in turn fails: either the save fails and the old file and slot stay
// whole, or it succeeds and the new file is complete.
TEST_F(SaveDataTest, SaveUnderFailingAllocationsNeverLeavesAHalfFile) {
  make_loadable(&data_->current, 12);
  ASSERT_EQ(data_->save_slot(2), 1);
  const Bytes old_file = read_save_file();
  const Bytes old_slots = bytes_of(data_->slots, SaveData::kSlotCount);
  make_loadable(&data_->current, 13);
  int failures = 0;
  for (int k = 1; k <= 12; ++k) {
    // Arms the failure of the k-th allocation from here on. Raising k moves it through the steps
    // of the save one at a time, until a save succeeds.
    heap::fail_nth_allocation(k);
    const int ok = data_->save_slot(2);
    // Switched off at once, so a count that was not used up cannot hit an allocation made by the
    // checks.
    heap::fail_nth_allocation(0);
    if (ok) {
      EXPECT_EQ(unscrambled(read_save_file()), bytes_of(data_->slots, SaveData::kSlotCount)) << k;
      break;
    }
    ++failures;
    EXPECT_EQ(read_save_file(), old_file) << k;
    EXPECT_EQ(bytes_of(data_->slots, SaveData::kSlotCount), old_slots) << k;
  }
  // Proves that the failures reached the save at all; if the first round had succeeded, the loop
  // would have shown nothing.
  EXPECT_GT(failures, 0);
}

// ---- Loading ---------------------------------------------------------------------------------

TEST_F(SaveDataTest, LoadRestoresInOrder) {
  auto s = std::make_unique<GameState>();
  make_loadable(s.get(), 20);
  s->bgm_track = 7;
  std::strcpy(s->loop_se_name, "se_loop");
  std::strcpy(s->ambient_names[0], "amb_rain");
  std::strcpy(s->ambient_names[11], "amb_wind");
  // There are 20 names but 12 channels: entry 0 belongs to channel 1 and entry 11 to channel 12,
  // so entry 12 must not be played.
  std::strcpy(s->ambient_names[12], "never_a_channel");
  std::strcpy(s->loop_movie_name, "mv_sea");
  s->loop_movie_rect = {10, 20, 330, 260};
  // Equal positions select the case with result 2, in which the menu is closed before the jump.
  s->op_position = 640;
  s->resume_position = 640;
  store_slot(95, *s);
  fill_pattern(&data_->current, 21);
  // A third value beside the slot's 7 and the expected 0, so track_at_play tells a stale track
  // from a cleared one.
  data_->current.bgm_track = 3;
  // With debug mode on, refresh_local comes before refresh_global at the end.
  host_.debug = 1;

  ASSERT_EQ(data_->load_slot(95), 2);
  std::vector<std::string> expected = {
      "clear_backlog", "stop_bgm", "play_bgm 7 1", "sound_text 0 '7'", "scene_mode 17",
      "restore_scene", "play_se se_loop 1",
      "play_ambient amb_rain 0x50000", "sound_text 1 'amb_rain'",
  };
  // Channels without a name are stopped and their text set to a blank. The handles go up by
  // 0x10000 each: channel 2 has 0x60000 and channel 11 has 0xf0000.
  for (int ch = 2; ch <= 11; ++ch) {
    expected.push_back("stop_channel " + hex(0x50000 + (ch - 1) * 0x10000));
    expected.push_back("sound_text " + std::to_string(ch) + " ' '");
  }
  const std::vector<std::string> tail = {
      "play_ambient amb_wind 0x100000", "sound_text 12 'amb_wind'", "forget_wait_cursor",
      "game_mode 1", "game_shown_entry 0", "init_movies", "play_scene_movie mv_sea 10,20,330,260 0",
      "close_select_menu", "reset_current_hover", "jump 640", "run", "refresh_local", "refresh_global",
  };
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(host_.calls, expected);
  // The track in the current game is already 0 when play_bgm 7 is called, though the slot says 7;
  // the number reaches the host as an argument.
  EXPECT_EQ(host_.track_at_play, 0);

  // The current game is the slot, but for the music track that the music front end sets.
  Bytes want = bytes_of(data_->slots[95]);
  want[892] = 0;
  EXPECT_EQ(bytes_of(data_->current), want);
}

TEST_F(SaveDataTest, LoadWithoutLoopingSoundsStopsThem) {
  auto s = std::make_unique<GameState>();
  make_loadable(s.get(), 22);
  s->bgm_track = 0;
  store_slot(0, *s);
  host_.debug = 0;
  ASSERT_EQ(data_->load_slot(0), 1);
  EXPECT_TRUE(host_.called("play_bgm 0 1"));
  EXPECT_TRUE(host_.called("sound_text 0 '0'"));
  EXPECT_TRUE(host_.called("stop_se_a"));
  EXPECT_TRUE(host_.called("stop_se_b"));
  // Two blanks with an empty name between them: the line that would appear if an empty sound name
  // were played.
  EXPECT_FALSE(host_.called("play_se  1"));
  // The same handles counted from channel 1, which gives 0x50000, to channel 12, which gives
  // 0x100000.
  for (int ch = 1; ch <= 12; ++ch) EXPECT_TRUE(host_.called("stop_channel " + hex(0x40000 + ch * 0x10000))) << ch;
  EXPECT_FALSE(host_.called("refresh_local"));
  EXPECT_EQ(host_.calls.back(), "refresh_global");
}

TEST_F(SaveDataTest, OnlyQuickSlotsBringBackTheirLoopingMovie) {
  const struct {
    int slot;
    const char* movie;
    // Slots 90 to 99 bring their movie back, checked at both ends and against slot 89 just below;
    // an empty name plays nothing even in slot 95.
    bool played;
  } cases[] = {{95, "mv_sea", true}, {90, "mv_sea", true}, {99, "mv_sea", true},
               {89, "mv_sea", false}, {5, "mv_sea", false}, {95, "", false}};
  auto s = std::make_unique<GameState>();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + c.movie);
    make_loadable(s.get(), 23);
    std::strcpy(s->loop_movie_name, c.movie);
    s->loop_movie_rect = {0, 0, 800, 600};
    store_slot(c.slot, *s);
    host_.calls.clear();
    // The load itself must succeed in each case, so a movie that is not played cannot be explained
    // by a refused slot.
    ASSERT_GT(data_->load_slot(c.slot), 0);
    EXPECT_EQ(host_.called("init_movies"), c.played);
    EXPECT_EQ(host_.called(std::string("play_scene_movie ") + c.movie + " 0,0,800,600 0"), c.played);
  }
}

// The fault the reread guards against: the slot is in use in memory, but the file no longer holds
// it (or cannot be read). Nothing at all may change then.
TEST_F(SaveDataTest, LoadWhoseRereadFailsChangesNothing) {
  auto s = std::make_unique<GameState>();
  make_loadable(s.get(), 30);
  const struct {
    const char* name;
    int file;  // 0 removed, 1 truncated, 2 the slot emptied in the file
  } cases[] = {{"file removed", 0}, {"file truncated", 1}, {"slot empty in the file", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from an empty folder and a new SaveData, because the truncated case empties the slots
    // and leaves a kept file behind.
    fs::remove_all(folder_.path());
    fs::create_directories(folder_.path());
    data_ = fresh();
    host_.data = data_.get();
    store_slot(7, *s);
    if (c.file == 0) fs::remove(save_file());
    if (c.file == 1) fs::resize_file(save_file(), 1000);
    if (c.file == 2) {
      // A new object writes its empty slots over the file, while data_ still holds slot 7 as in
      // use in memory.
      auto other = fresh();
      ASSERT_EQ(other->write_file(), 1);
    }
    fill_pattern(&data_->current, 31);
    const Bytes current = bytes_of(data_->current);
    host_.calls.clear();
    host_.boxes.clear();
    EXPECT_EQ(data_->load_slot(7), -1);
    EXPECT_EQ(bytes_of(data_->current), current);
    EXPECT_TRUE(host_.calls.empty());
    // Just the truncated file is damaged and gives a box; a missing file and an empty slot are
    // refused silently.
    EXPECT_EQ(host_.boxes.size(), c.file == 1 ? 1u : 0u);
  }
}

// Every position, count and name a slot hands on is checked; a slot that fails loads as invalid
// and leaves the current game alone.
TEST_F(SaveDataTest, SlotsFailingTheChecksLoadAsInvalid) {
  const struct {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing.
    void (*change)(GameState*);
    bool loads;
  } cases[] = {
      {"loadable", [](GameState*) {}, true},
      {"not in use", [](GameState* s) { s->in_use = 2; }, false},
      {"resume at the last code byte", [](GameState* s) { s->resume_position = kCode - 1; }, true},
      {"resume past the code", [](GameState* s) { s->resume_position = kCode; }, false},
      {"resume far past the code", [](GameState* s) { s->resume_position = 0xffffffffu; }, false},
      {"resume inside the header", [](GameState* s) { s->resume_position = 11; }, false},
      {"resume at the first instruction", [](GameState* s) { s->resume_position = 12; }, true},
      {"resume 0 means the first instruction", [](GameState* s) { s->resume_position = 0; }, true},
      {"track 99", [](GameState* s) { s->bgm_track = 99; }, true},
      {"track 100", [](GameState* s) { s->bgm_track = 100; }, false},
      {"return offset inside the depth", [](GameState* s) { s->return_stack[1] = 3; }, false},
      {"return offset past the code", [](GameState* s) { s->return_stack[0] = kCode; }, false},
      {"stale entry beyond the depth", [](GameState* s) { s->call_depth = 1; s->return_stack[1] = 0; }, true},
      {"depth past the stack, entries good",
       [](GameState* s) {
         // The depth exceeds the ten entries of the stack. The slot still loads when all ten are
         // good, so the check must stop at the end of the array.
         s->call_depth = 12;
         for (u32& r : s->return_stack) r = 200;
       },
       true},
      {"depth past the stack, last entry bad",
       [](GameState* s) {
         s->call_depth = 200;
         for (u32& r : s->return_stack) r = 200;
         // Entry 9 is the last one, so a check that stopped before it would let this slot through.
         s->return_stack[9] = 9999;
       },
       false},
      {"flag log full", [](GameState* s) { s->system_flag_log_count = 800; }, true},
      {"flag log count past the log", [](GameState* s) { s->system_flag_log_count = 801; }, false},
      {"negative flag log count", [](GameState* s) { s->system_flag_log_count = -1; }, false},
  };
  auto s = std::make_unique<GameState>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make_loadable(s.get(), 40);
    c.change(s.get());
    // Asked directly first and then through the file, so both ways must agree on each case.
    EXPECT_EQ(SaveData::slot_usable(*s, kCode), c.loads);
    store_slot(8, *s);
    fill_pattern(&data_->current, 41);
    const Bytes current = bytes_of(data_->current);
    host_.calls.clear();
    const int result = data_->load_slot(8);
    if (c.loads) {
      EXPECT_GT(result, 0);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(bytes_of(data_->current), current);
      EXPECT_TRUE(host_.calls.empty());
    }
  }
}

TEST_F(SaveDataTest, NoScenarioLoadedMeansNoSlotLoads) {
  auto s = std::make_unique<GameState>();
  make_loadable(s.get(), 50);
  store_slot(1, *s);
  host_.code = 0;
  EXPECT_EQ(data_->load_slot(1), -1);
  // A code of 12 bytes is all header: resume position 0 stands for 12, which is already past the
  // last byte.
  host_.code = 12;
  s->resume_position = 0;
  // With a depth of 0 no return offset is checked, so the resume position remains as the reason
  // for the refusal.
  s->call_depth = 0;
  store_slot(1, *s);
  EXPECT_EQ(data_->load_slot(1), -1);
}

}  // namespace
