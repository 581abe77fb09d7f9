#include "scenario/save_data.h"

#include <cstring>

#include "core/file.h"
#include "core/data_file.h"
#include "core/system_texts.h"
#include "platform/file.h"
#include "platform/system.h"
#include "scenario/compiled_scenario.h"

namespace {

using save_text::kTextKeptAs;
using save_text::kTextNotKept;
using save_text::kTextUnreadable;
using save_text::kTextWriteFailed;

// Suffix of the name an unreadable save file is kept under; numbered from the second one on.

// Game-screen modes the load sets.
constexpr int kGameModeNormal = 1;
constexpr int kGameModeLoaded = 17;

bool slot_ok(int n) { return n >= 0 && n < SaveData::kSlotCount; }

void terminate(char* field, std::size_t size) { field[size - 1] = '\0'; }

bool terminated(const char* field, std::size_t size) { return std::memchr(field, '\0', size) != nullptr; }

// Applies f(field, size) to every text field of the record.
template <typename State, typename F>
bool each_text(State& s, F f) {
  bool all = true;
  all &= f(s.save_title, sizeof s.save_title);
  all &= f(s.save_memo, sizeof s.save_memo);
  all &= f(s.save_comment, sizeof s.save_comment);
  all &= f(s.background_name, sizeof s.background_name);
  for (auto& name : s.layer_name) all &= f(name, sizeof name);
  all &= f(s.loop_se_name, sizeof s.loop_se_name);
  for (auto& name : s.ambient_names) all &= f(name, sizeof name);
  for (auto& name : s.cg_load_names) all &= f(name, sizeof name);
  all &= f(s.loop_movie_name, sizeof s.loop_movie_name);
  for (auto& var : s.string_vars) all &= f(var, sizeof var);
  return all;
}

bool in_code(u32 position, u32 code_size) { return position >= compiled::kCodeStart && position < code_size; }

void decimal(int v, char out[12]) {
  char digits[12];
  int n = 0;
  unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  int k = 0;
  if (v < 0) out[k++] = '-';
  while (n > 0) out[k++] = digits[--n];
  out[k] = '\0';
}

}  // namespace

// ---- GameState ------------------------------------------------------------------------------

void GameState::terminate_texts() {
  each_text(*this, [](char* field, std::size_t size) {
    terminate(field, size);
    return true;
  });
}

bool GameState::texts_terminated() const {
  return each_text(*this, [](const char* field, std::size_t size) { return terminated(field, size); });
}

ResumePlan plan_resume(const GameState& s) {
  const u32 r = s.resume_position;
  const u32 target = r == 0 ? compiled::kCodeStart : r;
  if (s.trainer_pending == 1) return {target, 2, false};
  if (s.op_position != r && r != 0) return {target, 1, false};
  return {target, 2, true};
}

// ---- SaveData -------------------------------------------------------------------------------

const char* QuietSaveHost::file_name() const { return SaveData::kFileName; }

namespace {

SaveHost& quiet_save_host() {
  static QuietSaveHost host;
  return host;
}

}  // namespace

SaveData::SaveData() : host_(&quiet_save_host()) {
  std::memset(&current, 0, sizeof current);
  clear_all_slots();
  std::memset(&previous_slot_, 0, sizeof previous_slot_);
}

SaveData::~SaveData() = default;

void SaveData::set_host(SaveHost* host) { host_ = host ? host : &quiet_save_host(); }

void SaveData::clear_all_slots() { std::memset(slots, 0, sizeof slots); }

void SaveData::clear_current() {
  std::memset(&current, 0, sizeof current);
  current.full_anim_on = 1;
}

int SaveData::clear_slot(int n) {
  if (!slot_ok(n)) return 0;
  std::memset(&slots[n], 0, sizeof slots[n]);
  slots[n].full_anim_on = 1;
  return 1;
}

int SaveData::save_slot(int n) {
  if (!slot_ok(n)) return 0;
  const plat::LocalTime now = plat::local_time();
  current.save_year = now.year;
  current.save_month = static_cast<u8>(now.month);
  current.save_day = static_cast<u8>(now.day);
  current.save_hour = static_cast<u8>(now.hour);
  current.save_minute = static_cast<u8>(now.minute);
  // The slot takes the new save only when the file does too, so that the save screen never shows
  // a save that is not on the disk.
  std::memcpy(&previous_slot_, &slots[n], sizeof previous_slot_);
  std::memcpy(&slots[n], &current, sizeof current);
  slots[n].in_use = 1;
  if (!write_file()) {
    std::memcpy(&slots[n], &previous_slot_, sizeof previous_slot_);
    return 0;
  }
  return 1;
}

bool SaveData::slot_usable(const GameState& s, u32 code_size) {
  if (s.in_use != 1) return false;
  if (s.bgm_track > GameState::kTrackMax) return false;
  if (!in_code(plan_resume(s).target, code_size)) return false;
  // Deeper calls than the stack holds kept no return offset (the interpreter refuses to return
  // from them), so only the stored entries are positions.
  const int depth = s.call_depth < GameState::kReturnStackSize ? s.call_depth : GameState::kReturnStackSize;
  for (int i = 0; i < depth; ++i) {
    if (!in_code(s.return_stack[i], code_size)) return false;
  }
  if (s.system_flag_log_count < 0 || s.system_flag_log_count > GameState::kFlagLogSize) return false;
  return s.texts_terminated();
}

