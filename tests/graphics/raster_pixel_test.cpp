// Per-pixel results of every raster operation: a table of (destination, source, mask) pixels, the
// operation and the pixel it must leave, run on a tiny heap surface and on a DIB surface 801
// pixels wide (rows padded to 808), for both pixel forms.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <limits>

#include "graphics/blend_tables.h"
#include "graphics/raster_test_support.h"

using namespace raster_test;

namespace {

using Op = StatusCode (*)(RasterSurface* d, Surface* s, Surface* m);

// One row of the case table. The rows are brace-initialised by position, so the order of these
// fields is the order of the columns in kCases: moving or inserting a field shifts the values in
// the rows without a compile error wherever the types still convert.
struct PixelCase {
  const char* name;
  // 32 selects the 32-bit accesses in run_case; its branches treat other values as the 16-bit
  // form, so a row should hold 32 or 16.
  int bits;
  // Same order as the arguments of op. Rows whose operation takes no source or mask put 0 here,
  // and those surfaces are still created and filled.
  u32 d, s, m;  // initial pixels of destination, source and mask (16-bit forms use the low word)
  // A plain function pointer, so a row's lambda must not capture anything; colours, keys, opacity
  // and mask levels are written into the lambda body instead.
  Op op;
  // Compared as the whole word, fourth byte or bit 15 included. Unlike d, s and m it is not
  // narrowed for the 16-bit form, so a 16-bit row must give a value that fits in 16 bits or it
  // can't match.
  u32 expect;   // the destination pixel afterwards
};
// GoogleTest finds this through the argument's namespace and uses it when it prints the parameter.
// Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name << " (" << c.bits << "-bit)"; }

// COLORREF holds red in the low byte and blue in the third, the reverse of the 32-bit pixel.
// Magenta reads the same both ways: 0x00FF00FF as a pixel, and 0x7C1F in RGB555 (31 << 10 | 31).
// It therefore can't show a swap of red and blue; the rows using 0x0000FF do that.
constexpr u32 kMagenta = 0xFF00FF;  // COLORREF: red and blue
// Full intensity in each channel. The 32-bit multiply rows expect 254 from it and the 16-bit ones
// expect 31, so full white is neutral only in the 16-bit multiply.
constexpr u32 kWhite = 0xFFFFFF;

// The 32-bit multiply and alpha rows match a division by 256, not 255: 255 x 255 / 256 floors to
// 254 (0xFE), and 128 x 128 / 256 is 64 (0x40). "mask mul" is the exception, dividing by 255 and
// so keeping 255. Blend results have fourth byte 0, while copies keep it and skipped pixels stay
// as they were. For "add colour 128", 0xC0 + 0x80 saturates to 0xFF, 0x40 + 0x80 is 0xC0 and 0x20
// + 0x80 is 0xA0.
const PixelCase kCases[] = {
    // ---- 32-bit: area operations ----
    {"fill red", 32, 0xFF123456, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->fill_rect(0x0000FF, nullptr); }, 0x00FF0000},
    {"add colour 128", 32, 0x00C04020, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->add_colour(0x808080, nullptr); }, 0x00FFC0A0},
    {"add colour red byte goes to red", 32, 0xAA000000, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->add_colour(0x0000FF, nullptr); }, 0x00FF0000},
    {"sub colour 128", 32, 0x00C04020, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->sub_colour(0x808080, nullptr); }, 0x00400000},
    {"screen white gives 254", 32, 0x00FF8000, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->screen_colour(kWhite, nullptr); }, 0x00FFFEFE},
    {"screen blue only", 32, 0x00000000, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->screen_colour(0xFF0000, nullptr); }, 0x000000FE},
    {"mul white gives 254", 32, 0xABFFFFFF, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->mul_colour(kWhite, nullptr); }, 0x00FEFEFE},
    {"mul half", 32, 0x00808080, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->mul_colour(0x808080, nullptr); }, 0x00404040},
    {"grey average", 32, 0xFF5A3C1F, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->grey_average(nullptr); }, 0x003C3C3C},
    {"grey weighted white", 32, 0x00FFFFFF, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->grey_weighted(nullptr); }, 0x00FDFDFD},
    {"grey weighted floors", 32, 0x0007030F, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->grey_weighted(nullptr); }, 0x00040404},
    {"sepia white", 32, 0xFFFFFFFF, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->sepia(nullptr); }, 0x00F0C891},
    {"sepia mid grey", 32, 0x00808080, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->sepia(nullptr); }, 0x00786448},
    {"mosaic of a flat area keeps it, fourth byte 0", 32, 0xFF102030, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->mosaic(4, nullptr, 1, 0, 0); }, 0x00102030},
    {"blur of a flat source", 32, 0, 0xFF405060, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blur(2, s, nullptr, 1); }, 0x00405060},
    // ---- 32-bit: copies carry the whole word ----
    {"blit carries fourth byte", 32, 0, 0xFF123456, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit(0, 0, s, nullptr); }, 0xFF123456},
    {"key magenta skips 0x00FF00FF", 32, 0x11111111, 0x00FF00FF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key(0, 0, s, nullptr, kMagenta); }, 0x11111111},
    {"key magenta copies 0xFFFF00FF", 32, 0x11111111, 0xFFFF00FF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key(0, 0, s, nullptr, kMagenta); }, 0xFFFF00FF},
    {"key red byte is the pixel's red", 32, 0x11111111, 0x00FF0000, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key(0, 0, s, nullptr, 0x0000FF); }, 0x11111111},
    {"key red does not match blue", 32, 0x11111111, 0x000000FF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key(0, 0, s, nullptr, 0x0000FF); }, 0x000000FF},
    {"key alpha blends non-key", 32, 0x00000000, 0x00FFFFFF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key_alpha(0, 0, s, nullptr, kMagenta, 0x808080); }, 0x007F7F7F},
    {"key alpha skips key", 32, 0x22222222, 0x00FF00FF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key_alpha(0, 0, s, nullptr, kMagenta, 0x808080); }, 0x22222222},
    // ---- 32-bit: blends ----
    {"add saturates", 32, 0xFFC86400, 0xFF646464, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_add(0, 0, s, nullptr); }, 0x00FFC864},
    {"sub floors at 0", 32, 0x00C86400, 0x00649664, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_sub(0, 0, s, nullptr); }, 0x00640000},
    {"mul white gives 254", 32, 0x00FFFF80, 0x00FFFF80, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_mul(0, 0, s, nullptr); }, 0x00FEFE40},
    {"alpha grey 255 gives s-1", 32, 0x00000000, 0x00FFFFFF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_alpha_grey(0, 0, s, nullptr, 0xFF); }, 0x00FEFEFE},
    {"alpha grey uses low byte only", 32, 0x00000000, 0x00FFFFFF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_alpha_grey(0, 0, s, nullptr, 0x12345680); }, 0x007F7F7F},
    {"alpha grey 0 gives d-1", 32, 0x00FFFFFF, 0x00000000, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_alpha_grey(0, 0, s, nullptr, 0); }, 0x00FEFEFE},
    {"alpha red byte weighs the third byte", 32, 0x00000000, 0x00FFFFFF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_alpha(0, 0, s, nullptr, 0x0000FF); }, 0x00FE0000},
    {"alpha red byte keeps the others", 32, 0x00FFFFFF, 0x00000000, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_alpha(0, 0, s, nullptr, 0x0000FF); }, 0x0000FEFE},
    {"half white on black gives 126", 32, 0xFF000000, 0xFFFFFFFF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_half(0, 0, s, nullptr); }, 0x007E7E7E},
    // ---- 32-bit: masked blits ----
    {"mask alpha: mask word 0 leaves d", 32, 0xAA123456, 0x00FFFFFF, 0x00000000, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha(0, 0, s, nullptr, m, 0, 0); }, 0xAA123456},
    {"mask alpha: 0xFF000000 counts and darkens", 32, 0xAAFFFFFF, 0x00000000, 0xFF000000, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha(0, 0, s, nullptr, m, 0, 0); }, 0x00FEFEFE},
    {"mask alpha: per channel", 32, 0x00000000, 0x00FFFFFF, 0x00FF0000, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha(0, 0, s, nullptr, m, 0, 0); }, 0x00FE0000},
    {"mask opacity half", 32, 0x00000000, 0x00FFFFFF, 0x00FFFFFF, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha_opacity(0, 0, s, nullptr, m, 0, 0, 0.5f); }, 0x007E7E7E},
    {"mask opacity skips mask 0", 32, 0x33333333, 0x00FFFFFF, 0x00000000, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha_opacity(0, 0, s, nullptr, m, 0, 0, 1.0f); }, 0x33333333},
    {"mask alpha mul on every pixel", 32, 0x00FFFFFF, 0x00FFFFFF, 0x00000000, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha_mul(0, 0, s, nullptr, m, 0, 0); }, 0x00FDFDFD},
    {"mask mul divides by 255", 32, 0xAAFFFF00, 0x00FFFFFF, 0x00000000, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_mul(0, 0, s, nullptr, m, 0, 0); }, 0x00FFFF00},
    {"mask mul mid", 32, 0x00808080, 0x0080FF80, 0x008000FF, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_mul(0, 0, s, nullptr, m, 0, 0); }, 0x005F8080},
    {"mask level 7 copies", 32, 0, 0xFF654321, 0x00000107, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_level(0, 0, s, nullptr, m, 0, 0, 7); }, 0xFF654321},
    {"mask level 7 skips 8", 32, 0x44444444, 0xFF654321, 0x00070008, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_level(0, 0, s, nullptr, m, 0, 0, 7); }, 0x44444444},
    // ---- 32-bit: colour dodge and overlay ----
    {"dodge s=255 gives 255", 32, 0x00000000, 0x00FFFFFF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->colour_dodge(0, 0, s, nullptr); }, 0x00FFFFFF},
    {"dodge s=0: d=0 gives 0, d=255 gives 255", 32, 0x00FF00FF, 0x00000000, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->colour_dodge(0, 0, s, nullptr); }, 0x00FF00FF},
    {"dodge mid", 32, 0xFF646464, 0x00808080, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->colour_dodge(0, 0, s, nullptr); }, 0x00C9C9C9},
    {"dodge key skips key", 32, 0x55555555, 0x00FF00FF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->colour_dodge_key(0, 0, s, nullptr, kMagenta); }, 0x55555555},
    {"dodge fill", 32, 0x00646464, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->colour_dodge_fill(0, 0, 0x808080, nullptr); }, 0x00C9C9C9},
    {"mul dodge mask", 32, 0x00000000, 0x00FFFFFF, 0x00FFFFFF, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mul_dodge_mask(0, 0, s, nullptr, m, 0, 0); }, 0x007F7F7F},
    {"mul dodge mask skips mask 0", 32, 0x66666666, 0x00FFFFFF, 0, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mul_dodge_mask(0, 0, s, nullptr, m, 0, 0); }, 0x66666666},
    {"overlay white mask, d red 0", 32, 0x0000FFFF, 0x00FF0000, 0x00FFFFFF, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_overlay_mask(0, 0, s, nullptr, m, 0, 0); }, 0x00000000},
    {"overlay white mask, d red 255", 32, 0x00FF0000, 0x00FF0000, 0x00FFFFFF, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_overlay_mask(0, 0, s, nullptr, m, 0, 0); }, 0x00FFFFFF},
    {"overlay dark half", 32, 0x00640000, 0x00C80000, 0x00FFFFFF, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_overlay_mask(0, 0, s, nullptr, m, 0, 0); }, 0x009C9C9C},
    {"overlay mask 0 leaves d", 32, 0x77777777, 0x00C80000, 0, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_overlay_mask(0, 0, s, nullptr, m, 0, 0); }, 0x77777777},

    // ---- 16-bit (RGB555) ----
    {"16 fill red", 16, 0xFFFF, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->fill_rect(0x0000FF, nullptr); }, 0x7C00},
    {"16 add colour", 16, (24u << 10) | (8u << 5) | 4u, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->add_colour(0x808080, nullptr); }, (31u << 10) | (24u << 5) | 20u},
    {"16 sub colour", 16, 0x8000u | (24u << 10) | (8u << 5) | 4u, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->sub_colour(0x808080, nullptr); }, 8u << 10},
    {"16 screen white", 16, 0x0000, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->screen_colour(kWhite, nullptr); }, 0x7FFF},
    {"16 screen mid", 16, (10u << 10), 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->screen_colour(0x808080, nullptr); }, (20u << 10) | (16u << 5) | 16u},
    {"16 mul white keeps 31", 16, 0xFFFF, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->mul_colour(kWhite, nullptr); }, 0x7FFF},
    {"16 grey average", 16, (30u << 10) | (20u << 5) | 10u, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->grey_average(nullptr); }, (20u << 10) | (20u << 5) | 20u},
    {"16 grey weighted white", 16, 0x7FFF, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->grey_weighted(nullptr); }, (30u << 10) | (30u << 5) | 30u},
    {"16 sepia white", 16, 0x7FFF, 0, 0, [](RasterSurface* d, Surface*, Surface*) { return d->sepia(nullptr); }, (29u << 10) | (24u << 5) | 17u},
    {"16 blit carries bit 15", 16, 0, 0xFC00, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit(0, 0, s, nullptr); }, 0xFC00},
    {"16 key magenta skips 0x7C1F", 16, 0x1111, 0x7C1F, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key(0, 0, s, nullptr, kMagenta); }, 0x1111},
    {"16 key magenta copies 0xFC1F", 16, 0x1111, 0xFC1F, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key(0, 0, s, nullptr, kMagenta); }, 0xFC1F},
    {"16 key alpha", 16, 0x0000, 0x7FFF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key_alpha(0, 0, s, nullptr, kMagenta, 0x808080); }, (16u << 10) | (16u << 5) | 16u},
    {"16 add", 16, (20u << 10) | 3u, (20u << 10) | 4u, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_add(0, 0, s, nullptr); }, (31u << 10) | 7u},
    {"16 sub", 16, (20u << 10) | 3u, (5u << 10) | 4u, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_sub(0, 0, s, nullptr); }, 15u << 10},
    {"16 mul", 16, 0x7FFF, (16u << 10) | 31u, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_mul(0, 0, s, nullptr); }, (16u << 10) | 31u},
    {"16 alpha grey 255 gives s", 16, 0x0000, 0x7FFF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_alpha_grey(0, 0, s, nullptr, 0xFF); }, 0x7FFF},
    {"16 alpha red byte weighs red", 16, 0x0000, 0x7FFF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_alpha(0, 0, s, nullptr, 0x0000FF); }, 0x7C00},
    {"16 half", 16, 0x0000, 0x7FFF, 0, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_half(0, 0, s, nullptr); }, (15u << 10) | (15u << 5) | 15u},
    {"16 mask alpha runs on mask 0", 16, 0xFFFF, 0x0000, 0x0000, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha(0, 0, s, nullptr, m, 0, 0); }, 0x7FFF},
    {"16 mask alpha full mask gives s", 16, 0x0000, 0x7FFF, 0x7FFF, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha(0, 0, s, nullptr, m, 0, 0); }, 0x7FFF},
    {"16 mask mul", 16, 0x7FFF, 0x7FFF, 0x0000, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_mul(0, 0, s, nullptr, m, 0, 0); }, 0x7FFF},
    {"16 mask level low 5 bits", 16, 0x0000, 0x1234, 0x0027, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_level(0, 0, s, nullptr, m, 0, 0, 7); }, 0x1234},
    {"16 mask level other", 16, 0x0001, 0x1234, 0x0008, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_level(0, 0, s, nullptr, m, 0, 0, 7); }, 0x0001},
    {"16 mul dodge mask runs mask alpha", 16, 0xFFFF, 0x0000, 0x0000, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mul_dodge_mask(0, 0, s, nullptr, m, 0, 0); }, 0x7FFF},
};

