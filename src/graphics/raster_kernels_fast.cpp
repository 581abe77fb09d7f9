// Fast 32-bit kernels of the hot paths. Each walks rows by pointer and handles four pixels per
// step in 16-byte vectors (the compiler's generic vector types, which become SSE2 or NEON code),
// widening each channel byte to 16 bits: every blend below is a sum of two byte products whose
// weights add up to at most 255, so it never exceeds 255 x 255 and fits a 16-bit lane. The last
// pixels of a row go through the same arithmetic one at a time. The results equal the reference
// kernels bit for bit; the raster tests sweep both over random input.
#include <cmath>
#include <cstring>

#include "graphics/raster_kernels.h"

namespace raster::fast32 {

namespace {

typedef u8 u8x16 __attribute__((vector_size(16)));
typedef u16 u16x16 __attribute__((vector_size(32)));
typedef u32 u32x4 __attribute__((vector_size(16)));

inline u8x16 load8(const u32* p) {
  u8x16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline u32x4 load32(const u32* p) {
  u32x4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store(u32* p, u32x4 v) { std::memcpy(p, &v, sizeof v); }

inline u32x4 as32(u8x16 v) {
  u32x4 r;
  std::memcpy(&r, &v, sizeof r);
  return r;
}

// Byte lanes of four pixels: blue, green, red, fourth, four times.
// (Vectors of 32 bytes pass by reference only: by value they would need another calling
// convention without AVX.)
inline void set_lanes(u16x16& v, u32 pixel, u16 fourth) {
  for (int k = 0; k < 16; k += 4) {
    v[k] = static_cast<u16>(pixel & 0xFF);
    v[k + 1] = static_cast<u16>((pixel >> 8) & 0xFF);
    v[k + 2] = static_cast<u16>((pixel >> 16) & 0xFF);
    v[k + 3] = fourth;
  }
}

const u32x4 kColourBytes = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};

u32 lerp8(u32 d, u32 s, u32 a) { return (s * a + d * (255 - a)) >> 8; }

u32 alpha_pixel(u32 d, u32 s, u32 w) {
  return px32::pack(lerp8(px32::red(d), px32::red(s), px32::red(w)),
                    lerp8(px32::green(d), px32::green(s), px32::green(w)),
                    lerp8(px32::blue(d), px32::blue(s), px32::blue(w)));
}

// floor(x / 255) for 0 <= x <= 255 * 255, in 16-bit lanes.
inline void div255(u16x16& x) { x = (x + 1 + (x >> 8)) >> 8; }

u32 mask_mul_channel(u32 d, u32 s, u32 m) { return d * s / 255 * (255 - m) / 255 + s * m / 255; }

}  // namespace

void fill(const Area<u32>& a, u32 pixel) {
  u32* row = a.px;
  for (int i = 0; i < a.h; ++i, row += a.pitch)
    for (int j = 0; j < a.w; ++j) row[j] = pixel;
}

void screen_colour(const Area<u32>& a, u32 pixel) {
  u16x16 c;
  set_lanes(c, pixel, 0);
  const u32 cr = px32::red(pixel), cg = px32::green(pixel), cb = px32::blue(pixel);
  u32* row = a.px;
  for (int i = 0; i < a.h; ++i, row += a.pitch) {
    int j = 0;
    for (; j + 4 <= a.w; j += 4) {
      const u16x16 d = __builtin_convertvector(load8(row + j), u16x16);
      const u16x16 r = d + (((255 - d) * c) >> 8);
      store(row + j, as32(__builtin_convertvector(r, u8x16)) & kColourBytes);
    }
    for (; j < a.w; ++j) {
      const u32 d = row[j];
      auto f = [](u32 x, u32 y) { return x + (((255 - x) * y) >> 8); };
      row[j] = px32::pack(f(px32::red(d), cr), f(px32::green(d), cg), f(px32::blue(d), cb));
    }
  }
}

void mul_colour(const Area<u32>& a, u32 pixel) {
  u16x16 c;
  set_lanes(c, pixel, 0);
  const u32 cr = px32::red(pixel), cg = px32::green(pixel), cb = px32::blue(pixel);
  u32* row = a.px;
  for (int i = 0; i < a.h; ++i, row += a.pitch) {
    int j = 0;
    for (; j + 4 <= a.w; j += 4) {
      const u16x16 d = __builtin_convertvector(load8(row + j), u16x16);
      store(row + j, as32(__builtin_convertvector((d * c) >> 8, u8x16)));
    }
    for (; j < a.w; ++j) {
      const u32 d = row[j];
      row[j] = px32::pack((px32::red(d) * cr) >> 8, (px32::green(d) * cg) >> 8,
                          (px32::blue(d) * cb) >> 8);
    }
  }
}

// The same double expressions as the reference, with the products of each column and each row
// taken once: (dx*c - dy*s) + cx and (dx*s + dy*c) + cy round identically either way.
void rotate(const Plane<const u32>& src, int w, int h, const Plane<u32>& dst, int dw, int dh,
            float angle) {
  const int cx = w / 2;
  const int cy = h / 2;
  const double t = angle;
  const double c = std::cos(t);
  const double s = std::sin(t);
  const int rows = h < dh ? h : dh;
  const int cols = w < dw ? w : dw;
  constexpr int kChunk = 512;
  double xc[kChunk];
  double xs[kChunk];
  for (int x0 = 0; x0 < cols; x0 += kChunk) {
    const int n = cols - x0 < kChunk ? cols - x0 : kChunk;
    for (int k = 0; k < n; ++k) {
      const double dx = x0 + k - cx;
      xc[k] = dx * c;
      xs[k] = dx * s;
    }
    for (int y = 0; y < rows; ++y) {
      const double dy = y - cy;
      const double ys = dy * s;
      const double yc = dy * c;
      u32* out = &dst.at(x0, y);
      for (int k = 0; k < n; ++k) {
        const double vx = xc[k] - ys + cx;
        const double vy = xs[k] + yc + cy;
        if (vx > -1.0 && vx < w && vy > -1.0 && vy < h)
          out[k] = src.at(static_cast<int>(vx), static_cast<int>(vy));
      }
    }
  }
}

void blit(const Blit<u32>& b) {
  u32* d = b.d;
  const u32* s = b.s;
  for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch)
    std::memmove(d, s, static_cast<std::size_t>(b.w) * sizeof(u32));
}

void blit_key(const Blit<u32>& b, u32 key) {
  const u32x4 k = {key, key, key, key};
  u32* d = b.d;
  const u32* s = b.s;
  for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch) {
    int j = 0;
    for (; j + 4 <= b.w; j += 4) {
      const u32x4 sv = load32(s + j);
      const u32x4 keep = reinterpret_cast<u32x4>(sv == k);
      store(d + j, (load32(d + j) & keep) | (sv & ~keep));
    }
    for (; j < b.w; ++j)
      if (s[j] != key) d[j] = s[j];
  }
}

