#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/heap.h"
#include "graphics/codec_test_support.h"
#include "graphics/image_codec.h"
#include "graphics/png_picture.h"
#include "graphics/png_stream.h"

namespace {

namespace fs = std::filesystem;
using codec_test::load_stream;
using codec_test::started_device;

// A 3 x 2 container assembled by hand (Python zlib and struct, not this codec): its PNG holds
// the zlib stream split over two IDAT chunks and a tEXt chunk after them, so the container
// carries a later IDAT and an ancillary chunk whole. Samples R, G, B, A per pixel:
//   (10 20 30 40) (FF 00 80 00) (01 02 03 FF) / (AA BB CC DD) (00 00 00 00) (FE FD FC 7F)
const std::vector<u8> kHandMade = {
    0x4b, 0x5a, 0x48, 0x58, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x07, 0x78, 0xda, 0x63, 0x10, 0x50, 0x30, 0x70,
    0x48, 0x00, 0x49, 0x5c, 0x00, 0x00, 0x00, 0x1a, 0x49, 0x44, 0x41, 0x54, 0xf8, 0xcf, 0xd0, 0xc0,
    0xc0, 0xc8, 0xc4, 0xfc, 0x9f, 0x61, 0xd5, 0xee, 0x33, 0x77, 0x19, 0x80, 0xe0, 0xdf, 0xdf, 0x3f,
    0xf5, 0x00, 0x64, 0x59, 0x09, 0xa9, 0x5a, 0x4b, 0xd7, 0x53, 0x00, 0x00, 0x00, 0x03, 0x74, 0x45,
    0x58, 0x74, 0x6b, 0x00, 0x76, 0xcb, 0x04, 0xf3, 0x90, 0x00,
};
// The surface words: memory bytes B, G, R, X are the samples R, G, B, A as they stand.
const std::vector<u32> kHandMadeWords = {0x40302010, 0x008000FF, 0xFF030201,
                                         0xDDCCBBAA, 0x00000000, 0x7FFCFDFE};

u32 crc32(const u8* p, std::size_t n) {
  u32 c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

u32 be32(const u8* p) { return u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | p[3]; }
void put_be32(std::vector<u8>& v, std::size_t at, u32 x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<u8>(x >> (24 - 8 * i));
}

// Rewrites IHDR data byte `at` (0..12) of a container and mends its CRC.
std::vector<u8> with_ihdr(std::vector<u8> c, std::size_t at, std::vector<u8> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) c[4 + at + i] = bytes[i];
  std::vector<u8> typed = {'I', 'H', 'D', 'R'};
  typed.insert(typed.end(), c.begin() + 4, c.begin() + 17);
  put_be32(c, 17, crc32(typed.data(), typed.size()));
  return c;
}

std::vector<u8> file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class KzxCodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kzxcodec-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    device_ = started_device(false);
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override { fs::remove_all(root_); }

  StatusCode decode(Surface* s, const std::vector<u8>& bytes) {
    MemoryFile f;
    load_stream(f, bytes);
    KzxCodec codec;
    return codec.decode(s, &f);
  }
  std::vector<u32> random_words(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<u32> w(static_cast<std::size_t>(n));
    for (u32& x : w) x = rng();
    return w;
  }

  std::string root_;
  std::unique_ptr<DisplayDevice> device_;
};

TEST_F(KzxCodecTest, HandMadeContainerDecodesToItsSamplesInMemoryOrder) {
  Surface* s = device_->create_surface(0);
  ASSERT_EQ(decode(s, kHandMade), status::kOk);
  EXPECT_EQ(s->width(), 3);
  EXPECT_EQ(s->height(), 2);
  EXPECT_EQ(codec_test::words32(*s), kHandMadeWords);
}

