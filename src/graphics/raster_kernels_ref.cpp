// Reference kernels: one plain loop per operation, every pixel addressed by (column, row), the
// channel arithmetic written out as the operation defines it. The fast kernels are checked
// against these.
#include <cmath>

#include "graphics/blend_tables.h"
#include "graphics/raster_kernels.h"

namespace raster {

namespace {
// Both conditions are needed. uses_avx2() tells whether the avx2_32 kernels were really built with
// 32-byte vectors (under clang they hold the 16-byte code), and the processor test keeps AVX2
// instructions from running where they would fault.
KernelLevel detect_level() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  if (avx2_32::uses_avx2() && __builtin_cpu_supports("avx2")) return KernelLevel::kAvx2;
#endif
  return KernelLevel::kSse2;
}
// The level in force; -1 until first asked or set, then the best (decided on first use, so that
// code run at start-up, before this file's initialisers, sees the same choice).
int g_level = -1;
}  // namespace

KernelLevel best_kernel_level() {
  // A function-local static: detection runs on the first call, whichever initialiser or thread
  // makes it, and later calls return the stored answer.
  static const KernelLevel best = detect_level();
  return best;
}
// Clamps the request to what this build and processor can run and returns the level really put in
// force, so a request for kAvx2 where only kSse2 is available yields kSse2. The comparison relies
// on the enumerators rising with capability.
KernelLevel set_fast_kernels(KernelLevel level) {
  const KernelLevel best = best_kernel_level();
  g_level = static_cast<int>(level > best ? best : level);
  return static_cast<KernelLevel>(g_level);
}
KernelLevel kernel_level() {
  // Replaces the -1 only; a level chosen earlier through set_fast_kernels stays as it is.
  if (g_level < 0) g_level = static_cast<int>(best_kernel_level());
  return static_cast<KernelLevel>(g_level);
}
// Switching on selects the best level, not the one in force before switching off: a kSse2 chosen
// by hand is lost after off and on.
void set_fast_kernels(bool on) { set_fast_kernels(on ? best_kernel_level() : KernelLevel::kReference); }
bool fast_kernels() { return kernel_level() != KernelLevel::kReference; }

// Entry n of this table and of g_pattern_rows form one position in a 4 x 4 cell. The sixteen pairs
// are all different, so levels 0 to 15 together cover the cell exactly once; the first eight have
// column + row even and make up a checkerboard. Changing one entry alone would leave one position
// uncovered and another done twice.
const int g_pattern_cols[16] = {1, 3, 1, 3, 0, 2, 0, 2, 1, 3, 1, 3, 0, 2, 0, 2};
const int g_pattern_rows[16] = {1, 3, 3, 1, 0, 2, 2, 0, 0, 2, 2, 0, 1, 3, 3, 1};

