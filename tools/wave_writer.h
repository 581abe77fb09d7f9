// Generated sounds for the demo game: tones rendered into signed 16-bit PCM and the RIFF WAVE
// image of such PCM, laid out as the sound readers take it: "RIFF", size, "WAVE", a 16-byte
// "fmt " chunk (format tag 1), then "data" and the samples; 44 bytes before the first sample,
// every value little-endian.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace demo_sound {

inline constexpr std::size_t kWaveHeaderBytes = 44;

inline void put_le(std::vector<std::uint8_t>* out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void put_tag(std::vector<std::uint8_t>* out, const char* tag) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(tag[i]));
}

// `samples` holds frames x channels interleaved values. Empty for a channel count outside 1..2,
// a rate of 0 or a sample count that is not a whole number of frames or would not fit the
// 32-bit size fields.
inline std::vector<std::uint8_t> riff_wave_pcm16(const std::vector<std::int16_t>& samples, int channels,
                                                 std::uint32_t rate) {
  std::vector<std::uint8_t> out;
  if (channels < 1 || channels > 2 || rate == 0 || samples.size() % static_cast<std::size_t>(channels))
    return out;
  const std::uint64_t data_bytes = static_cast<std::uint64_t>(samples.size()) * 2;
  if (data_bytes > 0xFFFFFFFFull - 36) return out;
  const std::uint32_t block_align = static_cast<std::uint32_t>(channels) * 2;
  out.reserve(kWaveHeaderBytes + data_bytes);
  put_tag(&out, "RIFF");
  put_le(&out, static_cast<std::uint32_t>(data_bytes + 36), 4);
  put_tag(&out, "WAVE");
  put_tag(&out, "fmt ");
  put_le(&out, 16, 4);
  put_le(&out, 1, 2);  // PCM
  put_le(&out, static_cast<std::uint32_t>(channels), 2);
  put_le(&out, rate, 4);
  put_le(&out, rate * block_align, 4);
  put_le(&out, block_align, 2);
  put_le(&out, 16, 2);
  put_tag(&out, "data");
  put_le(&out, static_cast<std::uint32_t>(data_bytes), 4);
  for (std::int16_t s : samples) put_le(&out, static_cast<std::uint16_t>(s), 2);
  return out;
}

// One note of a generated sound: a sine at `hz` (0: silence) for `ms` milliseconds.
struct Note {
  double hz;
  int ms;
};

// Mono samples of the notes in turn, each shaped by a 5 ms rise and fall so that no note clicks,
// at `amplitude` (0..1) of full scale. A second partial an octave up (a third as loud) gives the
// tones some colour.
inline std::vector<std::int16_t> render_notes(const std::vector<Note>& notes, std::uint32_t rate,
                                              double amplitude) {
  std::vector<std::int16_t> out;
  const double kPi = 3.14159265358979323846;
  const int ramp = static_cast<int>(rate / 200);
  for (const Note& n : notes) {
    const int count = static_cast<int>(static_cast<std::int64_t>(rate) * n.ms / 1000);
    for (int i = 0; i < count; ++i) {
      double v = 0;
      if (n.hz > 0) {
        const double t = static_cast<double>(i) / rate;
        v = std::sin(2 * kPi * n.hz * t) + std::sin(4 * kPi * n.hz * t) / 3;
        v *= 0.75;
        const int edge = i < count - i ? i : count - 1 - i;
        if (edge < ramp) v *= static_cast<double>(edge) / ramp;
      }
      double s = v * amplitude * 32767.0;
      if (s > 32767.0) s = 32767.0;
      if (s < -32768.0) s = -32768.0;
      out.push_back(static_cast<std::int16_t>(s));
    }
  }
  return out;
}

// Two voices played together (a melody and its chords' roots): the sum, clipped to 16 bits, as
// long as the longer of the two.
inline std::vector<std::int16_t> mix_voices(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
  std::vector<std::int16_t> out(a.size() > b.size() ? a.size() : b.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    int s = (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
    if (s > 32767) s = 32767;
    if (s < -32768) s = -32768;
    out[i] = static_cast<std::int16_t>(s);
  }
  return out;
}


}  // namespace demo_sound