TEST_F(KzxCodecTest, HandMadeContainerRebuildsIntoAPngAndBackByteForByte) {
  MemoryFile png;
  ASSERT_EQ(KzxCodec::rebuild_png(kHandMade.data(), kHandMade.size(), &png), status::kOk);
  ASSERT_EQ(png.buffer_size(), kHandMade.size() + 27);
  const u8 signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
  EXPECT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
  EXPECT_EQ(std::memcmp(png.data() + 37, "IDAT", 4), 0);
  EXPECT_EQ(std::memcmp(png.data() + png.buffer_size() - 8, "IEND\xAE\x42\x60\x82", 8), 0);
  MemoryFile back;
  ASSERT_EQ(KzxCodec::make_container(png.data(), png.buffer_size(), &back), status::kOk);
  EXPECT_EQ(std::vector<u8>(back.data(), back.data() + back.buffer_size()), kHandMade);
  // And the rebuilt stream is a PNG that libpng reads on its own.
  png_stream::Reader reader;
  ASSERT_EQ(reader.open(png.data(), png.buffer_size(), png_stream::Reader::Mode::exact, 100), status::kOk);
  EXPECT_EQ(reader.header().width, 3u);
  std::vector<u8> rows(24);
  u8* ptrs[2] = {rows.data(), rows.data() + 12};
  ASSERT_EQ(reader.read_rows(ptrs), status::kOk);
  EXPECT_EQ(rows[0], 0x10);
  EXPECT_EQ(rows[23], 0x7F);
}

TEST_F(KzxCodecTest, SavedSurfaceLoadsBackIdenticallyFourthByteIncluded) {
  struct Case {
    int width, height;
    SurfaceKind kind;
  };
  // 640 x 480 random words do not compress: the stream outgrows the first guess of w x h x 4 + 54.
  const Case cases[] = {{640, 480, 0}, {1, 1, 0}, {13, 5, 1}, {8, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " kind " << c.kind);
    const std::vector<u32> words = random_words(c.width * c.height, static_cast<unsigned>(c.width));
    Surface* src = device_->create_surface(c.kind);
    ASSERT_TRUE(codec_test::fill32(*src, c.width, c.height, words));
    KzxCodec codec;
    const std::string path = root_ + "/pic.kzx";
    ASSERT_EQ(codec.save_file(path.c_str(), src), status::kOk);
    Surface* dst = device_->create_surface(c.kind);
    ASSERT_EQ(codec.load_file(dst, path.c_str()), status::kOk);
    EXPECT_EQ(dst->width(), c.width);
    EXPECT_EQ(dst->height(), c.height);
    EXPECT_TRUE(codec_test::words32(*dst) == words);
  }
}

TEST_F(KzxCodecTest, ContainerIsThePngStreamLessItsFramingAndRebuildsExactly) {
  const int w = 640, h = 480;
  Surface* src = device_->create_surface(0);
  ASSERT_TRUE(codec_test::fill32(*src, w, h, random_words(w * h, 7)));
  KzxCodec codec;
  MemoryFile png;
  ASSERT_EQ(codec.encode(&png, src), status::kOk);
  const u32 L = png.buffer_size();
  EXPECT_EQ(png.tell(), L);
  EXPECT_GT(L, static_cast<u32>(w * h * 4 + 54));  // would have been cut short by a fixed buffer
  EXPECT_EQ(std::memcmp(png.data() + 37, "IDAT", 4), 0);  // nothing between IHDR and IDAT

  const std::string path = root_ + "/thumb";
  ASSERT_EQ(codec.save_file(path.c_str(), src), status::kOk);
  const std::vector<u8> c = file_bytes(root_ + "/thumb.kzx");
  ASSERT_EQ(c.size(), L - 27u);
  EXPECT_EQ(std::memcmp(c.data(), "KZHX", 4), 0);
  EXPECT_EQ(be32(c.data() + 4), 640u);
  EXPECT_EQ(be32(c.data() + 8), 480u);
  EXPECT_EQ(std::memcmp(c.data() + 4, png.data() + 16, 21), 0);
  EXPECT_EQ(c.back(), 0);
  MemoryFile rebuilt;
  ASSERT_EQ(KzxCodec::rebuild_png(c.data(), c.size(), &rebuilt), status::kOk);
  ASSERT_EQ(rebuilt.buffer_size(), L);
  EXPECT_EQ(std::memcmp(rebuilt.data(), png.data(), L), 0);
}

