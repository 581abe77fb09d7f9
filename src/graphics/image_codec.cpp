#include "graphics/image_codec.h"

#include <algorithm>
#include <cstring>

#include "core/file.h"
#include "core/heap.h"
#include "core/string.h"
#include "graphics/display_device.h"
#include "graphics/png_stream.h"
#include "graphics/surface.h"

// Column parity and row phase pick the output positions that round up; with f eighths (quarters)
// to spare, the first f - 1 entries are used, so 255 (f = 0) never rounds past 31 (63).
const DitherTables g_dither_tables = {
    {0, 0, 1, 1, 0, 0, 1},
    {0, 2, 1, 3, 1, 3, 0},
    {0, 1, 0},
    {0, 1, 1},
};

namespace {

constexpr u8 kMagic[KzxCodec::kMagicSize] = {'K', 'Z', 'H', 'X'};
constexpr u8 kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// The big-endian chunk length 13 followed by the chunk type. An IHDR chunk has these same eight
// bytes in every PNG, which is why the container can leave them out.
constexpr u8 kIhdrFrame[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
constexpr u8 kIdatType[4] = {'I', 'D', 'A', 'T'};
constexpr u8 kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// BMP headers: a 14-byte file header and the 40 bytes of the information header that are read.
constexpr std::size_t kBmpHeaderBytes = 54;
constexpr int kBiRgb = 0;
constexpr int kBiBitfields = 3;
// RGB555 channel masks; bit-field files with other masks are not read.
constexpr u32 kMask555[3] = {0x7C00, 0x03E0, 0x001F};
// 54 header bytes plus three 4-byte masks: 66, the lowest pixel offset that leaves room for masks
// after a 40-byte information header.
constexpr std::size_t kBmpMasksEnd = kBmpHeaderBytes + 12;

// Deflate cannot inflate more than 1032 bytes out of one byte (a 258-byte match in two bits); a
// stream whose image needs more than that of the data present is truncated, whatever it claims.
constexpr u64 kDeflateMaxRatio = 1032;
// Headroom for small pictures: up to 65536 raw bytes pass the size test whatever the file length.
// A 100 x 100 picture needs 100 * 401 = 40100, so it is left to the PNG reader to judge.
constexpr u64 kDeflateSlack = 65536;

// Assembling the value byte by byte makes it independent of the host's byte order and of
// alignment; BMP header fields lie on odd 2-byte boundaries.
u32 le16(const u8* p) { return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8; }
u32 le32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

// Returns raw memory on which no constructor runs, so it suits only plain types. The product is
// not checked for overflow: callers pass fixed counts or sizes already limited by the picture
// checks. Every result must be tested for null and go back through heap::release.
template <class T>
T* alloc_table(std::size_t count) {
  return static_cast<T*>(heap::alloc(count * sizeof(T)));
}

u16 load_u16(const u8* p) { return static_cast<u16>(le16(p)); }

// Converts min(rows) rows of min(widths) pixels, each pixel of the top-down picture read by
// `read` (given the pixel's bytes) and written by `write` (given x and y of the output).
template <class Dst, class Pixel>
void convert_bmp_rows(Dst* dst, int dst_row_length, int dst_rows, const BmpLayout& src, Pixel pixel) {
  const int rows = std::min(dst_rows, src.height);
  const int cols = std::min(dst_row_length, src.width);
  const int bytes = src.bits / 8;
  for (int y = 0; y < rows; ++y) {
    const u8* in = src.top_row + src.step * y;
    Dst* out = dst + static_cast<std::ptrdiff_t>(y) * dst_row_length;
    for (int x = 0; x < cols; ++x) out[x] = pixel(in + static_cast<std::ptrdiff_t>(x) * bytes, x, y);
  }
}

u16 word_555_to_565(u32 w) { return static_cast<u16>(((w >> 5) << 6) | ((w >> 4) & 0x20) | (w & 0x1F)); }

}  // namespace

// --- ImageCodec ----------------------------------------------------------------------------

ImageCodec::~ImageCodec() {
  // The codec owns all six tables, so a pointer obtained from lut_555() must not outlive it.
  heap::release(lut_555_);
  heap::release(lut_555_opaque_);
  heap::release(value_5_);
  heap::release(value_6_);
  heap::release(threshold_5_);
  heap::release(threshold_6_);
}

namespace {
u32 expand_555(u32 i) {
  const u32 r = (i >> 10) & 0x1F;
  const u32 g = (i >> 5) & 0x1F;
  const u32 b = i & 0x1F;
  // Repeating the top three bits in the low ones spreads 0..31 over the full 0..255: 31 gives 248
  // | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0. A plain shift would leave white at 248.
  auto widen = [](u32 c) { return (c << 3) | (c >> 2); };
  return widen(r) << 16 | widen(g) << 8 | widen(b);
}
}  // namespace

// Builds the table once; later calls return at once. One entry per 15-bit word makes 32768, so an
// index must have bit 15 masked off. After a failed allocation the pointer is still null and the
// next call tries again.
bool ImageCodec::build_lut_555() {
  if (lut_555_) return true;
  lut_555_ = alloc_table<u32>(32768);
  if (!lut_555_) return false;
  for (u32 i = 0; i < 32768; ++i) lut_555_[i] = expand_555(i);
  return true;
}

// A separate table with the top byte set to 0xFF, for targets that read that byte as alpha. The
// entries of lut_555_ keep it 0.
bool ImageCodec::build_lut_555_opaque() {
  if (lut_555_opaque_) return true;
  lut_555_opaque_ = alloc_table<u32>(32768);
  if (!lut_555_opaque_) return false;
  for (u32 i = 0; i < 32768; ++i) lut_555_opaque_[i] = expand_555(i) | 0xFF000000u;
  return true;
}

// The tables are filled only once both exist. If one allocation fails, the other is kept but not
// filled, and the early return cannot mistake it for a finished table because it requires both
// pointers. A later call allocates just the missing one.
bool ImageCodec::build_dither_555() {
  if (value_5_ && threshold_5_) return true;
  if (!value_5_) value_5_ = alloc_table<u16>(256);
  if (!threshold_5_) threshold_5_ = alloc_table<u16>(256);
  if (!value_5_ || !threshold_5_) return false;
  for (int v = 0; v < 256; ++v) {
    // The first table holds the 5-bit level rounded down, the second the same level in eighths
    // (248 = 31 * 8). For v = 128 they hold 15 and 124, and 124 - 8 * 15 = 4 eighths are left for
    // dither_5 to spread.
    value_5_[v] = static_cast<u16>(31 * v / 255);
    threshold_5_[v] = static_cast<u16>(248 * v / 255);
  }
  return true;
}

bool ImageCodec::build_dither_565() {
  if (!build_dither_555()) return false;  // red and blue stay 5-bit
  if (value_6_ && threshold_6_) return true;
  if (!value_6_) value_6_ = alloc_table<u16>(256);
  if (!threshold_6_) threshold_6_ = alloc_table<u16>(256);
  if (!value_6_ || !threshold_6_) return false;
  for (int v = 0; v < 256; ++v) {
    // Same scheme with 63 levels in quarters (252 = 63 * 4): v = 128 gives 31 and 126, which
    // leaves 126 - 124 = 2 quarters.
    value_6_[v] = static_cast<u16>(63 * v / 255);
    threshold_6_[v] = static_cast<u16>(252 * v / 255);
  }
  return true;
}

// Ordered dithering of one 8-bit channel to 5 bits: the level is rounded up at a share of the
// positions that grows with the remainder. v must be 0..255 and build_dither_555 must have
// succeeded, as neither is checked here. The result depends only on v, x and y, so decoding a
// picture again gives the same pixels.
int ImageCodec::dither_5(int v, int x, int y) const {
  const int q = value_5_[v];
  const int f = threshold_5_[v] - 8 * q;
  const int col = x & 1;
  // Shifting the phase by two rows in every second pair of columns makes the pattern repeat over 4
  // x 4 pixels and keeps the raised pixels from lining up in rows.
  const int phase = (y + (x & 2)) & 3;
  // For v = 128, f is 4, so entries 0 to 2 apply: even columns at phases 0 and 2, odd columns at
  // phase 1. Those pixels get 16 and the others 15, which is three of the eight column and phase
  // pairs. With f of 0 or 1 no pixel is raised.
  for (int k = 0; k + 1 < f; ++k) {
    if (col == g_dither_tables.col_parity_5[k] && phase == g_dither_tables.row_phase_5[k]) return q + 1;
  }
  return q;
}

int ImageCodec::dither_6(int v, int x, int y) const {
  const int q = value_6_[v];
  const int f = threshold_6_[v] - 4 * q;
  const int col = x & 1;
  const int row = y & 1;
  // f is at most 3, so at most two of the four positions in a 2 x 2 block are raised. For v = 128,
  // f is 2 and only even columns on even rows get 32; the other three pixels stay at 31.
  for (int k = 0; k + 1 < f; ++k) {
    if (col == g_dither_tables.col_parity_6[k] && row == g_dither_tables.row_parity_6[k]) return q + 1;
  }
  return q;
}

// Both buffers are taken as packed, width * height pixels with no gap between rows, so a surface
// whose pitch differs from its width cannot be passed whole. A zero width or height converts
// nothing and succeeds.
StatusCode ImageCodec::convert_555_to_32(u32* dst, const u16* src, int width, int height) {
  if (!dst || !src) return status::kMissingArgument;
  if (width < 0 || height < 0) return status::kBadArgument;
  if (!build_lut_555()) return status::kOutOfMemory;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < n; ++i) dst[i] = lut_555_[src[i] & 0x7FFF];
  return status::kOk;
}

