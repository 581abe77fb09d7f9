// Bodies of the fast 32-bit kernels, written once on the compiler's generic vector types and
// compiled once per instruction set: raster_kernels_fast.cpp (SSE2, 16-byte vectors) and
// raster_kernels_avx2.cpp (AVX2, 32-byte vectors) each define RASTER_KERNEL_NS (the namespace the
// kernels go into) and RASTER_VECTOR_BYTES, then include this file. Nothing else includes it.
//
// Each step handles RASTER_VECTOR_BYTES / 4 pixels, widening every channel byte to 16 bits where
// a blend needs products (the mask multiply leaves the fourth byte out and works on two steps at
// once): every blend below is a sum of two byte products whose weights add up to at most 255, so
// it never exceeds 255 x 255 and fits a 16-bit lane. Saturating adds and
// subtractions stay in bytes (a + min(b, 255 - a), a - min(a, b)). Float arithmetic (sepia, the
// mask opacity where no integer multiplier gives its weights, dodges, overlay) runs the same IEEE
// single-precision operations in the same order as the reference, a vector of lanes at a time.
// The results equal the reference kernels bit for bit; the raster tests sweep every form over
// random and sprite-shaped input.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "graphics/raster_kernels.h"

namespace raster::RASTER_KERNEL_NS {

namespace {

constexpr int kVB = RASTER_VECTOR_BYTES;  // bytes of one vector of pixels
constexpr int kN = kVB / 4;               // pixels per step

typedef u8 u8v __attribute__((vector_size(kVB)));
typedef u16 u16w __attribute__((vector_size(2 * kVB)));
typedef u32 u32v __attribute__((vector_size(kVB)));
typedef i32 i32v __attribute__((vector_size(kVB)));
typedef float f32v __attribute__((vector_size(kVB)));
typedef u64 u64v __attribute__((vector_size(kVB)));

template <class V>
inline V load(const u32* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline u32v load32(const u32* p) { return load<u32v>(p); }
inline u8v load8(const u32* p) { return load<u8v>(p); }
template <class V>
inline void store(u32* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

template <class To, class From>
inline To as(const From& v) {
  static_assert(sizeof(To) == sizeof(From));
  To r;
  std::memcpy(&r, &v, sizeof r);
  return r;
}

// Splat of one word.
inline u32v splat(u32 w) {
  u32v v;
  for (int k = 0; k < kN; ++k) v[k] = w;
  return v;
}

// True when every lane of a comparison result is set / clear (on x86 from the byte sign mask).
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
// The x86 builtin of an operation at this file's vector width.
#if RASTER_VECTOR_BYTES == 32
#define RASTER_IA32(op) __builtin_ia32_##op##256
#else
#define RASTER_IA32(op) __builtin_ia32_##op##128
#endif
typedef char c8v __attribute__((vector_size(kVB)));
typedef short h16v __attribute__((vector_size(kVB)));
inline u32 sign_bits(const u32v& c) { return static_cast<u32>(RASTER_IA32(pmovmskb)(as<c8v>(c))); }
inline bool all_set(const u32v& c) { return sign_bits(c) == (kVB == 32 ? 0xFFFFFFFFu : 0xFFFFu); }
inline bool none_set(const u32v& c) { return sign_bits(c) == 0; }
#else
inline bool all_set(const u32v& c) {
  const u64v q = as<u64v>(c);
  u64 a = ~u64{0};
  for (int k = 0; k < kVB / 8; ++k) a &= q[k];
  return a == ~u64{0};
}
inline bool none_set(const u32v& c) {
  const u64v q = as<u64v>(c);
  u64 a = 0;
  for (int k = 0; k < kVB / 8; ++k) a |= q[k];
  return a == 0;
}
#endif

// Byte lanes of a step: blue, green, red, fourth, once per pixel.
// (Wide vectors pass by reference only: by value they would need another calling convention
// without wider registers.)
inline void set_lanes(u16w& v, u32 pixel, u16 fourth) {
  for (int k = 0; k < 4 * kN; k += 4) {
    v[k] = static_cast<u16>(pixel & 0xFF);
    v[k + 1] = static_cast<u16>((pixel >> 8) & 0xFF);
    v[k + 2] = static_cast<u16>((pixel >> 16) & 0xFF);
    v[k + 3] = fourth;
  }
}

// Constants are built by the compiler, not by code run at start-up (which would run before any
// processor check, outside this file's instruction set).
constexpr u32v kColourBytes = u32v{} + 0x00FFFFFFu;
constexpr u32v kZero = u32v{};

inline void widen(u16w& out, const u32v& v) { out = __builtin_convertvector(as<u8v>(v), u16w); }
inline u32v narrow(const u16w& v) { return as<u32v>(__builtin_convertvector(v, u8v)); }

inline u8v min8(u8v a, u8v b) { return a < b ? a : b; }
inline u32v add_sat(u32v a, u32v b) {
  const u8v x = as<u8v>(a);
  return as<u32v>(x + min8(as<u8v>(b), ~x));
}
inline u32v sub_sat(u32v a, u32v b) {
  const u8v x = as<u8v>(a);
  return as<u32v>(x - min8(x, as<u8v>(b)));
}

// (d (255 - w) + s w) >> 8 per byte lane. The sum lies in 0..255 x 255, so computing it as
// 255 d + (s - d) w with 16-bit wrap-around gives it exactly with one product.
inline void blend16(u16w& out, const u16w& dv, const u16w& sv, const u16w& w) {
  out = ((dv << 8) - dv + (sv - dv) * w) >> 8;
}
inline u32v blend(const u32v& d, const u32v& s, const u16w& w) {
  u16w dv, sv, r;
  widen(dv, d);
  widen(sv, s);
  blend16(r, dv, sv, w);
  return narrow(r);
}



// 16-bit lanes of one vector. The kernels below that work on them combine lanes element by
// element only, so the lanes may come in whatever order is cheapest to form, as long as every
// operand is formed the same way and the result goes back by the inverse.
typedef u16 u16v __attribute__((vector_size(kVB)));

// In-lane widening, as punpcklbw / punpckhbw with zero: lo holds bytes 0-7 of each 16-byte half,
// hi bytes 8-15, zero-extended; pack_bytes (packuswb) undoes it for lanes of at most 255. Unlike
// widen / narrow, nothing crosses a 16-byte half, so no lane permutes are needed.
template <int kFrom>  // 0: bytes 0-7 of each half, 8: bytes 8-15
inline u16v widen_half(const u32v& v) {
  constexpr int o = kFrom;
  const u8v b = as<u8v>(v);
#if RASTER_VECTOR_BYTES == 32
  return as<u16v>(__builtin_shufflevector(b, u8v{}, o, o + 32, o + 1, o + 33, o + 2, o + 34, o + 3, o + 35, o + 4,
                                          o + 36, o + 5, o + 37, o + 6, o + 38, o + 7, o + 39, o + 16, o + 48,
                                          o + 17, o + 49, o + 18, o + 50, o + 19, o + 51, o + 20, o + 52, o + 21,
                                          o + 53, o + 22, o + 54, o + 23, o + 55));
#else
  return as<u16v>(__builtin_shufflevector(b, u8v{}, o, o + 16, o + 1, o + 17, o + 2, o + 18, o + 3, o + 19, o + 4,
                                          o + 20, o + 5, o + 21, o + 6, o + 22, o + 7, o + 23));
#endif
}
inline u16v widen_lo(const u32v& v) { return widen_half<0>(v); }
inline u16v widen_hi(const u32v& v) { return widen_half<8>(v); }
inline u32v pack_bytes(const u16v& lo, const u16v& hi) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  return as<u32v>(RASTER_IA32(packuswb)(as<h16v>(lo), as<h16v>(hi)));
#else
  const u8v a = as<u8v>(lo), b = as<u8v>(hi);
  u8v r;
  for (int k = 0; k < kVB; ++k) {
    const int half = k / 16, i = k % 16;
    r[k] = i < 8 ? a[16 * half + 2 * i] : b[16 * half + 2 * (i - 8)];
  }
  return as<u32v>(r);
#endif
}

// (x y) >> 16 in every 16-bit lane.
inline u16v mulhi(const u16v& x, const u16v& y) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  return as<u16v>(RASTER_IA32(pmulhuw)(as<h16v>(x), as<h16v>(y)));
#else
  typedef u32 u32h __attribute__((vector_size(2 * kVB)));
  return __builtin_convertvector((__builtin_convertvector(x, u32h) * __builtin_convertvector(y, u32h)) >> 16, u16v);
#endif
}

// x := (x k) >> 16 in every 16-bit lane.
inline void mul_high(u16w& x, u16 k) {
  u16v half[2];
  std::memcpy(half, &x, sizeof half);
  for (u16v& h : half) h = mulhi(h, u16v{} + k);
  std::memcpy(&x, half, sizeof half);
}

// floor(x / 255) for every x up to 65279: ((x + 1) 257) >> 16.
inline u16v div255(const u16v& x) { return mulhi(x + 1, u16v{} + 257); }

// Runs k(d, s, m) on steps of kN pixels: k gets the three pointers of a step (m null for unmasked
// blits) and loads and stores what it needs. The last pixels of a row are copied into a zeroed
// step, run through the same k and copied back, so every pixel gets the same arithmetic.
template <int kStep = kN, class K>
void blit_steps(const Blit<u32>& b, K k) {
  u32* d = b.d;
  const u32* s = b.s;
  const u32* m = b.m;
  const int w = b.w;
  for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch, m = m ? m + b.mpitch : m) {
    int j = 0;
    for (; j + kStep <= w; j += kStep) k(d + j, s + j, m ? m + j : nullptr);
    if (j < w) {
      const std::size_t n = static_cast<std::size_t>(w - j) * sizeof(u32);
      u32 td[kStep] = {}, ts[kStep] = {}, tm[kStep] = {};
      std::memcpy(td, d + j, n);
      std::memcpy(ts, s + j, n);
      if (m) std::memcpy(tm, m + j, n);
      k(td, ts, m ? tm : nullptr);
      std::memcpy(d + j, td, n);
    }
  }
}

// Runs k(d, s, m) on steps of kN pixels loaded as vectors (u32v, modified in place in d; m zero
// for unmasked blits).
template <class K>
void blit_blocks(const Blit<u32>& b, K k) {
  blit_steps(b, [&](u32* d, const u32* s, const u32* m) {
    u32v dv = load32(d);
    k(dv, load32(s), m ? load32(m) : kZero);
    store(d, dv);
  });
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
  blit_blocks(b, [&](u32v& d, u32v, u32v) { k(d); });
}

inline f32v to_float(u32v v) { return __builtin_convertvector((i32v)v, f32v); }
inline u32v to_u32(f32v v) { return (u32v) __builtin_convertvector(v, i32v); }  // truncates
inline u32v at_most_255(u32v v) {
  const i32v x = (i32v)v;
  return (u32v)(x - ((x - 255) & ((255 - x) >> 31)));
}

// Colour dodge of one channel of a step, in the reference's single-precision expression.
inline u32v dodge_channel(u32v d, u32v s, int shift) {
  const u32v dc = (d >> shift) & 0xFF;
  const u32v sc = (s >> shift) & 0xFF;
  const f32v q = to_float(dc + 1) / to_float(256 - sc) * 255.0f;
  return at_most_255(to_u32(q)) << shift;
}
inline u32v dodge(u32v d, u32v s) {
  return dodge_channel(d, s, 16) | dodge_channel(d, s, 8) | dodge_channel(d, s, 0);
}

// Where a step's mask words are all 0 the destination stays; where their colour bytes are all
// 255 the weight is 255 everywhere and (255 s) >> 8 = s - 1 (0 stays 0) needs no destination.
enum class MaskStep { kClear, kOpaque, kMixed };
inline MaskStep classify(const u32v& m) {
  if (all_set((u32v)(m == kZero))) return MaskStep::kClear;
  if (all_set((u32v)((m & kColourBytes) == kColourBytes))) return MaskStep::kOpaque;
  return MaskStep::kMixed;
}
constexpr u32v kOnes = u32v{} + 0x00010101u;

}  // namespace

