// Fuzzes the Ogg Vorbis readers, plain and behind the "QBV" tag: the whole-sound decoder on the
// input bytes, and the stream header reader on the input written as a file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "platform/file.h"
#include "sound/sound_channel.h"

namespace {

const std::string& input_path() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("vorbis_file_fuzz_" + std::to_string(std::random_device{}()) + ".eog"))
          .string();
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } cleanup;
  return path;
}

bool write_input(const uint8_t* data, size_t size) {
  plat::NativeFile* f = plat::file_open(input_path(), plat::FileOpen::CreateWrite);
  if (f == nullptr) return false;
  std::uint32_t moved = 0;
  const bool ok = size == 0 || plat::file_write(f, data, static_cast<std::uint32_t>(size), &moved);
  plat::file_close(f);
  return ok && moved == size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  {
    SoundChannel whole;
    if (whole.decode_vorbis_bytes(data, static_cast<u32>(size)) == 1) {
      const plat::WaveFormat& f = whole.format();
      if (f.channels == 0 || f.block_align != f.channels * 2) __builtin_trap();
      if (whole.data_size() % 2 != 0) __builtin_trap();
    }
  }
  if (write_input(data, size)) {
    SoundChannel stream;
    stream.read_sound_header(input_path().c_str());
  }
  return 0;
}