StatusCode ImageCodec::convert_555_to_32_opaque(u32* dst, const u16* src, int width, int height) {
  if (!dst || !src) return status::kMissingArgument;
  if (width < 0 || height < 0) return status::kBadArgument;
  if (!build_lut_555_opaque()) return status::kOutOfMemory;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The mask keeps the index inside the 32768 entries when bit 15 of a source word is set.
  for (std::size_t i = 0; i < n; ++i) dst[i] = lut_555_opaque_[src[i] & 0x7FFF];
  return status::kOk;
}

// --- BmpCodec ------------------------------------------------------------------------------

StatusCode BmpCodec::parse(const u8* data, std::size_t size, BmpLayout* out) {
  // *out is written only on success. Its row pointer refers into `data`, so the file buffer has to
  // stay alive and unmoved until the rows are converted.
  if (!out) return status::kMissingArgument;
  if (!data || size < 2 || data[0] != 'B' || data[1] != 'M') return status::kNotBmp;
  if (size < kBmpHeaderBytes) return status::kEndOfData;
  const u32 offset = le32(data + 10);
  const u32 header_size = le32(data + 14);
  // Read as signed, so a top-down file with its negative height fails the range test below instead
  // of appearing as a huge picture.
  const i64 width = static_cast<i32>(le32(data + 18));
  const i64 height = static_cast<i32>(le32(data + 22));
  const int bits = static_cast<int>(le16(data + 28));
  const u32 compression = le32(data + 30);
  if (bits != 16 && bits != 24) return status::kBadBmpDepth;
  // Headers shorter than 40 bytes (the OS/2 form) keep their sizes elsewhere.
  if (header_size < 40) return status::kBadBmpDepth;

  if (compression == kBiBitfields && bits == 16) {
    // The masks follow the 40-byte header (or are its next fields in the longer headers); a file
    // whose pixels start right after 54 bytes has none and is taken as RGB555.
    if (header_size >= 52 || offset >= kBmpMasksEnd) {
      if (size < kBmpMasksEnd) return status::kEndOfData;
      for (int i = 0; i < 3; ++i) {
        if (le32(data + kBmpHeaderBytes + 4 * i) != kMask555[i]) return status::kBadBmpDepth;
      }
    }
  } else if (compression != kBiRgb) {
    return status::kBadBmpDepth;
  }

  // Width and height must be positive: rows are stored bottom-up, as the game's pictures are.
  const i64 rows = height;
  if (width < 1 || width > kMaxImageSide || rows < 1 || rows > kMaxImageSide) return status::kBadArgument;
  // Each side can be within its limit while the area is not, so the product is tested as well, in
  // 64 bits so that it cannot wrap.
  if (static_cast<u64>(width) * static_cast<u64>(rows) > kMaxImagePixels) return status::kBadArgument;

  // BMP rows are normally padded to a multiple of four bytes: a 3-pixel row of 24 bits is 9 bytes
  // packed and 12 padded.
  const u64 packed = static_cast<u64>(width) * static_cast<u64>(bits / 8);
  const u64 padded = (packed + 3) & ~u64{3};
  // Must come before the subtraction: with an offset beyond the end, the unsigned difference would
  // wrap and every later length test would pass.
  if (offset > size) return status::kEndOfData;
  const u64 present = size - offset;
  // The last row may lack its padding; a file without any padding is the packed layout.
  u64 stride = 0;
  // Padded is tried first because it needs more data. For 3 x 2 pixels at 24 bits it takes 12 + 9
  // = 21 bytes and packed takes 18, so 20 bytes are read as packed and 17 are refused. When packed
  // and padded are equal, both tests ask for the same amount.
  if (present >= padded * static_cast<u64>(rows - 1) + packed) {
    stride = padded;
  } else if (present >= packed * static_cast<u64>(rows)) {
    stride = packed;
  } else {
    return status::kEndOfData;
  }

  out->width = static_cast<int>(width);
  out->height = static_cast<int>(rows);
  out->bits = bits;
  const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(stride);
  const u8* first = data + offset;
  // The file's last row is the top of the picture, so the walk starts there with a negative step.
  // With 3 rows of 12 bytes, top_row is 24 bytes into the pixels and row 2 is back at byte 0.
  out->top_row = first + step * static_cast<std::ptrdiff_t>(rows - 1);
  out->step = -step;
  return status::kOk;
}

