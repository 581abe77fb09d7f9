// Sound decoding. Vorbis: one minute of 44.1 kHz stereo music decoded whole to 16-bit PCM by the engine's
// reader (libogg and libvorbis driven page by page, the engine's conversion) and, on the same
// bytes, by libvorbisfile's ov_read (the reference library's own 16-bit path). Target: the
// engine no slower than 1.1x the reference. Run the pair interleaved:
//   engine_bench --benchmark_filter=VorbisMinute --benchmark_repetitions=7
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "../tests/sound/sound_fixtures.h"
#include "platform/timer.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"

namespace {

namespace sf = sound_fixtures;

const sf::Bytes& minute() {
  static const sf::Bytes ogg =
      sf::encode_vorbis(sf::tone_pcm(2, 44100, 16, 60.0, {220, 330, 440, 550}), 2, 44100, 0.4f);
  return ogg;
}

struct Probe : SoundSource {};

void BM_VorbisMinute_Engine(benchmark::State& state) {
  const sf::Bytes& ogg = minute();
  for (auto _ : state) {
    Probe p;
    if (p.decode_vorbis_bytes(ogg.data(), static_cast<u32>(ogg.size())) != 1)
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(p.pcm());
  }
}

void BM_VorbisMinute_Vorbisfile(benchmark::State& state) {
  const sf::Bytes& ogg = minute();
  std::vector<char> out(60 * 44100 * 4 + 65536);
  for (auto _ : state) {
    sf::MemoryOgg m{&ogg};
    OggVorbis_File vf;
    ov_callbacks cb{sf::mem_read, sf::mem_seek, nullptr, sf::mem_tell};
    if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) state.SkipWithError("open failed");
    std::size_t at = 0;
    int section = 0;
    for (;;) {
      long n = ov_read(&vf, out.data() + at, 4096, 0, 2, 1, &section);
      if (n == OV_HOLE) continue;
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
      if (at + 4096 > out.size()) at = 0;
    }
    ov_clear(&vf);
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(BM_VorbisMinute_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VorbisMinute_Vorbisfile)->Unit(benchmark::kMillisecond);

}  // namespace

// One feed of the music stream: the mixer has played a segment (250 ms), the feed decodes the next
// one into the ring. 44.1 kHz stereo Ogg Vorbis and WAVE. Target: <= 1 ms per feed.
namespace {

struct FeedRig {
  sf::Bytes file;
  std::string path;
  SoundManager manager;
  SoundHandle handle = 0;
  explicit FeedRig(bool ogg) {
    plat::TimerHooks quiet;
    quiet.start = [](std::uint32_t, plat::TimerCallback, void*) -> std::uint32_t { return 1; };
    quiet.stop = [](std::uint32_t) {};
    plat::set_timer_hooks(quiet);
    const sf::Bytes pcm = sf::tone_pcm(2, 44100, 16, 30.0, {220, 330, 440});
    file = ogg ? sf::encode_vorbis(pcm, 2, 44100, 0.4f) : sf::make_wave(2, 44100, 16, pcm);
    path = (std::filesystem::temp_directory_path() /
            ("feed_bench_" + std::to_string(std::random_device{}()) + (ogg ? ".eog" : ".wav")))
               .string();
    sf::write_file(path, file);
    manager.set_output(plat::AudioOutput::kManual);
    manager.init(1, nullptr, 0, 100, 2, 2, 44100, 16);
    handle = manager.create_buffer(manager.new_stream(path.c_str()));
    manager.play_loop(handle, 0);
  }
  ~FeedRig() {
    manager.release();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    plat::set_timer_hooks(plat::TimerHooks{});
  }
};

void feed_loop(benchmark::State& state, bool ogg) {
  FeedRig rig(ogg);
  std::vector<std::int16_t> out(2 * 11025);
  for (auto _ : state) {
    state.PauseTiming();
    rig.manager.audio_device().render(out.data(), 11025);
    state.ResumeTiming();
    rig.manager.stream_tick(rig.handle);
  }
}

void BM_StreamFeed_Ogg(benchmark::State& state) { feed_loop(state, true); }
void BM_StreamFeed_Wave(benchmark::State& state) { feed_loop(state, false); }

BENCHMARK(BM_StreamFeed_Ogg)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamFeed_Wave)->Unit(benchmark::kMicrosecond);

}  // namespace