TEST_F(KzxCodecTest, SaveNamesGetTheExtensionOnlyWhenTheFileNameHasNoDot) {
  Surface* src = device_->create_surface(0);
  ASSERT_TRUE(codec_test::fill32(*src, 2, 2, {1, 2, 3, 4}));
  fs::create_directory(root_ + "/v1.0");
  struct Case {
    const char* given;
    const char* written;
  };
  const Case cases[] = {
      {"a", "a.kzx"},
      {"b.bmp", "b.bmp"},
      {"c.", "c."},
      {"d.kzx", "d.kzx"},
      {"v1.0\\e", "v1.0/e.kzx"},  // a dot in a folder name is not an extension
      {"v1.0/f.png", "v1.0/f.png"},
  };
  KzxCodec codec;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string path = root_ + "/" + c.given;
    ASSERT_EQ(codec.save_file(path.c_str(), src), status::kOk);
    EXPECT_TRUE(fs::exists(root_ + "/" + c.written));
  }
  // A path far longer than 256 bytes is no overflow.
  std::string deep = root_;
  for (int i = 0; i < 12; ++i) {
    deep += "/" + std::string(30, static_cast<char>('a' + i));
    fs::create_directory(deep);
  }
  ASSERT_GT(deep.size(), 300u);
  ASSERT_EQ(codec.save_file((deep + "/p_SaveThumb07").c_str(), src), status::kOk);
  EXPECT_TRUE(fs::exists(deep + "/p_SaveThumb07.kzx"));
}

TEST_F(KzxCodecTest, DataWithoutTheMagicIsReadAsBmp) {
  Surface* s = device_->create_surface(0);
  const std::vector<u8> bmp = codec_test::make_bmp({24, 1, 1, false, true, true, 0, 40}, {0x123456});
  ASSERT_EQ(decode(s, bmp), status::kOk);
  EXPECT_EQ(codec_test::words32(*s), (std::vector<u32>{0x123456}));
  // A ".kzx" file that holds a BMP loads through load_file as well.
  const std::string path = root_ + "/bmp.kzx";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  KzxCodec codec;
  Surface* t = device_->create_surface(0);
  EXPECT_EQ(codec.load_file(t, path.c_str()), status::kOk);
  EXPECT_EQ(t->width(), 1);
  for (const std::vector<u8>& other : {std::vector<u8>{'a', 'b', 'c'}, std::vector<u8>{'K', 'Z', 'H'},
                                      std::vector<u8>{}}) {
    Surface* u = device_->create_surface(0);
    EXPECT_EQ(decode(u, other), status::kNotBmp);
  }
  // An empty file on disk too.
  std::ofstream(root_ + "/empty.kzx").close();
  EXPECT_NE(codec.load_file(device_->create_surface(0), (root_ + "/empty.kzx").c_str()), status::kOk);
  EXPECT_EQ(codec.load_file(device_->create_surface(0), (root_ + "/missing.kzx").c_str()), status::kOpenFailed);
}