void fill(const Area<u32>& a, u32 pixel) {
  const u32v v = splat(pixel);
  u32* row = a.px;
  for (int i = 0; i < a.h; ++i, row += a.pitch) {
    int j = 0;
    for (; j + 4 * kN <= a.w; j += 4 * kN) {
      store(row + j, v);
      store(row + j + kN, v);
      store(row + j + 2 * kN, v);
      store(row + j + 3 * kN, v);
    }
    for (; j < a.w; ++j) row[j] = pixel;
  }
}

// Runs f(out, d, c) on the 16-bit channel lanes of each step (d) and of the colour (c, fourth
// lanes 0); out goes back to bytes with the fourth byte cleared.
template <class F>
void colour_lanes(const Area<u32>& a, u32 pixel, F f) {
  u16w c;
  set_lanes(c, pixel, 0);
  area_blocks(a, [&](u32v& p) {
    u16w d, r;
    widen(d, p);
    f(r, d, c);
    p = narrow(r) & kColourBytes;
  });
}

void screen_colour(const Area<u32>& a, u32 pixel) {
  colour_lanes(a, pixel, [](u16w& r, const u16w& d, const u16w& c) { r = d + (((255 - d) * c) >> 8); });
}

void mul_colour(const Area<u32>& a, u32 pixel) {
  colour_lanes(a, pixel, [](u16w& r, const u16w& d, const u16w& c) { r = (d * c) >> 8; });
}

