// The define data: the game's fixed tables beside the scenario. The CG names (their order is the
// order of the CG-seen flags and of the CG gallery), the animated parts of pictures (eye blinks,
// lip flaps in speaker groups, full animations in picture groups), the eye-blink timing,
// recollection texts, system messages, flow-chart points and texts, the language number and the
// image parts the scenario compiler must not report as unreferenced. Aliases are not kept here:
// they go into the Scenario's alias table.
//
// The developer writes "<base>.txt"; the compiling launches turn it into "<base>.dat" (scrambled):
// records back to back, each a little-endian u32 type and its payload (see DefineRecord). Every
// start reads the .dat into one DefineData (g_define_data) before the scenario is loaded; the
// tables are read-only afterwards. GUI thread only.
//
// Bounds: every index and every text is checked against its table, when compiling (the refused
// command gets a compile.log line and no record) and when reading the .dat, which is outside input
// (a refused record is skipped whole). Nothing is ever cut or written outside its table.
#pragma once
#include <cstddef>

#include "core/file.h"
#include "core/scrambler.h"
#include "core/string.h"
#include "core/text_reader.h"
#include "core/types.h"
#include "scenario/launch.h"

class GameOverlay;
class RasterSurface;
class Scenario;

// One animated part as the file stores it (512 bytes, little-endian). The meaning of the twelve
// parameters is the overlay's; the define text writes p0..p3, p6, p7 for blinks and lip flaps and
// p0..p3, p6..p11 (and p4, p5 with the alpha form) for full animations.
struct AnimePartRecord {
  char name[260];        // part (image) name, NUL-terminated: the lookup key
  char group_name[200];  // lip flaps: the name of their speaker group; else empty
  i32 params[12];
  i32 group_index;  // full animations: the record's place within its group (set when read)
};
static_assert(sizeof(AnimePartRecord) == 512);
static_assert(offsetof(AnimePartRecord, name) == 0);
static_assert(offsetof(AnimePartRecord, group_name) == 260);
static_assert(offsetof(AnimePartRecord, params) == 460);
static_assert(offsetof(AnimePartRecord, group_index) == 508);

// Record types of the compiled define file.
namespace define_record {
inline constexpr u32 kCgName = 2;          // u32 index, name
inline constexpr u32 kMepachi = 3;         // AnimePartRecord (eye blink)
inline constexpr u32 kMepachiTime = 4;     // 3 x u32
inline constexpr u32 kDebugCgList = 5;     // nothing
inline constexpr u32 kKutiAnime = 6;       // AnimePartRecord (lip flap)
inline constexpr u32 kKutiGroup = 7;       // u32 group, name
inline constexpr u32 kFullGroup = 8;       // u32 group, name
inline constexpr u32 kFullAnime = 9;       // AnimePartRecord (full animation)
inline constexpr u32 kLanguage = 10;       // u32
inline constexpr u32 kFlowPoint = 11;      // u32 n, u32 a, u32 b, u32 c
inline constexpr u32 kFlowText = 12;       // u32 n, 3 texts
inline constexpr u32 kAlias = 13;          // 50 bytes: name[40], value[10], each NUL-terminated
inline constexpr u32 kMemoryText = 14;     // u32 n, 2 texts
inline constexpr u32 kSystemMessage = 16;  // u32 n, text
}  // namespace define_record

struct FlowPoint {
  i32 a;
  i32 b;
  i32 c;
  i32 kind;  // 5, 6, 7 for c = 0, 1, 2; else 0
  u8 set;    // 1 once a point of this number was read
};

struct FlowText {
  char t1[80];
  char t2[300];
  char t3[81];
};

class DefineData {
 public:
  static constexpr int kCgNames = 600;
  static constexpr int kRecords = 300;  // per kind: blinks, lip flaps, full animations
  static constexpr int kKutiGroups = 20;
  static constexpr int kFullGroups = 500;
  static constexpr int kGroupMembers = 50;
  static constexpr int kMemoryTexts = 100;
  static constexpr int kSystemMessages = 10;
  static constexpr int kSystemParts = 100;
  static constexpr int kFlowEntries = 500;

  static constexpr int kNameSize = 260;  // record names, CG names, full group names, system parts
  static constexpr int kKutiGroupNameSize = 120;
  static constexpr int kMemoryTextSize = 400;
  static constexpr int kSystemMessageSize = 270;

  // Launch numbers that compile the define text first; kLaunchCompileDefine ends after it.
  static constexpr int kLaunchCompileOnly = launch::kCompileOnly;
  static constexpr int kLaunchCompileAndPlay = launch::kCompileAndPlay;
  static constexpr int kLaunchCompileDefine = launch::kCompileDefine;

  // Aliases go to g_scenario, boxes and the base folder through its host; animations are started
  // on g_overlay.
  DefineData();
  // The same with other objects (tests); neither is owned, and both must outlive this one.
  DefineData(Scenario* scenario, GameOverlay* overlay);
  DefineData(const DefineData&) = delete;
  DefineData& operator=(const DefineData&) = delete;
  virtual ~DefineData();

