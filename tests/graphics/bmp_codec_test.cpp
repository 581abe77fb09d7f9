/*
 * Checks that BMP bytes become the right pixels and that bad input is refused with the right
 * status. In most picture tests the bytes go into an in-memory stream, a BmpCodec decodes the
 * stream into a surface made by a started device, and the surface's words are read back and
 * compared with a list, top row first. Refusals are checked by status, often together with a
 * surface width still at 0, which shows that nothing was sized first. The later tests call the
 * codec's parts directly, where order matters: parse before convert_rows, and the build functions
 * before a table or dither is used.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/file.h"
#include "graphics/codec_test_support.h"
#include "graphics/image_codec.h"

namespace {

using codec_test::BmpSpec;
using codec_test::load_stream;
using codec_test::make_bmp;
using codec_test::started_device;

// Files written by ImageMagick 6.9 from one 5 x 3 picture whose channels are all 5-bit values
// widened as (c << 3) | (c >> 2), so that the 16-bit files hold them exactly:
//   convert pic.ppm -type truecolor bmp3:p24.bmp                              (rows padded to 16)
//   convert pic.ppm -type truecolor -define bmp:subtype=RGB555 bmp3:p16.bmp   (bit fields, no masks)
//   convert pic.ppm -type truecolor -define bmp:subtype=RGB555 bmp:p16v5.bmp  (124-byte header)
//   convert pic.ppm -type truecolor -define bmp:subtype=RGB565 bmp:p565v5.bmp (565 masks)
// p24.bmp (102 bytes)
constexpr u8 k_p24[] = {
    0x42, 0x4d, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00, 0x28, 0x00,
    0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xb5, 0xbe, 0x09, 0xef, 0xbe, 0x3a, 0x21, 0xbe, 0x6b, 0x5b,
    0xbe, 0x9d, 0x95, 0xbe, 0xce, 0x00, 0x5b, 0x6b, 0x09, 0x95, 0x6b, 0x3a, 0xce, 0x6b, 0x6b, 0x00,
    0x6b, 0x9d, 0x3a, 0x6b, 0xce, 0x00, 0x00, 0x19, 0x09, 0x3a, 0x19, 0x3a, 0x74, 0x19, 0x6b, 0xad,
    0x19, 0x9d, 0xe7, 0x19, 0xce, 0x00,
};
// p16.bmp (90 bytes)
constexpr u8 k_p16[] = {
    0x42, 0x4d, 0x5a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00, 0x28, 0x00,
    0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x10, 0x00, 0x03, 0x00,
    0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf6, 0x06, 0xfd, 0x1e, 0xe4, 0x36, 0xeb, 0x4e, 0xf2, 0x66,
    0x00, 0x00, 0xab, 0x05, 0xb2, 0x1d, 0xb9, 0x35, 0xa0, 0x4d, 0xa7, 0x65, 0x00, 0x00, 0x60, 0x04,
    0x67, 0x1c, 0x6e, 0x34, 0x75, 0x4c, 0x7c, 0x64, 0x00, 0x00,
};
// p16v5.bmp (174 bytes)
constexpr u8 k_p16v5[] = {
    0x42, 0x4d, 0xae, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x8a, 0x00, 0x00, 0x00, 0x7c, 0x00,
    0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x10, 0x00, 0x03, 0x00,
    0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7c, 0x00, 0x00, 0xe0, 0x03, 0x00, 0x00, 0x1f, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42, 0x47, 0x52, 0x73, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf6, 0x06, 0xfd, 0x1e, 0xe4, 0x36,
    0xeb, 0x4e, 0xf2, 0x66, 0x00, 0x00, 0xab, 0x05, 0xb2, 0x1d, 0xb9, 0x35, 0xa0, 0x4d, 0xa7, 0x65,
    0x00, 0x00, 0x60, 0x04, 0x67, 0x1c, 0x6e, 0x34, 0x75, 0x4c, 0x7c, 0x64, 0x00, 0x00,
};
// p565v5.bmp (174 bytes)
constexpr u8 k_p565v5[] = {
    0x42, 0x4d, 0xae, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x8a, 0x00, 0x00, 0x00, 0x7c, 0x00,
    0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x10, 0x00, 0x03, 0x00,
    0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0x00, 0x00, 0xe0, 0x07, 0x00, 0x00, 0x1f, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42, 0x47, 0x52, 0x73, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xd6, 0x0d, 0xdd, 0x3d, 0xc4, 0x6d,
    0xcb, 0x9d, 0xd2, 0xcd, 0x00, 0x00, 0x4b, 0x0b, 0x52, 0x3b, 0x59, 0x6b, 0x40, 0x9b, 0x47, 0xcb,
    0x00, 0x00, 0xc0, 0x08, 0xc7, 0x38, 0xce, 0x68, 0xd5, 0x98, 0xdc, 0xc8, 0x00, 0x00,
};

// The picture of those files, top row first, as 5-bit channels c (red, green, blue) stored in
// 8 bits as ceil(255 c / 31): the 24-bit file's 0x00RRGGBB words; what the 16-bit files decode to
// (each 5-bit channel widened as (c << 3) | (c >> 2)); and the RGB555 words, which the dither
// gives for the 24-bit file too (those 8-bit values leave no fraction to round).
const std::vector<u32> kPicture24 = {
    0x091900, 0x3a193a, 0x6b1974, 0x9d19ad, 0xce19e7,
    0x096b5b, 0x3a6b95, 0x6b6bce, 0x9d6b00, 0xce6b3a,
    0x09beb5, 0x3abeef, 0x6bbe21, 0x9dbe5b, 0xcebe95,
};
// First pixel as an example: its red and green are the 5-bit values 1 and 3. Widening gives 1 << 3
// | 1 >> 2 = 0x08 and 3 << 3 | 3 >> 2 = 0x18, hence 0x081800, while the rounded-up scaling in
// kPicture24 gives 9 and 25, hence 0x091900. The two lists therefore differ slightly and can't be
// swapped.
const std::vector<u32> kPicture16 = {
    0x081800, 0x391839, 0x6b1873, 0x9c18ad, 0xce18e7,
    0x086b5a, 0x396b94, 0x6b6bce, 0x9c6b00, 0xce6b39,
    0x08bdb5, 0x39bdef, 0x6bbd21, 0x9cbd5a, 0xcebd94,
};
// The same first pixel packed with five bits a channel: 1 << 10 | 3 << 5 | 0 = 0x0460.
const std::vector<u16> kPicture555 = {
    0x0460, 0x1c67, 0x346e, 0x4c75, 0x647c,
    0x05ab, 0x1db2, 0x35b9, 0x4da0, 0x65a7,
    0x06f6, 0x1efd, 0x36e4, 0x4eeb, 0x66f2,
};

// N is deduced from the array, so the copy has the array's exact length and the tests need not
// repeat the byte counts. Passing a pointer would not compile.
template <std::size_t N>
std::vector<u8> bytes(const u8 (&a)[N]) {
  return std::vector<u8>(a, a + N);
}

// Keeps the top five bits of each 8-bit channel and drops the low three without rounding, so
// 0x081800 gives 0x0460. Bit 15 of the result is 0.
u16 to555(u32 rgb) {
  return static_cast<u16>(((rgb >> 19) & 0x1F) << 10 | ((rgb >> 11) & 0x1F) << 5 | ((rgb >> 3) & 0x1F));
}

// Stream and codec are new for each call, so neither a read position nor a table left by an
// earlier decode can influence the result. The status is returned unchecked, which lets the same
// helper serve the tests that expect a refusal.
StatusCode decode_into(Surface* s, const std::vector<u8>& file) {
  MemoryFile f;
  load_stream(f, file);
  BmpCodec codec;
  return codec.decode(s, &f);
}

// The 16-bit file without masks and the one with explicit RGB555 masks must give the same picture,
// so missing masks have to be taken as RGB555.
TEST(BmpCodec, ImageMagickFilesDecodeToTheirPicture) {
  struct Case {
    const char* name;
    std::vector<u8> file;
    std::vector<u32> picture;
  };
  const Case cases[] = {{"24-bit padded", bytes(k_p24), kPicture24},
                        {"16-bit bit fields without masks", bytes(k_p16), kPicture16},
                        {"16-bit 124-byte header with RGB555 masks", bytes(k_p16v5), kPicture16}};
  // With false the device's surfaces hold 32-bit pixels, which words32 reads back; the tests that
  // pass true read 16-bit pixels with words16.
  auto device = started_device(false);
  ASSERT_NE(device, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface* s = device->create_surface(0);
    // Status and size are asserted, not merely expected, so a failed decode ends the test before
    // the pixels are compared.
    ASSERT_EQ(decode_into(s, c.file), status::kOk);
    ASSERT_EQ(s->width(), 5);
    ASSERT_EQ(s->height(), 3);
    EXPECT_EQ(codec_test::words32(*s), c.picture);
  }
}

// The file differs from k_p16v5 in its masks and pixel words; its green mask is 0x07E0 instead of
// 0x03E0. Read as RGB555 its colours would come out wrong without any error, so it must be
// refused.
TEST(BmpCodec, BitFieldMasksOtherThanRgb555AreRefusedBeforeTheSurface) {
  auto device = started_device(false);
  Surface* s = device->create_surface(0);
  EXPECT_EQ(decode_into(s, bytes(k_p565v5)), status::kBadBmpDepth);
  EXPECT_EQ(s->width(), 0);
}

// Every layout of hand-made files: both depths, odd and even widths, padded, padded except the last
// row, and packed rows. A negative height (rows stored top-down) is refused: the height must be
// positive.
TEST(BmpCodec, RowLayoutsDecodeTopDownWithoutPaddingBytes) {
  auto device = started_device(false);
  ASSERT_NE(device, nullptr);
  for (int bits : {16, 24}) {
    for (int width : {1, 2, 3, 4, 5, 7}) {
      for (int rows : {1, 2, 3}) {
        // The loops make 2 depths x 6 widths x 3 row counts x 2 directions x 3 layouts = 216
        // files, half of them top-down and so refused.
        for (int top_down = 0; top_down < 2; ++top_down) {
          for (int layout = 0; layout < 3; ++layout) {
            SCOPED_TRACE(testing::Message() << bits << " bits " << width << "x" << rows << " top_down "
                                            << top_down << " layout " << layout);
            std::vector<u32> words;
            std::vector<u32> expect;
            for (int i = 0; i < width * rows; ++i) {
              // Gives neighbouring pixels different colours, so a shifted or swapped row shows up.
              // The mask clears the low three bits of each channel, so to555 loses nothing, and
              // also drops whatever the product carries above bit 23. For i = 0 the product is
              // 0x254A6F and the masked colour 0x204868.
              const u32 rgb = (0x10203u * static_cast<u32>(i + 1) * 37u) & 0xF8F8F8u;
              words.push_back(bits == 16 ? to555(rgb) : rgb);
              // Copies the top three bits of each channel into its cleared low three, the same as
              // (c << 3) | (c >> 2) on the 5-bit value. 0x204868 becomes 0x214A6B. The mask
              // 0x070707 removes the bits that the shift moves into the channel below. The 24-bit
              // pixels must come back unchanged.
              expect.push_back(bits == 16 ? (rgb | (rgb >> 5 & 0x070707u)) : rgb);
            }
            BmpSpec spec;
            spec.bits = bits;
            spec.width = width;
            spec.rows = rows;
            spec.top_down = top_down;
            // Layout 0 pads all rows, layout 1 all but the last stored row, and layout 2 none. At
            // 24 bits and width 4 a row is already 12 bytes, a multiple of 4, so there the layouts
            // need no padding bytes; the odd widths are where they differ.
            spec.padded = layout != 2;
            spec.pad_last_row = layout == 0;
            Surface* s = device->create_surface(0);
            // The refusal must come before the surface is sized, hence the check for width 0. The
            // surface is destroyed here too, because continue skips the call at the end of the
            // loop.
            if (top_down) {
              EXPECT_EQ(decode_into(s, make_bmp(spec, words)), status::kBadArgument);
              EXPECT_EQ(s->width(), 0);
              device->destroy_surface(s);
              continue;
            }
            ASSERT_EQ(decode_into(s, make_bmp(spec, words)), status::kOk);
            EXPECT_EQ(s->width(), width);
            EXPECT_EQ(s->height(), rows);
            EXPECT_EQ(codec_test::words32(*s), expect);
            device->destroy_surface(s);
          }
        }
      }
    }
  }
}

TEST(BmpCodec, PackedRowsFromTheSpecExampleThreeByTwo) {
  // 24-bit 3 x 2 with rows 9 bytes apart: the last stored row is the top of the picture.
  std::vector<u8> f = make_bmp({24, 3, 2, false, false, false, 0, 40}, {1, 2, 3, 4, 5, 6});
  // 54 bytes of headers and two rows of 3 x 3 = 9 bytes. Rows padded to a multiple of 4 would take
  // 12 bytes each, 24 in all, so the size proves that the file really is packed.
  ASSERT_EQ(f.size(), 54u + 18u);
  auto device = started_device(false);
  Surface* s = device->create_surface(1);  // a drawing-context surface: pitch 8
  ASSERT_EQ(decode_into(s, f), status::kOk);
  // The picture is only 3 pixels wide, so the rows of the surface start 8 pixels apart and five at
  // the end of each are not part of the picture. A decoder that stepped by the width would put the
  // second row in the wrong place.
  EXPECT_EQ(s->pitch(), 8);
  EXPECT_EQ(codec_test::words32(*s), (std::vector<u32>{1, 2, 3, 4, 5, 6}));
}

TEST(BmpCodec, SixteenBitDeviceCopiesWordsAndDithersTrueColour) {
  auto device = started_device(true);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->pixel_type(), 2);
  Surface* s = device->create_surface(0);
  // 16-bit words are copied; bit 15 is not an RGB555 bit.
  ASSERT_EQ(decode_into(s, make_bmp({16, 3, 1, false, true, true, 0, 40}, {0x7FFF, 0x8421, 0x0000})), status::kOk);
  // 0x8421 has bit 15 set and must arrive as 0x0421; the other two words are unchanged.
  EXPECT_EQ(codec_test::words16(*s), (std::vector<u16>{0x7FFF, 0x0421, 0x0000}));
  // The same surface is used again and goes from 3 x 1 to 5 x 3, so a decode has to size it anew.
  // The dither changes nothing here: 25, for instance, is the smallest 8-bit value that reaches 3
  // in five bits, so it gives 3 at all positions.
  ASSERT_EQ(decode_into(s, bytes(k_p24)), status::kOk);
  EXPECT_EQ(codec_test::words16(*s), kPicture555);
  ASSERT_EQ(decode_into(s, bytes(k_p16)), status::kOk);
  EXPECT_EQ(codec_test::words16(*s), kPicture555);
}

TEST(BmpCodec, SixteenBitDeviceOnADeepDesktopStillFillsItsRgb555Surfaces) {
  // That device reports a 32-bit type, but its surfaces hold 16-bit pixels: writing 32-bit
  // pixels into them would run past the block.
  auto device = started_device(true, 24);
  ASSERT_NE(device, nullptr);
  // The device says 6 and its surface says 2, so the converter has to be chosen by the surface's
  // type.
  ASSERT_EQ(device->pixel_type(), 6);
  Surface* s = device->create_surface(0);
  ASSERT_EQ(decode_into(s, bytes(k_p24)), status::kOk);
  EXPECT_EQ(s->pixel_type(), 2);
  EXPECT_EQ(codec_test::words16(*s), kPicture555);
  ASSERT_EQ(decode_into(s, bytes(k_p16)), status::kOk);
  EXPECT_EQ(codec_test::words16(*s), kPicture555);
}

// Malformed files: each gives its status before the surface is touched, under ASan without
// a read outside the data.
TEST(BmpCodec, MalformedFilesAreRefusedBeforeTheSurfaceIsSized) {
  const std::vector<u8> good = make_bmp({24, 4, 2, false, true, true, 0, 40}, std::vector<u32>(8, 0x123456));
  // Returns a copy of the good file with one field overwritten by the low n bytes of value, so the
  // cases don't affect one another. The offsets used below are those of the BMP headers: 10 start
  // of the pixels, 14 header size, 18 width, 22 height, 28 bits per pixel, 30 compression.
  auto with = [&](std::size_t at, u32 value, int n) {
    std::vector<u8> f = good;
    codec_test::put_le(f, at, value, n);
    return f;
  };
  // Keeps the first n bytes; n must not exceed the size of the good file.
  auto cut = [&](std::size_t n) { return std::vector<u8>(good.begin(), good.begin() + n); };
  struct Case {
    const char* name;
    std::vector<u8> file;
    StatusCode expect;
  };
  // The statuses also fix the order of the checks. The magic comes first: one byte is kNotBmp, but
  // a bare magic is kEndOfData. The size limits come before the search for pixels: height 100000
  // is kBadArgument although the rows are missing as well, while height 3 passes the limits and
  // ends as kEndOfData. An offset of 0xFFFFFFFF would wrap to a small number if the row bytes were
  // added to it in 32 bits.
  const Case cases[] = {
      {"empty", {}, status::kNotBmp},
      {"one byte", {'B'}, status::kNotBmp},
      {"BA", with(0, 'B' | 'A' << 8, 2), status::kNotBmp},
      {"magic only", cut(2), status::kEndOfData},
      {"truncated at 10", cut(10), status::kEndOfData},
      {"truncated at 53", cut(53), status::kEndOfData},
      {"headers without pixels", cut(54), status::kEndOfData},
      {"one pixel byte short", cut(good.size() - 4 - 1), status::kEndOfData},
      {"8 bits", with(28, 8, 2), status::kBadBmpDepth},
      {"32 bits", with(28, 32, 2), status::kBadBmpDepth},
      {"run-length compression", with(30, 1, 4), status::kBadBmpDepth},
      {"core header size word", with(14, 12, 4), status::kBadBmpDepth},
      {"zero width", with(18, 0, 4), status::kBadArgument},
      {"negative width", with(18, static_cast<u32>(-4), 4), status::kBadArgument},
      {"width 0x7FFFFFFF", with(18, 0x7FFFFFFF, 4), status::kBadArgument},
      {"zero height", with(22, 0, 4), status::kBadArgument},
      {"height INT_MIN", with(22, 0x80000000u, 4), status::kBadArgument},
      {"height 100000", with(22, 100000, 4), status::kBadArgument},
      {"16384 x 16384", [&] {
         // The helper sets one field at a time, so the width is patched separately. The result is
         // 2^28 pixels, and the expected status shows that the size itself is refused before the
         // missing rows are noticed.
         std::vector<u8> f = with(22, 16384, 4);
         codec_test::put_le(f, 18, 16384, 4);
         return f;
       }(), status::kBadArgument},
      {"offset past the end", with(10, static_cast<u32>(good.size() + 1), 4), status::kEndOfData},
      {"offset 0xFFFFFFFF", with(10, 0xFFFFFFFFu, 4), status::kEndOfData},
      {"offset leaves too few rows", with(10, 60, 4), status::kEndOfData},
      {"height more rows than present", with(22, 3, 4), status::kEndOfData},
  };
  auto device = started_device(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new surface for each case, so that a width of 0 afterwards speaks for this case alone.
    Surface* s = device->create_surface(0);
    EXPECT_EQ(decode_into(s, c.file), c.expect);
    EXPECT_EQ(s->width(), 0);
    device->destroy_surface(s);
  }
  // Huge sizes with bit fields: the masks are not read from past the end either.
  std::vector<u8> masks = with(30, 3, 4);
  // Together with compression 3 this describes a 16-bit file whose pixels start at 66, that is 54
  // bytes of headers and three 4-byte masks. Cut to 60 bytes, the file holds only 6 of the 12 mask
  // bytes.
  codec_test::put_le(masks, 28, 16, 2);
  codec_test::put_le(masks, 10, 66, 4);
  Surface* s = device->create_surface(0);
  EXPECT_EQ(decode_into(s, std::vector<u8>(masks.begin(), masks.begin() + 60)), status::kEndOfData);
}

TEST(BmpCodec, NullArgumentsAndSurfacesWithoutDevice) {
  BmpCodec codec;
  MemoryFile f;
  load_stream(f, bytes(k_p24));
  auto device = started_device(false);
  EXPECT_EQ(codec.decode(nullptr, &f), status::kMissingArgument);
  EXPECT_EQ(codec.decode(device->create_surface(0), nullptr), status::kMissingArgument);
  // A surface built without a device counts as a missing argument, just like a null surface.
  MemorySurface32 orphan(nullptr);
  EXPECT_EQ(codec.decode(&orphan, &f), status::kMissingArgument);
  // The null checks come before the file is opened: the status is kMissingArgument, not
  // kOpenFailed, whether or not x.bmp exists.
  EXPECT_EQ(codec.load_file(nullptr, "x.bmp"), status::kMissingArgument);
  EXPECT_EQ(codec.load_file(device->create_surface(0), nullptr), status::kMissingArgument);
  EXPECT_EQ(codec.load_file(device->create_surface(0), "/nonexistent-folder/none.bmp"), status::kOpenFailed);
  // Writing is not offered by this codec, and both forms say so with the same status even though
  // their arguments are present.
  EXPECT_EQ(codec.encode(&f, device->create_surface(0)), status::kNotSupported);
  EXPECT_EQ(codec.save_file("x.bmp", device->create_surface(0)), status::kNotSupported);
}

TEST(BmpCodec, ConvertRowsPicksItsConverterByDepthAndType) {
  BmpCodec codec;
  const std::vector<u8> f16 = make_bmp({16, 2, 1, false, true, true, 0, 40}, {0x7FFF, 0x0421});
  const std::vector<u8> f24 = make_bmp({24, 2, 1, false, true, true, 0, 40}, {0xFFFFFF, 0x000000});
  // parse gets the raw bytes and convert_rows only the layout, so the layout is what links the two
  // calls.
  BmpLayout l16, l24;
  ASSERT_EQ(BmpCodec::parse(f16.data(), f16.size(), &l16), status::kOk);
  ASSERT_EQ(BmpCodec::parse(f24.data(), f24.size(), &l24), status::kOk);
  u32 out32[2] = {};
  u16 out16[2] = {};
  // The arguments after the buffer are the target's width and its row count. Types 5 and 6 write
  // 32-bit pixels here and type 3 writes 16-bit ones with six bits of green, so the buffer has to
  // match the type.
  EXPECT_EQ(codec.convert_rows(5, out32, 2, 1, l16), status::kOk);
  EXPECT_EQ(out32[0], 0x00FFFFFFu);
  EXPECT_EQ(out32[1], 0x00080808u);
  EXPECT_EQ(codec.convert_rows(6, out32, 2, 1, l24), status::kOk);
  EXPECT_EQ(out32[0], 0x00FFFFFFu);
  EXPECT_EQ(codec.convert_rows(3, out16, 2, 1, l16), status::kOk);
  EXPECT_EQ(out16[0], 0xFFFF);
  EXPECT_EQ(out16[1], 0x0841);  // red and blue 1, green 2: the low green bit repeats the high one
  EXPECT_EQ(codec.convert_rows(3, out16, 2, 1, l24), status::kOk);
  EXPECT_EQ(out16[0], 0xFFFF);
  EXPECT_EQ(out16[1], 0x0000);
  // A type without a converter gives the depth status for either file depth.
  for (PixelType t : {0, 1, 4, 7}) {
    EXPECT_EQ(codec.convert_rows(t, out32, 2, 1, l24), status::kBadBmpDepth) << t;
    EXPECT_EQ(codec.convert_rows(t, out32, 2, 1, l16), status::kBadBmpDepth) << t;
  }
  // Only min(rows) x min(widths) pixels are written.
  u32 narrow[3] = {0xAAAAAAAAu, 0xAAAAAAAAu, 0xAAAAAAAAu};
  // The target is 1 pixel wide and 3 rows high, the picture 2 x 1, so min(3, 1) x min(1, 2) = 1
  // pixel is written. The second element would be the second row, and it must keep its marker.
  EXPECT_EQ(codec.convert_rows(5, narrow, 1, 3, l16), status::kOk);
  EXPECT_EQ(narrow[0], 0x00FFFFFFu);
  EXPECT_EQ(narrow[1], 0xAAAAAAAAu);
}

TEST(BmpCodec, BufferAndSizeForms) {
  BmpCodec codec;
  MemoryFile f;
  load_stream(f, bytes(k_p24));
  std::vector<u32> buffer(5 * 3);
  // The same stream serves all the calls up to read_size without being reloaded, so a call must
  // not depend on where an earlier one stopped reading.
  EXPECT_EQ(codec.decode_to_buffer(buffer.data(), 5, 5, 3, &f), status::kOk);
  EXPECT_EQ(buffer, kPicture24);
  // Types 0 and 7 are refused as arguments, while 4 below passes that check and fails for want of
  // a converter. convert_rows has no such range check and gives kBadBmpDepth for all three.
  EXPECT_EQ(codec.decode_to_buffer(buffer.data(), 0, 5, 3, &f), status::kBadArgument);
  EXPECT_EQ(codec.decode_to_buffer(buffer.data(), 7, 5, 3, &f), status::kBadArgument);
  EXPECT_EQ(codec.decode_to_buffer(nullptr, 5, 5, 3, &f), status::kMissingArgument);
  EXPECT_EQ(codec.decode_to_buffer(buffer.data(), 4, 5, 3, &f), status::kBadBmpDepth);
  int w = 0, h = 0;
  EXPECT_EQ(codec.read_size(&w, &h, &f), status::kOk);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  // Both outputs may be null; the call then still checks the file and returns its status.
  EXPECT_EQ(codec.read_size(nullptr, nullptr, &f), status::kOk);
  MemoryFile other;
  load_stream(other, {'B', 'A', 0});
  EXPECT_EQ(codec.read_size(&w, &h, &other), status::kNotBmp);
  EXPECT_EQ(codec.read_size_file(&w, &h, nullptr), status::kMissingArgument);
}

TEST(ImageCodec, Rgb555TablesWidenEachChannel) {
  ImageCodec* codec = new BmpCodec;
  // The tables have to be built before they are read, and a build can report failure, so the test
  // stops here if one does.
  ASSERT_TRUE(codec->build_lut_555());
  ASSERT_TRUE(codec->build_lut_555_opaque());
  struct Case {
    u16 word;
    u32 expect;
  };
  const Case cases[] = {{0x0000, 0x000000}, {0x7FFF, 0xFFFFFF}, {0x0421, 0x080808},
                        {0x7C00, 0xFF0000}, {0x03E0, 0x00FF00}, {0x001F, 0x0000FF},
                        {0x4210, 0x848484}, {0x0001, 0x000008}};
  for (const Case& c : cases) {
    // The word itself is the index. Example: 0x4210 holds 16 in all three channels, and 16 << 3 |
    // 16 >> 2 = 0x84, hence 0x848484. The opaque table differs only in the top byte, which is
    // 0xFF.
    EXPECT_EQ(codec->lut_555()[c.word], c.expect) << c.word;
    EXPECT_EQ(codec->lut_555_opaque()[c.word], c.expect | 0xFF000000u) << c.word;
  }
  const u16 src[3] = {0x7FFF, 0xFC00, 0x0421};  // bit 15 is ignored
  u32 dst[3] = {};
  // Three pixels as one row, and below as three rows of one: both must convert the whole array.
  // 0xFC00 looks up the same entry as 0x7C00, pure red.
  EXPECT_EQ(codec->convert_555_to_32(dst, src, 3, 1), status::kOk);
  EXPECT_EQ(dst[1], 0xFF0000u);
  EXPECT_EQ(codec->convert_555_to_32_opaque(dst, src, 1, 3), status::kOk);
  EXPECT_EQ(dst[2], 0xFF080808u);
  EXPECT_EQ(codec->convert_555_to_32(nullptr, src, 1, 1), status::kMissingArgument);
  EXPECT_EQ(codec->convert_555_to_32(dst, src, -1, 1), status::kBadArgument);
  delete codec;
}

// The ordered dither over the 8 position classes (x & 1, (y + (x & 2)) & 3) for 5 bits and the
// 4 classes (x & 1, y & 1) for 6 bits; a fraction of f rounds up in f - 1 classes.
TEST(ImageCodec, OrderedDitherRoundsUpInTheListedPositionClasses) {
  BmpCodec codec;
  ASSERT_TRUE(codec.build_dither_555());
  ASSERT_TRUE(codec.build_dither_565());
  struct Case {
    int v;
    int q5;       // floor(31 v / 255)
    int ups5;     // positions of the 16 in a 4 x 4 block that round up
    int q6;
    int ups6;     // of 16 too
  };
  // Example 128: 31 x 128 / 255 is 15.56, so q5 is 15. The smallest value that reaches 15 is 124,
  // so the fraction is 4 and 3 of the 8 classes round up, each with 2 of the 16 positions: 6. For
  // 6 bits, 31 starts at 126, the fraction is 2, and one class of 4 positions rounds up. 255 has
  // no fraction, so it can't go past 31 or 63.
  const Case cases[] = {
      {0, 0, 0, 0, 0},   {255, 31, 0, 63, 0},  {128, 15, 6, 31, 4},
      {10, 1, 0, 2, 0},  // 5 bits: threshold 9, fraction 1: no class rounds up
      {9, 1, 0, 2, 0},   {100, 12, 0, 24, 4},  {250, 30, 4, 61, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    int up5 = 0, up6 = 0;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const int d5 = codec.dither_5(c.v, x, y);
        const int d6 = codec.dither_6(c.v, x, y);
        // The result may only be the floor or one more. That makes the sums below counts of the
        // positions that rounded up, with no errors cancelling out.
        ASSERT_TRUE(d5 == c.q5 || d5 == c.q5 + 1);
        ASSERT_TRUE(d6 == c.q6 || d6 == c.q6 + 1);
        up5 += d5 - c.q5;
        up6 += d6 - c.q6;
      }
    }
    EXPECT_EQ(up5, c.ups5);
    EXPECT_EQ(up6, c.ups6);
  }
  // 128: the first three classes of the lists, (0, 0), (0, 2) and (1, 1).
  EXPECT_EQ(codec.dither_5(128, 0, 0), 16);
  EXPECT_EQ(codec.dither_5(128, 0, 2), 16);
  EXPECT_EQ(codec.dither_5(128, 1, 1), 16);
  EXPECT_EQ(codec.dither_5(128, 2, 0), 16);  // x & 2 shifts the phase: (0, 2)
  EXPECT_EQ(codec.dither_5(128, 1, 0), 15);
  EXPECT_EQ(codec.dither_5(128, 0, 1), 15);
  // In 6 bits 128 rounds up in one class, (0, 0), so its neighbour at x = 1 stays at the floor of
  // 31.
  EXPECT_EQ(codec.dither_6(128, 0, 0), 32);
  EXPECT_EQ(codec.dither_6(128, 1, 0), 31);
}

}  // namespace
