// The transition engine on a fake clock: a host whose clock moves only when the engine sleeps (or
// when a present takes time), a queue of pending window messages, a counter of music feeds and an
// injectable random generator; a presenter that records each rectangle, the time and chosen pixels.
#pragma once
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "surface_test_support.h"

namespace transition_test {

struct Point {
  int x, y;
};

class FakeHost : public TransitionHost {
 public:
  void feed_bgm() override {
    ++feeds;
    feed_times.push_back(clock);
  }
  int load_image(Surface* surface, const char* name) override {
    loads.push_back(name);
    if (!rule || name != rule_name) return 0;
    return rule(surface) ? 1 : 0;
  }
  void out_of_memory() override { ++memory_failures; }
  u32 now() override { return clock; }
  void sleep(u32 ms) override {
    sleeps.push_back(ms);
    slept += ms;
    clock += ms;
  }
  void dispatch_one_message() override {
    ++pump_calls;
    if (pending.empty()) return;
    dispatched.push_back({pending.front(), presents_seen ? *presents_seen : 0});
    pending.pop_front();
  }
  int random() override {
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  }

  u32 clock = 1000;
  u32 seed = 1;
  int feeds = 0;
  std::vector<u32> feed_times;
  std::vector<u32> sleeps;
  u64 slept = 0;
  int pump_calls = 0;
  int memory_failures = 0;
  std::deque<int> pending;  // queued messages, by a number of the test's choosing
  struct Dispatch {
    int message;
    int presents_before;
  };
  std::vector<Dispatch> dispatched;
  const int* presents_seen = nullptr;
  std::vector<std::string> loads;
  std::string rule_name = "rule";
  std::function<bool(Surface*)> rule;  // fills the rule picture; null: no rule picture exists
};

struct Shown {
  Rect rect;
  u32 time;
  std::vector<u32> samples;  // the screen at the sample points, in their order
};

class Presenter : public ::Presenter {
 public:
  bool present(const void* pixels, int pitch_bytes, int, int, int, const Rect& rect) override {
    Shown s{rect, host ? host->clock : 0, {}};
    const auto* bytes = static_cast<const unsigned char*>(pixels);
    for (const Point& p : samples) {
      u32 word;
      std::memcpy(&word, bytes + static_cast<std::size_t>(p.y) * pitch_bytes + p.x * 4u, 4);
      s.samples.push_back(word & 0xFFFFFF);
    }
    shown.push_back(std::move(s));
    count = static_cast<int>(shown.size());
    if (host) host->clock += cost_ms;
    return true;
  }
  FakeHost* host = nullptr;
  u32 cost_ms = 0;  // how long one present takes on the fake clock
  std::vector<Point> samples;
  std::vector<Shown> shown;
  int count = 0;
};

// Position-coded pictures, so every pixel tells where it came from.
inline u32 old_pixel(int x, int y) {
  return (static_cast<u32>(x & 255) << 16) | (static_cast<u32>(y & 255) << 8) |
         static_cast<u32>((x ^ y) & 255);
}
inline u32 new_pixel(int x, int y) {
  return (static_cast<u32>((x * 3) & 255) << 16) | (static_cast<u32>((y * 5 + 7) & 255) << 8) |
         static_cast<u32>((x + y + 100) & 255);
}

// (s a + d (255 - a)) >> 8 per channel, independently of the engine's arithmetic.
inline u32 blend(u32 s, u32 d, int a) {
  u32 out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int sc = static_cast<int>((s >> shift) & 255), dc = static_cast<int>((d >> shift) & 255);
    out |= static_cast<u32>((sc * a + dc * (255 - a)) >> 8) << shift;
  }
  return out;
}

inline void fill(Surface* s, u32 (*pixel)(int, int)) {
  auto* p = static_cast<u32*>(s->lock());
  for (int y = 0; y < s->height(); ++y)
    for (int x = 0; x < s->width(); ++x) p[static_cast<std::size_t>(y) * s->pitch() + x] = pixel(x, y);
  s->unlock();
}

inline u32 pixel_at(Surface* s, int x, int y) {
  auto* p = static_cast<u32*>(s->lock());
  const u32 v = p[static_cast<std::size_t>(y) * s->pitch() + x] & 0xFFFFFF;
  s->unlock();
  return v;
}

// An 800 x 600 display with the old picture on its screen, a new picture, the fake host and the
// recording presenter, wired into a transition engine of its own.
class Bench {
 public:
  explicit Bench(int image_width = 800, int image_height = 600) {
    presenter.host = &host;
    device.set_presenter(&presenter);
    DisplayDescriptor d = surface_test::descriptor(800, 600, 24);
    EXPECT_EQ(device.init(&d), status::kOk);
    screen = device.screen_surface();
    fill(screen, old_pixel);
    image = device.create_raster_surface(surface_kind::kHeap);
    EXPECT_EQ(image->create(image_width, image_height), status::kOk);
    fill(image, new_pixel);
    engine.init(&device);
    engine.set_host(&host);
    host.presents_seen = &presenter.count;
    g_settings.block.set_effect_level(0);
  }
  ~Bench() { g_settings.block.set_effect_level(0); }

  int run(int number, const TransitionParams* params = nullptr) {
    return engine.run(image, number, params, nullptr, nullptr);
  }
  u32 screen_at(int x, int y) { return pixel_at(screen, x, y); }

  FakeHost host;
  Presenter presenter;
  DisplayDevice32 device;
  RasterSurface* screen = nullptr;
  RasterSurface* image = nullptr;
  TransitionEffect engine;
};

}  // namespace transition_test
