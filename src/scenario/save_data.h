// The current game and the 100 save slots with their file "rusk_save.sav" in the base folder: a
// ScrambleHeader followed by the 100 slot records (3,136,000 bytes) scrambled as one buffer.
//
// Memory is what the save screen shows; the file follows it on every save. A save that could not
// be written leaves the old file and the slot as they were and says so. A file that cannot be read
// gives 100 empty slots, is moved aside under another name so that no later save overwrites it,
// and is told once. Loading a slot reads the file again and restores from that copy, after
// checking every position, count and name the rest of the program would take from it.
// GUI thread only.
#pragma once
#include "core/rect.h"
#include "core/scrambler.h"
#include "core/string.h"
#include "core/types.h"
#include "scenario/game_state.h"

// What loading a game asks of the rest of the program, one call per step, in the order the load
// makes them; also where the save file lives and how problems are told. The program installs its own
// the application's objects; tests install recording ones.
class SaveHost {
 public:
  virtual ~SaveHost() = default;

  // Folder of the save file (CP932 engine path ending in '\'; empty: the current folder), the
  // file's name, and the caption of the boxes (the window title).
  virtual const char* base_folder() const = 0;
  virtual const char* file_name() const = 0;
  virtual const char* title() const = 0;
  virtual void message_box(const char* text, const char* caption) = 0;
  // End of the instructions of the loaded compiled scenario (0 when none is loaded): script
  // positions of a slot must lie below it.
  virtual u32 code_size() const = 0;

  virtual void clear_backlog() = 0;
  virtual void stop_bgm() = 0;
  virtual void play_bgm(int track, int loop) = 0;
  // Sound field of the flag viewer: 0 the music track, 1..12 the ambient channels.
  virtual void set_sound_text(int field, const char* text) = 0;
  virtual void set_current_scene_mode(int mode) = 0;
  virtual void restore_scene() = 0;
  virtual void play_se(const char* name, int loop) = 0;
  virtual void stop_se_a() = 0;
  virtual void stop_se_b() = 0;
  virtual void play_ambient(const char* name, int handle) = 0;
  virtual void stop_channel(int handle) = 0;
  virtual void forget_wait_cursor() = 0;
  // On the game screen (scene 3), whatever screen is current.
  virtual void set_game_scene_mode(int mode) = 0;
  virtual void set_game_scene_shown_entry(int entry) = 0;
  virtual void init_movies() = 0;
  virtual void play_scene_movie(const char* name, const Rect& rect, int slot) = 0;
  virtual void close_select_menu() = 0;
  virtual void reset_current_hover() = 0;
  virtual void jump(u32 offset) = 0;
  virtual void run() = 0;
  virtual int debug_mode() const = 0;
  virtual void refresh_local_flags() = 0;
  virtual void refresh_global_flags() = 0;
};

// The host before the program installs its own, and a base for tests and tools: the save file under
// its bare name in the current folder, no code loaded, nothing told, every step of a load ignored.
class QuietSaveHost : public SaveHost {
 public:
  const char* base_folder() const override { return ""; }
  const char* file_name() const override;  // SaveData::kFileName
  const char* title() const override { return ""; }
  void message_box(const char*, const char*) override {}
  u32 code_size() const override { return 0; }
  void clear_backlog() override {}
  void stop_bgm() override {}
  void play_bgm(int, int) override {}
  void set_sound_text(int, const char*) override {}
  void set_current_scene_mode(int) override {}
  void restore_scene() override {}
  void play_se(const char*, int) override {}
  void stop_se_a() override {}
  void stop_se_b() override {}
  void play_ambient(const char*, int) override {}
  void stop_channel(int) override {}
  void forget_wait_cursor() override {}
  void set_game_scene_mode(int) override {}
  void set_game_scene_shown_entry(int) override {}
  void init_movies() override {}
  void play_scene_movie(const char*, const Rect&, int) override {}
  void close_select_menu() override {}
  void reset_current_hover() override {}
  void jump(u32) override {}
  void run() override {}
  int debug_mode() const override { return 0; }
  void refresh_local_flags() override {}
  void refresh_global_flags() override {}
};

