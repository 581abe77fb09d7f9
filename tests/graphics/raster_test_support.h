// Fixtures of the raster tests: drawing and plain surfaces of both pixel forms made by real
// display devices, pixel access by (x, y), and a small seeded generator.
#pragma once
#include <cstddef>
#include <vector>

#include "graphics/display_device.h"
#include "graphics/raster_kernels.h"
#include "graphics/raster_surface.h"
#include "graphics/surface.h"

namespace raster_test {

// splitmix64: the same numbers on every platform and library.
class Rng {
 public:
  explicit Rng(u64 seed) : state_(seed) {}
  u64 next() {
    u64 z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  u32 u32v() { return static_cast<u32>(next() >> 32); }
  // Uniform in [lo, hi].
  int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<u64>(hi - lo + 1)); }

 private:
  u64 state_;
};

// FNV-1a over pixel words, for frozen checksums.
inline u64 fnv(u64 h, u32 v) {
  for (int k = 0; k < 4; ++k) {
    h ^= (v >> (8 * k)) & 0xFF;
    h *= 0x100000001B3ull;
  }
  return h;
}
inline constexpr u64 kFnvStart = 0xCBF29CE484222325ull;

template <class P>
P& at(Surface* s, int x, int y) {
  return static_cast<P*>(s->lock())[static_cast<std::ptrdiff_t>(y) * s->pitch() + x];
}
inline u32& at32(Surface* s, int x, int y) { return at<u32>(s, x, y); }
inline u16& at16(Surface* s, int x, int y) { return at<u16>(s, x, y); }

// Every pixel of a row's padding (pitch beyond width) too.
template <class P>
void fill_all(Surface* s, P v) {
  P* p = static_cast<P*>(s->lock());
  for (int i = 0; i < s->pitch() * s->height(); ++i) p[i] = v;
}

template <class P>
std::vector<P> pixels(Surface* s) {
  std::vector<P> out;
  for (int y = 0; y < s->height(); ++y)
    for (int x = 0; x < s->width(); ++x) out.push_back(at<P>(s, x, y));
  return out;
}

// Every pixel of every row including the padding.
template <class P>
std::vector<P> raw(Surface* s) {
  const P* p = static_cast<const P*>(s->lock());
  return std::vector<P>(p, p + static_cast<std::size_t>(s->pitch()) * s->height());
}

// Two devices, one of each form; surfaces they make are theirs and go with them.
class Surfaces {
 public:
  RasterSurface* raster32(int w, int h, SurfaceKind kind = surface_kind::kHeap) {
    return made(d32_.create_raster_surface(kind), w, h);
  }
  RasterSurface* raster16(int w, int h, SurfaceKind kind = surface_kind::kHeap) {
    return made(d16_.create_raster_surface(kind), w, h);
  }
  RasterSurface* raster(int bits, int w, int h, SurfaceKind kind = surface_kind::kHeap) {
    return bits == 32 ? raster32(w, h, kind) : raster16(w, h, kind);
  }
  Surface* plain32(int w, int h) { return made(d32_.create_surface(surface_kind::kHeap), w, h); }
  Surface* plain16(int w, int h) { return made(d16_.create_surface(surface_kind::kHeap), w, h); }
  Surface* plain(int bits, int w, int h) { return bits == 32 ? plain32(w, h) : plain16(w, h); }

 private:
  template <class S>
  static S* made(S* s, int w, int h) {
    if (s && s->create(w, h) != status::kOk) return nullptr;
    return s;
  }
  DisplayDevice32 d32_;
  DisplayDevice16 d16_;
};

}  // namespace raster_test
