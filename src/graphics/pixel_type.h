// Pixel formats and surface kinds shared by the display device, the surfaces and the raster code.
#pragma once
#include "core/types.h"

// The pixel format of a surface. Only kRgb555 (16-bit surfaces) and kXrgb32 (32-bit surfaces) are
// ever made; the holders can size the others. Any value outside 1..6 is refused.
using PixelType = int;

namespace pixel_type {
inline constexpr PixelType kNone = 0;      // a surface without pixels
inline constexpr PixelType kIndexed8 = 1;  // 8 bits
inline constexpr PixelType kRgb555 = 2;    // 16-bit word: red bits 10-14, green 5-9, blue 0-4, bit 15 zero
inline constexpr PixelType kRgb565 = 3;    // 16-bit word
inline constexpr PixelType kRgb24 = 4;     // 3 bytes
// 32 bits stored B, G, R, X: the word 0xXXRRGGBB. The fourth byte is not a colour channel: computed
// colours write it as 0, copies carry it, the image container keeps PNG alpha in it.
inline constexpr PixelType kXrgb32 = 5;
inline constexpr PixelType kXrgb32Alt = 6;  // same layout as kXrgb32

constexpr bool valid(PixelType t) { return t >= kIndexed8 && t <= kXrgb32Alt; }

// Bytes per pixel of a heap surface; 0 for a type outside 1..6.
constexpr int bytes_per_pixel(PixelType t) {
  switch (t) {
    case kIndexed8: return 1;
    case kRgb555:
    case kRgb565: return 2;
    case kRgb24: return 3;
    case kXrgb32:
    case kXrgb32Alt: return 4;
    default: return 0;
  }
}

// Bits per pixel of a drawing-context surface (8, 16, 24 or 32); 0 for a type outside 1..6.
constexpr int dib_bits_per_pixel(PixelType t) { return bytes_per_pixel(t) * 8; }
}  // namespace pixel_type

// What the display device's factories build: heap pixels, or pixels with a drawing context (the
// screen surface is kind 1; pictures and work surfaces kind 0). Any other value makes no surface.
using SurfaceKind = int;

namespace surface_kind {
inline constexpr SurfaceKind kHeap = 0;
inline constexpr SurfaceKind kDib = 1;
inline constexpr SurfaceKind kDibAlt = 2;  // same as kDib

constexpr bool is_dib(SurfaceKind k) { return k == kDib || k == kDibAlt; }
}  // namespace surface_kind
