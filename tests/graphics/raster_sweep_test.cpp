// Seeded random sweeps: every operation is run with the fast kernels and with the reference
// kernels on the same random surfaces and positions, and the results must be equal; the
// reference results of each family are folded into one checksum frozen below, so that a change
// of any arithmetic or rounding shows. Exhaustive byte-pair checks where a fast kernel uses
// different arithmetic from its reference (integer dodge, divide-by-255 by shifts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "graphics/raster_test_support.h"

using namespace raster_test;

namespace {

// Random arguments of one call, drawn before the call so both kernel modes get the same.
struct Args {
  int x, y, mx, my;
  Rect r;
  // When set, rect_of passes a null rectangle and `r` is ignored.
  bool whole;
  u32 colour, alpha;
  int level, first, end, block, step, ox, oy, radius;
  float opacity, angle;
};

// Every value comes from its own statement, in a fixed order. Adding, removing or moving a draw
// shifts all the random numbers after it and so changes the frozen checksums, even if no operation
// has changed.
Args random_args(Rng& rng) {
  Args a;
  // Positions reach past both edges of the destination, which is 1 to 70 wide and 1 to 7 high, so
  // calls are drawn inside, partly clipped and wholly outside.
  a.x = rng.range(-8, 40);
  a.y = rng.range(-4, 8);
  a.mx = rng.range(-6, 6);
  a.my = rng.range(-3, 3);
  a.r.left = rng.range(-6, 30);
  a.r.top = rng.range(-3, 6);
  // The right edge may lie up to two columns left of the left edge, and the bottom likewise above
  // the top. Empty and inverted rectangles, and the statuses they give, are thus part of the
  // sweep.
  a.r.right = a.r.left + rng.range(-2, 70);
  a.r.bottom = a.r.top + rng.range(-2, 9);
  // Drawn even though it can make `r` useless, so that each call uses up the same number of random
  // values.
  a.whole = rng.range(0, 3) == 0;
  a.colour = rng.u32v();
  a.alpha = rng.u32v();
  a.level = rng.range(0, 15);
  a.first = rng.range(0, 15);
  // Starting at `first` avoids a reversed range, which would be refused without drawing. With
  // first = 15 the end is 15, an empty range, or 16, the last level alone.
  a.end = rng.range(a.first, 16);
  // Block, step and radius start at 1 because 0 is refused as a bad argument.
  a.block = rng.range(1, 40);
  a.step = rng.range(1, 5);
  a.ox = rng.range(-50, 50);
  a.oy = rng.range(-50, 50);
  a.radius = rng.range(1, 6);
  // Thousandths from 0 to 1 keep the opacity inside its accepted range, both ends included.
  a.opacity = static_cast<float>(rng.range(0, 1000)) / 1000.0f;
  a.angle = static_cast<float>(rng.range(-700, 700)) / 100.0f;
  return a;
}

using Call = std::function<StatusCode(RasterSurface* d, Surface* s, Surface* m, const Args& a)>;

struct FamilyOp {
  // Names the checksum that the results go into. Operations of one family share a single sum, so a
  // changed checksum points to the family and not to the operation.
  const char* family;
  const char* name;
  Call call;
};

// The pointer refers into `a`, so it must not be kept beyond the life of the Args object.
const Rect* rect_of(const Args& a) { return a.whole ? nullptr : &a.r; }

// The order of this list is part of the frozen checksums. One generator runs through all entries,
// so inserting or moving an operation gives different random input to every operation after it.
const std::vector<FamilyOp>& family_ops() {
  static const std::vector<FamilyOp> ops = {
      {"fills", "fill_rect", [](RasterSurface* d, Surface*, Surface*, const Args& a) { return d->fill_rect(a.colour, rect_of(a)); }},
      {"fills", "frame_rect", [](RasterSurface* d, Surface*, Surface*, const Args& a) { return d->frame_rect(a.colour, rect_of(a)); }},
      {"fills", "add_colour", [](RasterSurface* d, Surface*, Surface*, const Args& a) { return d->add_colour(a.colour, rect_of(a)); }},
      {"fills", "sub_colour", [](RasterSurface* d, Surface*, Surface*, const Args& a) { return d->sub_colour(a.colour, rect_of(a)); }},
      {"fills", "screen_colour", [](RasterSurface* d, Surface*, Surface*, const Args& a) { return d->screen_colour(a.colour, rect_of(a)); }},
      {"fills", "mul_colour", [](RasterSurface* d, Surface*, Surface*, const Args& a) { return d->mul_colour(a.colour, rect_of(a)); }},
      {"filters", "grey_average", [](RasterSurface* d, Surface*, Surface*, const Args& a) { return d->grey_average(rect_of(a)); }},
      {"filters", "grey_weighted", [](RasterSurface* d, Surface*, Surface*, const Args& a) { return d->grey_weighted(rect_of(a)); }},
      {"filters", "sepia", [](RasterSurface* d, Surface*, Surface*, const Args& a) { return d->sepia(rect_of(a)); }},
      {"filters", "mosaic", [](RasterSurface* d, Surface*, Surface*, const Args& a) { return d->mosaic(a.block, rect_of(a), a.step, a.ox, a.oy); }},
      {"filters", "blur", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blur(a.radius, s, rect_of(a), a.step); }},
      // Rotation depends on the C library's cosine and sine, so it is compared between kernel
      // modes but kept out of the frozen checksums.
      {"rotate", "rotate", [](RasterSurface* d, Surface* s, Surface*, const Args& a) {
         // Rotation is called on the source and takes the destination as its argument, the reverse
         // of the other entries. The downcast is valid only because sweep creates its source with
         // Surfaces::raster.
         return static_cast<RasterSurface*>(s)->rotate(d, a.angle, 0);
       }},
      {"copies", "blit", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit(a.x, a.y, s, rect_of(a)); }},
      {"copies", "blit_key", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit_key(a.x, a.y, s, rect_of(a), a.colour & 0x0F0F0F); }},
      {"copies", "blit_key_checker", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit_key_checker(a.x, a.y, s, rect_of(a), a.colour & 0x0F0F0F); }},
      {"copies", "blit_checker", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit_checker(a.x, a.y, s, rect_of(a)); }},
      {"copies", "blit_pattern_range", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit_pattern_range(a.x, a.y, s, rect_of(a), a.first, a.end); }},
      {"copies", "blit_pattern", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit_pattern(a.x, a.y, s, rect_of(a), a.level); }},
      {"copies", "blit_mask_level", [](RasterSurface* d, Surface* s, Surface* m, const Args& a) { return d->blit_mask_level(a.x, a.y, s, rect_of(a), m, a.mx, a.my, a.level); }},
      {"blends", "blit_key_alpha", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit_key_alpha(a.x, a.y, s, rect_of(a), a.colour & 0x0F0F0F, a.alpha); }},
      {"blends", "blit_add", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit_add(a.x, a.y, s, rect_of(a)); }},
      {"blends", "blit_sub", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit_sub(a.x, a.y, s, rect_of(a)); }},
      {"blends", "blit_mul", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit_mul(a.x, a.y, s, rect_of(a)); }},
      {"blends", "blit_alpha_grey", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit_alpha_grey(a.x, a.y, s, rect_of(a), a.alpha); }},
      {"blends", "blit_alpha", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit_alpha(a.x, a.y, s, rect_of(a), a.alpha); }},
      {"blends", "blit_half", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->blit_half(a.x, a.y, s, rect_of(a)); }},
      {"masks", "blit_mask_alpha", [](RasterSurface* d, Surface* s, Surface* m, const Args& a) { return d->blit_mask_alpha(a.x, a.y, s, rect_of(a), m, a.mx, a.my); }},
      {"masks", "blit_mask_alpha_opacity", [](RasterSurface* d, Surface* s, Surface* m, const Args& a) { return d->blit_mask_alpha_opacity(a.x, a.y, s, rect_of(a), m, a.mx, a.my, a.opacity); }},
      {"masks", "blit_mask_alpha_mul", [](RasterSurface* d, Surface* s, Surface* m, const Args& a) { return d->blit_mask_alpha_mul(a.x, a.y, s, rect_of(a), m, a.mx, a.my); }},
      {"masks", "blit_mask_mul", [](RasterSurface* d, Surface* s, Surface* m, const Args& a) { return d->blit_mask_mul(a.x, a.y, s, rect_of(a), m, a.mx, a.my); }},
      {"dodges", "colour_dodge", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->colour_dodge(a.x, a.y, s, rect_of(a)); }},
      {"dodges", "colour_dodge_key", [](RasterSurface* d, Surface* s, Surface*, const Args& a) { return d->colour_dodge_key(a.x, a.y, s, rect_of(a), a.colour & 0x0F0F0F); }},
      {"dodges", "colour_dodge_fill", [](RasterSurface* d, Surface*, Surface*, const Args& a) { return d->colour_dodge_fill(a.x, a.y, a.colour, rect_of(a)); }},
      {"dodges", "blit_mul_dodge_mask", [](RasterSurface* d, Surface* s, Surface* m, const Args& a) { return d->blit_mul_dodge_mask(a.x, a.y, s, rect_of(a), m, a.mx, a.my); }},
      {"dodges", "blit_overlay_mask", [](RasterSurface* d, Surface* s, Surface* m, const Args& a) { return d->blit_overlay_mask(a.x, a.y, s, rect_of(a), m, a.mx, a.my); }},
  };
  return ops;
}