// The parameter is a whole table row and there is no fixture state, since run_case builds its
// surfaces afresh for each run.
class PixelCases : public ::testing::TestWithParam<PixelCase> {};

// Runs one row on surfaces of w x h pixels, with kind applying to the destination alone. It
// returns void because the ASSERT macros leave the function with a plain return; that return ends
// run_case and not the test that called it.
void run_case(const PixelCase& c, int w, int h, SurfaceKind kind) {
  // Local to the call, so no pixels carry over from one case to the next. The surfaces come back
  // as raw pointers and are not deleted here.
  Surfaces f;
  RasterSurface* d = f.raster(c.bits, w, h, kind);
  Surface* s = f.plain(c.bits, w, h);
  Surface* m = f.plain(c.bits, w, h);
  // Stops before the fills below would go through a null pointer.
  ASSERT_TRUE(d && s && m);
  // Marks the row padding. No row expects this word, nor its low half 0x5A5A in the 16-bit form,
  // so padding and a correct result can't be mistaken for each other.
  constexpr u32 kPad = 0x5A5A5A5A;
  if (c.bits == 32) {
    // The order matters: the fill covers the padding as well, and the loop then sets the w visible
    // pixels of each row. The other way round, the fill would wipe out the start value c.d.
    fill_all<u32>(d, kPad);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) at32(d, x, y) = c.d;
    // Source and mask hold one value throughout, so the result here does not depend on which of
    // their pixels is read. Positions and clipping are the subject of the geometry tests.
    fill_all<u32>(s, c.s);
    fill_all<u32>(m, c.m);
  } else {
    // The cast keeps the low half, 0x5A5A, which is what the check below expects past the width.
    fill_all<u16>(d, static_cast<u16>(kPad));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) at16(d, x, y) = static_cast<u16>(c.d);
    // Narrowed to the low word; a 16-bit row such as 0xFC1F keeps bit 15.
    fill_all<u16>(s, static_cast<u16>(c.s));
    fill_all<u16>(m, static_cast<u16>(c.m));
  }
  // EXPECT and not ASSERT, so the pixels are still compared when the status is wrong. kOk is
  // required of each row, including those where the operation skips the pixel.
  EXPECT_EQ(c.op(d, s, m), status::kOk);
  for (int y = 0; y < h; ++y) {
    // Runs to the pitch, counted in pixels, and not to the width. For a row of 801 with pitch 808,
    // x = 801 to 807 are padding that the operation must leave alone.
    for (int x = 0; x < d->pitch(); ++x) {
      // Past the width the start pattern must survive, cut to 16 bits for that form because a
      // 16-bit read can't return the upper half.
      const u32 want = x < w ? c.expect : (c.bits == 32 ? kPad : (kPad & 0xFFFF));
      const u32 got = c.bits == 32 ? at32(d, x, y) : at16(d, x, y);
      // Stops at the first wrong pixel. One faulty formula would otherwise report each of the 801
      // x 2 visible pixels.
      ASSERT_EQ(got, want) << "pixel (" << x << ", " << y << ") pitch " << d->pitch();
    }
  }
}