StatusCode BmpCodec::convert_rows(PixelType type, void* dst, int dst_row_length, int dst_rows,
                                  const BmpLayout& src) {
  if (!dst || !src.top_row) return status::kMissingArgument;
  if (dst_row_length < 0 || dst_rows < 0) return status::kBadArgument;
  const bool wide = type == pixel_type::kXrgb32 || type == pixel_type::kXrgb32Alt;
  if (src.bits == 16) {
    if (type == pixel_type::kRgb555)
      return rows_16_to_555(static_cast<u16*>(dst), dst_row_length, dst_rows, src);
    if (type == pixel_type::kRgb565)
      return rows_16_to_565(static_cast<u16*>(dst), dst_row_length, dst_rows, src);
    if (wide) return rows_16_to_32(static_cast<u32*>(dst), dst_row_length, dst_rows, src);
  } else if (src.bits == 24) {
    if (type == pixel_type::kRgb555)
      return rows_24_to_555(static_cast<u16*>(dst), dst_row_length, dst_rows, src);
    if (type == pixel_type::kRgb565)
      return rows_24_to_565(static_cast<u16*>(dst), dst_row_length, dst_rows, src);
    if (wide) return rows_24_to_32(static_cast<u32*>(dst), dst_row_length, dst_rows, src);
  }
  return status::kBadBmpDepth;
}

