// Drawing contexts over engine-owned pixels (the stand-in for a memory device context with a DIB
// section selected into it). The text service draws through one of these; a surface of a DIB kind
// owns one for its lifetime.
#pragma once
#include <cstdint>

namespace plat {

// Pixels owned by the caller. 32 bits per pixel: bytes B, G, R, X. 16 bits per pixel: RGB555.
struct PixelTarget {
  void* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch_bytes = 0;
  int bits_per_pixel = 32;
};

struct DeviceContext;  // opaque; owned by the caller of dc_create

// Null when the target is unusable (no pixels, a size below 1, an unsupported depth).
DeviceContext* dc_create(const PixelTarget& target);
void dc_destroy(DeviceContext* dc);

}  // namespace plat
