// Loads fuzzed settings files. The first input byte picks how the rest becomes the file:
//   0: the rest is the file as it stands (header and scrambled bytes);
//   1: the rest is the start of a plain block, scrambled into a valid file;
//   2: the rest overwrites the end of a default block (font name, animation switches), scrambled.
// Checks: a file that loads leaves a bounded block (font name terminated, reading options in
// range, tracks 0..99, background names within 20 bytes); one that does not leaves the defaults
// and is told exactly once; nothing reads or writes outside its buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "scratch_folder.h"
#include "core/file.h"
#include "core/settings.h"
#include "platform/backend.h"

namespace {

class CountingBackend : public plat::InertBackend {
 public:
  int message_box(const char*, const char*, plat::BoxIcon) override {
    ++boxes;
    return 1;
  }

  int boxes = 0;
};

CountingBackend g_backend;
std::filesystem::path g_folder;
SettingsBlock* g_defaults = nullptr;

void check(bool ok) {
  if (!ok) std::abort();
}

std::string scramble(const std::uint8_t* plain, std::size_t n) {
  BufferScrambler scrambler;
  MemoryFile source, out;
  if (n > 0) {
    check(source.alloc(static_cast<u32>(n)) == status::kOk);
    std::memcpy(source.data(), plain, n);
  }
  check(scrambler.scramble_buffer(&source, &out) == status::kOk);
  return std::string(reinterpret_cast<const char*>(out.data()), out.buffer_size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = fuzz_support::scratch_folder("settings_file");
  plat::set_backend(&g_backend);
  static SystemSettings defaults;
  g_defaults = &defaults.block;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  const std::uint8_t* rest = data + 1;
  const std::size_t n = size - 1;

  std::string file;
  if (mode == 0) {
    file.assign(reinterpret_cast<const char*>(rest), n);
  } else if (mode == 1) {
    file = scramble(rest, n);
  } else {
    auto plain = std::make_unique<SettingsBlock>(*g_defaults);
    const std::size_t take = n < SettingsBlock::kSize ? n : SettingsBlock::kSize;
    std::memcpy(plain->bytes + SettingsBlock::kSize - take, rest, take);
    file = scramble(plain->bytes, SettingsBlock::kSize);
  }

  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(g_folder, ec)) {
    std::filesystem::remove_all(e.path(), ec);
  }
  {
    std::ofstream out(g_folder / SystemSettings::kFileName, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }

  auto settings = std::make_unique<SystemSettings>();
  settings->set_base_folder((g_folder.string() + "/").c_str());
  g_backend.boxes = 0;
  const int loaded = settings->load();
  const SettingsBlock& b = settings->block;

  if (!loaded) {
    check(mode == 0);
    check(std::memcmp(b.bytes, g_defaults->bytes, SettingsBlock::kSize) == 0);
    check(g_backend.boxes == 1);
    return 0;
  }
  check(g_backend.boxes == 0);
  check(b.bytes[SettingsBlock::kSize - 1] == 0);
  check(std::strlen(b.font_name()) < SettingsBlock::kFontNameSize);
  check(b.text_speed() >= SettingsBlock::kTextSpeedMin && b.text_speed() <= SettingsBlock::kTextSpeedMax);
  check(b.auto_wait() >= SettingsBlock::kAutoWaitMin && b.auto_wait() <= SettingsBlock::kAutoWaitMax);
  char name[SettingsBlock::kSceneNameSize + 1];
  for (int i = 0; i < SettingsBlock::kSceneCount; ++i) {
    check(b.scene_bgm(i) >= 0 && b.scene_bgm(i) <= SettingsBlock::kTrackMax);
    check(b.bytes[SettingsBlock::kSceneBgm + i] <= SettingsBlock::kTrackMax);
    check(b.scene_background(i, name, sizeof name) <= SettingsBlock::kSceneNameSize);
  }
  return 0;
}