// Every fast form this processor runs (SSE2, and AVX2 where it has it).
std::vector<raster::KernelLevel> fast_levels() {
  std::vector<raster::KernelLevel> out;
  for (raster::KernelLevel l : {raster::KernelLevel::kSse2, raster::KernelLevel::kAvx2})
    if (static_cast<int>(l) <= static_cast<int>(raster::best_kernel_level())) out.push_back(l);
  return out;
}
const char* level_name(raster::KernelLevel l) { return l == raster::KernelLevel::kAvx2 ? "AVX2" : "SSE2"; }

// P has to match the depth of the surface, u32 for 32 bits and u16 for 16. `sparse` is set for
// masks and chooses between the two kinds of special pixels.
template <class P>
void randomize(Surface* s, Rng& rng, bool sparse) {
  P* p = static_cast<P*>(s->lock());
  // The pitch counts pixels, so the loop fills the padding too. The number of draws follows from
  // it: a surface 6 wide and 5 high with a pitch of 8 takes 40 values, not 30.
  for (int i = 0; i < s->pitch() * s->height(); ++i) {
    u32 v = rng.u32v();
    // Masks: a quarter of the words zero, some black with only the fourth byte set.
    if (sparse && (v & 3) == 0) v = 0;
    // A word zeroed by the line before has v & 7 equal to 0 and is not caught again here. In
    // 16-bit surfaces the final cast cuts this value to 0, so there it is just one more zero
    // pixel.
    if (sparse && (v & 7) == 1) v = 0xFF000000u;
    // Keys in the sweep have only the low nibbles set; make some source pixels match one.
    if (!sparse && (v & 15) == 2) v &= sizeof(P) == 4 ? 0x000F0F0Fu : 0x0421u;
    p[i] = static_cast<P>(v);
  }
}

