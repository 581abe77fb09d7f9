// Fuzzes both RIFF WAVE readers: the whole-sound reader on the input bytes, and the stream header
// reader on the input written as a file, which is then played as a music stream for a few feeds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "input_file.h"
#include "sound/sound_channel.h"
#include "stream_support.h"

namespace {

const std::string& input_path() { return fuzz_support::input_path("wave_file", ".wav"); }

bool write_input(const uint8_t* data, size_t size) {
  return fuzz_support::write_input(input_path(), data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  {
    SoundChannel whole;
    if (whole.load_wave_bytes(data, static_cast<u32>(size)) == 1) {
      // A held sound must describe itself consistently.
      const plat::WaveFormat& f = whole.format();
      if (f.block_align == 0 || f.avg_bytes_per_sec != f.block_align * f.samples_per_sec) __builtin_trap();
      if (whole.data_size() == 0 || whole.data_size() % f.block_align != 0) __builtin_trap();
      whole.wave_image();
    }
  }
  if (write_input(data, size)) {
    SoundChannel stream;
    if (stream.read_wave_header(input_path().c_str()) == 1 && stream.format().block_align == 0)
      __builtin_trap();
    fuzz_support::play_stream(input_path());
  }
  return 0;
}