StatusCode BmpCodec::rows_16_to_555(u16* dst, int dst_row_length, int dst_rows, const BmpLayout& src) {
  // Bit 15 is not part of an RGB555 pixel; the 16-bit drawing code indexes tables by the word.
  convert_bmp_rows(dst, dst_row_length, dst_rows, src,
                   [](const u8* p, int, int) { return static_cast<u16>(load_u16(p) & 0x7FFF); });
  return status::kOk;
}

StatusCode BmpCodec::rows_16_to_565(u16* dst, int dst_row_length, int dst_rows, const BmpLayout& src) {
  convert_bmp_rows(dst, dst_row_length, dst_rows, src,
                   [](const u8* p, int, int) { return word_555_to_565(load_u16(p)); });
  return status::kOk;
}

StatusCode BmpCodec::rows_16_to_32(u32* dst, int dst_row_length, int dst_rows, const BmpLayout& src) {
  // The table must exist before the lambda copies its pointer, since the per-pixel code does not
  // test for null.
  if (!build_lut_555()) return status::kOutOfMemory;
  const u32* lut = lut_555();
  convert_bmp_rows(dst, dst_row_length, dst_rows, src,
                   [lut](const u8* p, int, int) { return lut[load_u16(p) & 0x7FFF]; });
  return status::kOk;
}

StatusCode BmpCodec::rows_24_to_555(u16* dst, int dst_row_length, int dst_rows, const BmpLayout& src) {
  if (!build_dither_555()) return status::kOutOfMemory;
  convert_bmp_rows(dst, dst_row_length, dst_rows, src, [this](const u8* p, int x, int y) {
    // BMP stores blue, green, red, so p[2] goes into the top field. All three channels use the
    // same position, so a grey pixel is raised in all of them or in none and gains no tint.
    return static_cast<u16>(dither_5(p[2], x, y) << 10 | dither_5(p[1], x, y) << 5 | dither_5(p[0], x, y));
  });
  return status::kOk;
}

StatusCode BmpCodec::rows_24_to_565(u16* dst, int dst_row_length, int dst_rows, const BmpLayout& src) {
  if (!build_dither_565()) return status::kOutOfMemory;
  convert_bmp_rows(dst, dst_row_length, dst_rows, src, [this](const u8* p, int x, int y) {
    return static_cast<u16>(dither_5(p[2], x, y) << 11 | dither_6(p[1], x, y) << 5 | dither_5(p[0], x, y));
  });
  return status::kOk;
}

