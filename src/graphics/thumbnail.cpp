/*
 * Shrinks one 32-bit surface into another and builds the numbered part names for the results.
 * make_thumbnail works out the fitted size first and passes it to box_downscale, which creates the
 * destination pixels and averages a box of source pixels for each of them. The drawing functions
 * report no status: when they give up, they simply return.
 */
#include "graphics/thumbnail.h"

#include "core/string.h"
#include "graphics/surface.h"

namespace {

bool is_32_bit(const Surface& s) {
  return s.class_pixel_type() == pixel_type::kXrgb32 || s.class_pixel_type() == pixel_type::kXrgb32Alt;
}

}  // namespace

// Truncation can bring a side of a very thin source down to 0; box_downscale then does nothing.
void fit_size(int sw, int sh, int* w, int* h, int bw, int bh) {
  if (!w || !h) return;
  int cw = sw;
  int ch = sh;
  if (sw <= bw && sh <= bh) {
    *w = cw;
    *h = ch;
    return;
  }
  auto fit_height = [&] {
    if (ch > bh) {
      cw = static_cast<int>(cw * (static_cast<double>(bh) / ch));
      ch = bh;
    }
  };
  auto fit_width = [&] {
    if (cw > bw) {
      ch = static_cast<int>(ch * (static_cast<double>(bw) / cw));
      cw = bw;
    }
  };
  // The second step matters when the first leaves the other side too long. In a 640 x 480 box,
  // 1000 x 901 becomes 640 x 576 by width, then 533 x 480 by height.
  if (sw < sh) {
    fit_height();
    fit_width();
  } else {
    fit_width();
    fit_height();
  }
  *w = cw;
  *h = ch;
}

void box_downscale(int w, int h, Surface* src, Surface* dst) {
  if (!src || !dst || w < 1 || h < 1) return;
  if (!is_32_bit(*src) || !is_32_bit(*dst) || src->width() < 1 || src->height() < 1) return;
  // Leaves room for the + 7 below: 0x7FFFFFF8 + 7 is exactly the largest int.
  if (w > 0x7FFFFFF8) return;
  w = (w + 7) / 8 * 8;
  // src and dst must be different surfaces, because create() replaces the old pixels before the
  // source is read.
  if (dst->create(w, h) != status::kOk) return;
  const auto* in = static_cast<const u32*>(src->lock());
  if (!in) return;
  auto* out = static_cast<u32*>(dst->lock());
  if (!out) {
    src->unlock();
    return;
  }
  const int sw = src->width();
  const int sh = src->height();
  const std::size_t src_pitch = static_cast<std::size_t>(src->pitch());
  const std::size_t dst_pitch = static_cast<std::size_t>(dst->pitch());
  const u64 count = static_cast<u64>(sw) * static_cast<u64>(sh);
  const float rx = static_cast<float>(sw) / static_cast<float>(w);
  const float ry = static_cast<float>(sh) / static_cast<float>(h);
  // Boxes are truncated but their starts follow the full ratio, so some source columns are
  // skipped. From 2000 to 640 the ratio is 3.125 and the box 3: column 7 averages 21 to 23, column
  // 8 starts at 25.
  const int bx = rx < 1.0f ? 1 : static_cast<int>(rx);
  const int by = ry < 1.0f ? 1 : static_cast<int>(ry);
  const u32 area = static_cast<u32>(bx) * static_cast<u32>(by);
  for (int i = 0; i < h; ++i) {
    const u64 top = static_cast<u64>(static_cast<float>(i) * ry);
    for (int j = 0; j < w; ++j) {
      const u64 left = static_cast<u64>(static_cast<float>(j) * rx);
      u64 r = 0, g = 0, b = 0;
      for (int y = 0; y < by; ++y) {
        for (int x = 0; x < bx; ++x) {
          // The box is addressed in the width-packed picture, so a box that runs off the right
          // edge continues on the next row; off the end is white.
          const u64 index = (top + y) * static_cast<u64>(sw) + left + x;
          u32 p = 0xFFFFFFu;
          if (index < count) {
            // The packed index is split back into row and column because real rows lie src_pitch
            // apart.
            const std::size_t row = static_cast<std::size_t>(index / static_cast<u64>(sw));
            const std::size_t col = static_cast<std::size_t>(index % static_cast<u64>(sw));
            p = in[row * src_pitch + col];
          }
          r += (p >> 16) & 0xFF;
          g += (p >> 8) & 0xFF;
          b += p & 0xFF;
        }
      }
      out[static_cast<std::size_t>(i) * dst_pitch + static_cast<std::size_t>(j)] =
          static_cast<u32>(r / area) << 16 | static_cast<u32>(g / area) << 8 | static_cast<u32>(b / area);
    }
  }
  dst->unlock();
  src->unlock();
}

void make_thumbnail(Surface* src, Surface* dst, int bw, int bh) {
  if (!src || !dst) return;
  int w = 0;
  int h = 0;
  fit_size(src->width(), src->height(), &w, &h, bw, bh);
  box_downscale(w, h, src, dst);
}

bool thumbnail_part_name(int slot, String* out) {
  if (!out) return false;
  out->assign("");
  if (slot < 0 || slot >= kThumbnailSlots) return false;
  const char digits[3] = {static_cast<char>('0' + slot / 10), static_cast<char>('0' + slot % 10), 0};
  out->assign("p_SaveThumb");
  out->append(digits);
  // Eleven letters and two digits make 13; a shorter name means an assign or append fell short.
  return out->length() == 13;
}