namespace {

// The two pixel forms, seen as three channels.
struct Form32 {
  using P = u32;
  static u32 r(P p) { return px32::red(p); }
  static u32 g(P p) { return px32::green(p); }
  static u32 b(P p) { return px32::blue(p); }
  static P pack(u32 r, u32 g, u32 b) { return px32::pack(r, g, b); }
};
// In ref16 these channel values index the blend tables directly, with no range check on the way,
// so they must stay within the table dimensions.
struct Form16 {
  using P = u16;
  static u32 r(P p) { return px16::red(p); }
  static u32 g(P p) { return px16::green(p); }
  static u32 b(P p) { return px16::blue(p); }
  static P pack(u32 r, u32 g, u32 b) { return px16::pack(r, g, b); }
};

// Channel-wise combination of two or three pixels; the result's fourth byte is 0.
template <class F, class Fn>
typename F::P zip(typename F::P d, typename F::P s, Fn fn) {
  // The destination channel goes first and the source second. Subtraction, screen, dodge and the
  // table lookups are not symmetric, so the order matters to the functions passed in.
  return F::pack(fn(F::r(d), F::r(s)), fn(F::g(d), F::g(s)), fn(F::b(d), F::b(s)));
}
template <class F, class Fn>
typename F::P zip(typename F::P d, typename F::P s, typename F::P m, Fn fn) {
  // The third pixel is split into channels as well, so a mask or weight word carries a separate
  // weight for red, green and blue.
  return F::pack(fn(F::r(d), F::r(s), F::r(m)), fn(F::g(d), F::g(s), F::g(m)), fn(F::b(d), F::b(s), F::b(m)));
}

template <class P, class Fn>
void area_map(const Area<P>& a, Fn fn) {
  // Each pixel is read, passed to fn and written back in place; a width or height of 0 or less
  // touches nothing.
  for (int i = 0; i < a.h; ++i)
    for (int j = 0; j < a.w; ++j) a.at(j, i) = fn(a.at(j, i));
}

template <class P, class Fn>
void blit_map(const Blit<P>& b, Fn fn) {
  for (int i = 0; i < b.h; ++i)
    for (int j = 0; j < b.w; ++j) b.dst(j, i) = fn(b.dst(j, i), b.src(j, i));
}

template <class P, class Fn>
void mask_map(const Blit<P>& b, Fn fn) {
  // Reads the mask for every pixel, so the blit must carry a mask plane as large as its width and
  // height.
  for (int i = 0; i < b.h; ++i)
    for (int j = 0; j < b.w; ++j) b.dst(j, i) = fn(b.dst(j, i), b.src(j, i), b.mask(j, i));
}

// Copies the pixels for which keep(j, i, source word) holds; whole words.
template <class P, class Keep>
void copy_where(const Blit<P>& b, Keep keep) {
  // Pixels that keep rejects are not written at all, so their destination word, fourth byte
  // included, stays unchanged.
  for (int i = 0; i < b.h; ++i)
    for (int j = 0; j < b.w; ++j)
      if (keep(j, i, b.src(j, i))) b.dst(j, i) = b.src(j, i);
}

// A whole copy that is right also when source and destination share pixels: a destination
// lying after the source in memory is written from its last pixel backwards.
template <class P>
void copy_overlapping(const Blit<P>& b) {
  // Example: moving a row one pixel to the right within a surface. Going forwards, pixel 1 would
  // be overwritten with pixel 0 before being read as the source of pixel 2, smearing pixel 0 along
  // the row. Rows and columns must both be reversed, since the overlap may cross rows.
  if (b.d > b.s) {
    for (int i = b.h - 1; i >= 0; --i)
      for (int j = b.w - 1; j >= 0; --j) b.dst(j, i) = b.src(j, i);
  } else {
    // Here the destination starts at or before the source, so with equal pitches going forwards
    // reads each source pixel before it is overwritten.
    for (int i = 0; i < b.h; ++i)
      for (int j = 0; j < b.w; ++j) b.dst(j, i) = b.src(j, i);
  }
}

// Checker pixels: column j of row i when j has the parity of i + x.
inline bool on_checker(int j, int i, int x) { return ((j + i + x) & 1) == 0; }

template <class P>
void fill_t(const Area<P>& a, P pixel) {
  area_map(a, [&](P) { return pixel; });
}

template <class P>
void frame_t(const Plane<P>& p, const Rect& r, P pixel) {
  // The rectangle is half-open, so the last column and row are right - 1 and bottom - 1; it must
  // be at least one pixel wide and high. The corners are written by both loops with the same
  // pixel.
  for (int y = r.top; y < r.bottom; ++y) {
    p.at(r.left, y) = pixel;
    p.at(r.right - 1, y) = pixel;
  }
  for (int x = r.left; x < r.right; ++x) {
    p.at(x, r.top) = pixel;
    p.at(x, r.bottom - 1) = pixel;
  }
}

template <class F>
void grey_average_t(const Area<typename F::P>& a) {
  area_map(a, [](typename F::P p) {
    // The sum is divided once, after adding, and truncated: 255, 255, 254 gives 764 / 3 = 254.
    // Dividing each channel first would lose up to two levels.
    u32 v = (F::r(p) + F::g(p) + F::b(p)) / 3;
    return F::pack(v, v, v);
  });
}

// floor(n / d) for d > 0, any sign of n.
i64 floor_div(i64 n, i64 d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// Mosaic: blocks of `block` pixels aligned on the origin, each cell (block clipped to r) filled
// with the integer average of the samples taken every `step` pixels from its top-left corner.
template <class F>
void mosaic_t(const Plane<typename F::P>& p, const Rect& r, i64 block, i64 step, int ox, int oy) {
  // The last grid line at or before the rectangle's edge. With ox = 0, block = 8 and left = -3,
  // floor_div gives -1 and gx = -8; truncating division would give 0 and skip columns -3 to -1.
  // The 64-bit type keeps by + block from overflowing near the int limits. block must be positive.
  const i64 gx = ox + block * floor_div(i64{r.left} - ox, block);
  const i64 gy = oy + block * floor_div(i64{r.top} - oy, block);
  for (i64 by = gy; by < r.bottom; by += block) {
    // A block cut by the rectangle is sampled from its clipped corner, so nothing outside r is
    // read and the average depends on where r cuts the block.
    const int y0 = static_cast<int>(by < r.top ? r.top : by);
    const int y1 = static_cast<int>(by + block > r.bottom ? r.bottom : by + block);
    for (i64 bx = gx; bx < r.right; bx += block) {
      const int x0 = static_cast<int>(bx < r.left ? r.left : bx);
      const int x1 = static_cast<int>(bx + block > r.right ? r.right : bx + block);
      u64 sr = 0, sg = 0, sb = 0;
      for (i64 y = y0; y < y1; y += step)
        for (i64 x = x0; x < x1; x += step) {
          const typename F::P v = p.at(static_cast<int>(x), static_cast<int>(y));
          sr += F::r(v);
          sg += F::g(v);
          sb += F::b(v);
        }
      // Number of samples, each side rounded up: a cell 10 wide with step 4 is sampled at 0, 4 and
      // 8, and (10 + 3) / 4 = 3. In a non-empty rectangle every cell has at least its corner
      // sample, so the count is not 0.
      const u64 count =
          static_cast<u64>((y1 - y0 + step - 1) / step) * static_cast<u64>((x1 - x0 + step - 1) / step);
      const typename F::P avg =
          F::pack(static_cast<u32>(sr / count), static_cast<u32>(sg / count), static_cast<u32>(sb / count));
      // The cell is filled only once its average is known, because source and destination are the
      // same pixels. Cells do not overlap, so later averages see unmodified input.
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) p.at(x, y) = avg;
    }
  }
}

// First sample position of a blur window: c - radius, or, when that lies before `lo`, the first
// position of the same step grid (c minus a multiple of step) at or after `lo`.
i64 blur_start(i64 c, i64 radius, i64 step, i64 lo) {
  // With c = 5, radius = 8, step = 4 and lo = 0 the window would start at -3; the result is 5 - 4
  // * (5 / 4) = 1, the next position on the same grid. Starting at lo itself would shift every
  // sample and miss the centre.
  const i64 s = c - radius;
  return s >= lo ? s : c - step * ((c - lo) / step);
}

template <class F>
void blur_t(const Plane<typename F::P>& dst, const Plane<const typename F::P>& src, const Rect& r, i64 radius,
            i64 step) {
  // Rounds the radius down to a multiple of step, so the samples lie symmetrically about the
  // centre: radius 7 with step 3 becomes 6 and samples -6, -3, 0, 3, 6. A radius below step leaves
  // the centre pixel alone. blur_start needs this multiple to stay on one grid.
  radius = step * (radius / step);
  for (int y = r.top; y < r.bottom; ++y) {
    const i64 y0 = blur_start(y, radius, step, r.top);
    // Exclusive end; the + 1 lets the sample at y + radius count, and the clip keeps the window
    // inside r.
    const i64 y1 = y + radius + 1 < r.bottom ? y + radius + 1 : r.bottom;
    for (int x = r.left; x < r.right; ++x) {
      const i64 x0 = blur_start(x, radius, step, r.left);
      const i64 x1 = x + radius + 1 < r.right ? x + radius + 1 : r.right;
      // Samples are counted rather than computed, since windows shrink near the edges. The centre
      // is always among them, so n is at least 1. The source must not share pixels with the
      // destination, or later windows would average pixels already blurred.
      u64 sr = 0, sg = 0, sb = 0, n = 0;
      for (i64 yy = y0; yy < y1; yy += step)
        for (i64 xx = x0; xx < x1; xx += step) {
          const typename F::P v = src.at(static_cast<int>(xx), static_cast<int>(yy));
          sr += F::r(v);
          sg += F::g(v);
          sb += F::b(v);
          ++n;
        }
      dst.at(x, y) = F::pack(static_cast<u32>(sr / n), static_cast<u32>(sg / n), static_cast<u32>(sb / n));
    }
  }
}

template <class P>
void rotate_t(const Plane<const P>& src, int w, int h, const Plane<P>& dst, int dw, int dh, float angle) {
  const int cx = w / 2;
  const int cy = h / 2;
  // The angle, in radians, is widened before the trigonometry. The fast kernel repeats these
  // double expressions in the same order; regrouping them could change a rounding and so pick
  // another source pixel.
  const double t = angle;
  const double c = std::cos(t);
  const double s = std::sin(t);
  // Walks the destination and looks up the source position for each pixel, so the turned picture
  // has no holes. Pixels whose source position falls outside the picture keep what the destination
  // held.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = x - cx;
      const double dy = y - cy;
      const double vx = dx * c - dy * s + cx;
      const double vy = dx * s + dy * c + cy;
      // Truncation toward zero: the source column is inside exactly when -1 < vx < w. Testing
      // the double first also keeps huge or NaN values away from the integer conversion.
      if (!(vx > -1.0 && vx < w && vy > -1.0 && vy < h)) continue;
      // The loops run over the source's size, so a smaller destination needs its own bounds test;
      // a larger one is left untouched beyond w x h.
      if (x >= dw || y >= dh) continue;
      dst.at(x, y) = src.at(static_cast<int>(vx), static_cast<int>(vy));
    }
  }
}