// Sprite-shaped content, as game pictures mostly are: an ellipse over the surface, opaque inside
// (masks 0xFFFFFF, grey white), clear outside (masks 0, sources the key), with a soft edge of grey
// weights between.
template <class P>
void sprite_content(Surface* s, Rng& rng, bool is_mask, P key) {
  P* p = static_cast<P*>(s->lock());
  const double cx = s->width() / 2.0, cy = s->height() / 2.0;
  const double rx = s->width() * 0.4 + 1, ry = s->height() * 0.4 + 1;
  for (int y = 0; y < s->height(); ++y)
    for (int x = 0; x < s->pitch(); ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double e = 1.0 - std::sqrt(dx * dx + dy * dy);  // > 0 inside
      const int level = e <= 0 ? 0 : e >= 0.25 ? 255 : static_cast<int>(e * 4 * 255);
      P v;
      if (is_mask) {
        const u32 g = static_cast<u32>(level);
        v = sizeof(P) == 4 ? static_cast<P>((g << 16) | (g << 8) | g) : static_cast<P>(((g >> 3) * 0x421u));
      } else {
        v = level == 0 ? key : static_cast<P>(rng.u32v() & (sizeof(P) == 4 ? 0x00FFFFFFu : 0x7FFFu));
      }
      p[static_cast<std::ptrdiff_t>(y) * s->pitch() + x] = v;
    }
}

