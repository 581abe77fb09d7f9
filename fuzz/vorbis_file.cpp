// Fuzzes the Ogg Vorbis readers, plain and behind the "QBV" tag: the whole-sound decoder on the
// input bytes, and the stream header reader and the stream decoder on the input written as a file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "input_file.h"
#include "sound/sound_channel.h"
#include "stream_support.h"

namespace {

const std::string& input_path() { return fuzz_support::input_path("vorbis_file", ".eog"); }

bool write_input(const uint8_t* data, size_t size) {
  return fuzz_support::write_input(input_path(), data, size);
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
    fuzz_support::play_stream(input_path());
  }
  return 0;
}