StatusCode BmpCodec::rows_24_to_32(u32* dst, int dst_row_length, int dst_rows, const BmpLayout& src) {
  convert_bmp_rows(dst, dst_row_length, dst_rows, src, [](const u8* p, int, int) {
    // The bytes 10 20 30 (hex) become 0x00302010; the top byte stays 0. No table is involved, so
    // this converter cannot run out of memory.
    return static_cast<u32>(p[2]) << 16 | static_cast<u32>(p[1]) << 8 | p[0];
  });
  return status::kOk;
}

namespace {

// The device's type when its pixels have the surface's size; otherwise the surface's own.
PixelType bmp_target_type(const Surface& surface) {
  const PixelType device_type = surface.device()->pixel_type();
  const PixelType own = surface.class_pixel_type();
  // Sizes are compared, not types, because convert_rows writes through a pointer of the chosen
  // width. An RGB565 device with an RGB555 surface takes the device's type, both being two bytes.
  // A 32-bit surface on a 16-bit device keeps its own, or its rows would be filled with half-width
  // pixels.
  if (pixel_type::bytes_per_pixel(device_type) == pixel_type::bytes_per_pixel(own)) return device_type;
  return own;
}

}  // namespace

StatusCode BmpCodec::decode(Surface* surface, MemoryFile* stream) {
  if (!surface || !stream) return status::kMissingArgument;
  stream->seek(0);
  if (!surface->device()) return status::kMissingArgument;
  BmpLayout layout;
  // Parsing comes before create, so a file that is refused leaves the surface as it was.
  StatusCode st = parse(stream->data(), stream->buffer_size(), &layout);
  if (st != status::kOk) return st;
  const PixelType type = bmp_target_type(*surface);
  st = surface->create(layout.width, layout.height);
  if (st != status::kOk) return st;
  void* pixels = surface->lock();
  if (!pixels) return surface->last_status();
  // pitch() is passed as a count of pixels, the unit convert_rows expects.
  st = convert_rows(type, pixels, surface->pitch(), surface->height(), layout);
  // The unlock runs even when the conversion failed, so the surface is never left locked; the
  // conversion's error is then reported ahead of the unlock's.
  const StatusCode unlocked = surface->unlock();
  return st != status::kOk ? st : unlocked;
}

StatusCode BmpCodec::load_file(Surface* surface, const char* path) {
  if (!surface || !path) return status::kMissingArgument;
  MemoryFile file;
  const StatusCode st = file.load_file(path, 0);
  if (st != status::kOk) return st;
  return decode(surface, &file);  // through the slot: a KzxCodec reads its container too
}

StatusCode BmpCodec::decode_to_buffer(void* pixels, PixelType type, int row_length, int rows,
                                      MemoryFile* stream) {
  // Needs no surface or device: the caller names the pixel type and must supply row_length * rows
  // pixels of that size. Like decode, it parses from the start of the buffer whatever the stream
  // position is.
  if (!pixels || !stream) return status::kMissingArgument;
  if (!pixel_type::valid(type) || row_length < 0 || rows < 0) return status::kBadArgument;
  BmpLayout layout;
  const StatusCode st = parse(stream->data(), stream->buffer_size(), &layout);
  if (st != status::kOk) return st;
  return convert_rows(type, pixels, row_length, rows, layout);
}

StatusCode BmpCodec::load_to_buffer(void* pixels, PixelType type, int row_length, int rows,
                                    const char* path) {
  if (!pixels || !path) return status::kMissingArgument;
  MemoryFile file;
  const StatusCode st = file.load_file(path, 0);
  if (st != status::kOk) return st;
  return decode_to_buffer(pixels, type, row_length, rows, &file);
}

// BMP is read only. Both writers answer kNotSupported without looking at their arguments; KzxCodec
// has its own versions that do write.
StatusCode BmpCodec::encode(MemoryFile*, Surface*) { return status::kNotSupported; }
StatusCode BmpCodec::save_file(const char*, Surface*) { return status::kNotSupported; }

