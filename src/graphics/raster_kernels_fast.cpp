// Fast 32-bit kernels. Each walks rows by pointer and handles four pixels per step in 16-byte
// vectors (the compiler's generic vector types, which become SSE2 or NEON code), widening each
// channel byte to 16 bits: every blend below is a sum of two byte products whose weights add up to
// at most 255, so it never exceeds 255 x 255 and fits a 16-bit lane. Float arithmetic (sepia, mask
// opacity, dodges, overlay) runs the same IEEE single-precision operations in the same order as
// the reference, four lanes at a time. The results equal the reference kernels bit for bit; the
// raster tests sweep both over random input.
#include <cmath>
#include <cstring>
#include <new>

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

inline void widen(u16x16& out, u32x4 v) {
  u8x16 b;
  std::memcpy(&b, &v, sizeof b);
  out = __builtin_convertvector(b, u16x16);
}
inline u32x4 narrow(const u16x16& v) { return as32(__builtin_convertvector(v, u8x16)); }

// Runs k(d, s, m) on blocks of four pixels (u32x4, modified in place in d). The last one to three
// pixels of a row are copied into a zeroed block, run through the same k and copied back, so
// every pixel gets the same arithmetic.
template <class K>
void blit_blocks(const Blit<u32>& b, K k) {
  u32* d = b.d;
  const u32* s = b.s;
  const u32* m = b.m;
  for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch, m = m ? m + b.mpitch : m) {
    int j = 0;
    const u32x4 zero = {0, 0, 0, 0};
    for (; j + 4 <= b.w; j += 4) {
      u32x4 dv = load32(d + j);
      k(dv, load32(s + j), m ? load32(m + j) : zero);
      store(d + j, dv);
    }
    if (j < b.w) {
      const std::size_t n = static_cast<std::size_t>(b.w - j) * sizeof(u32);
      u32 td[4] = {0, 0, 0, 0}, ts[4] = {0, 0, 0, 0}, tm[4] = {0, 0, 0, 0};
      std::memcpy(td, d + j, n);
      std::memcpy(ts, s + j, n);
      if (m) std::memcpy(tm, m + j, n);
      u32x4 dv = load32(td);
      k(dv, load32(ts), load32(tm));
      store(td, dv);
      std::memcpy(d + j, td, n);
    }
  }
}

template <class K>
void area_blocks(const Area<u32>& a, K k) {
  Blit<u32> b;
  b.d = a.px;
  b.dpitch = a.pitch;
  b.s = a.px;  // unused by area kernels
  b.spitch = a.pitch;
  b.w = a.w;
  b.h = a.h;
  blit_blocks(b, [&](u32x4& d, u32x4, u32x4) { k(d); });
}

typedef float f32x4 __attribute__((vector_size(16)));
typedef i32 i32x4 __attribute__((vector_size(16)));

inline f32x4 to_float(u32x4 v) { return __builtin_convertvector((i32x4)v, f32x4); }
inline u32x4 to_u32(f32x4 v) { return (u32x4)__builtin_convertvector(v, i32x4); }  // truncates
inline u32x4 at_most_255(u32x4 v) {
  const i32x4 x = (i32x4)v;
  return (u32x4)(x - ((x - 255) & ((255 - x) >> 31)));
}

// Colour dodge of one channel of four pixels, in the reference's single-precision expression.
inline u32x4 dodge_channel(u32x4 d, u32x4 s, int shift) {
  const u32x4 dc = (d >> shift) & 0xFF;
  const u32x4 sc = (s >> shift) & 0xFF;
  const f32x4 q = to_float(dc + 1) / to_float(256 - sc) * 255.0f;
  return at_most_255(to_u32(q)) << shift;
}
inline u32x4 dodge4(u32x4 d, u32x4 s) { return dodge_channel(d, s, 16) | dodge_channel(d, s, 8) | dodge_channel(d, s, 0); }

}  // namespace