// The same double expressions as the reference, with the products of each column and each row
// taken once: (dx*c - dy*s) + cx and (dx*s + dy*c) + cy round identically either way. Surfaces
// hold fewer than 2^31 bytes, so |dx| + |dy| + w stays far inside int and the truncations are
// safe for every pixel; the inside test on the truncated values (0 <= sx < w) is the reference's
// -1 < vx < w. A non-finite angle puts no pixel inside.
void rotate(const Plane<const u32>& src, int w, int h, const Plane<u32>& dst, int dw, int dh, float angle) {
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
      std::memmove(b.d + static_cast<std::ptrdiff_t>(i) * b.dpitch,
                   b.s + static_cast<std::ptrdiff_t>(i) * b.spitch, bytes);
  } else {
    u32* d = b.d;
    const u32* s = b.s;
    for (int i = 0; i < b.h; ++i, d += b.dpitch, s += b.spitch) std::memmove(d, s, bytes);
  }
}

// A step without a key pixel is stored without reading the destination; a step of key pixels
// only is left alone.
void blit_key(const Blit<u32>& b, u32 key) {
  const u32v k = splat(key);
  blit_steps(b, [&](u32* d, const u32* s, const u32*) {
    const u32v sv = load32(s);
    const u32v keep = (u32v)(sv == k);
    if (none_set(keep))
      store(d, sv);
    else if (!all_set(keep))
      store(d, (load32(d) & keep) | (sv & ~keep));
  });
}

