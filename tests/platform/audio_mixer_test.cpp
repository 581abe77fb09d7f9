// The software mixer on a manual device: every sample and cursor is exact, so these tests compare
// against hand-computed values of the mixing law stated in platform/audio.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio.h"

namespace {

using plat::AudioDevice;
using plat::AudioDeviceConfig;
using plat::AudioOutput;
using plat::AudioResult;
using plat::BufferDesc;
using plat::SoundBuffer;
using plat::WaveFormat;
namespace caps = plat::buffer_caps;
namespace st = plat::buffer_status;

// Default flags for Rig::make. Frequency control is left out, so a test that changes the rate has
// to add kCtrlFrequency itself, and the default set can be used to check that the control is
// refused.
constexpr std::uint32_t kVolPan = caps::kGlobalFocus | caps::kCtrlVolume | caps::kCtrlPan;  // 0x80C0

// Derives the two dependent fields so the format is consistent, because create_buffer refuses one
// whose block align or byte rate disagrees with the rest. For 2 channels, 44100 Hz and 16 bits,
// block_align is 4 and avg_bytes_per_sec is 176400. Cases that need a contradiction edit the
// result through with().
WaveFormat pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  WaveFormat f;
  f.format_tag = plat::kWaveFormatPcm;
  f.channels = channels;
  f.samples_per_sec = rate;
  f.bits_per_sample = bits;
  f.block_align = static_cast<std::uint16_t>(channels * bits / 8);
  f.avg_bytes_per_sec = f.block_align * rate;
  return f;
}

// Writes the low byte first by arithmetic, so the bytes do not depend on the host's byte order:
// -1000 is 0xFC18 and becomes 0x18, 0xFC.
std::vector<std::uint8_t> le16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes;
  for (std::int16_t s : samples) {
    bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(s) >> 8) & 0xFF));
  }
  return bytes;
}

// One open device whose time advances only when a test calls render, so cursor positions can be
// predicted to the byte. Voices playing on the same device are summed, so a test that reuses its
// Rig must let earlier buffers end or stop them first.
struct Rig {
  AudioDevice device;
  // EXPECT is used because gtest's ASSERT macros return from the function and cannot be used in a
  // constructor. A failed open is therefore recorded, and the test goes on.
  explicit Rig(std::uint32_t rate = 44100, std::uint32_t period = 512) {
    AudioDeviceConfig config;
    config.rate = rate;
    config.period_frames = period;
    config.output = AudioOutput::kManual;
    EXPECT_EQ(device.open(config), AudioResult::kOk);
  }

  // Creates a buffer and fills it completely. The caller owns the result, which is null if
  // creation failed; that failure is already recorded here. The format may be a temporary, alive
  // only until the caller's statement ends.
  std::unique_ptr<SoundBuffer> make(const WaveFormat& f, const std::vector<std::uint8_t>& bytes,
                                    std::uint32_t flags = kVolPan) {
    BufferDesc desc;
    desc.flags = flags;
    desc.bytes = static_cast<std::uint32_t>(bytes.size());
    desc.format = &f;
    std::unique_ptr<SoundBuffer> b;
    EXPECT_EQ(device.create_buffer(desc, &b), AudioResult::kOk);
    if (!b) return b;
    fill(*b, bytes);
    return b;
  }

  // Uses kEntireBuffer, which ignores the offset and byte count, so both can be 0. The whole
  // buffer is a single region, so no second pointer is needed. The size check must come before the
  // memcpy, since it guarantees that source and destination have the same length.
  static void fill(SoundBuffer& b, const std::vector<std::uint8_t>& bytes) {
    void* p = nullptr;
    std::uint32_t n = 0;
    ASSERT_EQ(b.lock(0, 0, &p, &n, nullptr, nullptr, plat::lock_flags::kEntireBuffer), AudioResult::kOk);
    ASSERT_EQ(n, bytes.size());
    std::memcpy(p, bytes.data(), n);
    ASSERT_EQ(b.unlock(p, n, nullptr, 0), AudioResult::kOk);
  }

  // Interleaved left, right.
  std::vector<std::int16_t> render(std::uint32_t frames) {
    // Prefilled with 0x5555 (21845), so a sample that render leaves unwritten shows up as a wrong
    // value and cannot pass for silence.
    std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames), 0x5555);
    EXPECT_EQ(device.render(out.data(), frames), AudioResult::kOk);
    return out;
  }
  // One side only.
  std::vector<std::int16_t> render_left(std::uint32_t frames) {
    // Left samples sit at the even indices: L0, R0, L1, R1 gives L0, L1. This is enough for mono
    // sources at pan 0, where both sides are equal.
    std::vector<std::int16_t> all = render(frames), left;
    for (std::size_t i = 0; i < all.size(); i += 2) left.push_back(all[i]);
    return left;
  }
};

// Returns a byte offset, not a frame number: after 4 frames of 16-bit mono it is 8. The 0xDEAD
// start value exposes a call that reports success without writing a result.
std::uint32_t play_cursor(const SoundBuffer& b) {
  std::uint32_t play = 0xDEAD, write = 0xDEAD;
  EXPECT_EQ(b.get_position(&play, &write), AudioResult::kOk);
  return play;
}

// Returns the raw status bits, so tests compare the whole value: 0 means stopped, and a looping
// voice has kPlaying and kLooping set together.
std::uint32_t status_of(const SoundBuffer& b) {
  std::uint32_t s = 0xDEAD;
  EXPECT_EQ(b.get_status(&s), AudioResult::kOk);
  return s;
}

// Returns the source bytes played since the last call and empties the record, so successive calls
// give consecutive pieces. Recording has to be switched on with record_consumed(true) before the
// rendering that is to be seen.
std::vector<std::uint8_t> consumed(SoundBuffer& b) {
  std::uint32_t n = 0;
  std::unique_ptr<std::uint8_t[]> bytes = b.take_consumed(&n);
  return std::vector<std::uint8_t>(bytes.get(), bytes.get() + n);
}

// ---- creation ---------------------------------------------------------------------------------

struct CreateCase {
  const char* what;
  std::uint32_t flags;
  std::uint32_t bytes;
  WaveFormat format;
  // The format is stored by value, so this flag tells the loop to pass a null pointer instead.
  bool null_format;
  AudioResult expected;
};