struct SweepResult {
  std::map<std::string, u64> checksums;
  // Counts rounds, not pixels, in which status or pixels differ between the two kernel modes.
  int mismatches = 0;
};

template <class P>
SweepResult sweep(int bits, u64 seed, int rounds, bool sprites = false) {
  SweepResult out;
  Surfaces f;
  Rng rng(seed);
  for (const FamilyOp& op : family_ops()) {
    u64& sum = out.checksums[op.family];
    if (sum == 0) sum = kFnvStart;
    for (int round = 0; round < rounds; ++round) {
      const int dw = rng.range(1, 70), dh = rng.range(1, 7);
      const SurfaceKind kind = rng.range(0, 1) ? surface_kind::kDib : surface_kind::kHeap;
      RasterSurface* fast_d = f.raster(bits, dw, dh, kind);
      RasterSurface* ref_d = f.raster(bits, dw, dh, kind);
      RasterSurface* start_d = f.raster(bits, dw, dh, kind);
      // One draw per statement: the order in which function arguments are evaluated differs
      // between compilers, and the checksums must not.
      const int sw = rng.range(1, 70);
      const int sh = rng.range(1, 7);
      const int mw = rng.range(1, 70);
      const int mh = rng.range(1, 7);
      RasterSurface* s = f.raster(bits, sw, sh);
      Surface* m = f.plain(bits, mw, mh);
      randomize<P>(fast_d, rng, false);
      Args a;
      if (sprites) {
        a = random_args(rng);
        // The key of the keyed operations, as random_args gives it.
        const u32 key32 = a.colour & 0x0F0F0F;
        const P key = sizeof(P) == 4 ? static_cast<P>(raster::px32::from_colorref(key32))
                                     : static_cast<P>(raster::px16::from_colorref(key32));
        sprite_content<P>(s, rng, false, key);
        sprite_content<P>(m, rng, true, key);
      } else {
        randomize<P>(s, rng, false);
        randomize<P>(m, rng, true);
        a = random_args(rng);
      }
      std::memcpy(ref_d->lock(), fast_d->lock(), fast_d->byte_size());
      std::memcpy(start_d->lock(), fast_d->lock(), fast_d->byte_size());
      raster::set_fast_kernels(false);
      const StatusCode rs = op.call(ref_d, s, m, a);
      const auto ref_px = raw<P>(ref_d);
      for (raster::KernelLevel level : fast_levels()) {
        std::memcpy(fast_d->lock(), start_d->lock(), fast_d->byte_size());
        raster::set_fast_kernels(level);
        const StatusCode fs = op.call(fast_d, s, m, a);
        if (fs != rs || raw<P>(fast_d) != ref_px) {
          ++out.mismatches;
          ADD_FAILURE() << op.name << " (" << bits << "-bit, " << level_name(level) << ") round " << round
                        << ": fast and reference differ";
        }
      }
      raster::set_fast_kernels(true);
      sum = fnv(sum, static_cast<u32>(rs));
      if (std::string(op.family) != "rotate")
        for (P v : ref_px) sum = fnv(sum, v);
    }
  }
  out.checksums.erase("rotate");
  return out;
}

TEST(RasterSweep, FastKernelsEqualReferenceAndChecksumsHold32) {
  // Seed and number of rounds belong to the frozen values: changing either one changes every
  // checksum below.
  const SweepResult r = sweep<u32>(32, 0x5EED0032, 60);
  EXPECT_EQ(r.mismatches, 0);
  const std::map<std::string, u64> frozen = {
      {"blends", 0xffc25e53f7f664e5ull},
      {"copies", 0xbb8770f557b0b4cdull},
      {"dodges", 0xe8bb5ec4dbe52cc2ull},
      {"fills", 0x62c7e97b910fd8b5ull},
      {"filters", 0x2a5c727359aa9d36ull},
      {"masks", 0x64bc6325c4e6d227ull},
  };
  // A family without a frozen value makes at() throw, so a new one needs its entry in both tables.
  // On a mismatch the message prints the computed sum in hexadecimal.
  for (const auto& [family, sum] : r.checksums)
    EXPECT_EQ(sum, frozen.at(family)) << family << " 0x" << std::hex << sum;
}