class SaveData {
 public:
  static constexpr int kSlotCount = 100;
  static constexpr int kFirstQuickSlot = 90;  // slots 90..99 also bring back their looping movie
  static constexpr u32 kSlotBytes = kSlotCount * GameState::kSize;    // 3,136,000
  static constexpr u32 kFileSize = kSlotBytes + kScrambleHeaderSize;  // 3,136,020
  static constexpr char kFileName[] = "rusk_save.sav";
  // Handle of ambient channel 1; channel c plays on kAmbientHandle1 + (c - 1) * kAmbientHandleStep.
  static constexpr int kAmbientHandle1 = 0x50000;
  static constexpr int kAmbientHandleStep = 0x10000;

  SaveData();
  SaveData(const SaveData&) = delete;
  SaveData& operator=(const SaveData&) = delete;
  virtual ~SaveData();

  // Not owned; null restores the built-in quiet host (the save file in the current folder; no
  // boxes, nothing else happens).
  void set_host(SaveHost* host);
  SaveHost& host() const { return *host_; }

  // A new game: the current state zeroed, full animations on.
  void clear_current();
  // Slot n (0..99) zeroed with full animations on: 1; any other n: 0. The file is not written.
  int clear_slot(int n);
  // Stamps the current state with the local time, copies it into slot n (0..99) marked in use and
  // writes the file. 1 when the file was written; 0 for another n, or when the file could not be
  // written (the slot and the file are left as they were).
  int save_slot(int n);
  // Reads the file again and, when slot n (0..99) is in use there and passes the checks of
  // slot_usable, copies it into the current state: 1. Otherwise 0 and the current state is kept.
  int slot_to_current(int n);
  // Loads slot n: the current state from the file's copy of the slot, then the backlog cleared,
  // the music, scene, looping sounds, ambient channels, game-screen mode and (slots 90..99) the
  // looping movie restored, and the script resumed (see plan_resume). -1 for n outside 0..99, a
  // slot not in use, a file that cannot be read again or a slot that fails the checks: nothing
  // has changed then. Else the plan's result, 1 or 2.
  int load_slot(int n);
  // Writes the 100 slots. 1 on success; 0 when the file could not be written (the old file is left
  // as it was; told once, and again only after a later write succeeded) or when writing is refused
  // because an unreadable file could not be moved aside.
  int write_file();
  // Reads the 100 slots from the file. 1 when it was read (every text is then terminated within
  // its field). No file: 0 and the slots left as they were, silently. A file that cannot be read
  // or has not exactly kFileSize bytes: 0 and 100 empty slots; it is moved to "rusk_save.sav.bad"
  // (or ".bad2" ... ".bad99") and told once; when it cannot be moved, writing is refused for the rest
  // of the run so that it survives.
  int read_file();
  // The step of read_file after the unscramble: takes the 100 slots from the plain file contents.
  // Exactly kSlotBytes: 1, every text then terminated within its field. Any other size: 0 and 100
  // empty slots (nothing is told).
  int read_plain(const u8* plain, u32 n);

  // The checks a slot passes before it is loaded: in use, the track within 0..99, the resume
  // target and the return offsets of the call stack (up to its depth) inside the code after the
  // header, the flag log count within 0..800, every text terminated within its field.
  static bool slot_usable(const GameState& state, u32 code_size);

  // base folder + file name.
  void file_path(String* out) const;
  [[nodiscard]] StatusCode last_write_status() const { return last_write_status_; }
  bool writes_refused() const { return writes_refused_; }

  GameState current;
  GameState slots[kSlotCount];
  BufferScrambler scrambler;

 private:
  void clear_all_slots();

  SaveHost* host_;
  GameState previous_slot_;  // a slot's contents while a save of it is being written
  StatusCode last_write_status_ = status::kOk;
  bool write_failure_told_ = false;
  bool writes_refused_ = false;
};

extern SaveData g_save_data;
