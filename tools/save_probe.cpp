// save_probe: reads a save file ("rusk_save.sav") through the engine's own scrambler and save data
// and prints the values asked for, one per line, so that end-to-end tests can check what a run
// left in it.
//
//   save_probe <file> in_use <slot> | stamp <slot> | resume <slot> | comment <slot> ...
//
// stamp: YYYYMMDDhhmm; resume: the resume position; comment: the save comment's bytes as they
// are (CP932). Exit status 0 on success, 1 when the file cannot be read, 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/file.h"
#include "core/scrambler.h"
#include "scenario/save_data.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: save_probe <file> (in_use | stamp | resume | comment) <slot> ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (argc - 2) % 2 != 0) return usage();
  BinaryBuffer file;
  BinaryBuffer plain;
  auto data = std::make_unique<SaveData>();
  if (file.load_file(argv[1], SaveData::kFileSize) != status::kOk ||
      data->scrambler.unscramble_buffer(&file, &plain) != status::kOk ||
      !data->read_plain(plain.data(), plain.buffer_size())) {
    std::fprintf(stderr, "save_probe: %s cannot be read\n", argv[1]);
    return 1;
  }
  for (int i = 2; i + 1 < argc; i += 2) {
    const int n = std::atoi(argv[i + 1]);
    if (n < 0 || n >= SaveData::kSlotCount) return usage();
    const GameState& s = data->slots[n];
    if (std::strcmp(argv[i], "in_use") == 0) {
      std::printf("%d\n", s.in_use);
    } else if (std::strcmp(argv[i], "stamp") == 0) {
      std::printf("%04d%02d%02d%02d%02d\n", s.save_year, s.save_month, s.save_day, s.save_hour, s.save_minute);
    } else if (std::strcmp(argv[i], "resume") == 0) {
      std::printf("%u\n", s.resume_position);
    } else if (std::strcmp(argv[i], "comment") == 0) {
      std::printf("%s\n", s.save_comment);
    } else {
      return usage();
    }
  }
  return 0;
}