// Sprite content: runs of clear and of opaque mask, which the fast kernels skip or shorten.
TEST(RasterSweep, FastKernelsEqualReferenceOnSprites) {
  EXPECT_EQ(sweep<u32>(32, 0x5EED5432, 40, true).mismatches, 0);
  EXPECT_EQ(sweep<u16>(16, 0x5EED5416, 10, true).mismatches, 0);
}

TEST(RasterSweep, ReferenceChecksumsHold16) {
  // Both kernel modes are run and compared here too, with u16 pixels and a seed of its own.
  const SweepResult r = sweep<u16>(16, 0x5EED0016, 60);
  EXPECT_EQ(r.mismatches, 0);
  const std::map<std::string, u64> frozen = {
      {"blends", 0xe04403f773bece86ull},
      {"copies", 0x92653a5aab5a067ull},
      {"dodges", 0x844a58bf36185cb8ull},
      {"fills", 0x42858fdc5d0c5d40ull},
      {"filters", 0xf38e6b588c403c71ull},
      {"masks", 0xbb3b778a810dabf0ull},
  };
  for (const auto& [family, sum] : r.checksums)
    EXPECT_EQ(sum, frozen.at(family)) << family << " 0x" << std::hex << sum;
}

// Every (destination, source) byte pair in the red channel, and others in green and blue,
// through a fast kernel and its reference.
void byte_pair_surfaces(Surfaces& f, RasterSurface*& a, RasterSurface*& b, Surface*& s) {
  a = f.raster32(256, 256);
  b = f.raster32(256, 256);
  s = f.plain32(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Red pairs x with y. Green pairs y with x, and blue pairs 255 - x with x ^ y, which for a
      // fixed x takes all 256 values as y does, so each channel meets every pair. At x = 3, y = 5
      // the destination is (3, 5, 252) and the source (5, 3, 6).
      at32(a, x, y) = raster::px32::pack(x, y, 255 - x) | 0xC0000000u;
      at32(s, x, y) = raster::px32::pack(y, x, x ^ y) | 0x30000000u;
    }
  // The operations draw over their destination, so the second kernel mode needs its own copy of
  // the same start.
  std::memcpy(b->lock(), a->lock(), a->byte_size());
}

// Runs call on b with the reference kernels and on a with each fast form, both from start, and
// checks that every form gives the reference's pixels.
void expect_forms_equal(RasterSurface* a, RasterSurface* b, const std::vector<u32>& start,
                        const std::function<StatusCode(RasterSurface*)>& call, const std::string& what) {
  std::memcpy(b->lock(), start.data(), b->byte_size());
  raster::set_fast_kernels(false);
  ASSERT_EQ(call(b), status::kOk) << what;
  for (raster::KernelLevel level : fast_levels()) {
    std::memcpy(a->lock(), start.data(), a->byte_size());
    raster::set_fast_kernels(level);
    ASSERT_EQ(call(a), status::kOk) << what;
    raster::set_fast_kernels(true);
    ASSERT_TRUE(raw<u32>(a) == raw<u32>(b)) << what << " (" << level_name(level) << ")";
  }
  raster::set_fast_kernels(true);
}

