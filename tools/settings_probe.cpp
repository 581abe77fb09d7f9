// settings_probe: reads a settings file ("rusk_system.dat") through the engine's own scrambler and
// prints the values asked for, one per line, so that end-to-end tests can check what a run left
// in it.
//
//   settings_probe <file> system_flag <n> | message_read <n> | byte <offset> ...
//
// Exit status 0 on success, 1 when the file cannot be read or unscrambled, 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/file.h"
#include "core/scrambler.h"
#include "core/settings.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: settings_probe <file> (system_flag <n> | message_read <n> | byte <offset>)...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (argc - 2) % 2 != 0) return usage();
  BinaryBuffer file;
  BinaryBuffer plain;
  BufferScrambler scrambler;
  if (file.load_file(argv[1], SystemSettings::kFileSize) != status::kOk ||
      scrambler.unscramble_buffer(&file, &plain) != status::kOk) {
    std::fprintf(stderr, "settings_probe: %s cannot be read\n", argv[1]);
    return 1;
  }
  auto block = std::make_unique<SettingsBlock>();
  u32 n = plain.buffer_size() < SettingsBlock::kSize ? plain.buffer_size() : SettingsBlock::kSize;
  if (n > 0 && plain.data()) std::memcpy(block->bytes, plain.data(), n);
  for (int i = 2; i + 1 < argc; i += 2) {
    int k = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "system_flag") == 0) {
      std::printf("%d\n", block->system_flag(k));
    } else if (std::strcmp(argv[i], "message_read") == 0) {
      std::printf("%d\n", block->message_read(k));
    } else if (std::strcmp(argv[i], "byte") == 0) {
      std::printf("%d\n", k >= 0 && static_cast<u32>(k) < SettingsBlock::kSize ? block->bytes[k] : 0);
    } else {
      return usage();
    }
  }
  return 0;
}