void blit_add(const Blit<u32>& b) {
  blit_blocks(b, [](u32v& d, u32v s, u32v) { d = add_sat(d, s) & kColourBytes; });
}

void blit_sub(const Blit<u32>& b) {
  blit_blocks(b, [](u32v& d, u32v s, u32v) { d = sub_sat(d, s) & kColourBytes; });
}

void add_colour(const Area<u32>& a, u32 pixel) {
  const u32v c = splat(pixel & 0x00FFFFFFu);
  area_blocks(a, [&](u32v& d) { d = add_sat(d, c) & kColourBytes; });
}

void sub_colour(const Area<u32>& a, u32 pixel) {
  const u32v c = splat(pixel & 0x00FFFFFFu);
  area_blocks(a, [&](u32v& d) { d = sub_sat(d, c) & kColourBytes; });
}

void blit_alpha(const Blit<u32>& b, u32 weights) {
  // The fourth lanes get weight 0 and the result's fourth byte is cleared.
  u16w a;
  set_lanes(a, weights, 0);
  blit_blocks(b, [&](u32v& d, u32v s, u32v) { d = blend(d, s, a) & kColourBytes; });
}

void blit_mask_alpha(const Blit<u32>& b) {
  blit_steps(b, [](u32* d, const u32* s, const u32* m) {
    const u32v mv = load32(m);
    switch (classify(mv)) {
      case MaskStep::kClear: return;
      case MaskStep::kOpaque: store(d, sub_sat(load32(s), kOnes) & kColourBytes); return;
      case MaskStep::kMixed: {
        u16w w;
        widen(w, mv);
        const u32v dv = load32(d);
        const u32v keep = (u32v)(mv == kZero);
        store(d, (dv & keep) | (blend(dv, load32(s), w) & kColourBytes & ~keep));
        return;
      }
    }
  });
}

