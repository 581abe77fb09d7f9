// Picture decoding: an 800 x 600 ".kzx" picture decoded by the engine into a 32-bit surface
// against plain libpng (its simplified reader, samples in file order) on the PNG the container
// was made from (the engine's decode first rebuilds that PNG from the container).
// The picture is smooth shading with some grain, so it compresses like a drawn background.
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/file.h"
#include "graphics/display_device.h"
#include "graphics/image_codec.h"
#include "graphics/surface.h"
#include "pairs.h"

namespace pairs {

namespace {

constexpr int kW = 800, kH = 600;

struct Pictures {
  DisplayDevice32 device;
  Surface* picture = nullptr;
  Surface* out = nullptr;
  MemoryFile png;
  MemoryFile container;
  std::vector<u32> libpng_out = std::vector<u32>(static_cast<std::size_t>(kW) * kH);
  Pictures() {
    picture = device.create_surface(surface_kind::kHeap);
    out = device.create_surface(surface_kind::kHeap);
    picture->create(kW, kH);
    auto* p = static_cast<u32*>(picture->lock());
    u32 noise = 12345;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        noise = noise * 1103515245u + 12345u;
        const u32 grain = (noise >> 28) & 7;
        p[y * picture->pitch() + x] = ((x * 255 / kW + grain) & 0xFF) << 16 | ((y * 255 / kH) & 0xFF) << 8 |
                                      (((x + y) / 6 + grain) & 0xFF);
      }
    picture->unlock();
    KzxCodec codec;
    if (codec.encode(&png, picture) != status::kOk ||
        KzxCodec::make_container(png.data(), png.buffer_size(), &container) != status::kOk)
      std::abort();
  }
  void engine() {
    KzxCodec reader;
    if (reader.decode(out, &container) != status::kOk) std::abort();
  }
  void reference() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.buffer_size())) std::abort();
    // The samples in file order: the engine stores a pixel's bytes (blue, green, red, fourth) as
    // the PNG's red, green, blue and alpha samples.
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&image, nullptr, libpng_out.data(), kW * 4, nullptr)) std::abort();
  }
};

Pictures& pictures() {
  static Pictures p;
  return p;
}

// The largest channel difference between the engine's decoded surface and libpng's pixels.
int compare_decodes() {
  Pictures& p = pictures();
  p.engine();
  p.reference();
  if (p.out->width() != kW || p.out->height() != kH) return -1;
  const auto* e = static_cast<const u32*>(p.out->lock());
  int worst = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const u32 a = e[y * p.out->pitch() + x], b = p.libpng_out[static_cast<std::size_t>(y) * kW + x];
      for (int c = 0; c < 24; c += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> c) & 0xFF) - static_cast<int>((b >> c) & 0xFF)));
    }
  p.out->unlock();
  return worst;
}

}  // namespace

void add_decode_pairs(std::vector<Pair>& out) {
  out.push_back({"kzx_decode:libpng:background", [] { pictures().engine(); }, [] { pictures().reference(); }, compare_decodes, 0});
}

}  // namespace pairs
