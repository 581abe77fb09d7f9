// Golden pictures for the tests that draw text: a 0x00RRGGBB picture compared exactly with a PNG
// under tests/fixtures/, or written there instead when TEXT_GOLDEN_UPDATE=1 (look at the picture
// before committing it). The pictures hold IPAGothic 00303 as Debian 12 ships it rendered by FreeType
// 2.12; another font or FreeType version changes pixels and the pictures must be made again.
#pragma once
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace golden {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top-down, no padding
};

inline bool write_png(const std::string& path, const Picture& p) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(p.width) * 3);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t v = p.pixels[static_cast<std::size_t>(y) * p.width + x];
      row[x * 3] = static_cast<png_byte>(v >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(v >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(v);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

inline bool read_png(const std::string& path, Picture* p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  p->width = static_cast<int>(image.width);
  p->height = static_cast<int>(image.height);
  p->pixels.assign(static_cast<std::size_t>(p->width) * p->height, 0);
  if (!png_image_finish_read(&image, nullptr, p->pixels.data(), 0, nullptr)) return false;
  for (std::uint32_t& v : p->pixels) v &= 0xFFFFFF;
  return true;
}

// `name` is relative to tests/fixtures/ (for instance "text/text_out_line.png").
inline void compare_with_golden(const Picture& got, const std::string& name) {
  const std::string path = std::string(TEST_FIXTURE_DIR) + "/" + name;
  const char* update = std::getenv("TEXT_GOLDEN_UPDATE");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(write_png(path, got)) << path;
    return;
  }
  Picture want;
  ASSERT_TRUE(read_png(path, &want)) << path;
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  int differing = 0;
  for (std::size_t i = 0; i < got.pixels.size(); ++i) differing += got.pixels[i] != want.pixels[i];
  EXPECT_EQ(differing, 0) << name << ": " << differing << " pixels differ";
}

}  // namespace golden