StatusCode BmpCodec::read_size(int* width, int* height, MemoryFile* stream) {
  if (!stream) return status::kMissingArgument;
  // Unlike decode, this looks for the header at the current stream position, and leaves that
  // position unchanged.
  const u32 at = stream->tell();
  const u32 size = stream->buffer_size();
  const u8* data = stream->data();
  if (!data || at >= size) return status::kNotBmp;
  const u8* p = data + at;
  const u32 left = size - at;
  if (left < 2 || p[0] != 'B' || p[1] != 'M') return status::kNotBmp;
  if (left < kBmpHeaderBytes) return status::kEndOfData;
  const i64 h = static_cast<i32>(le32(p + 22));
  // Either output may be null. The limits of parse are not applied, so getting a size does not
  // mean that the picture can be decoded.
  if (width) *width = static_cast<i32>(le32(p + 18));
  // A top-down height is reported as positive: -480 gives 480. The negation is done in 64 bits,
  // and the one value whose opposite does not fit an int is reported as INT32_MAX.
  if (height) *height = static_cast<int>(h < 0 ? (h == INT32_MIN ? INT32_MAX : -h) : h);
  return status::kOk;
}

StatusCode BmpCodec::read_size_file(int* width, int* height, const char* path) {
  if (!path) return status::kMissingArgument;
  MemoryFile file;
  const StatusCode st = file.load_file(path, 0);
  if (st != status::kOk) return st;
  return read_size(width, height, &file);
}

// --- KzxCodec ------------------------------------------------------------------------------

StatusCode KzxCodec::load_file(Surface* surface, const char* path) {
  if (!surface || !path) return status::kMissingArgument;
  MemoryFile file;
  const StatusCode st = file.load_file(path, 0);
  if (st != status::kOk) return st;
  return decode(surface, &file);
}

StatusCode KzxCodec::rebuild_png(const u8* data, std::size_t size, MemoryFile* png) {
  if (!data || !png) return status::kMissingArgument;
  if (size < kMinContainerSize) return status::kEndOfData;
  const u64 total = static_cast<u64>(size) + kDroppedBytes;
  if (total > 0xFFFFFFFFu) return status::kBadArgument;
  StatusCode st = png->alloc(static_cast<u32>(total));
  if (st != status::kOk) return st;
  u8* out = png->data();
  auto put = [&out](const void* bytes, std::size_t n) {
    std::memcpy(out, bytes, n);
    out += n;
  };
  put(kPngSignature, sizeof kPngSignature);
  put(kIhdrFrame, sizeof kIhdrFrame);
  put(data + 4, 17);  // IHDR data and CRC
  put(data + 21, 4);  // the first IDAT's length
  put(kIdatType, sizeof kIdatType);
  put(data + 25, size - 26);  // everything up to the trailing byte
  put(kIend, sizeof kIend);
  png->seek(0);
  return status::kOk;
}

StatusCode KzxCodec::make_container(const u8* png, std::size_t size, MemoryFile* container) {
  if (!png || !container) return status::kMissingArgument;
  // Signature, IHDR chunk, an IDAT chunk without data and IEND: 57 bytes. Testing this first keeps
  // the subtraction from wrapping and all the compared offsets inside the buffer.
  constexpr std::size_t kMinPng = 8 + 25 + 12 + 12;
  if (size < kMinPng || size - kDroppedBytes > 0xFFFFFFFFu) return status::kPngFailed;
  // Everything about to be dropped must have its expected value, or rebuild_png could not restore
  // it. The first IDAT has to follow IHDR directly, so a PNG with another chunk between them is
  // refused. Chunks between that IDAT and IEND are kept as they are.
  if (std::memcmp(png, kPngSignature, 8) != 0 || std::memcmp(png + 8, kIhdrFrame, 8) != 0 ||
      std::memcmp(png + 37, kIdatType, 4) != 0 || std::memcmp(png + size - 12, kIend, 12) != 0) {
    return status::kPngFailed;
  }
  const StatusCode st = container->alloc(static_cast<u32>(size - kDroppedBytes));
  if (st != status::kOk) return st;
  u8* out = container->data();
  std::memcpy(out, kMagic, 4);
  std::memcpy(out + 4, png + 16, 21);
  // Runs from the IDAT data to one byte past the last chunk before IEND. That extra byte is the
  // first 0 of IEND's length and becomes the trailing byte that rebuild_png leaves out. In all, 25
  // + (size - 52) = size - 27 bytes are written.
  std::memcpy(out + 25, png + 41, size - 52);
  container->seek(0);
  return status::kOk;
}

