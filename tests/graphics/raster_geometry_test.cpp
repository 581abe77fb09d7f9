// Which pixels the raster operations touch: outlines, checker and pattern masks, mosaic cells,
// blur windows, rotation, and clipping of blits against destination, source and mask.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "graphics/raster_test_support.h"

using namespace raster_test;

namespace {

class BothForms : public ::testing::TestWithParam<int> {
 protected:
  int bits() const { return GetParam(); }
  u32 get(Surface* s, int x, int y) const { return bits() == 32 ? at32(s, x, y) : at16(s, x, y); }
  void put(Surface* s, int x, int y, u32 v) const {
    if (bits() == 32)
      at32(s, x, y) = v;
    else
      at16(s, x, y) = static_cast<u16>(v);
  }
  void fill(Surface* s, u32 v) const {
    if (bits() == 32)
      fill_all<u32>(s, v);
    else
      fill_all<u16>(s, static_cast<u16>(v));
  }
  // A distinct value for every source pixel (bit 15 / fourth byte included, to see whole-word
  // copies).
  u32 tag(int x, int y) const { return bits() == 32 ? 0x80000000u | (y << 12) | x : 0x8000u | (y << 10) | x; }
  void tag_all(Surface* s) const {
    for (int y = 0; y < s->height(); ++y)
      for (int x = 0; x < s->width(); ++x) put(s, x, y, tag(x, y));
  }
  Surfaces f;
};

INSTANTIATE_TEST_SUITE_P(Raster, BothForms, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& i) { return "bits" + std::to_string(i.param); });

// ---- frame_rect ----

TEST_P(BothForms, FrameOneColumnWideDrawsOneColumn) {
  RasterSurface* d = f.raster(bits(), 30, 30);
  fill(d, 0);
  const Rect r{10, 10, 11, 20};
  ASSERT_EQ(d->frame_rect(0xFFFFFF, &r), status::kOk);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      EXPECT_EQ(get(d, x, y) != 0, x == 10 && y >= 10 && y < 20) << x << "," << y;
}

TEST_P(BothForms, FrameOutlinesTheClampedRectangle) {
  RasterSurface* d = f.raster(bits(), 9, 7);
  fill(d, 0);
  const Rect r{-5, 2, 100, 100};  // clamps to {0, 2, 9, 7}
  ASSERT_EQ(d->frame_rect(0xFFFFFF, &r), status::kOk);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool edge = y >= 2 && (x == 0 || x == 8 || y == 2 || y == 6);
      EXPECT_EQ(get(d, x, y) != 0, edge) << x << "," << y;
    }
}

TEST_P(BothForms, FrameWithoutColumnsOrRowsReturns28) {
  RasterSurface* d = f.raster(bits(), 30, 30);
  fill(d, 0);
  for (const Rect& r : {Rect{10, 10, 10, 20}, Rect{10, 10, 20, 10}, Rect{20, 10, 10, 20}, Rect{40, 0, 50, 10}})
    EXPECT_EQ(d->frame_rect(0xFFFFFF, &r), status::kEmptyRect);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(get(d, x, y), 0u);
}

// ---- checker and pattern ----

// Row i of the clipped area copies the destination columns of the parity of i, counted from the
// clipped top: here the top row of the source rectangle is clipped away and x is odd.
TEST_P(BothForms, CheckerParityFollowsClippedRowsAndDestinationColumns) {
  RasterSurface* d = f.raster(bits(), 10, 10);
  Surface* s = f.plain(bits(), 6, 4);
  tag_all(s);
  for (int keyed = 0; keyed < 2; ++keyed) {
    fill(d, 1);
    // Every tag has the top bit set, so none equals the key 0: the keyed form copies the same.
    const StatusCode st = keyed ? d->blit_key_checker(3, -1, s, nullptr, 0) : d->blit_checker(3, -1, s, nullptr);
    ASSERT_EQ(st, status::kOk);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= 3 && x < 9 && y < 3;
        const bool copied = inside && (x % 2) == (y % 2);
        EXPECT_EQ(get(d, x, y), copied ? tag(x - 3, y + 1) : 1u) << x << "," << y;
      }
  }
}