TEST(RasterSweep, ByteExhaustiveFastEqualsReference) {
  struct Op {
    const char* name;
    std::function<StatusCode(RasterSurface*, Surface*, Surface*)> call;
  };
  const Op ops[] = {
      {"colour_dodge", [](RasterSurface* d, Surface* s, Surface*) { return d->colour_dodge(0, 0, s, nullptr); }},
      {"blit_add", [](RasterSurface* d, Surface* s, Surface*) { return d->blit_add(0, 0, s, nullptr); }},
      {"blit_alpha", [](RasterSurface* d, Surface* s, Surface*) { return d->blit_alpha(0, 0, s, nullptr, 0x01FF7F); }},
      {"blit_alpha_grey 200", [](RasterSurface* d, Surface* s, Surface*) { return d->blit_alpha_grey(0, 0, s, nullptr, 200); }},
      {"blit_mask_alpha", [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha(0, 0, s, nullptr, m, 0, 0); }},
      {"blit_mask_alpha_opacity", [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha_opacity(0, 0, s, nullptr, m, 0, 0, 0.37f); }},
      {"blit_mask_mul", [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_mul(0, 0, s, nullptr, m, 0, 0); }},
      {"blit_mask_alpha_mul", [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha_mul(0, 0, s, nullptr, m, 0, 0); }},
      {"blit_key_alpha", [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key_alpha(0, 0, s, nullptr, 0, 0x30C0FF); }},
      {"blit_sub", [](RasterSurface* d, Surface* s, Surface*) { return d->blit_sub(0, 0, s, nullptr); }},
      {"blit_mul", [](RasterSurface* d, Surface* s, Surface*) { return d->blit_mul(0, 0, s, nullptr); }},
      {"colour_dodge_key", [](RasterSurface* d, Surface* s, Surface*) { return d->colour_dodge_key(0, 0, s, nullptr, 0); }},
      {"blit_mul_dodge_mask", [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mul_dodge_mask(0, 0, s, nullptr, m, 0, 0); }},
      {"blit_overlay_mask", [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_overlay_mask(0, 0, s, nullptr, m, 0, 0); }},
      {"colour_dodge_fill", [](RasterSurface* d, Surface*, Surface* m) {
         return d->colour_dodge_fill(0, 0, static_cast<u32>(at32(m, 0, 0)), nullptr);
       }},
      {"sepia", [](RasterSurface* d, Surface*, Surface*) { return d->sepia(nullptr); }},
      {"grey_average", [](RasterSurface* d, Surface*, Surface*) { return d->grey_average(nullptr); }},
      {"grey_weighted", [](RasterSurface* d, Surface*, Surface*) { return d->grey_weighted(nullptr); }},
      {"add_colour", [](RasterSurface* d, Surface*, Surface* m) { return d->add_colour(at32(m, 0, 0), nullptr); }},
      {"sub_colour", [](RasterSurface* d, Surface*, Surface* m) { return d->sub_colour(at32(m, 0, 0), nullptr); }},
      {"screen_colour", [](RasterSurface* d, Surface*, Surface* m) { return d->screen_colour(at32(m, 0, 0), nullptr); }},
      {"mul_colour", [](RasterSurface* d, Surface*, Surface* m) { return d->mul_colour(at32(m, 0, 0), nullptr); }},
  };
  for (const Op& op : ops) {
    for (u32 mv : {0x00000000u, 0xFF000000u, 0x00FF8001u, 0x0040C0FFu, 0x00FFFFFFu, 0x007F017Eu}) {
      Surfaces f;
      RasterSurface *a, *b;
      Surface* s;
      byte_pair_surfaces(f, a, b, s);
      Surface* m = f.plain32(256, 256);
      fill_all<u32>(m, mv);
      char what[64];
      std::snprintf(what, sizeof what, "%s mask 0x%08X", op.name, mv);
      ASSERT_NO_FATAL_FAILURE(
          expect_forms_equal(a, b, raw<u32>(a), [&](RasterSurface* d) { return op.call(d, s, m); }, what));
    }
  }
}

// The mask opacity's weight trunc(m x opacity) for every mask byte, at a thousand opacities and at
// those whose weights no single 16-bit multiplier gives (0.65, 1.0 and others run another path).
TEST(RasterSweep, MaskOpacityEqualsReferenceForEveryByteAndManyOpacities) {
  Surfaces f;
  RasterSurface* a = f.raster32(256, 4);
  RasterSurface* b = f.raster32(256, 4);
  Surface* s = f.raster32(256, 4);
  Surface* m = f.plain32(256, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 256; ++x) {
      at32(s, x, y) = raster::px32::pack(255 - x, x, (x * 7) & 0xFF);
      at32(m, x, y) = raster::px32::pack(x, (x + 85 * y) & 0xFF, 255 - x);
    }
  std::vector<float> opacities;
  for (int k = 0; k <= 1000; ++k) opacities.push_back(static_cast<float>(k) / 1000.0f);
  for (float o : {0.2625f, 0.42f, 0.52f, 0.525f, 0.65f, 0.78f, 0.84f, std::nextafter(1.0f, 0.0f), 1e-7f})
    opacities.push_back(o);
  for (float o : opacities) {
    fill_all<u32>(b, 0x00336699u);
    raster::set_fast_kernels(false);
    ASSERT_EQ(b->blit_mask_alpha_opacity(0, 0, s, nullptr, m, 0, 0, o), status::kOk);
    for (raster::KernelLevel level : fast_levels()) {
      fill_all<u32>(a, 0x00336699u);
      raster::set_fast_kernels(level);
      ASSERT_EQ(a->blit_mask_alpha_opacity(0, 0, s, nullptr, m, 0, 0, o), status::kOk);
      raster::set_fast_kernels(true);
      ASSERT_TRUE(raw<u32>(a) == raw<u32>(b)) << "opacity " << o << " " << level_name(level);
    }
  }
  raster::set_fast_kernels(true);
}