template <class P>
void blit_pattern_t(const Blit<P>& b, int level) {
  // Copies one pixel in sixteen; level must be 0 to 15. Level 5, for example, takes columns 2, 6,
  // 10 of rows 2, 6, 10. The pattern starts at the blit's own corner and, unlike the checker
  // forms, ignores b.x.
  for (int i = g_pattern_rows[level]; i < b.h; i += 4)
    for (int j = g_pattern_cols[level]; j < b.w; j += 4) b.dst(j, i) = b.src(j, i);
}

// 32-bit per-channel arithmetic.
u32 lerp8(u32 d, u32 s, u32 a) { return (s * a + d * (255 - a)) >> 8; }
u32 dodge8(u32 d, u32 s) {
  // The + 1 and the 256 keep the divisor at 1 or more, even for s = 255. With s = 128, d = 100
  // becomes 101 / 128 * 255 = 201; with s = 0 it stays 100. The largest quotient, 256 * 255, fits
  // an int, so clamping after the conversion is enough.
  const int v = static_cast<int>(static_cast<float>(d + 1) / static_cast<float>(256 - s) * 255.0f);
  return v > 255 ? 255u : static_cast<u32>(v);
}

}  // namespace

// ---- 32-bit form -----------------------------------------------------------------------------

namespace ref32 {

void fill(const Area<u32>& a, u32 pixel) { fill_t(a, pixel); }
void frame(const Plane<u32>& p, const Rect& r, u32 pixel) { frame_t(p, r, pixel); }

void add_colour(const Area<u32>& a, u32 c) {
  area_map(a,
           [&](u32 d) { return zip<Form32>(d, c, [](u32 x, u32 y) { return x + y > 255 ? 255u : x + y; }); });
}
void sub_colour(const Area<u32>& a, u32 c) {
  area_map(a, [&](u32 d) { return zip<Form32>(d, c, [](u32 x, u32 y) { return x > y ? x - y : 0u; }); });
}
void screen_colour(const Area<u32>& a, u32 c) {
  // No clamp is needed: the added part is at most 255 - x. For x = 100 and y = 128 it is (155 *
  // 128) >> 8 = 77, giving 177.
  area_map(a,
           [&](u32 d) { return zip<Form32>(d, c, [](u32 x, u32 y) { return x + (((255 - x) * y) >> 8); }); });
}
void mul_colour(const Area<u32>& a, u32 c) {
  // The shift divides by 256, not 255, so multiplying by full white still lowers a non-zero
  // channel by one: 255 becomes 254.
  area_map(a, [&](u32 d) { return zip<Form32>(d, c, [](u32 x, u32 y) { return (x * y) >> 8; }); });
}

void grey_average(const Area<u32>& a) { grey_average_t<Form32>(a); }

void grey_weighted(const Area<u32>& a) {
  area_map(a, [](u32 p) {
    // Each term is truncated by itself, so white gives 95 + 127 + 31 = 253. Adding first and
    // dividing once would give other greys.
    const u32 v = 3 * px32::red(p) / 8 + px32::green(p) / 2 + px32::blue(p) / 8;
    return px32::pack(v, v, v);
  });
}

void mosaic(const Plane<u32>& p, const Rect& r, int block, int step, int ox, int oy) {
  // The sampling distance comes from mosaic_step32, which the fast kernel calls too; both must use
  // it to read the same samples.
  mosaic_t<Form32>(p, r, block, mosaic_step32(block, step), ox, oy);
}

void blur(const Plane<u32>& dst, const Plane<const u32>& src, const Rect& r, int radius, int step) {
  // The fast kernels call this one when their sums could exceed 32 bits or their buffers cannot be
  // allocated, so it has to work at every kernel level.
  blur_t<Form32>(dst, src, r, radius, step);
}

void sepia(const Area<u32>& a) {
  area_map(a, [](u32 p) {
    // A brightness from 0 to about 1, which scales the tint 240, 200, 145; the products stay below
    // 256 and need no clamp. Multiplying by the rounded reciprocal is not the same as dividing by
    // 255, so the fast form repeats it exactly.
    const float x = (0.3f * static_cast<float>(px32::red(p)) + 0.59f * static_cast<float>(px32::green(p)) +
                     0.11f * static_cast<float>(px32::blue(p))) *
                    (1.0f / 255.0f);
    return px32::pack(static_cast<u32>(240.0f * x), static_cast<u32>(200.0f * x),
                      static_cast<u32>(145.0f * x));
  });
}

void rotate(const Plane<const u32>& src, int w, int h, const Plane<u32>& dst, int dw, int dh, float angle) {
  rotate_t(src, w, h, dst, dw, dh, angle);
}

void blit(const Blit<u32>& b) { copy_overlapping(b); }
void blit_key(const Blit<u32>& b, u32 key) {
  // The whole word is compared, fourth byte included: a pixel with the key's colour but another
  // fourth byte is copied.
  copy_where(b, [&](int, int, u32 s) { return s != key; });
}
void blit_key_checker(const Blit<u32>& b, u32 key) {
  copy_where(b, [&](int j, int i, u32 s) { return on_checker(j, i, b.x) && s != key; });
}
void blit_key_alpha(const Blit<u32>& b, u32 key, u32 weights) {
  blit_map(b, [&](u32 d, u32 s) {
    // A key pixel returns the destination word intact; every blended pixel gets a fourth byte of
    // 0.
    if (s == key) return d;
    return zip<Form32>(d, s, weights, [](u32 x, u32 y, u32 a) { return lerp8(x, y, a); });
  });
}
void blit_checker(const Blit<u32>& b) {
  copy_where(b, [&](int j, int i, u32) { return on_checker(j, i, b.x); });
}
void blit_pattern(const Blit<u32>& b, int level) { blit_pattern_t(b, level); }

void blit_add(const Blit<u32>& b) {
  blit_map(b, [](u32 d, u32 s) {
    return zip<Form32>(d, s, [](u32 x, u32 y) { return x + y > 255 ? 255u : x + y; });
  });
}
void blit_sub(const Blit<u32>& b) {
  blit_map(b,
           [](u32 d, u32 s) { return zip<Form32>(d, s, [](u32 x, u32 y) { return x > y ? x - y : 0u; }); });
}
void blit_mul(const Blit<u32>& b) {
  blit_map(b, [](u32 d, u32 s) { return zip<Form32>(d, s, [](u32 x, u32 y) { return (x * y) >> 8; }); });
}
void blit_alpha(const Blit<u32>& b, u32 weights) {
  blit_map(b, [&](u32 d, u32 s) {
    // The weights add up to 255 but the shift divides by 256, so even the extremes lose a level:
    // 200 under weight 255 or 0 comes out as 51000 >> 8 = 199.
    return zip<Form32>(d, s, weights, [](u32 x, u32 y, u32 a) { return lerp8(x, y, a); });
  });
}

void blit_mask_alpha(const Blit<u32>& b) {
  mask_map(b, [](u32 d, u32 s, u32 m) {
    // The test is on the whole mask word and is more than a shortcut: blending with weight 0 would
    // darken 200 to 199 and clear the fourth byte. A mask with one non-zero channel goes through
    // the blend in all three.
    if (m == 0) return d;
    return zip<Form32>(d, s, m, [](u32 x, u32 y, u32 w) { return (x * (255 - w) + y * w) >> 8; });
  });
}
void blit_mask_alpha_opacity(const Blit<u32>& b, float opacity) {
  mask_map(b, [&](u32 d, u32 s, u32 m) {
    if (m == 0) return d;
    return zip<Form32>(d, s, m, [&](u32 x, u32 y, u32 w) {
      // Truncated weight: 128 at opacity 0.5 gives 64. The opacity must lie in 0 to 1, or 255 - a
      // in lerp8 could wrap around. A weight that truncates to 0 still blends, because the skip
      // above looks at the mask alone.
      const u32 a = static_cast<u32>(static_cast<float>(w) * opacity);
      return lerp8(x, y, a);
    });
  });
}
void blit_mask_alpha_mul(const Blit<u32>& b) {
  mask_map(b, [](u32 d, u32 s, u32 m) {
    return zip<Form32>(d, s, m, [](u32 x, u32 y, u32 w) {
      // There is no skip for a mask of 0 here, since the second product applies to every pixel: x
      // = 200, y = 128, w = 0 gives t = 199 and then (199 * 128) >> 8 = 99.
      const u32 t = (x * (255 - w) + y * w) >> 8;
      return (t * y) >> 8;
    });
  });
}
void blit_mask_mul(const Blit<u32>& b) {
  mask_map(b, [](u32 d, u32 s, u32 m) {
    return zip<Form32>(d, s, m,
                       [](u32 x, u32 y, u32 w) { return x * y / 255 * (255 - w) / 255 + y * w / 255; });
  });
}
void blit_mask_level(const Blit<u32>& b, int level) {
  for (int i = 0; i < b.h; ++i)
    for (int j = 0; j < b.w; ++j)
      if (static_cast<int>(px32::blue(b.mask(j, i))) == level) b.dst(j, i) = b.src(j, i);
}

void colour_dodge(const Blit<u32>& b) {
  blit_map(b, [](u32 d, u32 s) { return zip<Form32>(d, s, dodge8); });
}
void colour_dodge_key(const Blit<u32>& b, u32 key) {
  blit_map(b, [&](u32 d, u32 s) { return s == key ? d : zip<Form32>(d, s, dodge8); });
}
void colour_dodge_fill(const Area<u32>& a, u32 c) {
  area_map(a, [&](u32 d) { return zip<Form32>(d, c, dodge8); });
}
void blit_mul_dodge_mask(const Blit<u32>& b) {
  mask_map(b, [](u32 d, u32 s, u32 m) {
    if (m == 0) return d;
    // The mask scales the source before the dodge. A scaled source of 0 leaves the channel as it
    // was, because (x + 1) * 255 / 256 truncates to x.
    return zip<Form32>(d, s, m, [](u32 x, u32 y, u32 w) { return dodge8(x, (y * w) >> 8); });
  });
}
// Overlay on the red channel, grey result. Computed in single precision: the rounding of the
// fractions decides some results, so the width is fixed here rather than left to the compiler.
void blit_overlay_mask(const Blit<u32>& b) {
  mask_map(b, [](u32 d, u32 s, u32 m) {
    if (m == 0) return d;
    const float t = static_cast<float>((px32::red(m) * px32::red(s)) >> 8) / 255.0f;
    const float o = static_cast<float>(px32::red(d)) / 255.0f;
    // The bright half truncates before subtracting from 255, which rounds the result up. With mask
    // red 255 and source red 128, t is 127 / 255: a destination red of 200 gives 255 - 55 = 200,
    // and one of 64 takes the other half and gives 63.
    const int v = px32::red(d) >= 128 ? 255 - static_cast<int>((1.0f - t) * (1.0f - o) * 2.0f * 255.0f)
                                      : static_cast<int>(t * o * 2.0f * 255.0f);
    const u32 g = static_cast<u32>(v);
    return px32::pack(g, g, g);
  });
}

}  // namespace ref32