TEST_P(BothForms, KeyCheckerSkipsKeyOnCheckerPixels) {
  RasterSurface* d = f.raster(bits(), 4, 2);
  Surface* s = f.plain(bits(), 4, 2);
  const u32 magenta = bits() == 32 ? 0x00FF00FF : 0x7C1F;
  fill(s, magenta);
  put(s, 0, 0, 0x0123);
  put(s, 2, 0, 0x0123);
  fill(d, 7);
  ASSERT_EQ(d->blit_key_checker(0, 0, s, nullptr, 0xFF00FF), status::kOk);
  EXPECT_EQ(get(d, 0, 0), 0x0123u);
  EXPECT_EQ(get(d, 1, 0), 7u);  // off the checker
  EXPECT_EQ(get(d, 2, 0), 0x0123u);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(get(d, x, 1), 7u) << x;  // keyed or off the checker
}

TEST_P(BothForms, PatternLevelsCoverEveryPixelOnce) {
  RasterSurface* d = f.raster(bits(), 12, 9);
  Surface* s = f.plain(bits(), 12, 9);
  tag_all(s);
  std::vector<int> hits(12 * 9, 0);
  for (int level = 0; level < 16; ++level) {
    fill(d, 1);
    ASSERT_EQ(d->blit_pattern(-1, 0, s, nullptr, level), status::kOk);  // clipped: source column 1 at x 0
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x)
        if (get(d, x, y) != 1u) {
          EXPECT_EQ(get(d, x, y), tag(x + 1, y));
          ++hits[y * 12 + x];
        }
    if (level == 4) {
      EXPECT_NE(get(d, 0, 0), 1u);  // level 4 starts at row 0, column 0
    }
  }
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(hits[y * 12 + x], x < 11 ? 1 : 0) << x << "," << y;
}

TEST_P(BothForms, PatternRangeBoundsAndLevels) {
  RasterSurface* d = f.raster(bits(), 8, 8);
  Surface* s = f.plain(bits(), 8, 8);
  tag_all(s);
  fill(d, 1);
  EXPECT_EQ(d->blit_pattern(0, 0, s, nullptr, 16), status::kBadArgument);
  EXPECT_EQ(d->blit_pattern(0, 0, s, nullptr, -1), status::kBadArgument);
  EXPECT_EQ(d->blit_pattern_range(0, 0, s, nullptr, 5, 5), status::kOk);
  EXPECT_EQ(d->blit_pattern_range(0, 0, s, nullptr, 6, 5), status::kBadArgument);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(get(d, x, y), 1u);
  EXPECT_EQ(d->blit_pattern_range(0, 0, s, nullptr, -3, 40), status::kOk);  // the valid levels run
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(get(d, x, y), tag(x, y));
  fill(d, 1);
  EXPECT_EQ(d->blit_pattern_range(0, 0, s, nullptr, 0, 16), status::kOk);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(get(d, x, y), tag(x, y));
}

// ---- mosaic ----

TEST_P(BothForms, MosaicSamplesFromEachCellCorner) {
  // Block 4, step 2: samples (0,0), (2,0), (0,2), (2,2) of each cell; one bright sample.
  RasterSurface* d = f.raster(bits(), 8, 8);
  fill(d, 0);
  const u32 bright = bits() == 32 ? 0x00FF0000 : 0x7C00;
  put(d, 2, 2, bright);
  put(d, 3, 3, bright);  // not a sample
  ASSERT_EQ(d->mosaic(4, nullptr, 2, 0, 0), status::kOk);
  const u32 avg = bits() == 32 ? (63u << 16) : (7u << 10);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(get(d, x, y), (x < 4 && y < 4) ? avg : 0u) << x << "," << y;
}

TEST(Raster32, MosaicBlock32SamplesEvery4thPixelBlock8EveryPixel) {
  Surfaces f;
  RasterSurface* d = f.raster32(32, 32);
  auto pattern = [&] {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) at32(d, x, y) = (x % 4 == 0 && y % 4 == 0) ? 0x00102030 : 0x00FFFFFF;
  };
  pattern();
  ASSERT_EQ(d->mosaic(32, nullptr, 1, 0, 0), status::kOk);
  for (u32 v : pixels<u32>(d)) ASSERT_EQ(v, 0x00102030u);
  pattern();
  ASSERT_EQ(d->mosaic(8, nullptr, 1, 0, 0), status::kOk);
  // (4 samples of the dark value + 60 white) / 64 per channel.
  for (u32 v : pixels<u32>(d)) ASSERT_EQ(v, 0x00F0F1F2u);
}

