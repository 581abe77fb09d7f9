/*
 * Checks the thumbnail code from the size calculation to the scaled pixels and the slot names. The
 * pixel tests fill a source surface with computed words, scale it through make_thumbnail or
 * box_downscale into a surface that has no size yet, and compare the words read back with values
 * worked out here. Scaling reports nothing to its caller, so refused input is recognised by a
 * destination whose width is still 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/string.h"
#include "graphics/codec_test_support.h"
#include "graphics/thumbnail.h"

namespace {

using codec_test::started_device;

TEST(Thumbnail, FitSizeKeepsTheAspectRatioWithinTheBox) {
  struct Case {
    int sw, sh, bw, bh, w, h;
  };
  // The tighter side sets the scale and the other side is truncated: 300 x 400 in 200 x 500 gives
  // 400 * 200 / 300 = 266. A picture smaller than the box, such as 100 x 50, is not enlarged.
  const Case cases[] = {
      {300, 400, 200, 500, 200, 266},  {1000, 1000, 640, 480, 480, 480},
      {400, 300, 500, 200, 266, 200},  {100, 50, 640, 480, 100, 50},
      {800, 600, 640, 480, 640, 480},  {640, 480, 640, 480, 640, 480},
      {480, 1000, 640, 480, 230, 480}, {2000, 100, 640, 480, 640, 32},
  };
  for (const Case& c : cases) {
    // Starting at -1 makes an output that fit_size left unwritten show up as a mismatch.
    int w = -1, h = -1;
    fit_size(c.sw, c.sh, &w, &h, c.bw, c.bh);
    EXPECT_EQ(w, c.w) << c.sw << "x" << c.sh;
    EXPECT_EQ(h, c.h) << c.sw << "x" << c.sh;
  }
}

// A known 800 x 600 picture (every word different, fourth byte set) into the 640 x 480 box: each
// thumbnail pixel is the source pixel (trunc(1.25 j), trunc(1.25 i)) with the fourth byte 0.
TEST(Thumbnail, EightHundredBySixHundredPicksOneSourcePixelPerThumbnailPixel) {
  auto device = started_device(false);
  ASSERT_NE(device, nullptr);
  // x stays below 4096 and y << 12 below bit 24, so the coordinates overlap neither each other nor
  // the fourth byte, and a wrong word tells which source pixel was taken.
  auto pixel = [](int x, int y) { return 0xA5000000u | static_cast<u32>(y) << 12 | static_cast<u32>(x); };
  std::vector<u32> words;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) words.push_back(pixel(x, y));
  }
  for (SurfaceKind kind : {0, 1}) {
    SCOPED_TRACE(kind);
    Surface* src = device->create_surface(kind);
    ASSERT_TRUE(codec_test::fill32(*src, 800, 600, words));
    Surface* dst = device->create_surface(0);
    make_thumbnail(src, dst, kThumbnailWidth, kThumbnailHeight);
    ASSERT_EQ(dst->width(), 640);
    ASSERT_EQ(dst->height(), 480);
    const std::vector<u32> out = codec_test::words32(*dst);
    // Mismatches are counted so that a broken scaler gives one failure instead of up to 307200.
    int wrong = 0;
    for (int i = 0; i < 480; ++i) {
      for (int j = 0; j < 640; ++j) {
        // j * 5 / 4 is trunc(1.25 j) in integers. The last column gives 639 * 5 / 4 = 798 and the
        // last row 479 * 5 / 4 = 598, so source column 799 and row 599 are not used.
        const u32 expect = pixel(j * 5 / 4, i * 5 / 4) & 0x00FFFFFFu;
        if (out[static_cast<std::size_t>(i) * 640 + j] != expect) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(out[1], pixel(1, 0) & 0xFFFFFFu);
    EXPECT_EQ(out[640 * 479 + 639], pixel(798, 598) & 0xFFFFFFu);
  }
}

TEST(Thumbnail, BoxesAreAveragedPerChannelAndWidthsRoundUpToEight) {
  auto device = started_device(false);
  // 32 x 4 into 8 x 2: boxes of 4 x 2 pixels.
  std::vector<u32> words(32 * 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Red depends only on x and green only on y, so each channel checks one direction. The
      // single blue 3 tests truncation, and the set fourth byte must come out as 0.
      words[static_cast<std::size_t>(y) * 32 + x] = static_cast<u32>(x * 8) << 16 | static_cast<u32>(y * 60) << 8 | 0xFF000000u | (x == 0 && y == 0 ? 3u : 0u);
    }
  }
  Surface* src = device->create_surface(0);
  ASSERT_TRUE(codec_test::fill32(*src, 32, 4, words));
  Surface* dst = device->create_surface(0);
  box_downscale(8, 2, src, dst);
  ASSERT_EQ(dst->width(), 8);
  const std::vector<u32> out = codec_test::words32(*dst);
  // Box (0, 0): red (0+8+16+24)/8 * 2 rows -> 12, green (0+60)/2 -> 30, blue 3/8 -> 0.
  EXPECT_EQ(out[0], 12u << 16 | 30u << 8);
  // Box (7, 1): red x 28..31 -> (224+232+240+248)/4 = 236, green rows 2, 3 -> 150.
  EXPECT_EQ(out[15], 236u << 16 | 150u << 8);

  // A width that is no multiple of 8 is rounded up.
  box_downscale(100, 3, src, dst);
  // Only the width is rounded, 100 to 104; the height stays 3. The destination already held 8 x 2
  // pixels, which this call replaces.
  EXPECT_EQ(dst->width(), 104);
  EXPECT_EQ(dst->height(), 3);
}

// A drawing-context source 13 pixels wide has rows 16 pixels apart: read by its pitch it gives
// the thumbnail of the same picture on the heap.
TEST(Thumbnail, SourcesAreReadByTheirPitch) {
  auto device = started_device(false);
  std::vector<u32> words(13 * 4);
  // The channels are i, 3i and 5i. With i at most 51 the largest is 255, so none carries into its
  // neighbour.
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<u32>(i * 0x010305u);
  std::vector<std::vector<u32>> results;
  for (SurfaceKind kind : {0, 1}) {
    Surface* src = device->create_surface(kind);
    ASSERT_TRUE(codec_test::fill32(*src, 13, 4, words));
    Surface* dst = device->create_surface(0);
    make_thumbnail(src, dst, 8, 8);
    ASSERT_EQ(dst->width(), 8);
    // 13 x 4 fitted into 8 x 8 is limited by its width: 4 * 8 / 13 truncates to 2 rows.
    ASSERT_EQ(dst->height(), 2);
    results.push_back(codec_test::words32(*dst));
  }
  EXPECT_EQ(results[0], results[1]);
  // Column j takes source column trunc(1.625 j), rows 2i and 2i + 1 averaged.
  auto avg = [&](int x, int y) {
    const u32 a = words[static_cast<std::size_t>(y) * 13 + x], b = words[static_cast<std::size_t>(y + 1) * 13 + x];
    // Each channel is halved on its own before it is shifted back, so remainders cannot leak into
    // the channel below.
    auto ch = [&](int shift) { return (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2 << shift; };
    return ch(16) | ch(8) | ch(0);
  };
  // Column 3 takes trunc(4.875) = 4. In the next check column 7 takes trunc(11.375) = 11, and
  // thumbnail row 1 averages source rows 2 and 3.
  EXPECT_EQ(results[0][3], avg(4, 0));
  EXPECT_EQ(results[0][8 + 7], avg(11, 2));
}

TEST(Thumbnail, NothingIsDoneForSixteenBitSurfacesOrBadSizes) {
  auto device16 = started_device(true);
  auto device = started_device(false);
  Surface* src16 = device16->create_surface(0);
  ASSERT_EQ(src16->create(16, 16), status::kOk);
  // The same destination goes through several refused calls; its width must stay 0 throughout,
  // since a single accepted call would give it a size.
  Surface* dst = device->create_surface(0);
  make_thumbnail(src16, dst, 8, 8);
  EXPECT_EQ(dst->width(), 0);
  Surface* src = device->create_surface(0);
  ASSERT_EQ(src->create(16, 16), status::kOk);
  box_downscale(0, 5, src, dst);
  box_downscale(5, -1, src, dst);
  EXPECT_EQ(dst->width(), 0);
  Surface* dst16 = device16->create_surface(0);
  make_thumbnail(src, dst16, 8, 8);
  EXPECT_EQ(dst16->width(), 0);
  Surface* unsized = device->create_surface(0);
  make_thumbnail(unsized, dst, 8, 8);
  EXPECT_EQ(dst->width(), 0);
  // A null source or destination must simply return; getting past these calls is the check.
  make_thumbnail(nullptr, dst, 8, 8);
  make_thumbnail(src, nullptr, 8, 8);
}

TEST(Thumbnail, PartNamesForTheHundredSlots) {
  String name;
  struct Case {
    int slot;
    const char* expect;
  };
  const Case cases[] = {{0, "p_SaveThumb00"}, {7, "p_SaveThumb07"}, {42, "p_SaveThumb42"}, {99, "p_SaveThumb99"}};
  for (const Case& c : cases) {
    EXPECT_TRUE(thumbnail_part_name(c.slot, &name));
    EXPECT_STREQ(name.c_str(), c.expect);
  }
  for (int slot : {-1, 100, 1000}) {
    EXPECT_FALSE(thumbnail_part_name(slot, &name));
    // The name still holds the text for slot 99 when the first bad slot is tried, so a refused
    // slot must empty it and not leave a usable old name.
    EXPECT_EQ(name.length(), 0);
  }
  EXPECT_FALSE(thumbnail_part_name(0, nullptr));
}

}  // namespace