  // Reads "<base folder><base_name>.dat" into the tables, compiling "<base_name>.txt" first in the
  // launches 2, 3 and 4 when it exists. 1 on success, also when there is no define data (a missing
  // .dat or one that cannot be unscrambled leaves the tables empty). 0 for a null name, a compile
  // that failed, and always after compiling in launch 4 (that launch ends there).
  int load(const char* base_name, int launch);
  // After load answered 0: true when that was launch 4 ending after a compile that succeeded.
  bool ended_after_compile() const { return ended_after_compile_; }
  // Compiles the text held by the reader into "<base_name>.dat" under its bare name, in the
  // current folder (start-up makes it the base folder). 1, or 0 when the file could not be
  // written or a token overran the reader's bound (a text whose closing quote is missing).
  int compile_text(const char* base_name = "rusk_define");
  // Reads the records of the buffer (the unscrambled file) into the tables, then frees it. The
  // tables start empty; refused records are skipped and counted in refused_records().
  void parse();
  // parse() on a copy of a plain (unscrambled) image.
  void parse_bytes(const u8* data, u32 size);
  ScriptTextReader& reader() { return reader_; }

  // Lookups; names compare without regard to case. Records of the counted entries only; an empty
  // or null name finds nothing.
  const AnimePartRecord* find_mepachi(const char* name) const;
  const AnimePartRecord* find_kuti(const char* name) const;
  const AnimePartRecord* find_kuti_in_group(const char* name, const char* group) const;
  // The full animation named name whose place within its group is index.
  const AnimePartRecord* find_full_anime(int index, const char* name) const;
  int find_cg_index(const char* name) const;   // 0..599, or -1
  int is_system_part(const char* name) const;  // 1 or 0

  // Starts the lip flap of the parts on the scene that belong to the speaker's groups: at most
  // one per character slot, then each matching background part. Mouths running before are
  // stopped first; an empty speaker (a monologue line) starts nothing.
  void start_kuti_for_speaker(const char* speaker);
  // Starts the full animations of the picture groups named name on surface (slot i shows the
  // record whose group index is i). Full animations running before are stopped first.
  void start_full_group(const char* name, RasterSurface* surface);

  // The tables.
  const String& cg_name(int i) const;  // empty outside 0..599
  int cg_name_count() const { return cg_name_count_; }
  int mepachi_count() const { return mepachi_count_; }
  int kuti_count() const { return kuti_count_; }
  int full_count() const { return full_count_; }
  const AnimePartRecord& mepachi(int i) const { return mepachi_[clamp_record(i)]; }
  const AnimePartRecord& kuti(int i) const { return kuti_[clamp_record(i)]; }
  const AnimePartRecord& full(int i) const { return full_[clamp_record(i)]; }
  int current_kuti_group() const { return current_kuti_group_; }
  int current_full_group() const { return current_full_group_; }
  const char* kuti_group_name(int g) const;
  const char* full_group_name(int g) const;
  int kuti_member_count(int g) const;
  int full_member_count(int g) const;
  // Member m of a group: the name of its record, in reading order ("" outside the group).
  const char* kuti_member(int g, int m) const;
  const char* full_member(int g, int m) const;
  // The eye-blink timing; the overlay keeps this pointer for the whole run.
  const i32* mepachi_time() const { return mepachi_time_; }
  // The overlay's eye-blink timing writes through this (the script's SetMepachiTime).
  i32* mepachi_time() { return mepachi_time_; }
  int debug_cg_list() const { return debug_cg_list_; }
  int language() const { return language_; }
  int memory_text_count() const { return memory_text_count_; }
  const char* memory_text(int which, int n) const;  // which 0 or 1; "" outside the table
  const char* system_message(int n) const;          // "" outside 0..9
  int system_part_count() const { return system_part_count_; }
  const char* system_part(int i) const;
  const FlowPoint& flow_point(int n) const;
  const FlowText& flow_text(int n) const;
  // Records the last parse refused (bad index, full table, overlong or unterminated text, a
  // record cut off by the end of the data).
  int refused_records() const { return refused_records_; }

 private:
  struct Compiler;
  struct Parser;
  friend struct Compiler;
  friend struct Parser;

  static int clamp_record(int i) { return i < 0 || i >= kRecords ? 0 : i; }
  void clear_tables();
  void reset_system_parts();

  Scenario* scenario_;
  GameOverlay* overlay_;
  ScriptTextReader reader_;
  BinaryBuffer buffer_;
  BufferScrambler scrambler_;

  String cg_names_[kCgNames];
  int cg_name_count_ = 0;
  AnimePartRecord mepachi_[kRecords];
  int mepachi_count_ = 0;
  int memory_text_count_ = 0;
  i32 mepachi_time_[3] = {};
  int debug_cg_list_ = 0;

  AnimePartRecord kuti_[kRecords];
  int kuti_count_ = 0;
  int current_kuti_group_ = 0;  // -1 after a refused group: its parts are refused too
  int kuti_member_count_[kKutiGroups] = {};
  i16 kuti_members_[kKutiGroups][kGroupMembers] = {};  // indices into kuti_, in reading order
  char kuti_group_names_[kKutiGroups][kKutiGroupNameSize] = {};

  AnimePartRecord full_[kRecords];
  int full_count_ = 0;
  int current_full_group_ = 0;  // -1 after a refused group
  int full_member_count_[kFullGroups] = {};
  i16 full_members_[kFullGroups][kGroupMembers] = {};  // indices into full_
  char full_group_names_[kFullGroups][kNameSize] = {};

  char memory_texts_[2][kMemoryTexts][kMemoryTextSize] = {};
  char system_messages_[kSystemMessages][kSystemMessageSize] = {};
  char system_parts_[kSystemParts][kNameSize] = {};
  int system_part_count_ = 0;
  int language_ = 0;
  FlowPoint flow_points_[kFlowEntries] = {};
  FlowText flow_texts_[kFlowEntries] = {};

  int refused_records_ = 0;
  bool ended_after_compile_ = false;
};

extern DefineData g_define_data;