// Origin (800, 600), block 128 on the full screen: the grid starts at x = -96 and y = -40, so
// the first cell is [0, 32) x [0, 88), sampled every 16 pixels (2 x 6 samples).
TEST(Raster32, MosaicGridAlignsOnAnOriginOutsideTheRectangle) {
  Surfaces f;
  RasterSurface* d = f.raster32(800, 600);
  fill_all<u32>(d, 0);
  at32(d, 16, 80) = 0x00FF0000;
  ASSERT_EQ(d->mosaic(128, nullptr, 1, 800, 600), status::kOk);
  EXPECT_EQ(at32(d, 0, 0), 0x00150000u);  // 255 / 12
  EXPECT_EQ(at32(d, 31, 87), 0x00150000u);
  EXPECT_EQ(at32(d, 32, 0), 0u);
  EXPECT_EQ(at32(d, 0, 88), 0u);
}

TEST(Raster16, MosaicSamplesEveryStepWhateverTheBlock) {
  Surfaces f;
  RasterSurface* d = f.raster16(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) at16(d, x, y) = (x % 4 == 0 && y % 4 == 0) ? 0 : 0x7FFF;
  ASSERT_EQ(d->mosaic(32, nullptr, 1, 0, 0), status::kOk);
  // 64 black samples among 1024: floor(960 x 31 / 1024) = 29.
  for (u32 v : pixels<u16>(d)) ASSERT_EQ(v, (29u << 10) | (29u << 5) | 29u);
}

// ---- blur ----

TEST_P(BothForms, BlurWindowsStartOnTheStepGridInsideTheRectangle) {
  RasterSurface* d = f.raster(bits(), 8, 1);
  Surface* s = f.plain(bits(), 5, 1);
  const u32 shift = bits() == 32 ? 16 : 10;
  const u32 unit = bits() == 32 ? 10 : 2;
  for (int x = 0; x < 5; ++x) put(s, x, 0, (x * unit) << shift);
  struct Case {
    int radius, step;
    u32 expect[5];  // red values in units
  };
  const Case cases[] = {
      {1, 1, {0, 1, 2, 3, 3}},  // x=0: (0+1)/2 -> 0.5 floors; x=4: (3+4)/2
      {3, 2, {1, 2, 2, 2, 3}},  // radius 2: x=0 {0,2}; x=1 {1,3}; x=2 {0,2,4}; x=3 {1,3}; x=4 {2,4}
      {1, 2, {0, 1, 2, 3, 4}},  // a radius below the step copies
  };
  for (const Case& c : cases) {
    fill(d, 0xFFFF);
    ASSERT_EQ(d->blur(c.radius, s, nullptr, c.step), status::kOk);
    for (int x = 0; x < 5; ++x) {
      // (a + b) / 2 of the unit multiples: compare with the integer average of the sampled units.
      const u32 got = (get(d, x, 0) >> shift) & (bits() == 32 ? 0xFF : 0x1F);
      EXPECT_EQ(got / unit, c.expect[x]) << "radius " << c.radius << " step " << c.step << " x " << x;
      EXPECT_EQ(get(d, x, 0) & ~((bits() == 32 ? 0xFFu : 0x1Fu) << shift), 0u);  // only red, no fourth byte
    }
    for (int x = 5; x < 8; ++x) EXPECT_EQ(get(d, x, 0), 0xFFFFu) << "beyond the source " << x;
  }
}

// ---- rotate ----

TEST_P(BothForms, RotateByZeroCopiesPixelForPixel) {
  RasterSurface* src = f.raster(bits(), 801, 3, surface_kind::kDib);
  RasterSurface* dst = f.raster(bits(), 801, 3, surface_kind::kDib);
  ASSERT_EQ(src->pitch(), 808);
  tag_all(src);
  fill(dst, 1);
  ASSERT_EQ(src->rotate(dst, 0.0f, 0), status::kOk);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 801; ++x) ASSERT_EQ(get(dst, x, y), tag(x, y));
}