// The first row is filled pixel by pixel and copied to the others (the block copy of the C
// library writes large areas faster than a store loop).
void fill(const Area<u32>& a, u32 pixel) {
  u32* first = a.px;
  for (int j = 0; j < a.w; ++j) first[j] = pixel;
  u32* row = a.px + a.pitch;
  for (int i = 1; i < a.h; ++i, row += a.pitch)
    std::memcpy(row, first, static_cast<std::size_t>(a.w) * sizeof(u32));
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
// taken once: (dx*c - dy*s) + cx and (dx*s + dy*c) + cy round identically either way. Surfaces
// hold fewer than 2^31 bytes, so |dx| + |dy| + w stays far inside int and the truncations are
// safe for every pixel; the inside test on the truncated values (0 <= sx < w) is the reference's
// -1 < vx < w. A non-finite angle puts no pixel inside.
void rotate(const Plane<const u32>& src, int w, int h, const Plane<u32>& dst, int dw, int dh,
            float angle) {
  const int cx = w / 2;
  const int cy = h / 2;
  const double t = angle;
  const double c = std::cos(t);
  const double s = std::sin(t);
  if (!std::isfinite(c) || !std::isfinite(s)) return;
  const int rows = h < dh ? h : dh;
  const int cols = w < dw ? w : dw;
  // Tiles of the destination keep the source pixels they read close together in the cache.
  constexpr int kTile = 64;
  double xc[kTile];
  double xs[kTile];
  int sx[kTile];
  int sy[kTile];
  for (int x0 = 0; x0 < cols; x0 += kTile) {
    const int n = cols - x0 < kTile ? cols - x0 : kTile;
    for (int k = 0; k < n; ++k) {
      const double dx = x0 + k - cx;
      xc[k] = dx * c;
      xs[k] = dx * s;
    }
    for (int y0 = 0; y0 < rows; y0 += kTile) {
      const int y1 = rows - y0 < kTile ? rows : y0 + kTile;
      for (int y = y0; y < y1; ++y) {
        const double dy = y - cy;
        const double ys = dy * s;
        const double yc = dy * c;
        u32* out = &dst.at(x0, y);
        // First the source positions (a loop the compiler vectorises), then the gather.
        for (int k = 0; k < n; ++k) {
          sx[k] = static_cast<int>(xc[k] - ys + cx);
          sy[k] = static_cast<int>(xs[k] + yc + cy);
        }
        for (int k = 0; k < n; ++k)
          if (static_cast<unsigned>(sx[k]) < static_cast<unsigned>(w) &&
              static_cast<unsigned>(sy[k]) < static_cast<unsigned>(h))
            out[k] = src.px[static_cast<std::ptrdiff_t>(sy[k]) * src.pitch + sx[k]];
      }
    }
  }
}

// Box sums by prefix sums along each residue class of the step: the samples of a window form an
// arithmetic progression x0, x0 + k, ..., last, whose sum is P[last] - P[x0 - k] with
// P[x] = v[x] + P[x - k]. Rows first, then columns over the row sums; all in integers, so the
// averages equal the reference's direct sums. Falls back to the reference when the work buffers
// cannot be had or the sums could exceed 32 bits.
namespace {
i64 window_start(i64 c, i64 radius, i64 step, i64 lo) {
  const i64 s = c - radius;
  return s >= lo ? s : c - step * ((c - lo) / step);
}
}  // namespace

void blur(const Plane<u32>& dst, const Plane<const u32>& src, const Rect& r, int radius_in, int step_in) {
  const i64 step = step_in;
  const i64 radius = step * (radius_in / step);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  const u64 cells = static_cast<u64>(w) * static_cast<u64>(h) * 3;
  if (static_cast<u64>(w) * static_cast<u64>(h) * 255 > 0xFFFFFFFFull) {
    ref32::blur(dst, src, r, radius_in, step_in);
    return;
  }
  u32* pre = new (std::nothrow) u32[cells];
  u32* rows = new (std::nothrow) u32[cells];
  if (!pre || !rows) {
    delete[] pre;
    delete[] rows;
    ref32::blur(dst, src, r, radius_in, step_in);
    return;
  }
  auto cell = [&](u32* base, int x, int y) { return base + (static_cast<std::size_t>(y) * w + x) * 3; };
  // Horizontal: prefix sums of each source row, then the window sum of every column.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const u32 v = src.at(r.left + x, r.top + y);
      u32* p = cell(pre, x, y);
      const u32* q = x >= step ? cell(pre, static_cast<int>(x - step), y) : nullptr;
      p[0] = px32::red(v) + (q ? q[0] : 0);
      p[1] = px32::green(v) + (q ? q[1] : 0);
      p[2] = px32::blue(v) + (q ? q[2] : 0);
    }
    for (int x = 0; x < w; ++x) {
      const i64 x0 = window_start(x, radius, step, 0);
      const i64 x1 = x + radius + 1 < w ? x + radius + 1 : w;
      const i64 last = x0 + step * ((x1 - 1 - x0) / step);
      const u32* hi = cell(pre, static_cast<int>(last), y);
      const u32* lo = x0 - step >= 0 ? cell(pre, static_cast<int>(x0 - step), y) : nullptr;
      u32* o = cell(rows, x, y);
      for (int c = 0; c < 3; ++c) o[c] = hi[c] - (lo ? lo[c] : 0);
    }
  }
  // Vertical: prefix sums of the row sums down each column, then the window sums.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      u32* p = cell(pre, x, y);
      const u32* v = cell(rows, x, y);
      const u32* q = y >= step ? cell(pre, x, static_cast<int>(y - step)) : nullptr;
      for (int c = 0; c < 3; ++c) p[c] = v[c] + (q ? q[c] : 0);
    }
  for (int y = 0; y < h; ++y) {
    const i64 y0 = window_start(y, radius, step, 0);
    const i64 y1 = y + radius + 1 < h ? y + radius + 1 : h;
    const i64 ylast = y0 + step * ((y1 - 1 - y0) / step);
    const u32 nrows = static_cast<u32>((ylast - y0) / step + 1);
    u32* out = &dst.at(r.left, r.top + y);
    for (int x = 0; x < w; ++x) {
      const i64 x0 = window_start(x, radius, step, 0);
      const i64 x1 = x + radius + 1 < w ? x + radius + 1 : w;
      const u32 ncols = static_cast<u32>((x1 - 1 - x0) / step + 1);
      const u32* hi = cell(pre, x, static_cast<int>(ylast));
      const u32* lo = y0 - step >= 0 ? cell(pre, x, static_cast<int>(y0 - step)) : nullptr;
      // Averages of bytes are below 256 and a quotient that is not whole lies at least 1/n
      // (more than 2^-32) from the next integer, far more than the rounding of a double
      // division near 256 (2^-45): truncating the double quotient is the integer quotient.
      const double n = static_cast<double>(nrows) * ncols;
      const u32 sr = hi[0] - (lo ? lo[0] : 0);
      const u32 sg = hi[1] - (lo ? lo[1] : 0);
      const u32 sb = hi[2] - (lo ? lo[2] : 0);
      out[x] = px32::pack(static_cast<u32>(sr / n), static_cast<u32>(sg / n), static_cast<u32>(sb / n));
    }
  }
  delete[] pre;
  delete[] rows;
}

