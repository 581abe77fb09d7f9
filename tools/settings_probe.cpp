// settings_probe: reads a settings file ("rusk_system.dat") through the engine's own scrambler and
// prints the values asked for, one per line, so that end-to-end tests can check what a run left
// in it; or seeds one through the engine's own SystemSettings::save (the defaults, or the file
// already in the folder, with the values given changed), so that a test can start from chosen
// settings.
//
//   settings_probe <file> (system_flag <n> | message_read <n> | byte <offset>)...
//   settings_probe --seed <game folder> (byte <offset> <value> | i32 <offset> <value>)...
//
// Exit status 0 on success, 1 when the file cannot be read, unscrambled or written, 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/file.h"
#include "core/scrambler.h"
#include "core/settings.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: settings_probe <file> (system_flag <n> | message_read <n> | byte <offset>)...\n"
               "       settings_probe --seed <folder> (byte <offset> <value> | i32 <offset> <value>)...\n");
  return 2;
}

int seed(int argc, char** argv) {
  if (argc < 6 || (argc - 3) % 3 != 0) return usage();
  auto settings = std::make_unique<SystemSettings>();
  settings->set_base_folder(argv[2]);
  (void)settings->load();  // no file: the defaults
  for (int i = 3; i + 2 < argc; i += 3) {
    long offset = std::atol(argv[i + 1]);
    long value = std::atol(argv[i + 2]);
    bool wide = std::strcmp(argv[i], "i32") == 0;
    if ((!wide && std::strcmp(argv[i], "byte") != 0) || offset < 0 ||
        static_cast<unsigned long>(offset) + (wide ? 4 : 1) > SettingsBlock::kSize)
      return usage();
    u8* at = settings->block.bytes + offset;
    if (wide) {
      u32 v = static_cast<u32>(value);
      for (int b = 0; b < 4; ++b) at[b] = static_cast<u8>(v >> (8 * b));  // little-endian, as stored
    } else {
      *at = static_cast<u8>(value);
    }
  }
  if (settings->save() != 1) {
    std::fprintf(stderr, "settings_probe: the settings file in %s cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--seed") == 0) return seed(argc, argv);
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