// The float nearest pi/2 lies a little above it, and truncation toward zero folds the picture near
// its axes; the expected source pixels below were worked out from the formula with exact cosine
// and sine of that float (cos = -4.37e-8, sin = 1 - 1e-15). "--" pixels of D stay as they were.
TEST_P(BothForms, RotateQuarterTurnOnAnAsymmetricSurface) {
  RasterSurface* src = f.raster(bits(), 5, 3);
  Surface* dst = f.plain(bits(), 6, 4);  // larger than the source: only 5 x 3 are visited
  tag_all(src);
  fill(dst, 1);
  const float quarter = static_cast<float>(std::numbers::pi / 2);
  ASSERT_EQ(src->rotate(dst, quarter, 0), status::kOk);
  const int expect[3][5][2] = {
      {{3, 0}, {3, 0}, {2, 1}, {2, 2}, {-1, -1}},
      {{2, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}},
      {{-1, -1}, {1, 0}, {1, 0}, {0, 1}, {0, 2}},
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      u32 want = 1;
      if (y < 3 && x < 5 && expect[y][x][0] >= 0) want = tag(expect[y][x][0], expect[y][x][1]);
      EXPECT_EQ(get(dst, x, y), want) << x << "," << y;
    }
}

TEST_P(BothForms, RotateWritesOnlyInsideASmallerDestination) {
  RasterSurface* src = f.raster(bits(), 20, 20);
  Surface* dst = f.plain(bits(), 3, 2);
  tag_all(src);
  fill(dst, 1);
  ASSERT_EQ(src->rotate(dst, 0.0f, 0), status::kOk);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(get(dst, x, y), tag(x, y));
}

// A blit within one surface copies the picture as it was, whichever way the areas overlap.
TEST_P(BothForms, BlitWithinOneSurfaceCopiesThePictureAsItWas) {
  for (bool fast : {true, false}) {
    raster::set_fast_kernels(fast);
    for (const int dx : {-2, 0, 3})
      for (const int dy : {-1, 0, 2}) {
        RasterSurface* d = f.raster(bits(), 12, 9);
        tag_all(d);
        const Rect r{3, 2, 10, 8};
        ASSERT_EQ(d->blit(3 + dx, 2 + dy, d, &r), status::kOk);
        for (int y = 0; y < 9; ++y)
          for (int x = 0; x < 12; ++x) {
            const int sx = x - dx, sy = y - dy;
            const bool moved = sx >= 3 && sx < 10 && sy >= 2 && sy < 8;
            ASSERT_EQ(get(d, x, y), moved ? tag(sx, sy) : tag(x, y)) << dx << "," << dy << " at " << x << "," << y;
          }
      }
  }
  raster::set_fast_kernels(true);
}

// ---- clipping helpers ----

struct ClipCase {
  const char* name;
  int x, y;
  int sw, sh;  // source size
  Rect r;      // source rectangle
  int ex, ey;
  Rect er;
};

TEST(RasterClip, ClipBlitTable) {
  const ClipCase cases[] = {
      {"left overhang", -30, 0, 100, 100, {0, 0, 100, 100}, 0, 0, {30, 0, 100, 100}},
      {"right overhang", 750, 0, 100, 100, {0, 0, 100, 100}, 750, 0, {0, 0, 50, 100}},
      {"bottom overhang", 0, 550, 100, 100, {0, 0, 100, 100}, 0, 550, {0, 0, 100, 50}},
      {"source rect before the source", 0, 0, 100, 100, {-10, -20, 50, 50}, 10, 20, {0, 0, 50, 50}},
      {"source rect past the source", 0, 0, 100, 100, {50, 60, 150, 160}, 0, 0, {50, 60, 100, 100}},
      {"left and above the source", 0, 0, 100, 100, {-200, -200, -100, -100}, 200, 200, {0, 0, -100, -100}},
      {"past the destination", 900, 0, 100, 100, {0, 0, 100, 100}, 900, 0, {0, 0, -100, 100}},
  };
  Surfaces f;
  RasterSurface* d = f.raster32(800, 600);
  for (const ClipCase& c : cases) {
    Surface* s = f.plain32(c.sw, c.sh);
    int x = c.x, y = c.y;
    Rect r = c.r;
    d->clip_blit(&x, &y, s, &r);
    EXPECT_EQ(x, c.ex) << c.name;
    EXPECT_EQ(y, c.ey) << c.name;
    EXPECT_EQ(r, c.er) << c.name;
  }
}

