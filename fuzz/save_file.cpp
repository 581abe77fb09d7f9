// Reads fuzzed save files. The first input byte picks how the rest becomes the input:
//   0: the rest is the file as it stands (header and scrambled bytes), read from the disk;
//   1: bytes 1..3 pick a slot and an offset in it, the rest is written over 100 empty slots from
//      there, and the plain contents are taken as an unscrambled file would give them;
//   2: as 1, and the chosen slot is marked in use, so that most inputs reach the load checks.
// (Whole scrambled files of three megabytes are too slow to build per input under the fuzzer's
// instrumentation; the scrambler has its own target, and the load sequence its unit tests.)
// Checks: a file that is not read leaves 100 empty slots and is told exactly once; plain contents
// leave every text terminated within its field and bytes elsewhere as they were; a slot that
// passes the load checks resumes inside the code with its names, track and call stack bounded.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "scratch_folder.h"
#include "scenario/compiled_scenario.h"
#include "scenario/save_data.h"

namespace {

constexpr u32 kCodeSize = 4096;

void check(bool ok) {
  if (!ok) std::abort();
}

// Only the file's place and the boxes matter to the reader.
class InertHost : public QuietSaveHost {
 public:
  const char* base_folder() const override { return folder.c_str(); }
  const char* title() const override { return "title"; }
  void message_box(const char*, const char*) override { ++boxes; }
  u32 code_size() const override { return kCodeSize; }

  std::string folder;
  int boxes = 0;
};

// Slots that are not empty, so that a refused file visibly empties them.
void make_loadable_noise(SaveData* save) {
  for (GameState& s : save->slots) {
    s.in_use = 1;
    s.resume_position = 640;
  }
}

InertHost g_host;
std::filesystem::path g_folder;
GameState* g_plain = nullptr;  // 100 records
SaveData* g_save = nullptr;    // one object for every input: reading replaces all its slots

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = fuzz_support::scratch_folder("save_file");
  g_host.folder = g_folder.string() + "/";
  static GameState plain[SaveData::kSlotCount];
  g_plain = plain;
  static SaveData save;
  save.set_host(&g_host);
  g_save = &save;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  SaveData* save = g_save;
  g_host.boxes = 0;

  if (mode == 0) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(g_folder, ec))
      std::filesystem::remove_all(e.path(), ec);
    {
      std::ofstream out(g_folder / SaveData::kFileName, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    make_loadable_noise(save);
    const int read = save->read_file();
    // Inputs are far shorter than a save file: never read, always told, always empty slots.
    check(read == 0);
    check(g_host.boxes == 1);
    for (const GameState& s : save->slots) check(s.in_use == 0 && s.resume_position == 0);
    return 0;
  }

  if (size < 4) return 0;
  const int slot = data[1] % SaveData::kSlotCount;
  const u32 offset = static_cast<u32>(data[2] | (data[3] << 8)) % GameState::kSize;
  std::memset(g_plain, 0, SaveData::kSlotBytes);
  u8* bytes = reinterpret_cast<u8*>(g_plain);
  const u32 start = static_cast<u32>(slot) * GameState::kSize + offset;
  u32 n = static_cast<u32>(size - 4);
  if (n > SaveData::kSlotBytes - start) n = SaveData::kSlotBytes - start;
  std::memcpy(bytes + start, data + 4, n);
  if (mode == 2) g_plain[slot].in_use = 1;

  // A size other than the 100 records is refused.
  check(save->read_plain(bytes, SaveData::kSlotBytes - 1 - (n % 2)) == 0);
  check(save->read_plain(bytes, SaveData::kSlotBytes) == 1);
  check(g_host.boxes == 0);
  for (const GameState& s : save->slots) check(s.texts_terminated());
  const GameState& s = save->slots[slot];
  check(std::memcmp(&s.op_position, &g_plain[slot].op_position,
                    offsetof(GameState, background_name) - offsetof(GameState, op_position)) == 0);

  if (!SaveData::slot_usable(s, kCodeSize)) return 0;
  check(s.in_use == 1);
  check(s.bgm_track <= GameState::kTrackMax);
  const ResumePlan plan = plan_resume(s);
  check(plan.target >= compiled::kCodeStart && plan.target < kCodeSize);
  check(plan.result == 1 || plan.result == 2);
  const int depth = s.call_depth < GameState::kReturnStackSize ? s.call_depth : GameState::kReturnStackSize;
  for (int i = 0; i < depth; ++i)
    check(s.return_stack[i] >= compiled::kCodeStart && s.return_stack[i] < kCodeSize);
  check(s.system_flag_log_count >= 0 && s.system_flag_log_count <= GameState::kFlagLogSize);
  for (const auto& name : s.ambient_names) check(std::strlen(name) < GameState::kNameSize);
  check(std::strlen(s.loop_movie_name) < GameState::kNameSize);
  return 0;
}