// Small enough that a row has just three pixels, so an operation that works on wider groups has to
// cope with a short row.
TEST_P(PixelCases, TinyHeapSurface) { run_case(GetParam(), 3, 2, surface_kind::kHeap); }
// An odd width with seven padding pixels per row; this run is the one that shows writes past the
// visible end and rows stepped by width instead of pitch.
TEST_P(PixelCases, PaddedDibSurface801) { run_case(GetParam(), 801, 2, surface_kind::kDib); }
// Repeats the table with the fast kernels switched off, so both settings are held to the same
// expected pixels.
TEST_P(PixelCases, ReferenceKernelsOnly) {
  // The switch belongs to no surface, so it affects later tests in the same process too and must
  // be put back at the end.
  raster::set_fast_kernels(false);
  run_case(GetParam(), 7, 2, surface_kind::kHeap);
  // Reached even when an ASSERT inside run_case fails, since that only returns from run_case. An
  // ASSERT added directly to this test body would skip it.
  raster::set_fast_kernels(true);
}

// Builds the test name from the row's text. GoogleTest accepts only letters, digits and
// underscores there, and the names must be unique within the suite.
std::string case_name(const ::testing::TestParamInfo<PixelCase>& info) {
  std::string n;
  // Other characters become underscores, so "fill red" at index 0 ends up as fill_red_0. The cast
  // is needed because isalnum is undefined for negative char values.
  for (const char* p = info.param.name; *p; ++p)
    n += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
  // The index keeps names apart when the text repeats: "mul white gives 254" occurs twice, once
  // for mul_colour and once for blit_mul. It also means that inserting a row renames the tests
  // after it.
  return n + "_" + std::to_string(info.index);
}