// Damaged containers: a status, the surface unsized where the header is to blame, no read or
// write outside the data or the surface (run under ASan).
TEST_F(KzxCodecTest, MalformedContainersAreRefusedCleanly) {
  const std::vector<u8>& good = kHandMade;
  auto cut = [&](std::size_t n) { return std::vector<u8>(good.begin(), good.begin() + n); };
  auto flip = [&](std::size_t at) {
    std::vector<u8> c = good;
    c[at] ^= 0x01;
    return c;
  };
  auto idat_length = [&](u32 n) {
    std::vector<u8> c = good;
    put_be32(c, 21, n);
    return c;
  };
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    bool unsized;  // refused before the surface is sized
  };
  const Case cases[] = {
      {"magic only", cut(4), true},
      {"truncated at 20", cut(20), true},
      {"truncated at 25", cut(25), true},
      {"truncated at 26", cut(26), true},
      {"truncated at 29", cut(29), true},
      {"truncated at 44", cut(44), false},
      {"last byte missing", cut(good.size() - 1), false},
      {"tail of the second IDAT missing", cut(good.size() - 20), false},
      {"IHDR CRC flipped", flip(17), true},
      {"IHDR width flipped, CRC not mended", flip(7), true},
      {"IDAT data flipped", flip(27), false},
      {"IDAT CRC flipped", flip(33), false},
      {"wrong magic", flip(3), true},  // then it is no BMP either
      {"bit depth 16", with_ihdr(good, 8, {16}), true},
      {"colour type 2", with_ihdr(good, 9, {2}), true},
      {"colour type 3", with_ihdr(good, 9, {3}), true},
      {"interlaced", with_ihdr(good, 12, {1}), true},
      {"width 0", with_ihdr(good, 0, {0, 0, 0, 0}), true},
      {"100000 x 100000", with_ihdr(good, 0, {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0}), true},
      {"16384 x 4096 from 90 bytes", with_ihdr(good, 0, {0, 0, 0x40, 0, 0, 0, 0x10, 0}), true},
      {"more rows than data", with_ihdr(good, 4, {0, 0, 0, 9}), false},
      {"IDAT length too long", idat_length(0x1000), false},
      {"IDAT length too short", idat_length(3), false},
      {"IDAT length huge", idat_length(0x7FFFFFF0), false},
      {"text chunk length 2 GB", [&] {
         std::vector<u8> c = good;
         put_be32(c, 74, 0x7C000003);  // the tEXt chunk's length word
         return c;
       }(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface* s = device_->create_surface(0);
    EXPECT_NE(decode(s, c.bytes), status::kOk);
    if (c.unsized) {
      EXPECT_EQ(s->width(), 0);
    }
    device_->destroy_surface(s);
  }
  // The same on the 16-bit device's staging path.
  auto device16 = started_device(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(decode(device16->create_surface(0), c.bytes), status::kOk);
  }
}

TEST_F(KzxCodecTest, SpecificStatusesOfTheHeaderChecks) {
  Surface* s = device_->create_surface(0);
  EXPECT_EQ(decode(s, std::vector<u8>(kHandMade.begin(), kHandMade.begin() + 29)), status::kEndOfData);
  EXPECT_EQ(decode(s, with_ihdr(kHandMade, 8, {16})), status::kUnsupportedPixelType);
  EXPECT_EQ(decode(s, with_ihdr(kHandMade, 0, {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0})), status::kBadArgument);
  EXPECT_EQ(decode(s, with_ihdr(kHandMade, 0, {0, 0, 0x40, 0, 0, 0, 0x10, 0})), status::kEndOfData);
  // A chunk longer than the whole stream is refused before libpng allocates it.
  std::vector<u8> text = kHandMade;
  ASSERT_EQ(be32(text.data() + 74), 3u);
  put_be32(text, 74, 0x7C000003);
  EXPECT_EQ(decode(s, text), status::kPngFailed);
  std::vector<u8> crc = kHandMade;
  crc[33] ^= 1;
  EXPECT_EQ(decode(s, crc), status::kPngFailed);
}

TEST_F(KzxCodecTest, SixteenBitSurfacesGetTheDitheredPicture) {
  // White, black and grey 128 on a 4 x 4 picture; grey 128 rounds up to 16 in 3 of 8 classes.
  std::vector<u32> words(16, 0x00808080);
  words[0] = 0xFFFFFFFF;
  words[1] = 0x00000000;
  Surface* src = device_->create_surface(0);
  ASSERT_TRUE(codec_test::fill32(*src, 4, 4, words));
  KzxCodec codec;
  MemoryFile png;
  ASSERT_EQ(codec.encode(&png, src), status::kOk);
  MemoryFile container;
  ASSERT_EQ(KzxCodec::make_container(png.data(), png.buffer_size(), &container), status::kOk);
  auto device16 = started_device(true);
  Surface* s = device16->create_surface(0);
  ASSERT_EQ(codec.decode(s, &container), status::kOk);
  const std::vector<u16> out = codec_test::words16(*s);
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(out[0], 0x7FFF);
  EXPECT_EQ(out[1], 0x0000);
  const u16 up = 16 << 10 | 16 << 5 | 16;
  const u16 down = 15 << 10 | 15 << 5 | 15;
  EXPECT_EQ(out[2], up);        // (2, 0): class (0, 2)
  EXPECT_EQ(out[4], down);      // (0, 1)
  EXPECT_EQ(out[5], up);        // (1, 1)
  EXPECT_EQ(out[8], up);        // (0, 2)
  EXPECT_EQ(out[3], down);      // (3, 0): class (1, 2)
}

// Every allocation of a load and of a save may fail: each failure is reported as 4, and the
// first allocation that is not reached leaves the operation succeeding.
TEST_F(KzxCodecTest, EveryFailedAllocationIsReported) {
  Surface* src = device_->create_surface(0);
  ASSERT_TRUE(codec_test::fill32(*src, 64, 64, random_words(64 * 64, 3)));
  const std::string path = root_ + "/oom.kzx";
  for (int op = 0; op < 2; ++op) {
    bool succeeded = false;
    for (int n = 1; n < 40 && !succeeded; ++n) {
      SCOPED_TRACE(testing::Message() << (op ? "load" : "save") << " allocation " << n);
      KzxCodec codec;
      Surface* dst = device_->create_surface(0);
      heap::fail_nth_allocation(n);
      const StatusCode st = op == 0 ? codec.save_file(path.c_str(), src) : codec.load_file(dst, path.c_str());
      heap::fail_nth_allocation(0);
      if (st == status::kOk) {
        succeeded = true;
        if (op == 1) {
          EXPECT_TRUE(codec_test::words32(*dst) == codec_test::words32(*src));
        }
      } else {
        EXPECT_EQ(st, status::kOutOfMemory);
      }
      device_->destroy_surface(dst);
    }
    EXPECT_TRUE(succeeded);
  }
}

TEST_F(KzxCodecTest, EncodeRefusesMissingPixelsAndSixteenBitSurfaces) {
  KzxCodec codec;
  MemoryFile f;
  Surface* empty = device_->create_surface(0);
  EXPECT_EQ(codec.encode(&f, empty), status::kNotFound);
  EXPECT_EQ(codec.encode(nullptr, empty), status::kMissingArgument);
  EXPECT_EQ(codec.encode(&f, nullptr), status::kMissingArgument);
  EXPECT_EQ(codec.save_file(nullptr, empty), status::kMissingArgument);
  EXPECT_EQ(codec.save_file((root_ + "/x").c_str(), empty), status::kNotFound);
  EXPECT_FALSE(fs::exists(root_ + "/x.kzx"));
  auto device16 = started_device(true);
  Surface* s16 = device16->create_surface(0);
  ASSERT_EQ(s16->create(4, 4), status::kOk);
  EXPECT_EQ(codec.encode(&f, s16), status::kUnsupportedPixelType);
}

TEST_F(KzxCodecTest, NormalisedReaderExpandsOtherPngLayoutsToRgba) {
  // The hand-made PNG read in the normalise mode is already 8-bit RGBA: unchanged samples.
  MemoryFile png;
  ASSERT_EQ(KzxCodec::rebuild_png(kHandMade.data(), kHandMade.size(), &png), status::kOk);
  png_stream::Reader reader;
  ASSERT_EQ(reader.open(png.data(), png.buffer_size(), png_stream::Reader::Mode::normalise, 100), status::kOk);
  std::vector<u8> rows(24);
  u8* ptrs[2] = {rows.data(), rows.data() + 12};
  ASSERT_EQ(reader.read_rows(ptrs), status::kOk);
  EXPECT_EQ(rows[4], 0xFF);
  EXPECT_EQ(reader.read_rows(ptrs), status::kBadState);  // once only
  png_stream::Reader small;
  EXPECT_EQ(small.open(png.data(), png.buffer_size(), png_stream::Reader::Mode::exact, 2), status::kPngFailed);
  png_stream::Reader cut;
  EXPECT_EQ(cut.open(png.data(), 30, png_stream::Reader::Mode::exact, 100), status::kEndOfData);
}

// A 2 x 1 PNG of colour type 2 (RGB without alpha), made with Python zlib and struct:
// (FF 00 00) (00 80 FF).
const std::vector<u8> kRgbPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8,
    0xdd, 0x00, 0x00, 0x00, 0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xc0,
    0xd0, 0xf0, 0x1f, 0x00, 0x08, 0x00, 0x02, 0x7f, 0x25, 0x3e, 0xfc, 0x09, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

// The samples of a container's PNG, read as they stand.
std::vector<u8> container_samples(const std::vector<u8>& c) {
  MemoryFile png;
  if (KzxCodec::rebuild_png(c.data(), c.size(), &png) != status::kOk) return {};
  png_stream::Reader reader;
  if (reader.open(png.data(), png.buffer_size(), png_stream::Reader::Mode::exact, 1000) != status::kOk) return {};
  const u32 w = reader.header().width, h = reader.header().height;
  std::vector<u8> samples(static_cast<std::size_t>(w) * h * 4);
  std::vector<u8*> rows;
  for (u32 i = 0; i < h; ++i) rows.push_back(samples.data() + static_cast<std::size_t>(i) * w * 4);
  if (reader.read_rows(rows.data()) != status::kOk) return {};
  return samples;
}

// What the conversion tool does: a PNG made elsewhere becomes a part whose stored samples are the
// PNG's with red and blue exchanged, so that the surface shows the PNG's colours; and back.
TEST_F(KzxCodecTest, PicturesFromStandardPngsKeepTheirColoursThroughAPart) {
  struct Case {
    const char* name;
    std::vector<u8> png;
    std::vector<u32> words;      // 0xAARRGGBB of the PNG's pixels
    std::vector<u8> stored;      // the part's samples
  };
  MemoryFile handmade_png;
  ASSERT_EQ(KzxCodec::rebuild_png(kHandMade.data(), kHandMade.size(), &handmade_png), status::kOk);
  const Case cases[] = {
      {"RGB without alpha", kRgbPng, {0xFFFF0000, 0xFF0080FF}, {0, 0, 0xFF, 0xFF, 0xFF, 0x80, 0, 0xFF}},
      {"RGBA", std::vector<u8>(handmade_png.data(), handmade_png.data() + handmade_png.buffer_size()),
       {0x40102030, 0x00FF0080, 0xFF010203, 0xDDAABBCC, 0x00000000, 0x7FFEFDFC},
       {0x30, 0x20, 0x10, 0x40, 0x80, 0x00, 0xFF, 0x00, 0x03, 0x02, 0x01, 0xFF,
        0xCC, 0xBB, 0xAA, 0xDD, 0x00, 0x00, 0x00, 0x00, 0xFC, 0xFD, 0xFE, 0x7F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = root_ + "/in.png";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(c.png.data()), static_cast<std::streamsize>(c.png.size()));
    Surface* picture = device_->create_surface(0);
    ASSERT_EQ(load_png_picture(picture, in.c_str()), status::kOk);
    EXPECT_EQ(codec_test::words32(*picture), c.words);
    KzxCodec codec;
    const std::string part = root_ + "/part.kzx";
    ASSERT_EQ(codec.save_file(part.c_str(), picture), status::kOk);
    EXPECT_EQ(container_samples(file_bytes(part)), c.stored);
    Surface* loaded = device_->create_surface(0);
    ASSERT_EQ(codec.load_file(loaded, part.c_str()), status::kOk);
    EXPECT_EQ(codec_test::words32(*loaded), c.words);
    // Back to a standard PNG: the original samples, with alpha.
    const std::string out = root_ + "/out.png";
    ASSERT_EQ(save_png_picture(out.c_str(), loaded), status::kOk);
    Surface* again = device_->create_surface(0);
    ASSERT_EQ(load_png_picture(again, out.c_str()), status::kOk);
    EXPECT_EQ(codec_test::words32(*again), c.words);
  }
  // Files that are no PNG, and surfaces that cannot take one.
  const std::string junk = root_ + "/junk.png";
  std::ofstream(junk, std::ios::binary).write("not a png at all", 16);
  EXPECT_EQ(load_png_picture(device_->create_surface(0), junk.c_str()), status::kPngFailed);
  auto device16 = started_device(true);
  EXPECT_EQ(load_png_picture(device16->create_surface(0), junk.c_str()), status::kUnsupportedPixelType);
  EXPECT_EQ(save_png_picture(junk.c_str(), device_->create_surface(0)), status::kNotFound);
  EXPECT_EQ(load_png_picture(nullptr, junk.c_str()), status::kMissingArgument);
}

}  // namespace