int SaveData::slot_to_current(int n) {
  if (!slot_ok(n)) return 0;
  if (!read_file()) return 0;
  if (!slot_usable(slots[n], host_->code_size())) return 0;
  std::memcpy(&current, &slots[n], sizeof current);
  return 1;
}

int SaveData::load_slot(int n) {
  if (!slot_ok(n) || slots[n].in_use != 1) return -1;
  // Only a slot that the file still holds and that passes the checks replaces the current game;
  // otherwise nothing at all changes.
  if (!slot_to_current(n)) return -1;
  SaveHost& h = *host_;
  const GameState& s = slots[n];

  h.clear_backlog();

  char text[12];
  current.bgm_track = 0;
  h.stop_bgm();
  h.play_bgm(s.bgm_track, 1);
  decimal(s.bgm_track, text);
  h.set_sound_text(0, text);

  // The current screen (the save screen when loading from it) takes this as the screen to return to.
  h.set_current_scene_mode(kGameModeLoaded);
  h.restore_scene();

  if (s.loop_se_name[0] != '\0') {
    h.play_se(s.loop_se_name, 1);
  } else {
    h.stop_se_a();
    h.stop_se_b();
  }

  for (int channel = 1; channel <= GameState::kAmbientChannels; ++channel) {
    const char* name = s.ambient_names[channel - 1];
    const int handle = kAmbientHandle1 + (channel - 1) * kAmbientHandleStep;
    if (name[0] != '\0') {
      h.play_ambient(name, handle);
      h.set_sound_text(channel, name);
    } else {
      h.stop_channel(handle);
      h.set_sound_text(channel, " ");
    }
  }

  h.forget_wait_cursor();
  h.set_game_scene_mode(kGameModeNormal);
  h.set_game_scene_shown_entry(0);

  if (n >= kFirstQuickSlot && s.loop_movie_name[0] != '\0') {
    h.init_movies();
    const SavedRect& r = s.loop_movie_rect;
    h.play_scene_movie(s.loop_movie_name, Rect{r.left, r.top, r.right, r.bottom}, 0);
  }

  const ResumePlan plan = plan_resume(s);
  if (plan.close_menu) {
    h.close_select_menu();
    h.reset_current_hover();
  }
  h.jump(plan.target);
  h.run();

  if (h.debug_mode() == 1) h.refresh_local_flags();
  h.refresh_global_flags();
  return plan.result;
}

void SaveData::file_path(String* out) const {
  if (!out) return;
  out->assign(host_->base_folder());
  out->append(host_->file_name());
}

int SaveData::write_file() {
  if (writes_refused_) {
    // The unreadable file still lies where the new one would go; that was told when it was read.
    last_write_status_ = status::kBadState;
    return 0;
  }
  String path;
  file_path(&path);
  const StatusCode st = save_scrambled_file(scrambler, slots, kSlotBytes, path.c_str());
  if (st != status::kOk) {
    last_write_status_ = st;
    if (!write_failure_told_) {
      write_failure_told_ = true;
      host_->message_box(kTextWriteFailed, host_->title());
    }
    return 0;
  }
  last_write_status_ = status::kOk;
  write_failure_told_ = false;
  return 1;
}

int SaveData::read_file() {
  String path;
  file_path(&path);
  // No file: no saves yet, or the file went away during play; the slots in memory stay as they
  // are, silently (at start-up they are empty).
  if (path.c_str() == nullptr || !plat::file_exists(path.c_str())) return 0;
  clear_all_slots();

  // A file that exists but cannot be opened or sized counts as unreadable (kept aside below), and
  // only a file of exactly the right size is loaded: a huge one never becomes a huge allocation.
  u32 size = 0;
  StatusCode st = probe_file_size(path.c_str(), &size);
  if (st == status::kOk && size != kFileSize) st = status::kBadRecordSize;

  BinaryBuffer file;
  BinaryBuffer plain;
  if (st == status::kOk) st = file.load_file(path.c_str(), kFileSize);
  if (st == status::kOk) st = scrambler.unscramble_buffer(&file, &plain);
  if (st == status::kOk && !read_plain(plain.data(), plain.buffer_size())) st = status::kBadRecordSize;

  if (st != status::kOk) {
    String text;
    if (!keep_unreadable_file(path, kTextUnreadable, kTextKeptAs, kTextNotKept, &text)) {
      if (writes_refused_) return 0;  // the same file again: told already
      writes_refused_ = true;
    }
    host_->message_box(text.c_str() ? text.c_str() : kTextUnreadable, host_->title());
    return 0;
  }

  return 1;
}

int SaveData::read_plain(const u8* plain, u32 n) {
  if (plain == nullptr || n != kSlotBytes) {
    clear_all_slots();
    return 0;
  }
  std::memcpy(slots, plain, kSlotBytes);
  // Outside input: every reader of a text may rely on its NUL within the field.
  for (GameState& slot : slots) slot.terminate_texts();
  return 1;
}