// ---- 16-bit form -----------------------------------------------------------------------------

namespace ref16 {

void fill(const Area<u16>& a, u16 pixel) { fill_t(a, pixel); }
void frame(const Plane<u16>& p, const Rect& r, u16 pixel) { frame_t(p, r, pixel); }

void add_colour(const Area<u16>& a, u16 c) {
  const BlendTables& t = build_blend_tables();
  // The table reference is fetched once, before the pixel loop. Lookups go by destination channel
  // first, then source, an order that counts for the subtraction table.
  area_map(a, [&](u16 d) { return zip<Form16>(d, c, [&](u32 x, u32 y) -> u32 { return t.add[x][y]; }); });
}
void sub_colour(const Area<u16>& a, u16 c) {
  const BlendTables& t = build_blend_tables();
  area_map(a, [&](u16 d) { return zip<Form16>(d, c, [&](u32 x, u32 y) -> u32 { return t.sub[x][y]; }); });
}
void screen_colour(const Area<u16>& a, u16 c) {
  const BlendTables& t = build_blend_tables();
  area_map(a, [&](u16 d) { return zip<Form16>(d, c, [&](u32 x, u32 y) -> u32 { return t.screen[x][y]; }); });
}
void mul_colour(const Area<u16>& a, u16 c) {
  const BlendTables& t = build_blend_tables();
  area_map(a, [&](u16 d) { return zip<Form16>(d, c, [&](u32 x, u32 y) -> u32 { return t.mul[x][y]; }); });
}

void grey_average(const Area<u16>& a) { grey_average_t<Form16>(a); }

void grey_weighted(const Area<u16>& a) {
  area_map(a, [](u16 p) {
    // Red is multiplied before dividing: a red of 20 gives 240 / 31 = 7, whereas dividing first
    // would give 0 for every red below 31.
    const u32 v = 12 * px16::red(p) / 31 + px16::green(p) / 2 + px16::blue(p) / 8;
    return px16::pack(v, v, v);
  });
}

void mosaic(const Plane<u16>& p, const Rect& r, int block, int step, int ox, int oy) {
  // Unlike the 32-bit form, step is used as given, so it must be positive.
  mosaic_t<Form16>(p, r, block, step, ox, oy);
}

void blur(const Plane<u16>& dst, const Plane<const u16>& src, const Rect& r, int radius, int step) {
  blur_t<Form16>(dst, src, r, radius, step);
}

void sepia(const Area<u16>& a) {
  area_map(a, [](u16 p) {
    // Example: red 16, green 32 and blue 16 add up to 25.44, so x = 0.3975 and the result is 23,
    // 19, 14 after truncation.
    const float x = (0.3f * static_cast<float>(px16::red(p)) + 0.59f * static_cast<float>(px16::green(p)) +
                     0.11f * static_cast<float>(px16::blue(p))) /
                    64.0f;
    return px16::pack(static_cast<u32>(60.0f * x), static_cast<u32>(50.0f * x), static_cast<u32>(36.0f * x));
  });
}

void rotate(const Plane<const u16>& src, int w, int h, const Plane<u16>& dst, int dw, int dh, float angle) {
  rotate_t(src, w, h, dst, dw, dh, angle);
}

void blit(const Blit<u16>& b) { copy_overlapping(b); }
void blit_key(const Blit<u16>& b, u16 key) {
  copy_where(b, [&](int, int, u16 s) { return s != key; });
}
void blit_key_checker(const Blit<u16>& b, u16 key) {
  copy_where(b, [&](int j, int i, u16 s) { return on_checker(j, i, b.x) && s != key; });
}
void blit_key_alpha(const Blit<u16>& b, u16 key, u16 weights) {
  const BlendTables& t = build_blend_tables();
  blit_map(b, [&](u16 d, u16 s) {
    // Decided before any lookup, so a key pixel keeps its destination word whatever the weights
    // are.
    if (s == key) return d;
    return zip<Form16>(d, s, weights, [&](u32 x, u32 y, u32 a) -> u32 { return t.alpha[x][y][a]; });
  });
}
void blit_checker(const Blit<u16>& b) {
  copy_where(b, [&](int j, int i, u16) { return on_checker(j, i, b.x); });
}
void blit_pattern(const Blit<u16>& b, int level) { blit_pattern_t(b, level); }

void blit_add(const Blit<u16>& b) {
  const BlendTables& t = build_blend_tables();
  blit_map(b,
           [&](u16 d, u16 s) { return zip<Form16>(d, s, [&](u32 x, u32 y) -> u32 { return t.add[x][y]; }); });
}
void blit_sub(const Blit<u16>& b) {
  const BlendTables& t = build_blend_tables();
  blit_map(b,
           [&](u16 d, u16 s) { return zip<Form16>(d, s, [&](u32 x, u32 y) -> u32 { return t.sub[x][y]; }); });
}
void blit_mul(const Blit<u16>& b) {
  const BlendTables& t = build_blend_tables();
  blit_map(b,
           [&](u16 d, u16 s) { return zip<Form16>(d, s, [&](u32 x, u32 y) -> u32 { return t.mul[x][y]; }); });
}
void blit_alpha(const Blit<u16>& b, u16 weights) {
  const BlendTables& t = build_blend_tables();
  blit_map(b, [&](u16 d, u16 s) {
    return zip<Form16>(d, s, weights, [&](u32 x, u32 y, u32 a) -> u32 { return t.alpha[x][y][a]; });
  });
}
// The 16-bit mask blits weigh every pixel, a mask word of 0 included.
void blit_mask_alpha(const Blit<u16>& b) {
  const BlendTables& t = build_blend_tables();
  mask_map(b, [&](u16 d, u16 s, u16 m) {
    // The third index is the mask's own channel, so the three channels may carry different
    // weights; blit_alpha reads the same table with weights fixed for the call.
    return zip<Form16>(d, s, m, [&](u32 x, u32 y, u32 w) -> u32 { return t.alpha[x][y][w]; });
  });
}
void blit_mask_mul(const Blit<u16>& b) {
  const BlendTables& t = build_blend_tables();
  mask_map(b, [&](u16 d, u16 s, u16 m) {
    return zip<Form16>(d, s, m, [&](u32 x, u32 y, u32 w) -> u32 { return t.mask_mul[x][y][w]; });
  });
}
void blit_mask_level(const Blit<u16>& b, int level) {
  for (int i = 0; i < b.h; ++i)
    for (int j = 0; j < b.w; ++j)
      if (static_cast<int>(b.mask(j, i) & 31u) == level) b.dst(j, i) = b.src(j, i);
}

}  // namespace ref16

}  // namespace raster
