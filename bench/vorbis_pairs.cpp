// Vorbis decoding: ten seconds of 44.1 kHz stereo music (four sines, VBR quality 0.4, made by
// libvorbisenc on first use) decoded whole to 16-bit PCM by the engine's reader (libogg and
// libvorbis page by page, the engine's own conversion) against libvorbisfile's ov_read on the same
// bytes.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "../tests/sound/sound_fixtures.h"
#include "pairs.h"
#include "sound/sound_source.h"

namespace pairs {

namespace {

namespace sf = sound_fixtures;

struct Probe : SoundSource {};

struct Music {
  sf::Bytes ogg = sf::encode_vorbis(sf::tone_pcm(2, 44100, 16, 10.0, {220, 330, 440, 550}), 2, 44100, 0.4f);
  std::vector<char> out = std::vector<char>(10 * 44100 * 4 + 65536);
  std::size_t out_size = 0;
  Probe probe;
  void engine() {
    probe.close();
    if (probe.decode_vorbis_bytes(ogg.data(), static_cast<u32>(ogg.size())) != 1) std::abort();
  }
  void reference() {
    sf::MemoryOgg m{&ogg};
    OggVorbis_File vf;
    ov_callbacks cb{sf::mem_read, sf::mem_seek, nullptr, sf::mem_tell};
    if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) std::abort();
    std::size_t at = 0;
    int section = 0;
    for (;;) {
      const long n = ov_read(&vf, out.data() + at, 4096, 0, 2, 1, &section);
      if (n == OV_HOLE) continue;
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
      if (at + 4096 > out.size()) std::abort();  // the buffer holds the whole sound
    }
    ov_clear(&vf);
    out_size = at;
  }
};

Music& music() {
  static Music m;
  return m;
}

// The largest sample difference between the two decodes (16-bit units); -1 when their lengths
// differ.
int compare_decodes() {
  Music& m = music();
  m.engine();
  m.reference();
  if (m.probe.data_size() != m.out_size) return -1;
  const u8* e = m.probe.pcm();
  const auto* r = reinterpret_cast<const u8*>(m.out.data());
  int worst = 0;
  for (std::size_t k = 0; k + 1 < m.out_size; k += 2) {
    const int a = static_cast<std::int16_t>(e[k] | (e[k + 1] << 8));
    const int b = static_cast<std::int16_t>(r[k] | (r[k + 1] << 8));
    worst = std::max(worst, std::abs(a - b));
  }
  return worst;
}

}  // namespace

// The engine converts a float sample v as trunc(32767 v), libvorbisfile as round(32768 v): apart
// by at most |v| + 1, so by 2 steps at most.
void add_vorbis_pairs(std::vector<Pair>& out) {
  out.push_back({"vorbis_decode:vorbisfile:music", [] { music().engine(); }, [] { music().reference(); },
                 compare_decodes, 2});
}

}  // namespace pairs