// The three-operand mask blends on every (destination, source, mask) byte triple in each channel:
// the byte pairs under each of the 256 mask levels (the mask's fourth byte varying too). Their
// fast forms divide by 255 with high-half products and keep the channels in other lanes than the
// reference, so every triple is checked rather than a sample.
TEST(RasterSweep, MaskBlendsEqualReferenceForEveryByteTriple) {
  struct Op {
    const char* name;
    std::function<StatusCode(RasterSurface*, Surface*, Surface*)> call;
  };
  const Op ops[] = {
      {"blit_mask_mul", [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_mul(0, 0, s, nullptr, m, 0, 0); }},
      {"blit_mask_alpha_mul", [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha_mul(0, 0, s, nullptr, m, 0, 0); }},
  };
  Surfaces f;
  RasterSurface *a, *b;
  Surface* s;
  byte_pair_surfaces(f, a, b, s);
  Surface* m = f.plain32(256, 256);
  const std::vector<u32> start = raw<u32>(a);
  for (const Op& op : ops)
    for (u32 w = 0; w < 256; ++w) {
      fill_all<u32>(m, raster::px32::pack(w, w, w) | (((w * 0x9Du) & 0xFF) << 24));
      ASSERT_NO_FATAL_FAILURE(expect_forms_equal(a, b, start, [&](RasterSurface* d) { return op.call(d, s, m); },
                                                 std::string(op.name) + " mask level " + std::to_string(w)));
    }
}

// Sepia on every colour (256 passes over the green-blue plane, one per red level, with the fourth
// byte set): the fast forms run the reference's single-precision operations in vector lanes.
TEST(RasterSweep, SepiaEqualsReferenceForEveryColour) {
  Surfaces f;
  RasterSurface* a = f.raster32(256, 256);
  RasterSurface* b = f.raster32(256, 256);
  for (u32 r = 0; r < 256; ++r) {
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) at32(b, x, y) = raster::px32::pack(r, x, y) | ((r ^ x) << 24);
    ASSERT_NO_FATAL_FAILURE(expect_forms_equal(a, b, raw<u32>(b), [](RasterSurface* d) { return d->sepia(nullptr); },
                                               "sepia red " + std::to_string(r)));
  }
}

// The dodge is computed in single precision; the exact integer quotient
// min(255, (d + 1) x 255 / (256 - s)) gives the same on every pair, so no rounding of the float
// form decides a result.
TEST(RasterSweep, DodgeIntegerFormEqualsFloatFormOnEveryPair) {
  Surfaces f;
  RasterSurface *a, *b;
  Surface* s;
  byte_pair_surfaces(f, a, b, s);
  raster::set_fast_kernels(true);
  ASSERT_EQ(a->colour_dodge(0, 0, s, nullptr), status::kOk);
  raster::set_fast_kernels(false);
  ASSERT_EQ(b->colour_dodge(0, 0, s, nullptr), status::kOk);
  raster::set_fast_kernels(true);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Red channel: destination x, source y.
      const u32 v = raster::px32::red(at32(b, x, y));
      const u32 want = std::min<u32>(255, static_cast<u32>((x + 1) * 255 / (256 - y)));
      ASSERT_EQ(v, want) << "d " << x << " s " << y;
      ASSERT_EQ(at32(a, x, y), at32(b, x, y));
    }
}

}  // namespace
