// What the fuzz targets of file readers share: the input written as a file of the run's own, for
// readers that open a path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "platform/file.h"

namespace fuzz_support {

// The file that write_input fills: one per run (several fuzzing runs may share the machine),
// named <stem>_fuzz_input_<random><extension> in the temporary folder and removed when the run
// ends. The first call fixes the name.
inline const std::string& input_path(const char* stem, const char* extension) {
  static const std::string path =
      (std::filesystem::temp_directory_path() /
       (std::string(stem) + "_fuzz_input_" + std::to_string(std::random_device{}()) + extension))
          .string();
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } cleanup;
  return path;
}

// Replaces the file's contents by the input; false when it could not be written whole.
inline bool write_input(const std::string& path, const uint8_t* data, size_t size) {
  plat::NativeFile* f = plat::file_open(path, plat::FileOpen::CreateWrite);
  if (f == nullptr) return false;
  std::uint32_t moved = 0;
  const bool ok = size == 0 || plat::file_write(f, data, static_cast<std::uint32_t>(size), &moved);
  plat::file_close(f);
  return ok && moved == size;
}

}  // namespace fuzz_support
