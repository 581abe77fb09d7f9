// Mixing cost: 16 playing buffers of the formats the engine loads (voices at 22050 Hz mono, music
// and effects at 44100 Hz stereo, 8-bit effects, a pitched buffer), one second of output pulled in
// 512-frame periods as the audio thread does. Target: under 2% of one core, i.e. < 20 ms per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"

namespace {

plat::WaveFormat pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  plat::WaveFormat f;
  f.format_tag = plat::kWaveFormatPcm;
  f.channels = channels;
  f.samples_per_sec = rate;
  f.bits_per_sample = bits;
  f.block_align = static_cast<std::uint16_t>(channels * bits / 8);
  f.avg_bytes_per_sec = f.block_align * rate;
  return f;
}

void BM_MixSixteenBuffersOneSecond(benchmark::State& state) {
  plat::AudioDevice device;
  plat::AudioDeviceConfig config;
  config.output = plat::AudioOutput::kManual;
  if (device.open(config) != plat::AudioResult::kOk) {
    state.SkipWithError("device did not open");
    return;
  }
  const plat::WaveFormat formats[] = {pcm(1, 22050, 16), pcm(2, 44100, 16), pcm(1, 44100, 8), pcm(2, 48000, 16)};
  std::vector<std::unique_ptr<plat::SoundBuffer>> buffers;
  for (int i = 0; i < 16; ++i) {
    const plat::WaveFormat& f = formats[i % 4];
    plat::BufferDesc desc{plat::buffer_caps::kCtrlVolume | plat::buffer_caps::kCtrlPan |
                              plat::buffer_caps::kCtrlFrequency,
                          f.avg_bytes_per_sec * 2, &f};
    std::unique_ptr<plat::SoundBuffer> b;
    if (device.create_buffer(desc, &b) != plat::AudioResult::kOk) {
      state.SkipWithError("buffer not created");
      return;
    }
    void* p = nullptr;
    std::uint32_t n = 0;
    b->lock(0, 0, &p, &n, nullptr, nullptr, plat::lock_flags::kEntireBuffer);
    auto* bytes = static_cast<std::uint8_t*>(p);
    for (std::uint32_t k = 0; k < n; ++k) bytes[k] = static_cast<std::uint8_t>(k * 7 + i);
    b->unlock(p, n, nullptr, 0);
    b->set_volume(-300 * (i % 5));
    b->set_pan(1000 * (i % 3) - 1000);
    if (i == 15) b->set_frequency(30000);
    b->play(true);
    buffers.push_back(std::move(b));
  }
  constexpr std::uint32_t kPeriod = 512;
  std::vector<std::int16_t> out(2 * kPeriod);
  for (auto _ : state) {
    for (std::uint32_t done = 0; done < 44100; done += kPeriod) {
      device.render(out.data(), std::min(kPeriod, 44100 - done));
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetLabel("one second of output per iteration");
}
BENCHMARK(BM_MixSixteenBuffersOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