namespace {
// The colour channels of two steps as three vectors of 16-bit lanes, the fourth bytes left out
// (a quarter less arithmetic than widening every byte): blue and red of each step (its even
// bytes), and the greens of both (the first step's in the low word of each pixel's pair).
struct Channels {
  u16v br0, br1, gg;
};
#if RASTER_VECTOR_BYTES == 32
// Byte shuffles within each pixel (one vpshufb each; a negative index gives 0): the green byte to
// the low byte of the pixel, to its third byte, and the low byte to the second; the other bytes 0.
#define RASTER_AT(i, k) static_cast<char>((i) < 0 ? (i) : (i) + (k))
#define RASTER_PIXEL(a, b, c, d, k) RASTER_AT(a, k), RASTER_AT(b, k), RASTER_AT(c, k), RASTER_AT(d, k)
#define RASTER_PER_PIXEL(a, b, c, d)                                                                  \
  c8v {                                                                                               \
    RASTER_PIXEL(a, b, c, d, 0), RASTER_PIXEL(a, b, c, d, 4), RASTER_PIXEL(a, b, c, d, 8),            \
        RASTER_PIXEL(a, b, c, d, 12), RASTER_PIXEL(a, b, c, d, 0), RASTER_PIXEL(a, b, c, d, 4),       \
        RASTER_PIXEL(a, b, c, d, 8), RASTER_PIXEL(a, b, c, d, 12)                                     \
  }
inline u32v shuffle_pixels(const u32v& p, const c8v& control) {
  return as<u32v>(__builtin_ia32_pshufb256(as<c8v>(p), control));
}
inline u32v red_low(const u32v& p) { return shuffle_pixels(p, RASTER_PER_PIXEL(2, -128, -128, -128)); }
inline u32v green_low(const u32v& p) { return shuffle_pixels(p, RASTER_PER_PIXEL(1, -128, -128, -128)); }
inline u32v green_third(const u32v& p) { return shuffle_pixels(p, RASTER_PER_PIXEL(-128, -128, 1, -128)); }
inline u32v low_second(const u32v& p) { return shuffle_pixels(p, RASTER_PER_PIXEL(-128, 0, -128, -128)); }
#undef RASTER_PER_PIXEL
#undef RASTER_PIXEL
#undef RASTER_AT
#else
inline u32v red_low(const u32v& p) { return (p >> 16) & 0xFFu; }
inline u32v green_low(const u32v& p) { return (p >> 8) & 0xFFu; }
inline u32v green_third(const u32v& p) { return (p << 8) & 0x00FF0000u; }
inline u32v low_second(const u32v& p) { return (p & 0xFFu) << 8; }
#endif
inline Channels channels(const u32v& p0, const u32v& p1) {
  return {as<u16v>(p0 & 0x00FF00FFu), as<u16v>(p1 & 0x00FF00FFu), as<u16v>(green_low(p0) | green_third(p1))};
}
// The inverse for lanes of at most 255; the fourth bytes come out 0.
inline void join(u32* d, const Channels& c) {
  const u32v g = as<u32v>(c.gg);
  store(d, as<u32v>(c.br0) | low_second(g));
  store(d + kN, as<u32v>(c.br1) | (g >> 8));
}
// x y / 255 (255 - w) / 255 + y w / 255, every division truncating.
inline u16v mask_mul_lanes(const u16v& x, const u16v& y, const u16v& w) {
  return div255(div255(x * y) * (255 - w)) + div255(y * w);
}
}  // namespace