// Rows bottom-up when the destination lies after the source, so that a blit within one surface
// copies the picture as it was.
void blit(const Blit<u32>& b) {
  const std::size_t bytes = static_cast<std::size_t>(b.w) * sizeof(u32);
  if (b.d > b.s) {
    for (int i = b.h - 1; i >= 0; --i)
      std::memmove(b.d + static_cast<std::ptrdiff_t>(i) * b.dpitch, b.s + static_cast<std::ptrdiff_t>(i) * b.spitch, bytes);
  } else {
    u32* d = b.d;
    const u32* s = b.s;
    for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch) std::memmove(d, s, bytes);
  }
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
  for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch) {
    int j = 0;
    for (; j + 4 <= b.w; j += 4) {
      const u16x16 sum = __builtin_convertvector(load8(d + j), u16x16) +
                         __builtin_convertvector(load8(s + j), u16x16);
      const u16x16 r = sum | (0 - (sum >> 8));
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

void colour_dodge(const Blit<u32>& b) {
  blit_blocks(b, [](u32x4& d, u32x4 s, u32x4) { d = dodge4(d, s); });
}

void colour_dodge_key(const Blit<u32>& b, u32 key) {
  const u32x4 k = {key, key, key, key};
  blit_blocks(b, [&](u32x4& d, u32x4 s, u32x4) {
    const u32x4 keep = (u32x4)(s == k);
    d = (d & keep) | (dodge4(d, s) & ~keep);
  });
}

void colour_dodge_fill(const Area<u32>& a, u32 pixel) {
  const u32x4 c = {pixel, pixel, pixel, pixel};
  area_blocks(a, [&](u32x4& d) { d = dodge4(d, c); });
}

void blit_mul_dodge_mask(const Blit<u32>& b) {
  const u32x4 zero = {0, 0, 0, 0};
  blit_blocks(b, [&](u32x4& d, u32x4 s, u32x4 m) {
    u16x16 sv, mv;
    widen(sv, s);
    widen(mv, m);
    const u32x4 t = narrow((sv * mv) >> 8);
    const u32x4 keep = (u32x4)(m == zero);
    d = (d & keep) | (dodge4(d, t) & ~keep);
  });
}

// The reference's single-precision overlay on the red channels, both halves computed and the
// one chosen by the destination's red.
void blit_overlay_mask(const Blit<u32>& b) {
  const u32x4 zero = {0, 0, 0, 0};
  blit_blocks(b, [&](u32x4& d, u32x4 s, u32x4 m) {
    const u32x4 dr = (d >> 16) & 0xFF;
    const f32x4 t = to_float((((m >> 16) & 0xFF) * ((s >> 16) & 0xFF)) >> 8) / 255.0f;
    const f32x4 o = to_float(dr) / 255.0f;
    const u32x4 light = 255 - to_u32((1.0f - t) * (1.0f - o) * 2.0f * 255.0f);
    const u32x4 dark = to_u32(t * o * 2.0f * 255.0f);
    const u32x4 high = (u32x4)((i32x4)dr > 127);
    const u32x4 g = (light & high) | (dark & ~high);
    const u32x4 keep = (u32x4)(m == zero);
    d = (d & keep) | (((g << 16) | (g << 8) | g) & ~keep);
  });
}

void add_colour(const Area<u32>& a, u32 pixel) {
  u16x16 c;
  set_lanes(c, pixel, 0);
  area_blocks(a, [&](u32x4& d) {
    u16x16 v;
    widen(v, d);
    v += c;
    v |= 0 - (v >> 8);  // a sum above 255 becomes 0xFFFF, whose low byte is 255
    d = narrow(v) & kColourBytes;
  });
}

void sub_colour(const Area<u32>& a, u32 pixel) {
  u16x16 c;
  set_lanes(c, pixel, 0);
  area_blocks(a, [&](u32x4& d) {
    u16x16 v;
    widen(v, d);
    v -= c;
    v &= (v >> 15) - 1;  // a difference below 0 wrapped to 0xFF01 or more: 0
    d = narrow(v) & kColourBytes;
  });
}

void blit_sub(const Blit<u32>& b) {
  blit_blocks(b, [](u32x4& d, u32x4 s, u32x4) {
    u16x16 dv, sv;
    widen(dv, d);
    widen(sv, s);
    dv -= sv;
    dv &= (dv >> 15) - 1;
    d = narrow(dv) & kColourBytes;
  });
}

void blit_mul(const Blit<u32>& b) {
  blit_blocks(b, [](u32x4& d, u32x4 s, u32x4) {
    u16x16 dv, sv;
    widen(dv, d);
    widen(sv, s);
    dv = (dv * sv) >> 8;
    d = narrow(dv) & kColourBytes;
  });
}

void blit_key_alpha(const Blit<u32>& b, u32 key, u32 weights) {
  u16x16 a, na;
  set_lanes(a, weights, 0);
  set_lanes(na, 0xFFFFFF - weights, 0);
  const u32x4 k = {key, key, key, key};
  blit_blocks(b, [&](u32x4& d, u32x4 s, u32x4) {
    u16x16 dv, sv;
    widen(dv, d);
    widen(sv, s);
    const u16x16 r = (sv * a + dv * na) >> 8;
    const u32x4 keep = (u32x4)(s == k);
    d = (d & keep) | (narrow(r) & ~keep);
  });
}

void blit_mask_alpha_mul(const Blit<u32>& b) {
  blit_blocks(b, [](u32x4& d, u32x4 s, u32x4 m) {
    u16x16 dv, sv, mv;
    widen(dv, d);
    widen(sv, s);
    widen(mv, m);
    const u16x16 t = (dv * (255 - mv) + sv * mv) >> 8;
    d = narrow((t * sv) >> 8) & kColourBytes;
  });
}

// trunc(m x opacity) per channel in single precision, four pixels at a time: the same IEEE
// products and truncations as the reference takes one channel at a time.
void blit_mask_alpha_opacity(const Blit<u32>& b, float opacity) {
  const u32x4 zero = {0, 0, 0, 0};
  blit_blocks(b, [&](u32x4& d, u32x4 s, u32x4 m) {
    auto channel = [&](int shift) -> u32x4 {
      const u32x4 mc = (m >> shift) & 0xFF;
      const u32x4 a = (u32x4)__builtin_convertvector(__builtin_convertvector((i32x4)mc, f32x4) * opacity, i32x4);
      const u32x4 sc = (s >> shift) & 0xFF;
      const u32x4 dc = (d >> shift) & 0xFF;
      return ((sc * a + dc * (255 - a)) >> 8) << shift;
    };
    const u32x4 r = channel(16) | channel(8) | channel(0);
    const u32x4 keep = (u32x4)(m == zero);
    d = (d & keep) | (r & ~keep);
  });
}

// (v x 0xAAAB) >> 17 is floor(v / 3) for every v below 2^16 (the sums here reach 765).
void grey_average(const Area<u32>& a) {
  area_blocks(a, [](u32x4& p) {
    const u32x4 v = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) * 0xAAABu >> 17;
    p = (v << 16) | (v << 8) | v;
  });
}

void grey_weighted(const Area<u32>& a) {
  area_blocks(a, [](u32x4& p) {
    const u32x4 v = ((p >> 16) & 0xFF) * 3 / 8 + ((p >> 8) & 0xFF) / 2 + (p & 0xFF) / 8;
    p = (v << 16) | (v << 8) | v;
  });
}

// The reference's cells and samples, walked by row pointer with 32-bit sums: a cell takes at
// most 16 x 16 samples of at most 255.
void mosaic(const Plane<u32>& p, const Rect& r, int block, int step, int ox, int oy) {
  const i64 n = block;
  const int h = mosaic_step32(block, step);
  auto floor_div = [](i64 a, i64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const i64 gx = ox + n * floor_div(i64{r.left} - ox, n);
  const i64 gy = oy + n * floor_div(i64{r.top} - oy, n);
  for (i64 by = gy; by < r.bottom; by += n) {
    const int y0 = static_cast<int>(by < r.top ? r.top : by);
    const int y1 = static_cast<int>(by + n > r.bottom ? r.bottom : by + n);
    for (i64 bx = gx; bx < r.right; bx += n) {
      const int x0 = static_cast<int>(bx < r.left ? r.left : bx);
      const int x1 = static_cast<int>(bx + n > r.right ? r.right : bx + n);
      u32 sr = 0, sg = 0, sb = 0;
      for (i64 y = y0; y < y1; y += h) {
        const u32* row = &p.at(0, static_cast<int>(y));
        for (i64 x = x0; x < x1; x += h) {
          const u32 v = row[x];
          sr += px32::red(v);
          sg += px32::green(v);
          sb += px32::blue(v);
        }
      }
      const u32 count = static_cast<u32>((i64{y1} - y0 + h - 1) / h) * static_cast<u32>((i64{x1} - x0 + h - 1) / h);
      const u32 avg = px32::pack(sr / count, sg / count, sb / count);
      for (int y = y0; y < y1; ++y) {
        u32* row = &p.at(0, y);
        for (int x = x0; x < x1; ++x) row[x] = avg;
      }
    }
  }
}

void sepia(const Area<u32>& a) {
  area_blocks(a, [](u32x4& p) {
    const f32x4 r = __builtin_convertvector((i32x4)((p >> 16) & 0xFF), f32x4);
    const f32x4 g = __builtin_convertvector((i32x4)((p >> 8) & 0xFF), f32x4);
    const f32x4 bl = __builtin_convertvector((i32x4)(p & 0xFF), f32x4);
    const f32x4 x = (0.3f * r + 0.59f * g + 0.11f * bl) * (1.0f / 255.0f);
    const u32x4 nr = (u32x4)__builtin_convertvector(240.0f * x, i32x4);
    const u32x4 ng = (u32x4)__builtin_convertvector(200.0f * x, i32x4);
    const u32x4 nb = (u32x4)__builtin_convertvector(145.0f * x, i32x4);
    p = (nr << 16) | (ng << 8) | nb;
  });
}

}  // namespace raster::fast32
