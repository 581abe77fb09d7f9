// Fixtures shared by the codec and thumbnail tests: started display devices, surfaces filled from
// word tables, memory streams from byte vectors, hand-built BMP files.
#pragma once
#include <cstring>
#include <memory>
#include <vector>

#include "core/file.h"
#include "graphics/display_device.h"
#include "graphics/surface.h"
#include "graphics/surface_test_support.h"

namespace codec_test {

// A started device: the 32-bit one, or the 16-bit one on a 16-bit desktop (pixel type 2) or,
// with depth 24, the 16-bit one whose own type is 32-bit while its surfaces stay RGB555.
inline std::unique_ptr<DisplayDevice> started_device(bool sixteen_bit, int depth = 0) {
  std::unique_ptr<DisplayDevice> d;
  if (sixteen_bit) d = std::make_unique<DisplayDevice16>();
  else d = std::make_unique<DisplayDevice32>();
  const DisplayDescriptor desc = surface_test::descriptor(16, 16, depth ? depth : (sixteen_bit ? 16 : 24), 0);
  if (d->init(&desc) != status::kOk) return nullptr;
  return d;
}

inline void load_stream(MemoryFile& f, const std::vector<u8>& bytes) {
  f.free();
  if (bytes.empty()) return;
  f.alloc(static_cast<u32>(bytes.size()));
  std::memcpy(f.data(), bytes.data(), bytes.size());
  f.seek(0);
}

// The surface's pixels row by row (width words each, the pitch skipped).
inline std::vector<u32> words32(Surface& s) {
  std::vector<u32> out;
  const auto* p = static_cast<const u32*>(s.lock());
  if (!p) return out;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) out.push_back(p[static_cast<std::size_t>(y) * s.pitch() + x]);
  }
  s.unlock();
  return out;
}

inline std::vector<u16> words16(Surface& s) {
  std::vector<u16> out;
  const auto* p = static_cast<const u16*>(s.lock());
  if (!p) return out;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) out.push_back(p[static_cast<std::size_t>(y) * s.pitch() + x]);
  }
  s.unlock();
  return out;
}

// Sizes the surface and stores `words` (width x height, row by row) at its pitch.
inline bool fill32(Surface& s, int width, int height, const std::vector<u32>& words) {
  if (s.create(width, height) != status::kOk) return false;
  auto* p = static_cast<u32*>(s.lock());
  if (!p) return false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p[static_cast<std::size_t>(y) * s.pitch() + x] = words[static_cast<std::size_t>(y) * width + x];
  }
  s.unlock();
  return true;
}

inline void put_le(std::vector<u8>& v, std::size_t at, u32 value, int bytes) {
  if (at + static_cast<std::size_t>(bytes) > v.size()) return;
  for (int i = 0; i < bytes; ++i) v[at + i] = static_cast<u8>(value >> (8 * i));
}

// A BMP of `bits` (16: RGB555 words; 24: 0x00RRGGBB words written as B, G, R) holding the
// top-down picture `words` of width x rows. Negative `height_field` stores it top-down.
struct BmpSpec {
  int bits = 24;
  int width = 1;
  int rows = 1;
  bool top_down = false;
  bool padded = true;
  bool pad_last_row = true;
  u32 compression = 0;
  u32 header_size = 40;
};

inline std::vector<u8> make_bmp(const BmpSpec& spec, const std::vector<u32>& words) {
  const std::size_t packed = static_cast<std::size_t>(spec.width) * (spec.bits / 8);
  const std::size_t stride = spec.padded ? (packed + 3) / 4 * 4 : packed;
  std::vector<u8> pixels;
  for (int i = 0; i < spec.rows; ++i) {
    const int y = spec.top_down ? i : spec.rows - 1 - i;
    std::vector<u8> row(stride, 0xEE);  // padding that is not zero must not show
    for (int x = 0; x < spec.width; ++x) {
      const u32 w = words[static_cast<std::size_t>(y) * spec.width + x];
      if (spec.bits == 16) {
        row[x * 2] = static_cast<u8>(w);
        row[x * 2 + 1] = static_cast<u8>(w >> 8);
      } else {
        row[x * 3] = static_cast<u8>(w);
        row[x * 3 + 1] = static_cast<u8>(w >> 8);
        row[x * 3 + 2] = static_cast<u8>(w >> 16);
      }
    }
    if (i == spec.rows - 1 && !spec.pad_last_row) row.resize(packed);
    pixels.insert(pixels.end(), row.begin(), row.end());
  }
  std::vector<u8> f(54 + pixels.size(), 0);
  f[0] = 'B';
  f[1] = 'M';
  put_le(f, 2, static_cast<u32>(54 + pixels.size()), 4);
  put_le(f, 10, 54, 4);
  put_le(f, 14, spec.header_size, 4);
  put_le(f, 18, static_cast<u32>(spec.width), 4);
  put_le(f, 22, static_cast<u32>(spec.top_down ? -spec.rows : spec.rows), 4);
  put_le(f, 26, 1, 2);
  put_le(f, 28, static_cast<u32>(spec.bits), 2);
  put_le(f, 30, spec.compression, 4);
  if (!pixels.empty()) std::memcpy(f.data() + 54, pixels.data(), pixels.size());
  return f;
}

}  // namespace codec_test