void blit_mask_mul(const Blit<u32>& b) {
  blit_steps<2 * kN>(b, [](u32* d, const u32* s, const u32* m) {
    const Channels x = channels(load32(d), load32(d + kN));
    const Channels y = channels(load32(s), load32(s + kN));
    const Channels w = channels(load32(m), load32(m + kN));
    join(d, {mask_mul_lanes(x.br0, y.br0, w.br0), mask_mul_lanes(x.br1, y.br1, w.br1),
             mask_mul_lanes(x.gg, y.gg, w.gg)});
  });
}

void colour_dodge(const Blit<u32>& b) {
  blit_blocks(b, [](u32v& d, u32v s, u32v) { d = dodge(d, s); });
}

void colour_dodge_key(const Blit<u32>& b, u32 key) {
  const u32v k = splat(key);
  blit_blocks(b, [&](u32v& d, u32v s, u32v) {
    const u32v keep = (u32v)(s == k);
    d = (d & keep) | (dodge(d, s) & ~keep);
  });
}

void colour_dodge_fill(const Area<u32>& a, u32 pixel) {
  const u32v c = splat(pixel);
  area_blocks(a, [&](u32v& d) { d = dodge(d, c); });
}

void blit_mul_dodge_mask(const Blit<u32>& b) {
  blit_blocks(b, [&](u32v& d, u32v s, u32v m) {
    u16w sv, mv;
    widen(sv, s);
    widen(mv, m);
    const u32v t = narrow((sv * mv) >> 8);
    const u32v keep = (u32v)(m == kZero);
    d = (d & keep) | (dodge(d, t) & ~keep);
  });
}

// The reference's single-precision overlay on the red channels, both halves computed and the
// one chosen by the destination's red.
void blit_overlay_mask(const Blit<u32>& b) {
  blit_blocks(b, [&](u32v& d, u32v s, u32v m) {
    const u32v dr = (d >> 16) & 0xFF;
    const f32v t = to_float((((m >> 16) & 0xFF) * ((s >> 16) & 0xFF)) >> 8) / 255.0f;
    const f32v o = to_float(dr) / 255.0f;
    const u32v light = 255 - to_u32((1.0f - t) * (1.0f - o) * 2.0f * 255.0f);
    const u32v dark = to_u32(t * o * 2.0f * 255.0f);
    const u32v high = (u32v)((i32v)dr > 127);
    const u32v g = (light & high) | (dark & ~high);
    const u32v keep = (u32v)(m == kZero);
    d = (d & keep) | (((g << 16) | (g << 8) | g) & ~keep);
  });
}

void blit_mul(const Blit<u32>& b) {
  blit_blocks(b, [](u32v& d, u32v s, u32v) {
    u16w dv, sv;
    widen(dv, d);
    widen(sv, s);
    d = narrow((dv * sv) >> 8) & kColourBytes;
  });
}