// Takes the format by value, so the shared cd format stays intact. Editing after pcm() has run
// breaks one field while the derived ones keep their old values. The 12-bit case relies on this:
// block_align stays 2, where pcm() would have computed 1.
WaveFormat with(WaveFormat f, void (*edit)(WaveFormat&)) {
  edit(f);
  return f;
}

// The expected codes fall into groups. Sizes, rates, missing formats, contradictory derived fields
// and bad flag combinations give kInvalidParam; a tag, channel count or sample width the mixer
// cannot play gives kBadFormat; known features it does not offer give kControlUnavailable. The
// limits are tested from both sides where it matters: size 4 passes and 3 fails, rates 100 and
// 200000 pass, 99 and 200001 fail.
TEST(AudioCreate, ValidatesDescriptionLikeTheLoadChainExpects) {
  const WaveFormat cd = pcm(2, 44100, 16);
  const CreateCase cases[] = {
      {"static buffer flags", 0x80C0, 1000, cd, false, AudioResult::kOk},
      {"stream ring flags", 0x180C8, 705600, cd, false, AudioResult::kOk},
      {"8-bit mono 22050", 0, 100, pcm(1, 22050, 8), false, AudioResult::kOk},
      {"lowest rate", 0, 100, pcm(1, 100, 16), false, AudioResult::kOk},
      {"highest rate", 0, 100, pcm(2, 200000, 16), false, AudioResult::kOk},
      {"smallest size", 0, 4, cd, false, AudioResult::kOk},
      {"size not a whole number of frames", 0, 7, cd, false, AudioResult::kOk},
      {"frequency control", caps::kCtrlFrequency, 100, cd, false, AudioResult::kOk},
      {"size 3", 0, 3, cd, false, AudioResult::kInvalidParam},
      {"size 0", 0, 0, cd, false, AudioResult::kInvalidParam},
      {"size above the maximum", 0, 0x10000000, cd, false, AudioResult::kInvalidParam},
      {"no format", 0, 100, cd, true, AudioResult::kInvalidParam},
      {"float tag", 0, 100, with(cd, [](WaveFormat& f) { f.format_tag = 3; }), false, AudioResult::kBadFormat},
      {"tag 0", 0, 100, with(cd, [](WaveFormat& f) { f.format_tag = 0; }), false, AudioResult::kBadFormat},
      {"no channels", 0, 100, pcm(0, 44100, 16), false, AudioResult::kBadFormat},
      {"three channels", 0, 120, pcm(3, 44100, 16), false, AudioResult::kBadFormat},
      {"24 bits", 0, 120, pcm(2, 44100, 24), false, AudioResult::kBadFormat},
      {"12 bits", 0, 120, with(pcm(1, 44100, 16), [](WaveFormat& f) { f.bits_per_sample = 12; }), false,
       AudioResult::kBadFormat},
      {"rate 99", 0, 100, pcm(1, 99, 16), false, AudioResult::kInvalidParam},
      {"rate 200001", 0, 100, pcm(1, 200001, 16), false, AudioResult::kInvalidParam},
      {"block align too large", 0, 100, with(cd, [](WaveFormat& f) { f.block_align = 8; }), false,
       AudioResult::kInvalidParam},
      {"average bytes wrong", 0, 100, with(cd, [](WaveFormat& f) { f.avg_bytes_per_sec = 44100; }), false,
       AudioResult::kInvalidParam},
      {"primary buffer", caps::kPrimary, 0, cd, true, AudioResult::kInvalidParam},
      {"unknown flag", 0x80000000u, 100, cd, false, AudioResult::kInvalidParam},
      {"hardware and software", caps::kLocHardware | caps::kLocSoftware, 100, cd, false,
       AudioResult::kInvalidParam},
      {"hardware mixing", caps::kLocHardware, 100, cd, false, AudioResult::kControlUnavailable},
      {"3D", caps::kCtrl3D | caps::kCtrlVolume, 100, pcm(1, 44100, 16), false, AudioResult::kControlUnavailable},
      {"3D flags used with effects", 0x8290, 100000, pcm(1, 44100, 16), false, AudioResult::kControlUnavailable},
      {"effects", caps::kCtrlFx, 100000, cd, false, AudioResult::kControlUnavailable},
      {"position events", caps::kCtrlPositionNotify, 100, cd, false, AudioResult::kControlUnavailable},
  };
  // All cases share one device, so a refused description must also leave it able to accept the
  // next one.
  Rig rig;
  for (const CreateCase& c : cases) {
    BufferDesc desc;
    desc.flags = c.flags;
    desc.bytes = c.bytes;
    desc.format = c.null_format ? nullptr : &c.format;
    std::unique_ptr<SoundBuffer> b;
    EXPECT_EQ(rig.device.create_buffer(desc, &b), c.expected) << c.what;
    // The out pointer must agree with the result code: a refused call leaves it null.
    EXPECT_EQ(b != nullptr, c.expected == AudioResult::kOk) << c.what;
  }
}

TEST(AudioCreate, NewBufferIsStoppedSilentAndAtDefaults) {
  Rig rig;
  const WaveFormat f8 = pcm(1, 44100, 8);
  // Frequency control is added because get_frequency is refused without it. The buffer is created
  // directly, not through Rig::make, so its initial contents stay as the device left them.
  BufferDesc desc{kVolPan | caps::kCtrlFrequency, 64, &f8};
  std::unique_ptr<SoundBuffer> b;
  ASSERT_EQ(rig.device.create_buffer(desc, &b), AudioResult::kOk);
  // Start values differ from the expected defaults, so a getter that writes nothing is caught.
  std::int32_t v = 1, p = 1;
  std::uint32_t hz = 0;
  EXPECT_EQ(b->get_volume(&v), AudioResult::kOk);
  EXPECT_EQ(b->get_pan(&p), AudioResult::kOk);
  EXPECT_EQ(b->get_frequency(&hz), AudioResult::kOk);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(hz, 44100u);
  EXPECT_EQ(status_of(*b), 0u);
  EXPECT_EQ(b->size(), 64u);
  // 8-bit silence is 0x80; played, it must give 0, not a full-scale offset.
  ASSERT_EQ(b->play(true), AudioResult::kOk);
  // 100 frames run through the 64-frame loop more than once, so every initial byte is heard. A
  // byte of 0 in place of 0x80 would come out as -32768.
  for (std::int16_t s : rig.render(100)) ASSERT_EQ(s, 0);
}

