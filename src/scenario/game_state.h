// The record of one game in progress: everything a saved game brings back (script position and
// call stack, scene layers, sounds, flags, string variables, the captions the save screen shows).
// The current game (g_game_state) is read and written directly by the interpreter, the screens,
// the overlay, the message window and the sound front end; each save slot holds a copy.
//
// The record is a file format: the save file stores it unchanged, so every field stands at a fixed
// offset, in little-endian order, with the reserved bytes zero. Texts are NUL-terminated CP932
// within their fields. Script positions are code offsets of the compiled scenario.
// GUI thread only.
#pragma once
#include <bit>
#include <cstddef>
#include <type_traits>

#include "core/types.h"

// A rectangle as the record stores it: window pixels, right and bottom exclusive.
struct SavedRect {
  i32 left;
  i32 top;
  i32 right;
  i32 bottom;
};
static_assert(sizeof(SavedRect) == 16);

struct GameState {
  static constexpr u32 kSize = 31360;
  static constexpr int kTitleSize = 141;
  static constexpr int kMemoSize = 101;
  static constexpr int kCommentSize = 602;
  static constexpr int kReturnStackSize = 10;  // Gosub returns kept; deeper calls keep none
  static constexpr int kNameSize = 260;        // file names of pictures, sounds and movies
  static constexpr int kLayerCount = 20;
  static constexpr int kLayerNameSize = 20;   // kind 12 keeps red, green, blue bytes here
  static constexpr int kSoundNameCount = 20;  // entries 0..11 are ambient channels 1..12
  static constexpr int kAmbientChannels = 12;
  static constexpr int kCgLoadCount = 20;
  static constexpr int kLocalFlagCount = 800;
  static constexpr int kStringVarCount = 121;
  static constexpr int kStringVarSize = 101;
  static constexpr int kFlagLogSize = 800;
  static constexpr int kTrackMax = 99;  // music tracks "00".."99"; 0 = no music

  u8 reserved_head[31];
  u8 in_use;  // 1: the save slot holds a save (set on the slot only)
  u8 reserved_stamp[2];
  u16 save_year;                // local date and time of the save
  u8 save_month;                // 1..12
  u8 save_day;                  // 1..31
  u8 save_hour;                 // 0..23
  u8 save_minute;               // 0..59
  char save_title[kTitleSize];  // the two caption texts of the save screen
  char save_memo[kMemoSize];
  char save_comment[kCommentSize];  // speaker and text of the latest message line, or the choice note
  u32 op_position;                  // the instruction being executed; 0 while a choice is offered
  u32 resume_position;              // the latest message line or choice: a loaded game resumes there
  u8 bgm_track;                     // current music track, 0 none
  u8 call_depth;                    // Gosub depth; above 10 only after the overflow message
  u8 reserved_call[2];
  u32 return_stack[kReturnStackSize];
  u8 trainer_pending;               // 1 right after Trainer
  char background_name[kNameSize];  // empty: no background picture
  u8 background_is_fill;            // 1: the background is a colour fill
  u8 layer_kind[kLayerCount];
  u8 reserved_layers[2];
  i32 layer_x[kLayerCount];  // left x of each layer record
  i32 layer_y[kLayerCount];  // top y
  char layer_name[kLayerCount][kLayerNameSize];
  i32 env_effect;                // running particle effect type, 0 none
  char loop_se_name[kNameSize];  // looping sound effect, empty for none
  char ambient_names[kSoundNameCount][kNameSize];
  char cg_load_names[kCgLoadCount][kNameSize];
  char loop_movie_name[kNameSize];  // looping scene movie, empty for none
  SavedRect loop_movie_rect;        // its rectangle
  i32 color_mode;                   // 0 none, 1 dark (multiply), 2 light (screen), 3 sepia, 4 mono
  u8 color_red;                     // the colour of the colour mode
  u8 color_green;
  u8 color_blue;
  u8 reserved_color;
  i32 local_flags[kLocalFlagCount];
  char string_vars[kStringVarCount][kStringVarSize];
  u8 reserved_vars[3];
  i32 full_anim_on;                   // 1: full character animations are drawn (every clear sets it)
  i32 system_flag_log[kFlagLogSize];  // system flag numbers set during this game
  i32 system_flag_log_count;