void blit_key_alpha(const Blit<u32>& b, u32 key, u32 weights) {
  u16w a;
  set_lanes(a, weights, 0);
  const u32v k = splat(key);
  blit_blocks(b, [&](u32v& d, u32v s, u32v) {
    const u32v keep = (u32v)(s == k);
    d = (d & keep) | (blend(d, s, a) & kColourBytes & ~keep);
  });
}

// t = (x (255 - w) + y w) >> 8 as 255 x + (y - x) w with 16-bit wrap-around (the sum lies in
// 0..65025), then (t y) >> 8 as the high half of (t << 8) y. The source's fourth bytes are
// cleared first, which makes the result's fourth bytes 0.
namespace {
inline u16v alpha_mul_lanes(const u16v& x, const u16v& y, const u16v& w) {
  return mulhi(((x << 8) - x + (y - x) * w) & 0xFF00, y);
}
}  // namespace
void blit_mask_alpha_mul(const Blit<u32>& b) {
  blit_blocks(b, [](u32v& d, u32v s, u32v m) {
    const u32v sc = s & kColourBytes;
    d = pack_bytes(alpha_mul_lanes(widen_lo(d), widen_lo(sc), widen_lo(m)),
                   alpha_mul_lanes(widen_hi(d), widen_hi(sc), widen_hi(m)));
  });
}

void blit_mask_level(const Blit<u32>& b, int level) {
  if (level < 0 || level > 255) return;  // no blue channel equals it
  const u32v lv = splat(static_cast<u32>(level));
  blit_steps(b, [&](u32* d, const u32* s, const u32* m) {
    const u32v copy = (u32v)((load32(m) & 0xFF) == lv);
    if (none_set(copy)) return;
    const u32v sv = load32(s);
    store(d, all_set(copy) ? sv : (sv & copy) | (load32(d) & ~copy));
  });
}

// The weight of each channel is trunc(m x opacity) in single precision. The opacity is fixed for
// the call, so the weight is a function of the mask byte alone; for almost every opacity it
// equals (m x k) >> 16 for one 16-bit multiplier k, found by checking all 256 bytes, and then one
// high-half product per lane gives every weight of a step. An opacity with no such k (1.0 among
// them) widens the mask bytes to float lanes and runs the reference's product and truncation.
void blit_mask_alpha_opacity(const Blit<u32>& b, float opacity) {
  i64 lo = 0, hi = 0xFFFF;
  for (u32 m = 1; m < 256; ++m) {
    const i64 t = static_cast<u32>(static_cast<float>(m) * opacity);
    lo = std::max<i64>(lo, (t * 65536 + m - 1) / m);
    hi = std::min<i64>(hi, ((t + 1) * 65536 + m - 1) / m - 1);
  }
  const u16 opaque = static_cast<u16>(static_cast<u32>(255.0f * opacity));
  u16w opaque_w;
  for (int k = 0; k < 4 * kN; ++k) opaque_w[k] = k % 4 == 3 ? 0 : opaque;
  if (lo <= hi) {
    const u16 k = static_cast<u16>(lo);
    blit_steps(b, [&](u32* d, const u32* s, const u32* m) {
      const u32v mv = load32(m);
      switch (classify(mv)) {
        case MaskStep::kClear: return;
        case MaskStep::kOpaque: store(d, blend(load32(d), load32(s), opaque_w) & kColourBytes); return;
        case MaskStep::kMixed: {
          u16w w;
          widen(w, mv);
          mul_high(w, k);
          const u32v dv = load32(d);
          const u32v keep = (u32v)(mv == kZero);
          store(d, (dv & keep) | (blend(dv, load32(s), w) & kColourBytes & ~keep));
          return;
        }
      }
    });
    return;
  }
  typedef i32 i32x __attribute__((vector_size(4 * kVB)));
  typedef float f32x __attribute__((vector_size(4 * kVB)));
  blit_steps(b, [&](u32* d, const u32* s, const u32* m) {
    const u32v mv = load32(m);
    if (all_set((u32v)(mv == kZero))) return;
    const i32x mi = __builtin_convertvector(as<u8v>(mv), i32x);
    const u16w w = __builtin_convertvector(
        __builtin_convertvector(__builtin_convertvector(mi, f32x) * opacity, i32x), u16w);
    const u32v dv = load32(d);
    const u32v keep = (u32v)(mv == kZero);
    store(d, (dv & keep) | (blend(dv, load32(s), w) & kColourBytes & ~keep));
  });
}

