// Fuzz target for the movie service: any bytes opened as a movie file and played for a few
// seconds of virtual time (decoded inline, the sound pulled through a manual mixer, the pictures
// composited) must give a result, never a crash, a hang or a read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "platform/audio.h"
#include "platform/movie.h"
#include "platform/movie_overlay.h"
#include "platform/system.h"

namespace {

std::uint32_t g_now = 1000;

// The input's file, in the run's own scratch folder (removed when the run ends).
const std::string& scratch_path() {
  static const std::string path = (fuzz_support::scratch_folder("movie") / "input.mpg").string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::AudioDevice* device = [] {
    plat::set_movie_decoding(plat::MovieDecoding::kInline);
    plat::ClockHooks hooks;
    hooks.now = [] { return g_now; };
    plat::set_clock_hooks(hooks);
    auto* d = new plat::AudioDevice;
    plat::AudioDeviceConfig c;
    c.output = plat::AudioOutput::kManual;
    (void)d->open(c);
    return d;
  }();
  static std::vector<std::uint32_t> frame(800 * 600);
  static std::vector<std::int16_t> sound(2 * 441);
  {
    std::ofstream out(scratch_path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return 0;
  }
  plat::Movie movie;
  if (movie.open(scratch_path().c_str(), device) != plat::MovieResult::kOk) return 0;
  movie.set_rect(0, 0, 800, 600);
  movie.set_visible(true);
  (void)movie.run();
  int code = 0;
  for (int step = 0; step < 300 && !movie.get_event(&code); ++step) {  // 3 s in 10 ms steps
    (void)device->render(sound.data(), 441);
    g_now += 10;
    plat::movie_overlays_composite(frame.data(), 800, 600);
    if (step == 100) (void)movie.rewind();
  }
  return 0;
}