TEST(AudioCreate, ClosedDeviceRefusesAndBuffersOutliveIt) {
  // Declared outside the inner block so that it outlives the Rig and its device.
  std::unique_ptr<SoundBuffer> b;
  const WaveFormat f = pcm(1, 44100, 16);
  {
    Rig rig;
    b = rig.make(f, le16({1, 2, 3, 4}));
    ASSERT_TRUE(b);
    rig.device.close();
    // This description would be accepted on an open device, so the kInvalidCall below can come
    // only from the device being closed.
    BufferDesc desc{0, 8, &f};
    std::unique_ptr<SoundBuffer> other;
    EXPECT_EQ(rig.device.create_buffer(desc, &other), AudioResult::kInvalidCall);
    std::int16_t out[2];
    EXPECT_EQ(rig.device.render(out, 1), AudioResult::kInvalidCall);
  }
  // The device is destroyed by now. The buffer still keeps its own state and accepts play and
  // stop, although nothing mixes it any more.
  EXPECT_EQ(b->play(false), AudioResult::kOk);
  EXPECT_EQ(status_of(*b), st::kPlaying);
  EXPECT_EQ(b->stop(), AudioResult::kOk);
}

TEST(AudioDeviceOpen, RefusesOutputsItCannotMix) {
  struct Case {
    const char* what;
    AudioDeviceConfig config;
    AudioResult expected;
  };
  // Builds a complete configuration, so each refused case differs from an accepted one in a single
  // value. Period 64 is accepted and 63 refused; 8193 is above the upper limit.
  auto cfg = [](std::uint32_t rate, std::uint16_t ch, std::uint16_t bits, std::uint32_t period) {
    AudioDeviceConfig c;
    c.rate = rate;
    c.channels = ch;
    c.bits = bits;
    c.period_frames = period;
    c.output = AudioOutput::kManual;
    return c;
  };
  const Case cases[] = {
      {"cd quality", cfg(44100, 2, 16, 512), AudioResult::kOk},
      {"48 kHz", cfg(48000, 2, 16, 64), AudioResult::kOk},
      {"mono", cfg(44100, 1, 16, 512), AudioResult::kBadFormat},
      {"8-bit", cfg(44100, 2, 8, 512), AudioResult::kBadFormat},
      {"rate too low", cfg(7999, 2, 16, 512), AudioResult::kInvalidParam},
      {"rate too high", cfg(192001, 2, 16, 512), AudioResult::kInvalidParam},
      {"period too short", cfg(44100, 2, 16, 63), AudioResult::kInvalidParam},
      {"period too long", cfg(44100, 2, 16, 8193), AudioResult::kInvalidParam},
  };
  for (const Case& c : cases) {
    // A new device for each case, because open on an already open device is refused with
    // kInvalidCall, which would hide the result being tested.
    AudioDevice d;
    EXPECT_EQ(d.open(c.config), c.expected) << c.what;
    EXPECT_EQ(d.is_open(), c.expected == AudioResult::kOk) << c.what;
  }
  AudioDevice d;
  ASSERT_EQ(d.open(cfg(44100, 2, 16, 512)), AudioResult::kOk);
  EXPECT_STREQ(d.output_name(), "manual");
  // A second open is refused even with an identical configuration; it is not treated as a harmless
  // repeat.
  EXPECT_EQ(d.open(cfg(44100, 2, 16, 512)), AudioResult::kInvalidCall);
}

// ---- cursors and resampling -----------------------------------------------------------------

TEST(AudioCursor, AdvancesByTheSourceBytesConsumedForEachFormatAndRate) {
  // The expected cursor is floor(pumped * rate / 44100) whole frames times the block size. For 441
  // frames at 48000 Hz in 16-bit stereo that is 480 * 4 = 1920. One frame at 32000 Hz advances
  // 0.73 of a frame and reports 0; two advance 1.45 and report one frame, 2 bytes.
  struct Case {
    std::uint16_t bits, channels;
    std::uint32_t rate, pumped, expected_cursor;
  };
  const Case cases[] = {
      {16, 2, 44100, 100, 400}, {16, 1, 44100, 100, 200},  {8, 2, 44100, 100, 200},
      {8, 1, 44100, 100, 100},  {16, 2, 22050, 100, 200},  {16, 1, 11025, 100, 50},
      {8, 1, 22050, 3, 1},      {16, 2, 48000, 441, 1920}, {16, 1, 8000, 441, 160},
      {16, 2, 88200, 10, 80},   {8, 1, 100, 22050, 50},    {16, 2, 200000, 441, 8000},
      {16, 1, 32000, 1, 0},     {16, 1, 32000, 2, 2},
  };
  for (const Case& c : cases) {
    const WaveFormat f = pcm(c.channels, c.rate, c.bits);
    // One second of silence in the source format, with 0x80 as the 8-bit zero level. The longest
    // case pumps half a second, so the cursor does not wrap and can be compared directly.
    const std::vector<std::uint8_t> second(f.avg_bytes_per_sec, c.bits == 8 ? 0x80 : 0);
    // The same total is rendered in one call and in calls of 7 frames, and both must end at the
    // same cursor. This shows that the fraction of a source frame survives between calls. At 11025
    // Hz, 7 frames advance 1.75; dropping the remainder on each call would give 14 frames (28
    // bytes) after 100, not 25 frames (50 bytes).
    for (std::uint32_t piece : {c.pumped, 7u}) {
      Rig rig;
      auto b = rig.make(f, second);
      ASSERT_TRUE(b);
      ASSERT_EQ(b->play(true), AudioResult::kOk);
      // The last piece is cut to what remains: 100 frames are 14 pieces of 7 and one of 2.
      for (std::uint32_t done = 0; done < c.pumped; done += piece) rig.render(std::min(piece, c.pumped - done));
      EXPECT_EQ(play_cursor(*b), c.expected_cursor)
          << c.bits << "-bit " << c.channels << "ch " << c.rate << " Hz, " << c.pumped << " frames in pieces of "
          << piece;
    }
  }
}