StatusCode KzxCodec::decode(Surface* surface, MemoryFile* stream) {
  if (!surface || !stream) return status::kMissingArgument;
  stream->seek(0);
  const u8* data = stream->data();
  const std::size_t size = stream->buffer_size();
  if (!data || size < kMagicSize || std::memcmp(data, kMagic, kMagicSize) != 0) {
    return BmpCodec::decode(surface, stream);
  }

  MemoryFile png;
  StatusCode st = rebuild_png(data, size, &png);
  if (st != status::kOk) return st;
  png_stream::Reader reader;
  st = reader.open(png.data(), png.buffer_size(), png_stream::Reader::Mode::exact,
                   png_stream::Reader::kMaxSide);
  if (st != status::kOk) return st;
  const png_stream::Header& h = reader.header();
  if (h.bit_depth != 8 || h.colour_type != 6 || h.interlace != 0) return status::kUnsupportedPixelType;
  if (h.width < 1 || h.height < 1 || h.width > static_cast<u32>(kMaxImageSide) ||
      h.height > static_cast<u32>(kMaxImageSide) || static_cast<u64>(h.width) * h.height > kMaxImagePixels) {
    return status::kBadArgument;
  }
  const u64 raw = static_cast<u64>(h.height) * (static_cast<u64>(h.width) * 4 + 1);
  if (raw > static_cast<u64>(size) * kDeflateMaxRatio + kDeflateSlack) return status::kEndOfData;

  const int width = static_cast<int>(h.width);
  const int height = static_cast<int>(h.height);
  st = surface->create(width, height);
  if (st != status::kOk) return st;
  const PixelType type = surface->pixel_type();
  const bool wide = type == pixel_type::kXrgb32 || type == pixel_type::kXrgb32Alt;
  const bool narrow = type == pixel_type::kRgb555 || type == pixel_type::kRgb565;
  if (!wide && !narrow) return status::kUnsupportedPixelType;

  u8** rows = alloc_table<u8*>(static_cast<std::size_t>(height));
  if (!rows) return status::kOutOfMemory;
  if (wide) {
    auto* pixels = static_cast<u8*>(surface->lock());
    if (!pixels) {
      heap::release(rows);
      return surface->last_status();
    }
    const std::size_t pitch_bytes = static_cast<std::size_t>(surface->pitch()) * 4;
    for (int i = 0; i < height; ++i) rows[i] = pixels + pitch_bytes * static_cast<std::size_t>(i);
    st = reader.read_rows(rows);
    heap::release(rows);
    const StatusCode unlocked = surface->unlock();
    return st != status::kOk ? st : unlocked;
  }

  // The staging rows receive each pixel's bytes in memory order, so they read back as words.
  u32* staging = alloc_table<u32>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (!staging) {
    heap::release(rows);
    return status::kOutOfMemory;
  }
  for (int i = 0; i < height; ++i) {
    rows[i] = reinterpret_cast<u8*>(staging + static_cast<std::size_t>(width) * static_cast<std::size_t>(i));
  }
  st = reader.read_rows(rows);
  heap::release(rows);
  if (st == status::kOk) {
    auto* pixels = static_cast<u16*>(surface->lock());
    if (!pixels) {
      st = surface->last_status();
    } else {
      st = type == pixel_type::kRgb555
               ? rows_32_to_555(pixels, surface->pitch(), height, staging, width, height)
               : rows_32_to_565(pixels, surface->pitch(), height, staging, width, height);
      const StatusCode unlocked = surface->unlock();
      if (st == status::kOk) st = unlocked;
    }
  }
  heap::release(staging);
  return st;
}

StatusCode KzxCodec::encode(MemoryFile* stream, Surface* surface) {
  if (!stream || !surface) return status::kMissingArgument;
  if (surface->flags() == 0) return status::kNotFound;
  const PixelType type = surface->pixel_type();
  if (type != pixel_type::kXrgb32 && type != pixel_type::kXrgb32Alt) return status::kUnsupportedPixelType;
  const int width = surface->width();
  const int height = surface->height();

  const u8** rows = alloc_table<const u8*>(static_cast<std::size_t>(height));
  if (!rows) return status::kOutOfMemory;
  const auto* pixels = static_cast<const u8*>(surface->lock());
  if (!pixels) {
    heap::release(rows);
    return surface->last_status();
  }
  const std::size_t pitch_bytes = static_cast<std::size_t>(surface->pitch()) * 4;
  for (int i = 0; i < height; ++i) rows[i] = pixels + pitch_bytes * static_cast<std::size_t>(i);
  png_stream::ByteBuffer out;
  // The first guess holds the raw samples and the framing; the buffer grows past it when needed.
  const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 + 54;
  StatusCode st =
      png_stream::encode_rgba8(rows, static_cast<u32>(width), static_cast<u32>(height), &out, expected);
  heap::release(rows);
  const StatusCode unlocked = surface->unlock();
  if (st != status::kOk) return st;
  if (unlocked != status::kOk) return unlocked;
  if (out.size() > 0xFFFFFFFFu) return status::kOutOfMemory;
  const u32 n = static_cast<u32>(out.size());
  st = stream->alloc(n);
  if (st != status::kOk) return st;
  stream->seek(0);
  u32 written = 0;
  st = stream->write_bytes(out.data(), n, &written);
  if (st != status::kOk) return st;
  return written == n ? status::kOk : status::kIoFailed;
}

