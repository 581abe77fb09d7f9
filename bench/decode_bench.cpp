// Picture decoding and thumbnail writing at screen size: an 800 x 600 ".kzx" decoded into a
// 32-bit surface, a 24-bit BMP of the same size, and a save thumbnail (640 x 480 shrink and its
// container written to memory).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/file.h"
#include "graphics/display_device.h"
#include "graphics/image_codec.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"

namespace {

// Times four jobs on one synthetic picture: decoding it from a container, decoding it from a
// hand-built BMP, shrinking it, and shrinking plus encoding it. Scene paints the picture once and
// all benchmarks share it as input. Each prepares its source data and output surface before its
// loop, so the loop holds just the work to be measured.
struct Scene {
  DisplayDevice32 device;
  Surface* picture = nullptr;
  Scene() {
    DisplayDescriptor d;
    d.size = kDisplayDescriptorSize;
    d.width = 8;
    d.height = 8;
    d.depth = 24;
    (void)device.init(&d);
    picture = device.create_surface(surface_kind::kHeap);
    picture->create(800, 600);
    // Smooth shading with some texture: compresses like a drawn background, not like noise.
    auto* p = static_cast<u32*>(picture->lock());
    // The fixed seed gives the same picture on every run, so timings and container sizes stay
    // comparable.
    u32 noise = 12345;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        noise = noise * 1103515245u + 12345u;
        // Bits 28 to 30 give a grain of 0 to 7; the high bits of such a generator vary better than
        // the low ones.
        const u32 grain = (noise >> 28) & 7;
        p[y * 800 + x] = ((x * 255 / 800 + grain) & 0xFF) << 16 | ((y * 255 / 600) & 0xFF) << 8 |
                         (((x + y) / 6 + grain) & 0xFF);
      }
    }
    picture->unlock();
  }
};

// Built on the first call, which each benchmark makes before its loop, so the painting is not
// timed.
Scene& scene() {
  static Scene s;
  return s;
}

void BM_DecodeKzx800x600(benchmark::State& state) {
  Scene& s = scene();
  KzxCodec codec;
  MemoryFile png;
  MemoryFile container;
  (void)codec.encode(&png, s.picture);
  (void)KzxCodec::make_container(png.data(), png.buffer_size(), &container);
  Surface* out = s.device.create_surface(surface_kind::kHeap);
  for (auto _ : state) {
    // A new codec per pass, so setting one up is part of the measured cost.
    KzxCodec reader;
    if (reader.decode(out, &container) != status::kOk) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out->lock());
  }
  state.counters["container_bytes"] = container.buffer_size();
  s.device.destroy_surface(out);
}
BENCHMARK(BM_DecodeKzx800x600)->Unit(benchmark::kMillisecond);

void BM_DecodeBmp24_800x600(benchmark::State& state) {
  Scene& s = scene();
  // 800 * 3 = 2400 is already a multiple of 4, so the rows need no BMP padding; a width such as
  // 801 would.
  const u32 row = 800 * 3;
  MemoryFile bmp;
  (void)bmp.alloc(54 + row * 600);
  u8* b = bmp.data();
  // Header fields not set below stay zero, among them compression, where zero means uncompressed.
  std::memset(b, 0, 54);
  // Stores the low n bytes of v, lowest first, as BMP fields require: put(18, 800, 4) writes 20 03
  // 00 00 (hex).
  auto put = [b](int at, u32 v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 800, 4);
  // A positive height means rows are stored bottom up, so file row 0 is taken from picture row
  // 599.
  put(22, 600, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  const auto* p = static_cast<const u32*>(s.picture->lock());
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const u32 w = p[(599 - y) * 800 + x];
      u8* q = b + 54 + y * row + x * 3;
      q[0] = static_cast<u8>(w);
      q[1] = static_cast<u8>(w >> 8);
      q[2] = static_cast<u8>(w >> 16);
    }
  }
  s.picture->unlock();
  Surface* out = s.device.create_surface(surface_kind::kHeap);
  for (auto _ : state) {
    KzxCodec reader;
    if (reader.decode(out, &bmp) != status::kOk) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out->lock());
  }
  s.device.destroy_surface(out);
}
BENCHMARK(BM_DecodeBmp24_800x600)->Unit(benchmark::kMillisecond);

void BM_SaveThumbnail(benchmark::State& state) {
  Scene& s = scene();
  Surface* thumb = s.device.create_surface(surface_kind::kHeap);
  for (auto _ : state) {
    make_thumbnail(s.picture, thumb, kThumbnailWidth, kThumbnailHeight);
    KzxCodec codec;
    // Both files start empty on each pass, so growing them is timed too; the thumb surface is
    // reused.
    MemoryFile png;
    MemoryFile container;
    if (codec.encode(&png, thumb) != status::kOk) state.SkipWithError("encode failed");
    (void)KzxCodec::make_container(png.data(), png.buffer_size(), &container);
    benchmark::DoNotOptimize(container.data());
  }
  s.device.destroy_surface(thumb);
}
BENCHMARK(BM_SaveThumbnail)->Unit(benchmark::kMillisecond);

void BM_Downscale800x600To640x480(benchmark::State& state) {
  Scene& s = scene();
  Surface* thumb = s.device.create_surface(surface_kind::kHeap);
  for (auto _ : state) {
    // The shrink alone: BM_SaveThumbnail's time less this one is roughly the cost of encoding and
    // packing.
    make_thumbnail(s.picture, thumb, kThumbnailWidth, kThumbnailHeight);
    benchmark::DoNotOptimize(thumb->lock());
  }
  s.device.destroy_surface(thumb);
}
BENCHMARK(BM_Downscale800x600To640x480)->Unit(benchmark::kMillisecond);

}  // namespace
