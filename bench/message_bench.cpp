// Laying out and revealing a three-line message on the installed faces, in both render paths.
// Target: a revealed glyph (its share of the layout, the run drawing and its reveal step) within
// 20 us in the release build.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "text/message_window.h"

namespace {

class BenchHost : public MessageWindowHost {
 public:
  DisplayDevice* display() override { return device; }
  RasterSurface* screen() override { return device->screen_surface(); }
  int text_antialias() override { return antialias; }
  DisplayDevice* device = nullptr;
  int antialias = 0;
};

// リラ: three lines of 30 two-byte characters each (あ..), with a colour change on the second.
std::string three_lines() {
  std::string line;
  for (int i = 0; i < 30; ++i) {
    line += '\x82';
    line += static_cast<char>(0xA0 + (i % 40));
  }
  return line + "@n@ccff8040" + line + "@r@n" + line;
}

void reveal_message(benchmark::State& state) {
  DisplayDevice32 device;
  DisplayDescriptor d{kDisplayDescriptorSize, 0, 0, 800, 600, 24, 0};
  if (device.init(&d) != status::kOk) {
    state.SkipWithError("no display device");
    return;
  }
  BenchHost host;
  host.device = &device;
  host.antialias = static_cast<int>(state.range(0));
  auto window = std::make_unique<MessageWindow>();
  window->set_host(&host);
  window->init();
  const std::string text = three_lines();
  const char name[] = "\x83\x8a\x83\x89";
  int glyphs = 0;
  for (auto _ : state) {
    window->push_backlog(nullptr, name, text.c_str());
    window->show_message(0);
    window->restart_reveal(device.screen_surface());
    int n = 1;
    while (window->reveal_step(device.screen_surface(), 0, 0) == 1) ++n;
    glyphs += n;
  }
  // Microseconds per revealed glyph: the time over the glyph count in millions.
  state.counters["us_per_glyph"] =
      benchmark::Counter(static_cast<double>(glyphs) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  window->release();
}
BENCHMARK(reveal_message)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
