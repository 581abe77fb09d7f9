/*
 * Checks the demo's WAVE writer and its note renderer, each by itself. Header fields are put
 * together byte by byte with le16 and le32, so the expected layout does not depend on the host's
 * byte order or on struct packing. The other tests cover input the writer must refuse with an
 * empty result, and the length, silence and peak of rendered notes.
 */
#include "../../tools/wave_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/types.h"

namespace {

u32 le32(const std::vector<std::uint8_t>& b, size_t at) {
  return static_cast<u32>(b[at]) | static_cast<u32>(b[at + 1]) << 8 | static_cast<u32>(b[at + 2]) << 16 |
         static_cast<u32>(b[at + 3]) << 24;
}
u32 le16(const std::vector<std::uint8_t>& b, size_t at) { return static_cast<u32>(b[at]) | static_cast<u32>(b[at + 1]) << 8; }

TEST(WaveWriter, HeaderFieldsAndSamplesAreLaidOutAsTheReadersTakeThem) {
  struct Case {
    int channels;
    std::uint32_t rate;
    std::vector<std::int16_t> samples;
  };
  const Case cases[] = {
      {1, 22050, {0, 1, -1, 32767, -32768}},
      {2, 44100, {100, -100, 0x1234, -0x1234}},
      {1, 8000, {7}},
  };
  for (const Case& c : cases) {
    // Names the failing case in one number: mono at 22050 shows as 122050.
    SCOPED_TRACE(c.channels * 100000 + c.rate);
    const std::vector<std::uint8_t> w = demo_sound::riff_wave_pcm16(c.samples, c.channels, c.rate);
    const u32 data = static_cast<u32>(c.samples.size() * 2);
    ASSERT_EQ(w.size(), demo_sound::kWaveHeaderBytes + data);
    EXPECT_EQ(std::memcmp(w.data(), "RIFF", 4), 0);
    // The RIFF size leaves out its own first 8 bytes, so 44 - 8 = 36 is added: five samples give
    // 10 + 36 = 46.
    EXPECT_EQ(le32(w, 4), data + 36);
    EXPECT_EQ(std::memcmp(w.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(w, 16), 16u);
    EXPECT_EQ(le16(w, 20), 1u);  // PCM
    EXPECT_EQ(le16(w, 22), static_cast<u32>(c.channels));
    EXPECT_EQ(le32(w, 24), c.rate);
    // Bytes per second: 44100 frames of two 16-bit channels make 176400.
    EXPECT_EQ(le32(w, 28), c.rate * 2 * c.channels);
    EXPECT_EQ(le16(w, 32), 2u * c.channels);
    EXPECT_EQ(le16(w, 34), 16u);
    EXPECT_EQ(std::memcmp(w.data() + 36, "data", 4), 0);
    EXPECT_EQ(le32(w, 40), data);
    for (size_t i = 0; i < c.samples.size(); ++i)
      EXPECT_EQ(static_cast<std::int16_t>(le16(w, 44 + 2 * i)), c.samples[i]) << i;
  }
}

TEST(WaveWriter, RefusesWhatNoHeaderCanDescribe) {
  EXPECT_TRUE(demo_sound::riff_wave_pcm16({1, 2, 3}, 2, 22050).empty());  // half a frame
  EXPECT_TRUE(demo_sound::riff_wave_pcm16({1, 2}, 0, 22050).empty());
  EXPECT_TRUE(demo_sound::riff_wave_pcm16({1, 2}, 3, 22050).empty());
  EXPECT_TRUE(demo_sound::riff_wave_pcm16({1, 2}, 1, 0).empty());
  // No samples at all is valid input and gives a bare header, unlike the refusals above.
  EXPECT_EQ(demo_sound::riff_wave_pcm16({}, 1, 22050).size(), demo_sound::kWaveHeaderBytes);
}

TEST(WaveWriter, NotesLastTheirTimeStartAndEndSilentAndStayInRange) {
  // Durations are in milliseconds: 100 ms at 8000 Hz is 800 samples. Frequency 0 is a rest.
  const std::vector<std::int16_t> s = demo_sound::render_notes({{440.0, 100}, {0, 50}, {880.0, 10}}, 8000, 1.0);
  ASSERT_EQ(s.size(), 800u + 400u + 80u);
  EXPECT_EQ(s[0], 0);      // the rise starts from silence
  EXPECT_EQ(s[799], 0);    // and the fall ends in it: no click between notes
  for (size_t i = 800; i < 1200; ++i) ASSERT_EQ(s[i], 0) << i;
  int peak = 0;
  // Widened to int first, because the magnitude of -32768 does not fit 16 bits.
  for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_GT(peak, 16000);  // full amplitude is reached inside a note
}

}  // namespace