TEST(RasterClip, ClipBlit3MovesAllThreePositionsTogether) {
  Surfaces f;
  RasterSurface* d = f.raster32(800, 600);
  Surface* s = f.plain32(100, 100);
  Surface* m = f.plain32(100, 100);
  int x = 10, y = 10, mx = -5, my = 0;
  Rect r{0, 0, 100, 100};
  d->clip_blit3(&x, &y, s, &r, m, &mx, &my);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(mx, 0);
  EXPECT_EQ(r, (Rect{5, 0, 100, 100}));
  // Destination clipping moves the mask point too; a small mask shortens the area.
  Surface* small = f.plain32(20, 30);
  x = -7, y = -3, mx = 0, my = 0;
  r = Rect{0, 0, 100, 100};
  d->clip_blit3(&x, &y, s, &r, small, &mx, &my);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(mx, 7);
  EXPECT_EQ(my, 3);
  EXPECT_EQ(r, (Rect{7, 3, 20, 30}));  // mask width 20 - 7 = 13 columns, height 30 - 3 = 27 rows
}

// Random blits on small surfaces against an independent rule: destination pixel (X, Y) receives
// source pixel (l + X - x, t + Y - y) exactly when both lie inside their surfaces, the source
// pixel lies in the source rectangle and the mask pixel (mx + X - x, my + Y - y) in the mask.
TEST_P(BothForms, RandomClippingMatchesThePerPixelRule) {
  Rng rng(0xC11Fu ^ static_cast<u64>(bits()));
  for (int round = 0; round < 300; ++round) {
    const int dw = rng.range(1, 9), dh = rng.range(1, 9);
    const int sw = rng.range(1, 9), sh = rng.range(1, 9);
    const int mw = rng.range(1, 9), mh = rng.range(1, 9);
    RasterSurface* d = f.raster(bits(), dw, dh);
    Surface* s = f.plain(bits(), sw, sh);
    Surface* m = f.plain(bits(), mw, mh);
    tag_all(s);
    fill(m, 0);
    const bool masked = rng.range(0, 1) == 1;
    const int x = rng.range(-10, 10), y = rng.range(-10, 10);
    const int mx = rng.range(-10, 10), my = rng.range(-10, 10);
    const bool whole = rng.range(0, 4) == 0;
    Rect r{rng.range(-10, 10), rng.range(-10, 10), 0, 0};
    r.right = r.left + rng.range(-3, 12);
    r.bottom = r.top + rng.range(-3, 12);
    fill(d, 1);
    const StatusCode st = masked ? d->blit_mask_level(x, y, s, whole ? nullptr : &r, m, mx, my, 0)
                                 : d->blit(x, y, s, whole ? nullptr : &r);
    const Rect sr = whole ? Rect{0, 0, sw, sh} : r;
    EXPECT_TRUE(st == status::kOk || st == status::kClippedAway) << status_name(st);
    for (int Y = 0; Y < dh; ++Y)
      for (int X = 0; X < dw; ++X) {
        const int sx = sr.left + X - x, sy = sr.top + Y - y;
        bool in = sx >= 0 && sx < sw && sy >= 0 && sy < sh && sx >= sr.left && sx < sr.right &&
                  sy >= sr.top && sy < sr.bottom;
        if (masked) {
          const int kx = mx + X - x, ky = my + Y - y;
          in = in && kx >= 0 && kx < mw && ky >= 0 && ky < mh;
        }
        ASSERT_EQ(get(d, X, Y), in ? tag(sx, sy) : 1u)
            << "round " << round << " pixel " << X << "," << Y << " masked " << masked;
      }
  }
}

}  // namespace