// Each TEST_P of the suite runs once per row, so a new row in kCases is covered on all three
// surface set-ups without further code.
INSTANTIATE_TEST_SUITE_P(Raster, PixelCases, ::testing::ValuesIn(kCases), case_name);

// The operations the 16-bit form does not draw: 0, nothing changed, nothing looked at (not even
// a null source or mask).
TEST(Raster16, SixOperationsDrawNothing) {
  // The destination starts at a value that is neither black nor white, with source and mask fully
  // white, so a blend that did run would be likely to show.
  Surfaces f;
  RasterSurface* d = f.raster16(5, 3);
  Surface* s = f.plain16(5, 3);
  Surface* m = f.plain16(5, 3);
  fill_all<u16>(d, 0x1234);
  fill_all<u16>(s, 0x7FFF);
  fill_all<u16>(m, 0x7FFF);
  // Taken after the fills and before the first call, as the picture both passes are compared with.
  const auto before = raw<u16>(d);
  // The first pass uses real surfaces, the second null ones. The cast gives both list elements the
  // type Surface*, without which the list's type can't be deduced.
  for (Surface* src : {s, static_cast<Surface*>(nullptr)}) {
    // Goes null together with the source, so the second pass hands over neither.
    Surface* mask = src ? m : nullptr;
    EXPECT_EQ(d->blit_mask_alpha_opacity(0, 0, src, nullptr, mask, 0, 0, 1.0f), status::kOk);
    EXPECT_EQ(d->blit_mask_alpha_mul(0, 0, src, nullptr, mask, 0, 0), status::kOk);
    EXPECT_EQ(d->colour_dodge(0, 0, src, nullptr), status::kOk);
    EXPECT_EQ(d->colour_dodge_key(0, 0, src, nullptr, kMagenta), status::kOk);
    // Takes a colour and no source, so this call is the same in both passes.
    EXPECT_EQ(d->colour_dodge_fill(0, 0, kWhite, nullptr), status::kOk);
    EXPECT_EQ(d->blit_overlay_mask(0, 0, src, nullptr, mask, 0, 0), status::kOk);
    // Checked once per pass after all six calls: a failure tells that one of them drew, not which.
    // The statuses above are checked one by one.
    EXPECT_EQ(raw<u16>(d), before);
  }
}