TEST(AudioCursor, WriteCursorLeadsByOnePeriodWhilePlaying) {
  // The shortest period the device accepts keeps the lead small enough to work out by hand.
  Rig rig(44100, 64);
  const WaveFormat f = pcm(1, 22050, 16);
  auto b = rig.make(f, std::vector<std::uint8_t>(800, 0));
  std::uint32_t play = 1, write = 1;
  ASSERT_EQ(b->set_position(100), AudioResult::kOk);
  ASSERT_EQ(b->get_position(&play, &write), AudioResult::kOk);
  EXPECT_EQ(play, 100u);
  EXPECT_EQ(write, 100u);  // stopped
  ASSERT_EQ(b->play(true), AudioResult::kOk);
  ASSERT_EQ(b->get_position(&play, &write), AudioResult::kOk);
  // 64 output frames read 32 source frames, plus one for interpolation: 33 frames, 66 bytes.
  EXPECT_EQ(write, 166u);
  // Close enough to the end of the 800-byte buffer for the lead to cross it: 780 + 66 = 846, which
  // wraps to 46.
  ASSERT_EQ(b->set_position(780), AudioResult::kOk);
  ASSERT_EQ(b->get_position(&play, &write), AudioResult::kOk);
  EXPECT_EQ(write, (780u + 66u) % 800u);
}

TEST(AudioResample, RampsInterpolateExactly) {
  struct Case {
    const char* what;
    std::uint32_t rate;
    // Decides which frame the last one is interpolated towards: the first frame when looping,
    // itself when played once.
    bool looping;
    std::vector<std::int16_t> source;
    // Its length also sets how many frames are rendered. The trailing zeros of the one-shot cases
    // prove that the buffer ended where it should.
    std::vector<std::int16_t> expected;  // left side of the first output frames
  };
  const Case cases[] = {
      {"half rate, one-shot: the last frame is held, then the buffer ends", 22050, false, {0, 100, 200, 300},
       {0, 50, 100, 150, 200, 250, 300, 300, 0, 0}},
      {"half rate, looping: the last frame leads back to the first", 22050, true, {0, 1000},
       {0, 500, 1000, 500, 0, 500, 1000}},
      {"a third of the rate: f = floor(65536 / 3) and floor(131072 / 3)", 14700, false, {0, 300, 600},
       {0, 99, 199, 300, 399, 499, 600, 600, 600, 0}},
      {"quarter rate, falling", 11025, false, {400, 0}, {400, 300, 200, 100, 0, 0, 0, 0, 0}},
      {"double rate skips every other frame", 88200, false, {1, 2, 3, 4, 5, 6}, {1, 3, 5, 0}},
      {"output rate passes samples unchanged", 44100, false, {-32768, 32767, 7}, {-32768, 32767, 7, 0}},
  };
  for (const Case& c : cases) {
    Rig rig;
    auto b = rig.make(pcm(1, c.rate, 16), le16(c.source));
    ASSERT_EQ(b->play(c.looping), AudioResult::kOk);
    // The case at a third of the rate also checks that positions do not drift. A step of
    // 21845/65536 gives 300 * 21845 / 65536 = 99.998, floored to 99. After three frames the
    // position must be exactly 1 and the sample 300; adding the rounded step three times would
    // reach 65535 and give 299.
    EXPECT_EQ(rig.render_left(static_cast<std::uint32_t>(c.expected.size())), c.expected) << c.what;
  }
}

TEST(AudioResample, FrequencyChangesTheRateAndNeedsItsControl) {
  Rig rig;
  const WaveFormat f = pcm(1, 44100, 16);
  auto pitched = rig.make(f, le16({0, 100, 200, 300, 400, 500, 600, 700}), kVolPan | caps::kCtrlFrequency);
  ASSERT_EQ(pitched->set_frequency(22050), AudioResult::kOk);
  std::uint32_t hz = 0;
  ASSERT_EQ(pitched->get_frequency(&hz), AudioResult::kOk);
  EXPECT_EQ(hz, 22050u);
  ASSERT_EQ(pitched->play(false), AudioResult::kOk);
  // Four output frames at half rate move the cursor by two source frames, which is where the next
  // render picks up.
  EXPECT_EQ(rig.render_left(4), (std::vector<std::int16_t>{0, 50, 100, 150}));
  // Restores the rate of the buffer's format while it plays. The getter then reports the real
  // 44100, not the constant passed in. The cursor stays at frame 2, so the next samples are 200,
  // 300, 400.
  ASSERT_EQ(pitched->set_frequency(plat::kFrequencyOriginal), AudioResult::kOk);
  ASSERT_EQ(pitched->get_frequency(&hz), AudioResult::kOk);
  EXPECT_EQ(hz, 44100u);
  EXPECT_EQ(rig.render_left(3), (std::vector<std::int16_t>{200, 300, 400}));
  // The limits match those for creation, 100 to 200000 Hz, and a refused value leaves the current
  // rate in place.
  EXPECT_EQ(pitched->set_frequency(99), AudioResult::kInvalidParam);
  EXPECT_EQ(pitched->set_frequency(200001), AudioResult::kInvalidParam);
  ASSERT_EQ(pitched->get_frequency(&hz), AudioResult::kOk);
  EXPECT_EQ(hz, 44100u);

  // Without kCtrlFrequency the getter is refused as well as the setter.
  auto plain = rig.make(f, le16({1, 2}), kVolPan);
  EXPECT_EQ(plain->set_frequency(22050), AudioResult::kControlUnavailable);
  EXPECT_EQ(plain->get_frequency(&hz), AudioResult::kControlUnavailable);
}

// ---- conversion, gain, pan, sum --------------------------------------------------------------