void blit_add(const Blit<u32>& b) {
  u32* d = b.d;
  const u32* s = b.s;
  u16x16 top;
  set_lanes(top, 0xFFFFFF, 0);
  for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch) {
    int j = 0;
    for (; j + 4 <= b.w; j += 4) {
      const u16x16 sum = __builtin_convertvector(load8(d + j), u16x16) +
                         __builtin_convertvector(load8(s + j), u16x16);
      const u16x16 r = sum > top ? top : sum;
      store(d + j, as32(__builtin_convertvector(r, u8x16)) & kColourBytes);
    }
    for (; j < b.w; ++j) {
      auto f = [](u32 x, u32 y) { return x + y > 255 ? 255u : x + y; };
      d[j] = px32::pack(f(px32::red(d[j]), px32::red(s[j])), f(px32::green(d[j]), px32::green(s[j])),
                        f(px32::blue(d[j]), px32::blue(s[j])));
    }
  }
}

void blit_alpha(const Blit<u32>& b, u32 weights) {
  // The fourth lanes get both weights 0, which writes the fourth byte as 0.
  u16x16 a;
  set_lanes(a, weights, 0);
  u16x16 na;
  set_lanes(na, 0xFFFFFF - weights, 0);
  u32* d = b.d;
  const u32* s = b.s;
  for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch) {
    int j = 0;
    for (; j + 4 <= b.w; j += 4) {
      const u16x16 sv = __builtin_convertvector(load8(s + j), u16x16);
      const u16x16 dv = __builtin_convertvector(load8(d + j), u16x16);
      store(d + j, as32(__builtin_convertvector((sv * a + dv * na) >> 8, u8x16)));
    }
    for (; j < b.w; ++j) d[j] = alpha_pixel(d[j], s[j], weights);
  }
}