  // The last byte of every text field := NUL, so that each text ends within its field.
  void terminate_texts();
  // True when every text field holds its NUL.
  bool texts_terminated() const;
};

// The record is stored as the bytes of this struct: the host must be little-endian and the
// compiler must place every field where the file has it (every multi-byte field is naturally
// aligned, so no packing is needed).
static_assert(std::endian::native == std::endian::little);
static_assert(std::is_standard_layout_v<GameState>);
static_assert(std::is_trivial_v<GameState>);
static_assert(sizeof(GameState) == GameState::kSize);
static_assert(offsetof(GameState, reserved_head) == 0);
static_assert(offsetof(GameState, in_use) == 31);
static_assert(offsetof(GameState, reserved_stamp) == 32);
static_assert(offsetof(GameState, save_year) == 34);
static_assert(offsetof(GameState, save_month) == 36);
static_assert(offsetof(GameState, save_day) == 37);
static_assert(offsetof(GameState, save_hour) == 38);
static_assert(offsetof(GameState, save_minute) == 39);
static_assert(offsetof(GameState, save_title) == 40);
static_assert(offsetof(GameState, save_memo) == 181);
static_assert(offsetof(GameState, save_comment) == 282);
static_assert(offsetof(GameState, op_position) == 884);
static_assert(offsetof(GameState, resume_position) == 888);
static_assert(offsetof(GameState, bgm_track) == 892);
static_assert(offsetof(GameState, call_depth) == 893);
static_assert(offsetof(GameState, reserved_call) == 894);
static_assert(offsetof(GameState, return_stack) == 896);
static_assert(offsetof(GameState, trainer_pending) == 936);
static_assert(offsetof(GameState, background_name) == 937);
static_assert(offsetof(GameState, background_is_fill) == 1197);
static_assert(offsetof(GameState, layer_kind) == 1198);
static_assert(offsetof(GameState, reserved_layers) == 1218);
static_assert(offsetof(GameState, layer_x) == 1220);
static_assert(offsetof(GameState, layer_y) == 1300);
static_assert(offsetof(GameState, layer_name) == 1380);
static_assert(offsetof(GameState, env_effect) == 1780);
static_assert(offsetof(GameState, loop_se_name) == 1784);
static_assert(offsetof(GameState, ambient_names) == 2044);
static_assert(offsetof(GameState, cg_load_names) == 7244);
static_assert(offsetof(GameState, loop_movie_name) == 12444);
static_assert(offsetof(GameState, loop_movie_rect) == 12704);
static_assert(offsetof(GameState, color_mode) == 12720);
static_assert(offsetof(GameState, color_red) == 12724);
static_assert(offsetof(GameState, color_green) == 12725);
static_assert(offsetof(GameState, color_blue) == 12726);
static_assert(offsetof(GameState, reserved_color) == 12727);
static_assert(offsetof(GameState, local_flags) == 12728);
static_assert(offsetof(GameState, string_vars) == 15928);
static_assert(offsetof(GameState, reserved_vars) == 28149);
static_assert(offsetof(GameState, full_anim_on) == 28152);
static_assert(offsetof(GameState, system_flag_log) == 28156);
static_assert(offsetof(GameState, system_flag_log_count) == 31356);

// How a loaded game resumes its script, decided from the saved positions.
struct ResumePlan {
  u32 target;       // where the script continues
  int result;       // what load_slot answers: 1 the wait or choice comes back by itself, 2 shown again
  bool close_menu;  // the choice menu is closed and the hover reset before the run
};

// Right after Trainer: result 2, the menu left as it is. Else a save made while a choice was
// offered (op_position 0), or after its message line during a later wait: result 1. Else (saved on
// the message line itself): the menu is closed, result 2. A resume position of 0 (a save before the
// first message line or choice) would name the file header: that game resumes at the start of the
// code instead, deciding as for 0.
ResumePlan plan_resume(const GameState& state);

// The current game: the first member of g_save_data.
extern GameState& g_game_state;