namespace {

// True when the last component of a CP932 path (after the last '\' or '/') holds a '.'. A '\'
// can be the trail byte of a two-byte character, so the scan steps over those.
bool file_name_has_dot(const char* path) {
  bool dot = false;
  for (const char* p = path; *p; ++p) {
    const u8 b = static_cast<u8>(*p);
    if (is_sjis_lead(b) && p[1]) {
      ++p;
      continue;
    }
    if (b == '\\' || b == '/')
      dot = false;
    else if (b == '.')
      dot = true;
  }
  return dot;
}

}  // namespace

StatusCode KzxCodec::save_file(const char* path, Surface* surface) {
  if (!path || !surface) return status::kMissingArgument;
  MemoryFile png;
  StatusCode st = encode(&png, surface);
  if (st != status::kOk) return st;
  MemoryFile container;
  st = make_container(png.data(), png.buffer_size(), &container);
  if (st != status::kOk) return st;
  // The PNG has been copied into the container, so its memory can go before the file is written.
  // The target file is first touched by the last line, so a failure in encoding or stripping
  // leaves an existing file alone.
  png.free();

  String name(path, 0);
  const int path_length = static_cast<int>(std::strlen(path));
  // "pic" becomes "pic.kzx" while "pic.bmp" is kept, even though the content is the same container
  // in both cases.
  if (!file_name_has_dot(path)) name.append(".kzx");
  // A name shorter than the path means that the string could not be built in full; saving under it
  // would write to the wrong file.
  if (name.length() < path_length || !name.c_str()) return status::kOutOfMemory;
  return container.save_file(name.c_str(), container.buffer_size());
}

namespace {

// Rows of 32-bit words into dithered 16-bit words; `pack` makes one word from the three channels
// and the pixel's place (which picks the dither threshold).
template <class Pack>
void dither_rows(u16* dst, int dst_row_length, int dst_rows, const u32* src, int src_width, int src_rows,
                 Pack pack) {
  const int rows = std::min(dst_rows, src_rows);
  const int cols = std::min(dst_row_length, src_width);
  for (int y = 0; y < rows; ++y) {
    const u32* in = src + static_cast<std::ptrdiff_t>(y) * src_width;
    u16* out = dst + static_cast<std::ptrdiff_t>(y) * dst_row_length;
    for (int x = 0; x < cols; ++x) {
      const u32 w = in[x];
      out[x] = pack(static_cast<int>((w >> 16) & 0xFF), static_cast<int>((w >> 8) & 0xFF),
                    static_cast<int>(w & 0xFF), x, y);
    }
  }
}

}  // namespace

StatusCode KzxCodec::rows_32_to_555(u16* dst, int dst_row_length, int dst_rows, const u32* src, int src_width,
                                    int src_rows) {
  if (!dst || !src) return status::kMissingArgument;
  if (!build_dither_555()) return status::kOutOfMemory;
  dither_rows(dst, dst_row_length, dst_rows, src, src_width, src_rows,
              [this](int r, int g, int b, int x, int y) {
                return static_cast<u16>(dither_5(r, x, y) << 10 | dither_5(g, x, y) << 5 | dither_5(b, x, y));
              });
  return status::kOk;
}

StatusCode KzxCodec::rows_32_to_565(u16* dst, int dst_row_length, int dst_rows, const u32* src, int src_width,
                                    int src_rows) {
  if (!dst || !src) return status::kMissingArgument;
  if (!build_dither_565()) return status::kOutOfMemory;
  dither_rows(dst, dst_row_length, dst_rows, src, src_width, src_rows,
              [this](int r, int g, int b, int x, int y) {
                return static_cast<u16>(dither_5(r, x, y) << 11 | dither_6(g, x, y) << 5 | dither_5(b, x, y));
              });
  return status::kOk;
}