TEST(AudioMix, ConvertsEightBitAndMonoAndKeepsStereoSides) {
  Rig rig;
  // 8-bit samples are unsigned with 128 as zero, and widen as (s - 128) * 256: 0 gives -32768, 255
  // gives 32512 and 1 gives -32512. A mono sample goes to both sides. The render asks for one
  // frame more than the source holds, so this voice has ended before the next buffer plays.
  auto mono8 = rig.make(pcm(1, 44100, 8), {0, 128, 255, 1});
  ASSERT_EQ(mono8->play(false), AudioResult::kOk);
  EXPECT_EQ(rig.render(5), (std::vector<std::int16_t>{-32768, -32768, 0, 0, 32512, 32512, -32512, -32512, 0, 0}));

  // Left and right get different values so that a swap would show: 0x90 is 16 above the zero level
  // and gives 4096, 0x70 is 16 below it and gives -4096.
  auto stereo8 = rig.make(pcm(2, 44100, 8), {0x90, 0x70, 0x80, 0xFF});
  ASSERT_EQ(stereo8->play(false), AudioResult::kOk);
  EXPECT_EQ(rig.render(3), (std::vector<std::int16_t>{4096, -4096, 0, 32512, 0, 0}));

  // Both 16-bit extremes must come through at full gain without clipping or rounding.
  auto stereo16 = rig.make(pcm(2, 44100, 16), le16({1000, -1000, -32768, 32767}));
  ASSERT_EQ(stereo16->play(false), AudioResult::kOk);
  EXPECT_EQ(rig.render(3), (std::vector<std::int16_t>{1000, -1000, -32768, 32767, 0, 0}));
}

TEST(AudioMix, GainAndPanFollowTheDecibelLaw) {
  // A constant -20000 (negative, so floor shows the faintest levels as -1) through each setting.
  // Expected: floor(-20000 * g / 65536) with g = round(65536 * 10^(-A / 2000)).
  struct Case {
    // Both are in hundredths of a decibel. The left side is attenuated by -volume plus any
    // positive pan, the right side by -volume plus the size of any negative pan. With volume -600
    // and pan 600 the left side gets 1200 and the right 600.
    std::int32_t volume, pan;
    std::int16_t left, right;
  };
  const Case cases[] = {
      {0, 0, -20000, -20000},
      {-1, 0, -19978, -19978},      // g = 65461
      {-600, 0, -10024, -10024},    // g = 32846 (-6 dB, half amplitude)
      {-5000, 0, -64, -64},         // g = 207
      {-9999, 0, -1, -1},           // g = 1: silent but still a level
      {-10000, 0, 0, 0},            // exactly silent
      {0, 600, -10024, -20000},     // pan right attenuates the left side
      {0, -600, -20000, -10024},    // pan left attenuates the right side
      {-600, 600, -5024, -10024},   // attenuations add: left at -12 dB (g = 16462)
      {0, 10000, 0, -20000},
      {0, -10000, -20000, 0},
      {-5000, 5000, 0, -64},        // 50 + 50 dB reaches silence
      {-5000, -4999, -64, -1},
  };
  Rig rig;
  // A looping constant, so the level does not depend on the cursor and one playing buffer serves
  // all cases.
  auto b = rig.make(pcm(1, 44100, 16), le16({-20000, -20000}));
  ASSERT_EQ(b->play(true), AudioResult::kOk);
  for (const Case& c : cases) {
    ASSERT_EQ(b->set_volume(c.volume), AudioResult::kOk);
    ASSERT_EQ(b->set_pan(c.pan), AudioResult::kOk);
    std::int32_t v = 1, p = 1;
    ASSERT_EQ(b->get_volume(&v), AudioResult::kOk);
    ASSERT_EQ(b->get_pan(&p), AudioResult::kOk);
    EXPECT_EQ(v, c.volume);
    EXPECT_EQ(p, c.pan);
    // The very first frame after a change must already have the new level; there is no ramp.
    // Silence at a total of 10000 is a rule of its own: the formula gives 65536 * 10^-5 = 0.66,
    // which rounds to g = 1 and would leave -1 here. The case at 9999 does produce that -1.
    EXPECT_EQ(rig.render(2), (std::vector<std::int16_t>{c.left, c.right, c.left, c.right}))
        << "volume " << c.volume << " pan " << c.pan;
  }
}

TEST(AudioMix, OutOfRangeOrUncontrolledSettingsAreRefusedAndKeepTheOldValue) {
  Rig rig;
  const WaveFormat f = pcm(1, 44100, 16);
  auto b = rig.make(f, le16({1, 2}));
  // Values other than the defaults, so that keeping the old setting can be told from resetting it.
  ASSERT_EQ(b->set_volume(-600), AudioResult::kOk);
  ASSERT_EQ(b->set_pan(300), AudioResult::kOk);
  // Volume can only attenuate, so its range is -10000 to 0, while pan runs from -10000 to 10000.
  // Each limit is tried one step outside.
  EXPECT_EQ(b->set_volume(1), AudioResult::kInvalidParam);
  EXPECT_EQ(b->set_volume(-10001), AudioResult::kInvalidParam);
  EXPECT_EQ(b->set_pan(10001), AudioResult::kInvalidParam);
  EXPECT_EQ(b->set_pan(-10001), AudioResult::kInvalidParam);
  std::int32_t v = 0, p = 0;
  ASSERT_EQ(b->get_volume(&v), AudioResult::kOk);
  ASSERT_EQ(b->get_pan(&p), AudioResult::kOk);
  EXPECT_EQ(v, -600);
  EXPECT_EQ(p, 300);
  EXPECT_EQ(b->set_effects(0), AudioResult::kControlUnavailable);
  EXPECT_EQ(b->set_effects(1), AudioResult::kControlUnavailable);
  EXPECT_EQ(b->restore(), AudioResult::kOk);

  // With neither control flag, reading a setting is refused just like changing it.
  auto bare = rig.make(f, le16({1, 2}), caps::kGlobalFocus);
  EXPECT_EQ(bare->set_volume(-100), AudioResult::kControlUnavailable);
  EXPECT_EQ(bare->get_volume(&v), AudioResult::kControlUnavailable);
  EXPECT_EQ(bare->set_pan(100), AudioResult::kControlUnavailable);
  EXPECT_EQ(bare->get_pan(&p), AudioResult::kControlUnavailable);
}