// (v x 0xAAAB) >> 17 is floor(v / 3) for every v below 2^16 (the sums here reach 765).
void grey_average(const Area<u32>& a) {
  area_blocks(a, [](u32v& p) {
    const u32v v = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) * 0xAAABu >> 17;
    p = (v << 16) | (v << 8) | v;
  });
}

void grey_weighted(const Area<u32>& a) {
  area_blocks(a, [](u32v& p) {
    const u32v v = ((p >> 16) & 0xFF) * 3 / 8 + ((p >> 8) & 0xFF) / 2 + (p & 0xFF) / 8;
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
      const u32 count =
          static_cast<u32>((i64{y1} - y0 + h - 1) / h) * static_cast<u32>((i64{x1} - x0 + h - 1) / h);
      const u32 avg = px32::pack(sr / count, sg / count, sb / count);
      for (int y = y0; y < y1; ++y) {
        u32* row = &p.at(0, y);
        for (int x = x0; x < x1; ++x) row[x] = avg;
      }
    }
  }
}

namespace {
// The reference's single-precision sepia of one step: the three channel levels, each truncated.
struct SepiaLevels {
  u32v r, g, b;
};
inline SepiaLevels sepia_levels(const u32v& p) {
  const f32v r = to_float(red_low(p));
  const f32v g = to_float(green_low(p));
  const f32v bl = to_float(p & 0xFF);
  const f32v x = (0.3f * r + 0.59f * g + 0.11f * bl) * (1.0f / 255.0f);
  return {to_u32(240.0f * x), to_u32(200.0f * x), to_u32(145.0f * x)};
}
#if RASTER_VECTOR_BYTES == 32
inline u16v pack(const u32v& x, const u32v& y) {
  typedef int i32h __attribute__((vector_size(kVB)));
  return as<u16v>(__builtin_ia32_packusdw256(as<i32h>(x), as<i32h>(y)));
}
#endif
// Two steps' levels (each at most 240) into their pixels. The AVX2 form packs the levels of both
// steps to 16-bit lanes and interleaves them (in-lane packs and unpacks keep the pixel order).
inline void store_sepia(u32* d, const SepiaLevels& a, const SepiaLevels& c) {
#if RASTER_VECTOR_BYTES == 32
  const u16v bg = pack(a.b, c.b) | (pack(a.g, c.g) << 8);
  const u16v r = pack(a.r, c.r);
  store(d, as<u32v>(__builtin_ia32_punpcklwd256(as<h16v>(bg), as<h16v>(r))));
  store(d + kN, as<u32v>(__builtin_ia32_punpckhwd256(as<h16v>(bg), as<h16v>(r))));
#else
  store(d, (a.r << 16) | (a.g << 8) | a.b);
  store(d + kN, (c.r << 16) | (c.g << 8) | c.b);
#endif
}
}  // namespace

// Two steps at a time: more independent work for the long chain of float operations.
void sepia(const Area<u32>& a) {
  Blit<u32> b;
  b.d = a.px;
  b.dpitch = a.pitch;
  b.s = a.px;  // unused
  b.spitch = a.pitch;
  b.w = a.w;
  b.h = a.h;
  blit_steps<2 * kN>(b, [](u32* d, const u32*, const u32*) {
    store_sepia(d, sepia_levels(load32(d)), sepia_levels(load32(d + kN)));
  });
}

}  // namespace raster::RASTER_KERNEL_NS

#ifdef RASTER_IA32
#undef RASTER_IA32
#endif