// The tables are global and shared by the 16-bit surfaces. When other tests have run earlier in
// the process they may be built already; the test is only a check of the first build when it runs
// alone or first.
TEST(Raster16, FirstSurfaceBuildsTheBlendTables) {
  Surfaces f;
  // Creating the surface has to come before the tables are read; the surface itself isn't used
  // again.
  ASSERT_NE(f.raster16(1, 1), nullptr);
  // ASSERT, so that the spot values below aren't read from tables that were not filled.
  ASSERT_TRUE(g_blend_tables_built);
  const BlendTables& t = g_blend_tables;
  // Spot values of each table, worked by hand from its formula.
  EXPECT_EQ(t.mask_mul[31][31][0], 31);
  // The 15 is 31 - 16. Each division floors on its own: 256 / 31 gives 8, 8 x 15 / 31 gives 3, and
  // the sum is 11. Rounding once at the end could give another value.
  EXPECT_EQ(t.mask_mul[16][16][16], 11);  // floor(floor(256/31) * 15 / 31) + floor(256/31) = 3 + 8
  // Full white screens black to full: 0 + floor(31 x 31 / 31) = 31.
  EXPECT_EQ(t.screen[0][31], 31);
  EXPECT_EQ(t.screen[10][16], 20);        // 10 + floor(16 * 21 / 31)
  // The indices are destination, source, weight, with the weight out of 31: (31 x 15 + 0 x 16) /
  // 31 = 15. The next line swaps the two colours and gets the remaining 16 parts, which fixes the
  // index order.
  EXPECT_EQ(t.alpha[0][31][15], 15);
  EXPECT_EQ(t.alpha[31][0][15], 16);
  // Weight 0 returns the first index unchanged and weight 31 the second, so both ends are exact,
  // unlike the 32-bit form where they come out one lower for white.
  EXPECT_EQ(t.alpha[7][20][0], 7);
  EXPECT_EQ(t.alpha[7][20][31], 20);
  EXPECT_EQ(t.mul[31][31], 31);
  // 16 x 16 / 31 is 8.26 and floors to 8. Dividing by 31 is what lets white times white stay 31 in
  // the line above.
  EXPECT_EQ(t.mul[16][16], 8);
  // 20 + 20 = 40 is capped at 31, the largest five-bit channel; 3 + 4 below stays under the cap.
  EXPECT_EQ(t.add[20][20], 31);
  EXPECT_EQ(t.add[3][4], 7);
  // 3 - 4 would be negative and is held at 0. The first index is the value subtracted from, as 20
  // - 5 = 15 on the next line shows.
  EXPECT_EQ(t.sub[3][4], 0);
  EXPECT_EQ(t.sub[20][5], 15);
}

}  // namespace
