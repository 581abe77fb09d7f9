// What the sound fuzz targets share: the input played as a music stream on an offline device for
// a few feeds, once and looping, with timers that never start a thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/timer.h"
#include "sound/stream_channel.h"

namespace fuzz_support {

inline plat::AudioDevice& offline_device() {
  static plat::AudioDevice device;
  if (!device.is_open()) {
    plat::TimerHooks quiet;
    quiet.start = [](std::uint32_t, plat::TimerCallback, void*) -> std::uint32_t { return 1; };
    quiet.stop = [](std::uint32_t) {};
    plat::set_timer_hooks(quiet);
    plat::AudioDeviceConfig config;
    config.output = plat::AudioOutput::kManual;
    (void)device.open(config);
  }
  return device;
}

// Opens the file at `path` as a stream and plays it for about two seconds in each mode.
inline void play_stream(const std::string& path) {
  plat::AudioDevice& device = offline_device();
  std::vector<std::int16_t> out(2 * 11025);
  for (int loop = 0; loop < 2; ++loop) {
    StreamChannel s;
    s.attach(nullptr, nullptr, 0, 0);
    if (s.open_stream(path.c_str()) != 1) return;
    s.create_buffer(&device);
    if (loop)
      s.play_loop(0, 0);
    else
      s.play(0);
    for (int i = 0; i < 8; ++i) {
      (void)device.render(out.data(), 11025);
      s.tick();
    }
    s.close();
  }
}

}  // namespace fuzz_support
