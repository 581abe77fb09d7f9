// The threaded outputs: our null output, and the real backend's SDL output under SDL's dummy and
// disk drivers (no sound card needed). The disk driver writes the mix to a file, which is checked
// sample by sample and by a small frequency and level analysis.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/real/audio_sdl.h"

namespace {

using plat::AudioDevice;
using plat::AudioDeviceConfig;
using plat::AudioOutput;
using plat::AudioResult;
using plat::BufferDesc;
using plat::SoundBuffer;
using plat::WaveFormat;

WaveFormat mono16() {
  WaveFormat f;
  f.format_tag = plat::kWaveFormatPcm;
  f.channels = 1;
  f.samples_per_sec = 44100;
  f.bits_per_sample = 16;
  f.block_align = 2;
  f.avg_bytes_per_sec = 88200;
  return f;
}

// Sets environment variables for one test and restores the previous values.
class Env {
 public:
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    setenv(name, value.c_str(), 1);
  }
  ~Env() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->present) {
        setenv(it->name, it->value.c_str(), 1);
      } else {
        unsetenv(it->name);
      }
    }
  }

 private:
  struct Saved {
    const char* name;
    std::string value;
    bool present;
  };
  std::vector<Saved> saved_;
};

std::unique_ptr<SoundBuffer> make_buffer(AudioDevice& device, const std::vector<std::int16_t>& samples) {
  const WaveFormat f = mono16();
  BufferDesc desc{plat::buffer_caps::kCtrlVolume | plat::buffer_caps::kCtrlPan | plat::buffer_caps::kGlobalFocus,
                  static_cast<std::uint32_t>(samples.size() * 2), &f};
  std::unique_ptr<SoundBuffer> b;
  EXPECT_EQ(device.create_buffer(desc, &b), AudioResult::kOk);
  if (!b) return b;
  void* p = nullptr;
  std::uint32_t n = 0;
  EXPECT_EQ(b->lock(0, 0, &p, &n, nullptr, nullptr, plat::lock_flags::kEntireBuffer), AudioResult::kOk);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto u = static_cast<std::uint16_t>(samples[i]);
    static_cast<std::uint8_t*>(p)[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
    static_cast<std::uint8_t*>(p)[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
  }
  EXPECT_EQ(b->unlock(p, n, nullptr, 0), AudioResult::kOk);
  return b;
}

bool playing(const SoundBuffer& b) {
  std::uint32_t s = 0;
  EXPECT_EQ(b.get_status(&s), AudioResult::kOk);
  return (s & plat::buffer_status::kPlaying) != 0;
}

// A one-shot of 10 ms must end by itself: the output consumes the mix without anyone pumping it.
void expect_one_shot_ends(AudioDevice& device) {
  auto b = make_buffer(device, std::vector<std::int16_t>(441, 1000));
  ASSERT_TRUE(b);
  ASSERT_EQ(b->play(false), AudioResult::kOk);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (playing(*b) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(playing(*b)) << device.output_name();
  std::int16_t out[2];
  EXPECT_EQ(device.render(out, 1), AudioResult::kInvalidCall);  // the output's thread owns the mix
}

AudioDeviceConfig sound_card() {
  AudioDeviceConfig c;
  c.output = AudioOutput::kSoundCard;
  return c;
}

TEST(AudioOutput, NullOutputConsumesTheMixInRealTime) {
  AudioDevice device;
  AudioDeviceConfig c;
  c.output = AudioOutput::kNull;
  ASSERT_EQ(device.open(c), AudioResult::kOk);
  EXPECT_STREQ(device.output_name(), "null");
  expect_one_shot_ends(device);
}

TEST(AudioOutput, WithoutASoundCardOutputTheDeviceStillOpens) {
  plat::set_audio_output_hooks(plat::AudioOutputHooks{});
  AudioDevice device;
  ASSERT_EQ(device.open(sound_card()), AudioResult::kOk);
  EXPECT_STREQ(device.output_name(), "null");
  expect_one_shot_ends(device);
}

TEST(AudioOutput, SdlDummyDriver) {
  Env env;
  env.set("SDL_AUDIODRIVER", "dummy");
  plat::use_sdl_audio_output();
  AudioDevice device;
  ASSERT_EQ(device.open(sound_card()), AudioResult::kOk);
  EXPECT_STREQ(device.output_name(), "sdl:dummy");
  expect_one_shot_ends(device);
  device.close();
  EXPECT_FALSE(device.is_open());
  // Opens again after a close (SDL's audio subsystem is released and taken again).
  ASSERT_EQ(device.open(sound_card()), AudioResult::kOk);
  EXPECT_STREQ(device.output_name(), "sdl:dummy");
}

TEST(AudioOutput, AnSdlDriverThatCannotOpenFallsBackToTheNullOutput) {
  Env env;
  env.set("SDL_AUDIODRIVER", "no-such-driver");
  plat::use_sdl_audio_output();
  AudioDevice device;
  ASSERT_EQ(device.open(sound_card()), AudioResult::kOk);
  EXPECT_STREQ(device.output_name(), "null");
  expect_one_shot_ends(device);
}

// The streaming protocol against a real mixing thread: refill what the play cursor has passed,
// each refill with a larger value. The mixer must hear the values in the order they were written
// (and, under ThreadSanitizer, without a data race between the writer and the mixer).
TEST(AudioOutput, RefillingBehindTheCursorWhileTheMixerRuns) {
  AudioDevice device;
  AudioDeviceConfig c;
  c.output = AudioOutput::kNull;
  c.period_frames = 256;
  ASSERT_EQ(device.open(c), AudioResult::kOk);
  constexpr std::uint32_t kRingFrames = 8820;  // 200 ms: the writer, every 2 ms, never falls a lap behind
  auto ring = make_buffer(device, std::vector<std::int16_t>(kRingFrames, 0));
  ASSERT_TRUE(ring);
  ring->record_consumed(true);
  ASSERT_EQ(ring->play(true), AudioResult::kOk);
  std::uint32_t written_to = 0;
  std::int16_t value = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::uint32_t play = 0;
    ASSERT_EQ(ring->get_position(&play, nullptr), AudioResult::kOk);
    if (play == written_to) continue;
    const std::uint32_t bytes = (play + kRingFrames * 2 - written_to) % (kRingFrames * 2);
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(ring->lock(written_to, bytes, &p1, &n1, &p2, &n2, 0), AudioResult::kOk);
    ++value;
    for (auto [p, n] : {std::pair{p1, n1}, std::pair{p2, n2}}) {
      for (std::uint32_t i = 0; i + 1 < n; i += 2) std::memcpy(static_cast<std::uint8_t*>(p) + i, &value, 2);
    }
    ASSERT_EQ(ring->unlock(p1, n1, p2, n2), AudioResult::kOk);
    written_to = play;
  }
  ASSERT_EQ(ring->stop(), AudioResult::kOk);
  std::uint32_t n = 0;
  std::unique_ptr<std::uint8_t[]> tap = ring->take_consumed(&n);
  ASSERT_GT(n, kRingFrames * 2) << "the mixer did not complete a lap";
  std::int16_t last = 0;
  for (std::uint32_t i = 0; i + 1 < n; i += 2) {
    std::int16_t s;
    std::memcpy(&s, tap.get() + i, 2);
    ASSERT_GE(s, last) << "byte " << i;
    ASSERT_LE(s, value);
    last = s;
  }
  EXPECT_GT(last, 0);
}

TEST(AudioOutput, SdlDiskDriverRecordsAKnownTone) {
  // 441 Hz: exactly 100 samples a period, so a loop of 44 periods is seamless.
  constexpr int kPeriod = 100;
  constexpr double kAmplitude = 16000.0;
  std::vector<std::int16_t> tone(4400);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<std::int16_t>(std::lround(kAmplitude * std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / kPeriod)));
  }
  const std::filesystem::path file =
      std::filesystem::path(testing::TempDir()) / ("audio_disk_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".raw");
  std::filesystem::remove(file);
  {
    Env env;
    env.set("SDL_AUDIODRIVER", "disk");
    env.set("SDL_DISKAUDIOFILE", file.string());
    plat::use_sdl_audio_output();
    AudioDevice device;
    ASSERT_EQ(device.open(sound_card()), AudioResult::kOk);
    ASSERT_STREQ(device.output_name(), "sdl:disk");
    auto b = make_buffer(device, tone);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->set_volume(-600), AudioResult::kOk);
    ASSERT_EQ(b->play(true), AudioResult::kOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(b->stop(), AudioResult::kOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    device.close();
  }
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  const std::size_t frames = raw.size() / 4;
  std::vector<std::int16_t> left(frames), right(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    std::memcpy(&left[i], &raw[4 * i], 2);
    std::memcpy(&right[i], &raw[4 * i + 2], 2);
  }
  ASSERT_EQ(left, right);  // a mono source at pan 0 feeds both sides alike

  // The tone's first sample is 0; it starts one frame before the first non-zero frame.
  std::size_t start = 0;
  while (start < frames && left[start] == 0) ++start;
  ASSERT_LT(start, frames) << "no tone in the recording";
  --start;
  std::size_t end = frames;
  while (end > start && left[end - 1] == 0) --end;
  const std::size_t length = end - start;
  ASSERT_GT(length, 44100u / 10) << "under 100 ms of tone";

  // Sample exact: the loop at -6 dB (g = 32846), wrapped seamlessly.
  for (std::size_t n = 0; n < length; ++n) {
    const std::int32_t expected = (static_cast<std::int32_t>(tone[n % tone.size()]) * 32846) >> 16;
    ASSERT_EQ(left[start + n], expected) << "frame " << n << " of the tone";
  }

  // Measured: frequency from the rising zero crossings, level from the peak and the RMS.
  std::vector<std::size_t> rising;
  double square_sum = 0;
  std::int32_t peak = 0;
  const std::size_t whole = (length / kPeriod) * kPeriod;
  for (std::size_t n = 0; n < whole; ++n) {
    const std::int32_t s = left[start + n];
    if (n > 0 && left[start + n - 1] < 0 && s >= 0) rising.push_back(n);
    square_sum += static_cast<double>(s) * s;
    peak = std::max(peak, std::abs(s));
  }
  ASSERT_GE(rising.size(), 2u);
  const double hz = static_cast<double>(rising.size() - 1) * 44100.0 /
                    static_cast<double>(rising.back() - rising.front());
  EXPECT_NEAR(hz, 441.0, 0.5);
  const double rms = std::sqrt(square_sum / static_cast<double>(whole));
  const double gain = std::pow(10.0, -600.0 / 2000.0);
  EXPECT_NEAR(peak, kAmplitude * gain, 2.0);
  EXPECT_NEAR(rms, kAmplitude * gain / std::sqrt(2.0), 2.0);
}

}  // namespace