TEST(AudioMix, SumsInThirtyTwoBitsAndClips) {
  Rig rig;
  const WaveFormat f = pcm(2, 44100, 16);
  auto a = rig.make(f, le16({30000, -30000, 1000, -1000}));
  auto b = rig.make(f, le16({30000, -30000, 2000, 500}));
  auto c = rig.make(f, le16({-30000, 30000, 3000, 0}));
  ASSERT_EQ(a->play(false), AudioResult::kOk);
  ASSERT_EQ(b->play(false), AudioResult::kOk);
  // The sums are 60000 and -60000, so both ends of the 16-bit range are reached. The result must
  // stick at the limit, not wrap round.
  EXPECT_EQ(rig.render(1), (std::vector<std::int16_t>{32767, -32768}));
  // With a third voice the sum is back in range: nothing is clipped before the sum is complete.
  for (SoundBuffer* v : {a.get(), b.get(), c.get()}) {
    // The first two voices have already played one frame. Moving all three to 0 lines them up
    // again; calling play on those still running does no harm.
    ASSERT_EQ(v->set_position(0), AudioResult::kOk);
    ASSERT_EQ(v->play(false), AudioResult::kOk);
  }
  // Clipping after two voices would give 32767 - 30000 = 2767 in place of 30000. The second frame,
  // 1000 + 2000 + 3000 and -1000 + 500 + 0, stays in range throughout.
  EXPECT_EQ(rig.render(3), (std::vector<std::int16_t>{30000, -30000, 6000, -500, 0, 0}));
}

// ---- playing, stopping, ends and wraps -------------------------------------------------------

TEST(AudioPlay, OneShotEndsAndStopsByItself) {
  Rig rig;
  const std::vector<std::uint8_t> bytes = le16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  auto b = rig.make(pcm(1, 44100, 16), bytes);
  // Must come before the first render, or the bytes played until then would be missing from the
  // tap.
  b->record_consumed(true);
  ASSERT_EQ(b->play(false), AudioResult::kOk);
  EXPECT_EQ(status_of(*b), st::kPlaying);
  EXPECT_EQ(rig.render_left(4), (std::vector<std::int16_t>{1, 2, 3, 4}));
  EXPECT_EQ(play_cursor(*b), 8u);
  EXPECT_EQ(consumed(*b), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8));
  // Six frames are left, so the end falls inside this render and the remaining two frames are
  // silent.
  EXPECT_EQ(rig.render_left(8), (std::vector<std::int16_t>{5, 6, 7, 8, 9, 10, 0, 0}));
  EXPECT_EQ(status_of(*b), 0u);
  // Reaching the end puts the cursor back to 0, unlike stop, which leaves it where it is.
  EXPECT_EQ(play_cursor(*b), 0u);
  // Holds just the last 12 bytes: the earlier call emptied the record, and the silence after the
  // end is not source data.
  EXPECT_EQ(consumed(*b), std::vector<std::uint8_t>(bytes.begin() + 8, bytes.end()));
  // Played again, it starts from the beginning.
  ASSERT_EQ(b->play(false), AudioResult::kOk);
  EXPECT_EQ(rig.render_left(2), (std::vector<std::int16_t>{1, 2}));
}

TEST(AudioPlay, FastOneShotTapEndsAtTheLastByte) {
  // At twice the output rate the last step overshoots the end; the tap must not wrap into the start.
  Rig rig;
  const std::vector<std::uint8_t> bytes = le16({1, 2, 3, 4, 5});
  // Three output frames read source frames 0, 2 and 4, and the third step moves the position to 6,
  // past the 5 frames there are.
  auto b = rig.make(pcm(1, 88200, 16), bytes);
  b->record_consumed(true);
  ASSERT_EQ(b->play(false), AudioResult::kOk);
  EXPECT_EQ(rig.render_left(4), (std::vector<std::int16_t>{1, 3, 5, 0}));
  // The tap lists every source byte the cursor passed, including the frames skipped at this rate,
  // and is cut at the end of the buffer.
  EXPECT_EQ(consumed(*b), bytes);
  EXPECT_EQ(status_of(*b), 0u);
}

TEST(AudioPlay, LoopingWrapsAndTheTapShowsEveryByteInOrder) {
  Rig rig;
  const std::vector<std::uint8_t> bytes = le16({1, 2, 3, 4});
  auto b = rig.make(pcm(1, 44100, 16), bytes);
  b->record_consumed(true);
  ASSERT_EQ(b->play(true), AudioResult::kOk);
  EXPECT_EQ(status_of(*b), st::kPlaying | st::kLooping);
  // Ten frames are two full laps of 4 plus 2 frames, which leaves the cursor at byte 4.
  EXPECT_EQ(rig.render_left(10), (std::vector<std::int16_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2}));
  EXPECT_EQ(play_cursor(*b), 4u);
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), bytes.begin(), bytes.end());
  expected.insert(expected.end(), bytes.begin(), bytes.begin() + 4);
  EXPECT_EQ(consumed(*b), expected);
  EXPECT_EQ(status_of(*b), st::kPlaying | st::kLooping);
}

TEST(AudioPlay, ResampledLoopTapWrapsThroughTheEnd) {
  // 200000 Hz into 44100: 4 or 5 source frames per output frame, through a 7-frame loop.
  Rig rig;
  const std::vector<std::uint8_t> bytes = {10, 20, 30, 40, 50, 60, 70};
  // One byte per frame, so byte and frame counts agree and the tap can be checked by index modulo
  // 7. The loop length does not divide the number of frames consumed, so the wrap falls at
  // changing points of a step.
  auto b = rig.make(pcm(1, 200000, 8), bytes);
  b->record_consumed(true);
  ASSERT_EQ(b->play(true), AudioResult::kOk);
  // 441 * 200000 / 44100 is 2000 with no remainder. That is 285 laps and 5 frames, so the cursor
  // ends at 5.
  rig.render(441);  // 2000 source frames exactly
  const std::vector<std::uint8_t> tap = consumed(*b);
  ASSERT_EQ(tap.size(), 2000u);
  for (std::size_t i = 0; i < tap.size(); ++i) ASSERT_EQ(tap[i], bytes[i % 7]) << i;
  EXPECT_EQ(play_cursor(*b), 2000u % 7u);
}

