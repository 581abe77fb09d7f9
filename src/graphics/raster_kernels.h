// Pixel kernels of the raster operations.
//
// Every raster operation has one reference kernel here: a plain scalar loop that addresses each
// pixel by (x, y) and applies the per-channel arithmetic as written, rounding included. The hot
// paths of the 32-bit form also have fast kernels that must give the same pixels, in an SSE2 form
// (namespace fast32) and an AVX2 form (avx2_32), the best the processor runs chosen at run time;
// `set_fast_kernels(false)` makes the operations use the reference kernels only, and
// `set_fast_kernels(KernelLevel)` forces one form.
//
// Kernels do no clipping and take no locks: the caller hands them an area that already lies
// inside every surface involved, with a width and height of at least 1.
//
// Pixel forms: a 32-bit pixel is the word 0xXXRRGGBB (bytes blue, green, red, fourth); a 16-bit
// pixel is RGB555 (red bits 10-14, green 5-9, blue 0-4, bit 15 zero). Kernels that compute a
// colour write the fourth byte (bit 15) as 0; copying kernels carry the whole word.
#pragma once

#include <cstddef>

#include "core/rect.h"
#include "core/types.h"

namespace raster {

// Rows of pixels `pitch` pixels apart, top row first; `px` is the pixel (0, 0).
template <class P>
struct Plane {
  P* px = nullptr;
  int pitch = 0;
  P& at(int x, int y) const { return px[static_cast<std::ptrdiff_t>(y) * pitch + x]; }
};

// The area an area operation works on: `px` is its top-left pixel.
template <class P>
struct Area {
  P* px = nullptr;
  int pitch = 0;
  int w = 0;
  int h = 0;
  P& at(int j, int i) const { return px[static_cast<std::ptrdiff_t>(i) * pitch + j]; }
};

// The clipped area of a blit: destination, source and (masked blits) mask pixel of the area's
// top-left corner, each with its own pitch. `x` is the destination column of that corner (the
// checker pattern depends on its parity).
template <class P>
struct Blit {
  P* d = nullptr;
  int dpitch = 0;
  const P* s = nullptr;
  int spitch = 0;
  const P* m = nullptr;
  int mpitch = 0;
  int w = 0;
  int h = 0;
  int x = 0;
  P& dst(int j, int i) const { return d[static_cast<std::ptrdiff_t>(i) * dpitch + j]; }
  P src(int j, int i) const { return s[static_cast<std::ptrdiff_t>(i) * spitch + j]; }
  P mask(int j, int i) const { return m[static_cast<std::ptrdiff_t>(i) * mpitch + j]; }
};

// 32-bit channel access. Colour, key and alpha arguments arrive as COLORREF values (red in the
// low byte, blue in the third); `from_colorref` gives the pixel word 0x00RRGGBB. An alpha
// argument becomes per-channel weights the same way (its red byte weights red).
namespace px32 {
constexpr u32 red(u32 p) { return (p >> 16) & 0xFF; }
constexpr u32 green(u32 p) { return (p >> 8) & 0xFF; }
constexpr u32 blue(u32 p) { return p & 0xFF; }
constexpr u32 pack(u32 r, u32 g, u32 b) { return (r << 16) | (g << 8) | b; }
constexpr u32 from_colorref(u32 c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
}  // namespace px32

// RGB555 channel access; a COLORREF keeps the top 5 bits of each byte (16-bit alpha weights
// therefore run from 0 to 31).
namespace px16 {
constexpr u32 red(u16 p) { return (p >> 10) & 31u; }
constexpr u32 green(u16 p) { return (p >> 5) & 31u; }
constexpr u32 blue(u16 p) { return p & 31u; }
constexpr u16 pack(u32 r, u32 g, u32 b) { return static_cast<u16>((r << 10) | (g << 5) | b); }
constexpr u16 from_colorref(u32 c) { return pack((c >> 3) & 31u, (c >> 11) & 31u, (c >> 19) & 31u); }
}  // namespace px16

// The fast-kernel switch (on by default: the best form of this processor); off runs the reference
// kernels only. Not thread-safe: set it (or the level below) before drawing starts.
void set_fast_kernels(bool on);
bool fast_kernels();

// Pattern start tables of blit_pattern, by level 0-15: rows row_start + 4n and columns
// col_start + 4n of the clipped area. The 16 (row, column) pairs differ, so the levels together
// cover each 4 x 4 cell once.
extern const int g_pattern_cols[16];
extern const int g_pattern_rows[16];

// Mosaic sampling step of the 32-bit form: the given step while a block holds fewer than 16
// steps, else an eighth of the block (so a cell never takes more than 16 x 16 samples).
constexpr int mosaic_step32(int block, int step) { return block / step < 16 ? step : block / 8; }

namespace ref32 {
void fill(const Area<u32>& a, u32 pixel);
void frame(const Plane<u32>& p, const Rect& r, u32 pixel);  // r clamped, not empty
void add_colour(const Area<u32>& a, u32 pixel);
void sub_colour(const Area<u32>& a, u32 pixel);
void screen_colour(const Area<u32>& a, u32 pixel);
void mul_colour(const Area<u32>& a, u32 pixel);
void grey_average(const Area<u32>& a);
void grey_weighted(const Area<u32>& a);
void mosaic(const Plane<u32>& p, const Rect& r, int block, int step, int ox, int oy);
void blur(const Plane<u32>& dst, const Plane<const u32>& src, const Rect& r, int radius, int step);
void sepia(const Area<u32>& a);
void rotate(const Plane<const u32>& src, int w, int h, const Plane<u32>& dst, int dw, int dh, float angle);
void blit(const Blit<u32>& b);
void blit_key(const Blit<u32>& b, u32 key);
void blit_key_checker(const Blit<u32>& b, u32 key);
void blit_key_alpha(const Blit<u32>& b, u32 key, u32 weights);
void blit_checker(const Blit<u32>& b);
void blit_pattern(const Blit<u32>& b, int level);
void blit_add(const Blit<u32>& b);
void blit_sub(const Blit<u32>& b);
void blit_mul(const Blit<u32>& b);
void blit_alpha(const Blit<u32>& b, u32 weights);
void blit_mask_alpha(const Blit<u32>& b);
void blit_mask_alpha_opacity(const Blit<u32>& b, float opacity);
void blit_mask_alpha_mul(const Blit<u32>& b);
void blit_mask_mul(const Blit<u32>& b);
void blit_mask_level(const Blit<u32>& b, int level);
void colour_dodge(const Blit<u32>& b);
void colour_dodge_key(const Blit<u32>& b, u32 key);
void colour_dodge_fill(const Area<u32>& a, u32 pixel);
void blit_mul_dodge_mask(const Blit<u32>& b);
void blit_overlay_mask(const Blit<u32>& b);
}  // namespace ref32

// The 16-bit form has no kernels for the mask opacity, mask multiply, the three colour dodges
// and the overlay mask: those operations draw nothing in it.
namespace ref16 {
void fill(const Area<u16>& a, u16 pixel);
void frame(const Plane<u16>& p, const Rect& r, u16 pixel);
void add_colour(const Area<u16>& a, u16 pixel);
void sub_colour(const Area<u16>& a, u16 pixel);
void screen_colour(const Area<u16>& a, u16 pixel);
void mul_colour(const Area<u16>& a, u16 pixel);
void grey_average(const Area<u16>& a);
void grey_weighted(const Area<u16>& a);
void mosaic(const Plane<u16>& p, const Rect& r, int block, int step, int ox, int oy);
void blur(const Plane<u16>& dst, const Plane<const u16>& src, const Rect& r, int radius, int step);
void sepia(const Area<u16>& a);
void rotate(const Plane<const u16>& src, int w, int h, const Plane<u16>& dst, int dw, int dh, float angle);
void blit(const Blit<u16>& b);
void blit_key(const Blit<u16>& b, u16 key);
void blit_key_checker(const Blit<u16>& b, u16 key);
void blit_key_alpha(const Blit<u16>& b, u16 key, u16 weights);
void blit_checker(const Blit<u16>& b);
void blit_pattern(const Blit<u16>& b, int level);
void blit_add(const Blit<u16>& b);
void blit_sub(const Blit<u16>& b);
void blit_mul(const Blit<u16>& b);
void blit_alpha(const Blit<u16>& b, u16 weights);
void blit_mask_alpha(const Blit<u16>& b);
void blit_mask_mul(const Blit<u16>& b);
void blit_mask_level(const Blit<u16>& b, int level);
}  // namespace ref16

// Fast 32-bit kernels, one set per instruction set; each gives exactly the pixels of its ref32
// namesake. fast32 is the SSE2 form (any x86-64), avx2_32 the AVX2 form, run only on a processor
// that has AVX2 (elsewhere it is the SSE2 form again). blur needs two work buffers of 12 bytes per
// pixel of the rectangle; without them it runs the reference kernel.
#define RASTER_FAST32_KERNELS                                                                         \
  void fill(const Area<u32>& a, u32 pixel);                                                           \
  void add_colour(const Area<u32>& a, u32 pixel);                                                     \
  void sub_colour(const Area<u32>& a, u32 pixel);                                                     \
  void grey_average(const Area<u32>& a);                                                              \
  void grey_weighted(const Area<u32>& a);                                                             \
  void mosaic(const Plane<u32>& p, const Rect& r, int block, int step, int ox, int oy);               \
  void sepia(const Area<u32>& a);                                                                     \
  void blur(const Plane<u32>& dst, const Plane<const u32>& src, const Rect& r, int radius, int step); \
  void screen_colour(const Area<u32>& a, u32 pixel);                                                  \
  void mul_colour(const Area<u32>& a, u32 pixel);                                                     \
  void rotate(const Plane<const u32>& src, int w, int h, const Plane<u32>& dst, int dw, int dh,       \
              float angle);                                                                           \
  void blit(const Blit<u32>& b);                                                                      \
  void blit_key(const Blit<u32>& b, u32 key);                                                         \
  void blit_key_alpha(const Blit<u32>& b, u32 key, u32 weights);                                      \
  void blit_add(const Blit<u32>& b);                                                                  \
  void blit_sub(const Blit<u32>& b);                                                                  \
  void blit_mul(const Blit<u32>& b);                                                                  \
  void blit_alpha(const Blit<u32>& b, u32 weights);                                                   \
  void blit_mask_alpha(const Blit<u32>& b);                                                           \
  void blit_mask_alpha_opacity(const Blit<u32>& b, float opacity);                                    \
  void blit_mask_alpha_mul(const Blit<u32>& b);                                                       \
  void blit_mask_mul(const Blit<u32>& b);                                                             \
  void blit_mask_level(const Blit<u32>& b, int level);                                                \
  void colour_dodge(const Blit<u32>& b);                                                              \
  void colour_dodge_key(const Blit<u32>& b, u32 key);                                                 \
  void colour_dodge_fill(const Area<u32>& a, u32 pixel);                                              \
  void blit_mul_dodge_mask(const Blit<u32>& b);                                                       \
  void blit_overlay_mask(const Blit<u32>& b);

namespace fast32 {
RASTER_FAST32_KERNELS
}  // namespace fast32
namespace avx2_32 {
RASTER_FAST32_KERNELS
// False where this form was compiled without AVX2 (another processor or compiler).
bool uses_avx2();
}  // namespace avx2_32

// Which kernels the operations run: the reference kernels, or a fast form.
enum class KernelLevel : int { kReference = 0, kSse2 = 1, kAvx2 = 2 };
// The fastest form this processor runs.
KernelLevel best_kernel_level();
// Forces a level (one above best_kernel_level() gives the best); returns the level set.
KernelLevel set_fast_kernels(KernelLevel level);
KernelLevel kernel_level();

}  // namespace raster