void blit_mask_alpha(const Blit<u32>& b) {
  u32* d = b.d;
  const u32* s = b.s;
  const u32* m = b.m;
  const u32x4 zero = {0, 0, 0, 0};
  for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch, m += b.mpitch) {
    int j = 0;
    for (; j + 4 <= b.w; j += 4) {
      const u16x16 sv = __builtin_convertvector(load8(s + j), u16x16);
      const u16x16 dv = __builtin_convertvector(load8(d + j), u16x16);
      const u16x16 mv = __builtin_convertvector(load8(m + j), u16x16);
      const u32x4 mixed = as32(__builtin_convertvector((dv * (255 - mv) + sv * mv) >> 8, u8x16)) &
                          kColourBytes;
      const u32x4 keep = reinterpret_cast<u32x4>(load32(m + j) == zero);
      store(d + j, (load32(d + j) & keep) | (mixed & ~keep));
    }
    for (; j < b.w; ++j)
      if (m[j] != 0) d[j] = alpha_pixel(d[j], s[j], m[j]);
  }
}

// Per glyph: the weights trunc(m x opacity) of all 256 mask values are taken once.
void blit_mask_alpha_opacity(const Blit<u32>& b, float opacity) {
  u8 weight[256];
  for (int k = 0; k < 256; ++k) weight[k] = static_cast<u8>(static_cast<float>(k) * opacity);
  u32* d = b.d;
  const u32* s = b.s;
  const u32* m = b.m;
  for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch, m += b.mpitch)
    for (int j = 0; j < b.w; ++j) {
      const u32 mw = m[j];
      if (mw == 0) continue;
      const u32 w = px32::pack(weight[px32::red(mw)], weight[px32::green(mw)], weight[px32::blue(mw)]);
      d[j] = alpha_pixel(d[j], s[j], w);
    }
}

void blit_mask_mul(const Blit<u32>& b) {
  u32* d = b.d;
  const u32* s = b.s;
  const u32* m = b.m;
  for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch, m += b.mpitch) {
    int j = 0;
    for (; j + 4 <= b.w; j += 4) {
      const u16x16 sv = __builtin_convertvector(load8(s + j), u16x16);
      const u16x16 dv = __builtin_convertvector(load8(d + j), u16x16);
      const u16x16 mv = __builtin_convertvector(load8(m + j), u16x16);
      u16x16 ds = dv * sv;
      div255(ds);
      u16x16 kept = ds * (255 - mv);
      div255(kept);
      u16x16 added = sv * mv;
      div255(added);
      const u16x16 r = kept + added;
      store(d + j, as32(__builtin_convertvector(r, u8x16)) & kColourBytes);
    }
    for (; j < b.w; ++j)
      d[j] = px32::pack(mask_mul_channel(px32::red(d[j]), px32::red(s[j]), px32::red(m[j])),
                        mask_mul_channel(px32::green(d[j]), px32::green(s[j]), px32::green(m[j])),
                        mask_mul_channel(px32::blue(d[j]), px32::blue(s[j]), px32::blue(m[j])));
  }
}

// min(255, trunc((d + 1) / (256 - s) x 255)) in single precision equals the integer quotient
// min(255, (d + 1) x 255 / (256 - s)) for every pair of bytes (a raster test checks all 65,536),
// so the fast form divides integers.
void colour_dodge(const Blit<u32>& b) {
  auto f = [](u32 x, u32 y) {
    const u32 v = (x + 1) * 255 / (256 - y);
    return v > 255 ? 255u : v;
  };
  u32* d = b.d;
  const u32* s = b.s;
  for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch)
    for (int j = 0; j < b.w; ++j)
      d[j] = px32::pack(f(px32::red(d[j]), px32::red(s[j])), f(px32::green(d[j]), px32::green(s[j])),
                        f(px32::blue(d[j]), px32::blue(s[j])));
}

}  // namespace raster::fast32