TEST(AudioPlay, PlayStartsAtTheCursorStopKeepsItAndReplayOnlyChangesLooping) {
  Rig rig;
  auto b = rig.make(pcm(1, 44100, 16), le16({1, 2, 3, 4, 5, 6, 7, 8}));
  // Byte 6 is frame 3, so playback starts with the value 4.
  ASSERT_EQ(b->set_position(6), AudioResult::kOk);
  ASSERT_EQ(b->play(true), AudioResult::kOk);
  EXPECT_EQ(rig.render_left(2), (std::vector<std::int16_t>{4, 5}));
  ASSERT_EQ(b->stop(), AudioResult::kOk);
  EXPECT_EQ(status_of(*b), 0u);
  // A stopped buffer adds nothing to the mix, and rendering does not move its cursor, which stays
  // at byte 10. The next play therefore continues with 6.
  EXPECT_EQ(rig.render_left(2), (std::vector<std::int16_t>{0, 0}));
  EXPECT_EQ(play_cursor(*b), 10u);
  ASSERT_EQ(b->play(true), AudioResult::kOk);
  EXPECT_EQ(rig.render_left(1), (std::vector<std::int16_t>{6}));
  // Play on a playing buffer: the cursor stays, only looping is dropped, so it ends at its end.
  ASSERT_EQ(b->play(false), AudioResult::kOk);
  EXPECT_EQ(status_of(*b), st::kPlaying);
  EXPECT_EQ(play_cursor(*b), 12u);
  // Without looping, the buffer ends after its last two frames and does not return to the first.
  EXPECT_EQ(rig.render_left(4), (std::vector<std::int16_t>{7, 8, 0, 0}));
  EXPECT_EQ(status_of(*b), 0u);
}

TEST(AudioPlay, SetPositionMovesAPlayingCursorAndRefusesTheEnd) {
  Rig rig;
  auto b = rig.make(pcm(2, 44100, 16), le16({1, -1, 2, -2, 3, -3, 4, -4}));
  ASSERT_EQ(b->play(true), AudioResult::kOk);
  rig.render(1);
  ASSERT_EQ(b->set_position(13), AudioResult::kOk);  // rounded down to frame 3
  EXPECT_EQ(play_cursor(*b), 12u);
  // Plays the last frame and wraps to the first, which leaves the cursor at byte 4.
  EXPECT_EQ(rig.render(2), (std::vector<std::int16_t>{4, -4, 1, -1}));
  // 16 is the size of the buffer, one past the last valid offset. It is refused, not wrapped to 0,
  // and the cursor stays where it was.
  EXPECT_EQ(b->set_position(16), AudioResult::kInvalidParam);
  EXPECT_EQ(play_cursor(*b), 4u);
}

TEST(AudioPlay, APartialTrailingFrameIsNeverPlayed) {
  // 7 bytes of 16-bit stereo: one whole frame and 3 stray bytes (a truncated wave file).
  Rig rig;
  // The stray bytes are 0x7F, so reading them would give a loud 0x7F7F where the whole frame holds
  // 16 and 32.
  auto b = rig.make(pcm(2, 44100, 16), {0x10, 0x00, 0x20, 0x00, 0x7F, 0x7F, 0x7F});
  // Offset 4 is below the size of 7, so it is accepted, but no whole frame starts there.
  ASSERT_EQ(b->set_position(4), AudioResult::kOk);  // inside the stray bytes: the end, which is 0
  EXPECT_EQ(play_cursor(*b), 0u);
  ASSERT_EQ(b->play(true), AudioResult::kOk);
  // The loop goes back after the whole frame at byte 4, not after byte 7, so the same frame
  // repeats.
  EXPECT_EQ(rig.render(2), (std::vector<std::int16_t>{16, 32, 16, 32}));
}

// ---- lock ----------------------------------------------------------------------------------

TEST(AudioLock, GivesOneOrTwoRegions) {
  struct Case {
    const char* what;
    std::uint32_t offset, bytes, flags;
    // When false, null is passed for the second region. A range that wraps is then cut at the end
    // of the buffer: 20 bytes from 90 give just the first 10.
    bool want_second;
    AudioResult result;
    // The first region's expected distance from the start of the buffer, and the expected size of
    // both regions. A second region has no offset of its own because it can begin only at the
    // start.
    std::uint32_t first_at, first_bytes, second_bytes;
  };
  namespace lf = plat::lock_flags;
  const Case cases[] = {
      {"whole", 0, 100, 0, true, AudioResult::kOk, 0, 100, 0},
      {"middle", 10, 20, 0, true, AudioResult::kOk, 10, 20, 0},
      {"up to the end", 90, 10, 0, true, AudioResult::kOk, 90, 10, 0},
      {"wraps", 90, 20, 0, true, AudioResult::kOk, 90, 10, 10},
      {"wraps, one part asked", 90, 20, 0, false, AudioResult::kOk, 90, 10, 0},
      {"entire buffer ignores both", 50, 3, lf::kEntireBuffer, true, AudioResult::kOk, 0, 100, 0},
      {"from the write cursor (stopped at 40)", 0, 70, lf::kFromWriteCursor, true, AudioResult::kOk, 40, 60, 10},
      {"no bytes", 50, 0, 0, true, AudioResult::kInvalidParam, 0, 0, 0},
      {"offset at the end", 100, 1, 0, true, AudioResult::kInvalidParam, 0, 0, 0},
      {"more than the buffer", 0, 101, 0, true, AudioResult::kInvalidParam, 0, 0, 0},
      {"unknown flag", 0, 10, 0x10, true, AudioResult::kInvalidParam, 0, 0, 0},
  };
  Rig rig;
  auto b = rig.make(pcm(1, 44100, 16), std::vector<std::uint8_t>(100, 0));
  // The buffer is stopped, so its write cursor equals the play cursor. Locking 70 bytes from there
  // gives 60 up to the end and 10 from the start.
  ASSERT_EQ(b->set_position(40), AudioResult::kOk);
  void* base = nullptr;
  std::uint32_t all = 0;
  // Locking the entire buffer gives its base address, against which the pointers of the cases are
  // measured.
  ASSERT_EQ(b->lock(0, 0, &base, &all, nullptr, nullptr, lf::kEntireBuffer), AudioResult::kOk);
  ASSERT_EQ(b->unlock(base, all, nullptr, 0), AudioResult::kOk);
  for (const Case& c : cases) {
    // Pointers and sizes begin with values that look valid, so a refused lock has to clear the
    // first region itself to pass.
    void* p1 = base;
    void* p2 = base;
    std::uint32_t n1 = 7, n2 = 7;
    EXPECT_EQ(b->lock(c.offset, c.bytes, &p1, &n1, c.want_second ? &p2 : nullptr, c.want_second ? &n2 : nullptr,
                      c.flags),
              c.result)
        << c.what;
    // Nothing was locked, so there is nothing to unlock and the rest of the loop is skipped.
    if (c.result != AudioResult::kOk) {
      EXPECT_EQ(p1, nullptr) << c.what;
      EXPECT_EQ(n1, 0u) << c.what;
      continue;
    }
    EXPECT_EQ(static_cast<std::uint8_t*>(p1) - static_cast<std::uint8_t*>(base), c.first_at) << c.what;
    EXPECT_EQ(n1, c.first_bytes) << c.what;
    if (c.want_second) {
      EXPECT_EQ(n2, c.second_bytes) << c.what;
      // When the range does not wrap, the second pointer must be null, not left over from before.
      EXPECT_EQ(p2, c.second_bytes ? base : nullptr) << c.what;
    }
    EXPECT_EQ(b->unlock(p1, n1, c.want_second ? p2 : nullptr, c.want_second ? n2 : 0), AudioResult::kOk)
        << c.what;
  }
  // unlock checks its arguments too. The first region is not part of the buffer; the second starts
  // inside it but ends at 90 + 11 = 101, one byte past the end.
  std::uint8_t elsewhere[4];
  EXPECT_EQ(b->unlock(elsewhere, 4, nullptr, 0), AudioResult::kInvalidParam);
  EXPECT_EQ(b->unlock(static_cast<std::uint8_t*>(base) + 90, 11, nullptr, 0), AudioResult::kInvalidParam);
}

