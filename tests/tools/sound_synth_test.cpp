/*
 * Tests the demo's sound generators by measuring the samples they return, with no reference
 * recordings. Helpers assemble WAVE files in memory around a tone between silences; spoken_voice
 * must trim, resample and level them or return nothing. Ambient loops and struck sounds are made
 * from plain parameters and judged by their steps, peaks and ends.
 */
#include "../../tools/sound_synth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "../../tools/wave_writer.h"

namespace {

using demo_sound::put_le;
using demo_sound::put_tag;
using Samples = std::vector<std::int16_t>;
using Bytes = std::vector<std::uint8_t>;

// Each sample is widened before abs, so -32768 counts as 32768; an empty list gives 0.
int max_abs(const Samples& s) {
  int m = 0;
  for (std::int16_t v : s) m = std::max(m, std::abs(static_cast<int>(v)));
  return m;
}

// A WAVE file as a synthesiser may write it: an optional chunk before "fmt ", the format, and a
// data chunk whose size field may claim more than the file holds.
Bytes wave_file(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const Samples& s,
                bool list_chunk = false, std::uint32_t data_size_field = 0) {
  Bytes b;
  put_tag(&b, "RIFF");
  put_le(&b, 0, 4);
  put_tag(&b, "WAVE");
  if (list_chunk) {
    put_tag(&b, "LIST");
    // The size says 5 but six bytes follow: a reader that does not round its skip up to 6 lands on
    // the pad byte and misses the format.
    put_le(&b, 5, 4);
    for (int i = 0; i < 6; ++i) b.push_back('x');  // odd size, padded to even
  }
  put_tag(&b, "fmt ");
  put_le(&b, 16, 4);
  put_le(&b, tag, 2);
  put_le(&b, channels, 2);
  put_le(&b, rate, 4);
  put_le(&b, rate * channels * bits / 8, 4);
  put_le(&b, channels * bits / 8, 2);
  put_le(&b, bits, 2);
  put_tag(&b, "data");
  put_le(&b, data_size_field ? data_size_field : static_cast<std::uint32_t>(s.size() * 2), 4);
  for (std::int16_t v : s) put_le(&b, static_cast<std::uint16_t>(v), 2);
  return b;
}

// Silence, a tone of `loud` samples, silence.
Samples padded_tone(std::size_t lead, std::size_t loud, std::size_t tail, int channels) {
  Samples s((lead + loud + tail) * channels, 0);
  for (std::size_t i = 0; i < loud; ++i)
    for (int c = 0; c < channels; ++c)
      s[(lead + i) * channels + c] = static_cast<std::int16_t>(i % 2 ? 8000 : -8000);
  return s;
}

TEST(SpokenVoice, IsMonoAtThePackRateWithItsSilenceCutAndItsPeakSet) {
  // 22050 * 30 / 1000 truncates to 661, so a trimmed case expects 1000 + 2 * 661 = 2322 frames.
  const std::size_t pad = 22050 * 30 / 1000;  // kept on each side of the sound
  Bytes no_data = wave_file(1, 1, 22050, 16, {});
  // With no samples, the last eight bytes are the data chunk's tag and size; cutting them ends the
  // file after its format.
  no_data.resize(no_data.size() - 8);
  struct Case {
    std::string what;
    Bytes file;
    std::size_t frames;  // 0: refused
  };
  // The stereo case has 2000 loud frames at 44100 Hz, hence 1000 at 22050. Sound without silence
  // around it gains no padding, and the silent case holds the value 3, so near-silence must count
  // as silence.
  const Case cases[] = {
      {"mono at the rate", wave_file(1, 1, 22050, 16, padded_tone(5000, 1000, 5000, 1)), 1000 + 2 * pad},
      {"a chunk before the format", wave_file(1, 1, 22050, 16, padded_tone(5000, 1000, 5000, 1), true), 1000 + 2 * pad},
      {"stereo at twice the rate", wave_file(1, 2, 44100, 16, padded_tone(10000, 2000, 10000, 2)), 1000 + 2 * pad},
      {"a data size beyond the file", wave_file(1, 1, 22050, 16, padded_tone(5000, 1000, 5000, 1), false, 0x7FFFFFFF),
       1000 + 2 * pad},
      {"sound from the first sample on", wave_file(1, 1, 22050, 16, padded_tone(0, 1000, 0, 1)), 1000},
      {"floating-point samples", wave_file(3, 1, 22050, 16, padded_tone(10, 10, 10, 1)), 0},
      {"8-bit samples", wave_file(1, 1, 22050, 8, padded_tone(10, 10, 10, 1)), 0},
      {"only silence", wave_file(1, 1, 22050, 16, Samples(500, 3)), 0},
      {"no data chunk", no_data, 0},
      {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, 0},
      {"too short", Bytes{'R', 'I', 'F', 'F'}, 0},
  };
  for (const Case& c : cases) {
    const Samples s = demo_sound::spoken_voice(c.file, 22050, 0.5);
    // The resampled case may gain or lose one frame at each end.
    EXPECT_NEAR(static_cast<double>(s.size()), static_cast<double>(c.frames), c.frames ? 2 : 0) << c.what;
    if (!s.empty()) {
      EXPECT_NEAR(max_abs(s), 16383, 1) << c.what;
    }
  }
}

TEST(SoundSynth, AmbientLoopsHaveNoSeamAndDependOnlyOnTheirSeed) {
  using Loop = std::function<Samples(std::uint32_t seed)>;
  const std::pair<const char*, Loop> loops[] = {
      {"wind", [](std::uint32_t seed) { return demo_sound::wind_loop(2.0, 22050, 0.4, seed); }},
      {"fountain", [](std::uint32_t seed) { return demo_sound::fountain_loop(2.0, 22050, 0.4, seed); }},
      {"crowd", [](std::uint32_t seed) { return demo_sound::crowd_loop(2.0, 22050, 0.4, seed); }},
      {"birds", [](std::uint32_t seed) { return demo_sound::birds_loop(2.0, 22050, 0.4, seed); }},
  };
  for (const auto& [name, make] : loops) {
    const Samples s = make(7);
    ASSERT_EQ(s.size(), 44100u) << name;
    EXPECT_NEAR(max_abs(s), 0.4 * 32767, 1) << name;
    // Played in a loop, the step from the last sample to the first is like any step inside.
    int largest = 0;
    long total = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
      largest = std::max(largest, std::abs(s[i] - s[i - 1]));
      total += std::abs(s[i] - s[i - 1]);
    }
    // The seam may reach half the largest inner step or four times the mean step, whichever is
    // more. The mean matters for even signals: if every step were 100, half the largest would
    // allow just 50, while four means allow 399.
    EXPECT_LE(std::abs(s.front() - s.back()), std::max(largest / 2, static_cast<int>(4 * total / s.size()))) << name;
    EXPECT_EQ(make(7), s) << name;
    // Guards against a generator that ignores its seed, which the equality check above would
    // accept.
    EXPECT_NE(make(8), s) << name;
  }
}

TEST(SoundSynth, StruckSoundsDecayAndEndInSilence) {
  const std::pair<const char*, Samples> sounds[] = {
      {"bell", demo_sound::bell(392.0, 2.0, 22050, 0.6)},
      {"chime", demo_sound::chime({1318.5, 1046.5}, 0.18, 0.9, 22050, 0.5)},
      {"footsteps", demo_sound::footsteps(2, 0.32, 0.6, 22050, 0.6, 3)},
  };
  for (const auto& [name, s] : sounds) {
    const std::size_t tenth = s.size() / 10;
    const Samples head(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(tenth));
    const Samples end(s.end() - static_cast<std::ptrdiff_t>(tenth), s.end());
    // The last tenth must peak below a quarter of the first tenth's peak. Multiplying avoids
    // integer division, and an all-silent sound fails, as 0 < 0 is false.
    EXPECT_LT(max_abs(end) * 4, max_abs(head)) << name;
    // 200 is about 0.6% of full scale, so neither end jumps audibly from or to silence.
    EXPECT_LT(std::abs(s.back()), 200) << name;
    EXPECT_LT(std::abs(s.front()), 200) << name;
  }
}

}  // namespace
