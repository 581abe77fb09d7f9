// Every numbered transition effect on the full 800 x 600 screen, with the frame clock on a virtual
// clock (sleeps cost nothing) and a present that copies its rectangle into a frame buffer, as a
// window upload would. Each frame is timed from one frame end (music feed) to the next; the first
// frame, which also holds an effect's one-time preparation (the blur of 30 and 31, the rule lists
// of 50), is reported apart. The plain cut and the overlays, which wait for nothing, are one frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"

namespace {

using Clock = std::chrono::steady_clock;

class FrameBuffer : public Presenter {
 public:
  bool present(const void* pixels, int pitch_bytes, int, int, int, const Rect& r) override {
    const auto* src = static_cast<const unsigned char*>(pixels);
    for (int y = r.top; y < r.bottom; ++y)
      std::memcpy(&frame_[static_cast<std::size_t>(y) * 800 + r.left],
                  src + static_cast<std::size_t>(y) * pitch_bytes + r.left * 4u,
                  static_cast<std::size_t>(r.right - r.left) * 4);
    return true;
  }

 private:
  std::vector<unsigned> frame_ = std::vector<unsigned>(800 * 600);
};

class TimingHost : public TransitionHost {
 public:
  void feed_bgm() override {
    const Clock::time_point t = Clock::now();
    const double us = std::chrono::duration<double, std::micro>(t - last_).count();
    if (frames_ == 0)
      first_us = us;
    else {
      sum_us += us;
      max_us = std::max(max_us, us);
    }
    ++frames_;
    last_ = t;
  }
  int load_image(Surface* s, const char*) override {
    if (s->create(800, 600) != status::kOk) return 0;
    auto* p = static_cast<u32*>(s->lock());
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) p[y * s->pitch() + x] = static_cast<u32>(((x + y) / 44) % 32);
    return 1;
  }
  void out_of_memory() override {}
  u32 now() override { return clock_; }
  void sleep(u32 ms) override { clock_ += ms; }
  void dispatch_one_message() override {}
  int random() override {
    seed_ = seed_ * 214013u + 2531011u;
    return static_cast<int>((seed_ >> 16) & 0x7FFF);
  }

  void begin() {
    frames_ = 0;
    first_us = sum_us = max_us = 0;
    last_ = Clock::now();
  }
  int frames() const { return frames_; }

  double first_us = 0, sum_us = 0, max_us = 0;

 private:
  Clock::time_point last_;
  int frames_ = 0;
  u32 clock_ = 1000;
  u32 seed_ = 1;
};

struct Stage {
  DisplayDevice32 device;
  FrameBuffer frame_buffer;
  TimingHost host;
  TransitionEffect engine;
  RasterSurface* image = nullptr;
  RasterSurface* old_picture = nullptr;

  Stage() {
    device.set_presenter(&frame_buffer);
    DisplayDescriptor d;
    d.size = kDisplayDescriptorSize;
    d.width = 800;
    d.height = 600;
    d.depth = 24;
    d.window = 1;
    (void)device.init(&d);
    image = device.create_raster_surface(surface_kind::kHeap);
    old_picture = device.create_raster_surface(surface_kind::kHeap);
    (void)image->create(800, 600);
    (void)old_picture->create(800, 600);
    u32 x = 12345;
    for (Surface* s : {static_cast<Surface*>(image), static_cast<Surface*>(old_picture)}) {
      auto* p = static_cast<u32*>(s->lock());
      for (int i = 0; i < s->pitch() * s->height(); ++i) {
        x = x * 1664525u + 1013904223u;
        p[i] = x & 0x00FFFFFF;
      }
    }
    engine.init(&device);
    engine.set_host(&host);
  }
};

Stage& stage() {
  static Stage s;
  return s;
}

void run_effect(benchmark::State& state, int number) {
  Stage& s = stage();
  TransitionParams params;
  std::strcpy(params.rule_name, "rule");
  if (number == 70) {
    params.values[0] = 8, params.values[1] = 8, params.values[2] = 30, params.values[3] = 600;
  } else if (number == 71 || number == 72) {
    const int v[7] = {1280, 255, 255, 255, 0, 64, 128};
    std::copy(v, v + 7, params.values);
  }
  double max_us = 1e30, mean_us = 0, first_us = 0;
  int frames = 0;
  for (auto _ : state) {
    s.device.screen_surface()->blit(0, 0, s.old_picture, nullptr);
    s.host.begin();
    const Clock::time_point t0 = Clock::now();
    s.engine.run(s.image, number, &params, nullptr, nullptr);
    const double run_us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    frames = s.host.frames();
    if (frames == 0) {
      // The plain cut and the overlays draw once and wait for nothing: the run is the frame.
      max_us = std::min(max_us, run_us);
      first_us = run_us;
      continue;
    }
    // The quietest run's worst frame: the machine is shared, so single frames pick up noise.
    if (frames > 1) {
      max_us = std::min(max_us, s.host.max_us);
      mean_us = s.host.sum_us / (frames - 1);
    }
    first_us = s.host.first_us;
  }
  if (max_us > 1e29) max_us = 0;
  state.counters["frames"] = frames;
  state.counters["first_frame_us"] = first_us;
  state.counters["mean_frame_us"] = mean_us;
  state.counters["max_frame_us"] = frames == 0 || frames > 1 ? max_us : first_us;
}

const int kEffects[] = {0, 25, 10, 11, 12, 20, 21, 22, 23, 24, 30, 31, 33, 34, 35, 36, 40, 41, 42,
                        43, 44, 45, 46, 47, 48, 49, 50, 60, 61, 70, 71, 72, 80, 81, 82, 83,
                        84, 85, 86, 87};

[[maybe_unused]] const bool kRegistered = [] {
  for (int n : kEffects)
    benchmark::RegisterBenchmark(("transition/" + std::to_string(n)).c_str(),
                                 [n](benchmark::State& st) { run_effect(st, n); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  return true;
}();

}  // namespace