TEST(AudioLock, RewritingBehindThePlayCursorOfARingIsHeardOnTheNextPass) {
  // A ring of 8 frames played as a stream is: refill the part just played, hear it one pass later.
  Rig rig;
  auto ring = rig.make(pcm(1, 44100, 16), le16({1, 1, 1, 1, 1, 1, 1, 1}));
  // The tap shows what the mixer actually read, to be compared with what was written.
  ring->record_consumed(true);
  ASSERT_EQ(ring->play(true), AudioResult::kOk);
  EXPECT_EQ(rig.render_left(5), (std::vector<std::int16_t>(5, 1)));
  const std::uint32_t cursor = play_cursor(*ring);
  ASSERT_EQ(cursor, 10u);
  void* p1 = nullptr;
  void* p2 = nullptr;
  std::uint32_t n1 = 0, n2 = 0;
  ASSERT_EQ(ring->lock(0, cursor, &p1, &n1, &p2, &n2, 0), AudioResult::kOk);
  // The copy below takes its length from n1, so n1 must match the five frames prepared. The range
  // starts at 0 and ends at the cursor, so it cannot wrap.
  ASSERT_EQ(n1, cursor);
  ASSERT_EQ(n2, 0u);
  const std::vector<std::uint8_t> twos = le16({2, 2, 2, 2, 2});
  std::memcpy(p1, twos.data(), n1);
  ASSERT_EQ(ring->unlock(p1, n1, p2, n2), AudioResult::kOk);
  // The three frames not yet played keep their old value; the new ones are heard after the wrap.
  EXPECT_EQ(rig.render_left(8), (std::vector<std::int16_t>{1, 1, 1, 2, 2, 2, 2, 2}));
  const std::vector<std::uint8_t> tap = consumed(*ring);
  std::vector<std::uint8_t> expected = le16({1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2});
  // The first five entries are still 1, although those bytes of the ring now hold 2. The tap keeps
  // the bytes as they were when played.
  EXPECT_EQ(tap, expected);
}

// ---- duplicates ------------------------------------------------------------------------------

TEST(AudioDuplicate, SharesTheSoundButNotTheCursor) {
  Rig rig;
  auto original = rig.make(pcm(1, 44100, 16), le16({1, 2, 3, 4}));
  ASSERT_EQ(original->set_volume(-600), AudioResult::kOk);
  ASSERT_EQ(original->play(true), AudioResult::kOk);
  // Moves the original off 0, so that the copy's cursor at 0 is seen to be its own.
  rig.render(1);
  std::unique_ptr<SoundBuffer> copy;
  ASSERT_EQ(rig.device.duplicate_buffer(*original, &copy), AudioResult::kOk);
  EXPECT_EQ(status_of(*copy), 0u);
  EXPECT_EQ(play_cursor(*copy), 0u);
  std::int32_t v = 0;
  ASSERT_EQ(copy->get_volume(&v), AudioResult::kOk);
  // The copy begins with the settings the original had when it was duplicated, but it is stopped
  // even though the original is playing.
  EXPECT_EQ(v, -600);
  EXPECT_EQ(copy->size(), 8u);
  EXPECT_EQ(copy->flags(), kVolPan);

  // A write through the copy is heard in the original.
  void* p = nullptr;
  std::uint32_t n = 0;
  // Bytes 6 and 7 are the last of the four frames, which the original has not reached yet.
  ASSERT_EQ(copy->lock(6, 2, &p, &n, nullptr, nullptr, 0), AudioResult::kOk);
  const std::vector<std::uint8_t> loud = le16({20000});
  std::memcpy(p, loud.data(), 2);
  ASSERT_EQ(copy->unlock(p, n, nullptr, 0), AudioResult::kOk);
  // Full volume makes the samples exact again for the comparison. The original continues from
  // frame 1, so the changed frame is its third.
  ASSERT_EQ(original->set_volume(0), AudioResult::kOk);
  EXPECT_EQ(rig.render_left(3), (std::vector<std::int16_t>{2, 3, 20000}));

  // Independent cursors; the copy keeps playing after the original is gone.
  ASSERT_EQ(original->stop(), AudioResult::kOk);
  ASSERT_EQ(copy->set_volume(0), AudioResult::kOk);
  ASSERT_EQ(copy->play(false), AudioResult::kOk);
  // Destroys the original while the copy is playing. The sound data has to live as long as any
  // buffer that shares it.
  original.reset();
  EXPECT_EQ(rig.render_left(5), (std::vector<std::int16_t>{1, 2, 3, 20000, 0}));

  // A buffer can be duplicated only by the device it was made on. The refusal also leaves the out
  // pointer null.
  Rig other;
  auto foreign = other.make(pcm(1, 44100, 16), le16({1, 2}));
  std::unique_ptr<SoundBuffer> cross;
  EXPECT_EQ(rig.device.duplicate_buffer(*foreign, &cross), AudioResult::kInvalidParam);
  EXPECT_FALSE(cross);
}

}  // namespace
