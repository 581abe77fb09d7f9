// Picture codecs: BMP files of 16 and 24 bits and the engine's own ".kzx" container, read into
// surfaces of a display device, and the ".kzx" writer for save thumbnails.
//
// A codec lives on the caller's stack for one load or one save; its conversion tables are built
// on first use and freed with it. Nothing is shared between codec objects. GUI thread only.
//
// Every reader checks sizes and offsets against the bytes it really holds: a damaged, truncated or
// hostile file gives a status, never a read outside the data or a write outside the surface.
// Statuses (status::*): 2 a size out of range, 3 a null argument or a surface without a device,
// 4 out of memory, 16 a file shorter than its headers or rows promise, 25 a surface without
// pixels (encode), 27 a pixel type or PNG layout without a converter, 30 not a BMP, 31 a BMP
// depth or compression that is not read, 32 the PNG library failed or found damaged data; the
// file, memory-stream and surface statuses are passed on. On a failure after Surface::create the
// surface keeps its new size and may hold part of the picture.
#pragma once
#include <cstddef>

#include "core/types.h"
#include "graphics/pixel_type.h"

class MemoryFile;
class Surface;

// The largest picture the decoders take, per side and in all: a 16384 x 4096 picture of 32-bit
// pixels is 256 MiB, far beyond any screen sheet, and the cap is checked before any allocation.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::size_t kMaxImagePixels = std::size_t{1} << 26;

// The ordered-dither position lists for 8-bit channels rounded to 5 and 6 bits (see
// ImageCodec::dither_5 and dither_6).
struct DitherTables {
  int col_parity_5[7];
  int row_phase_5[7];
  int col_parity_6[3];
  int row_parity_6[3];
};
extern const DitherTables g_dither_tables;

class ImageCodec {
 public:
  ImageCodec() = default;
  ImageCodec(const ImageCodec&) = delete;
  ImageCodec& operator=(const ImageCodec&) = delete;
  virtual ~ImageCodec();

  // Buffer forms: `pixels` holds `rows` rows of `row_length` pixels of `type` (1..6), packed.
  [[nodiscard]] virtual StatusCode decode_to_buffer(void* pixels, PixelType type, int row_length, int rows,
                                                    MemoryFile* stream) = 0;
  [[nodiscard]] virtual StatusCode load_to_buffer(void* pixels, PixelType type, int row_length, int rows,
                                                  const char* path) = 0;
  // Decodes a whole file held in `stream` into `surface`, which is sized to the picture.
  [[nodiscard]] virtual StatusCode decode(Surface* surface, MemoryFile* stream) = 0;
  [[nodiscard]] virtual StatusCode load_file(Surface* surface, const char* path) = 0;
  [[nodiscard]] virtual StatusCode encode(MemoryFile* stream, Surface* surface) = 0;
  [[nodiscard]] virtual StatusCode save_file(const char* path, Surface* surface) = 0;
  // The picture's size from its headers; either output may be null.
  [[nodiscard]] virtual StatusCode read_size(int* width, int* height, MemoryFile* stream) = 0;
  [[nodiscard]] virtual StatusCode read_size_file(int* width, int* height, const char* path) = 0;

  // width x height RGB555 words (bit 15 ignored) into 0x00RRGGBB words (the opaque form: 0xFFRRGGBB),
  // both buffers packed row after row. kMissingArgument for null buffers, kBadArgument for a negative size,
  // kOutOfMemory out of memory.
  [[nodiscard]] virtual StatusCode convert_555_to_32(u32* dst, const u16* src, int width, int height);
  [[nodiscard]] virtual StatusCode convert_555_to_32_opaque(u32* dst, const u16* src, int width, int height);

  // Table access for the converters and tests; each builds its table on first use and answers
  // false when it cannot (out of memory).
  bool build_lut_555();
  bool build_lut_555_opaque();
  bool build_dither_555();
  bool build_dither_565();
  const u32* lut_555() const { return lut_555_; }
  const u32* lut_555_opaque() const { return lut_555_opaque_; }
  // An 8-bit channel rounded to 5 (6) bits with the ordered dither at output column x, row y.
  // The tables must have been built.
  int dither_5(int v, int x, int y) const;
  int dither_6(int v, int x, int y) const;

 private:
  u32* lut_555_ = nullptr;         // [32768] 0x00RRGGBB
  u32* lut_555_opaque_ = nullptr;  // [32768] 0xFFRRGGBB
  u16* value_5_ = nullptr;         // [256] floor(31 v / 255)
  u16* value_6_ = nullptr;         // [256] floor(63 v / 255)
  u16* threshold_5_ = nullptr;     // [256] floor(248 v / 255): the value in eighths
  u16* threshold_6_ = nullptr;     // [256] floor(252 v / 255): the value in quarters
};

// What the BMP headers say, checked against the file (see BmpCodec::parse).
struct BmpLayout {
  int width = 0;
  int height = 0;               // rows of the picture (positive)
  int bits = 0;                 // 16 or 24
  const u8* top_row = nullptr;  // the first byte of the picture's top row in the file
  std::ptrdiff_t step = 0;      // bytes from one picture row to the next one down
};

// Windows BMP reader: 16-bit (RGB555 words) and 24-bit (bytes B, G, R) pixels, no compression
// (or bit-field masks that describe RGB555). Rows bottom-up only: a negative (top-down) or zero
// height is refused. Rows 4-byte padded as the format says or packed without padding: the two row
// layouts are told apart by the bytes present after the pixel-data offset, the padded one winning
// when both fit.
class BmpCodec : public ImageCodec {
 public:
  [[nodiscard]] StatusCode decode_to_buffer(void* pixels, PixelType type, int row_length, int rows,
                                            MemoryFile* stream) override;
  [[nodiscard]] StatusCode load_to_buffer(void* pixels, PixelType type, int row_length, int rows,
                                          const char* path) override;
  // Converts into the pixel type of the surface's display device, or into the surface's own
  // type when the device's pixels are of another size (a device that has not been started, or a
  // 16-bit device on a deeper desktop).
  [[nodiscard]] StatusCode decode(Surface* surface, MemoryFile* stream) override;
  [[nodiscard]] StatusCode load_file(Surface* surface, const char* path) override;
  // The system writes no BMP files: kNotSupported.
  [[nodiscard]] StatusCode encode(MemoryFile* stream, Surface* surface) override;
  [[nodiscard]] StatusCode save_file(const char* path, Surface* surface) override;
  [[nodiscard]] StatusCode read_size(int* width, int* height, MemoryFile* stream) override;
  [[nodiscard]] StatusCode read_size_file(int* width, int* height, const char* path) override;

  // Reads and checks the headers of the `size` bytes at `data`: kNotBmp without "BM", kEndOfData for headers
  // shorter than 54 bytes or pixel rows that do not lie inside the data, kBadBmpDepth for another depth
  // or compression, kBadArgument for a width or height of 0 or beyond the caps.
  [[nodiscard]] static StatusCode parse(const u8* data, std::size_t size, BmpLayout* out);

  // Converts the picture's rows (top row first, rows `step` bytes apart) into `dst_rows` rows of
  // `dst_row_length` pixels of `type`: min(rows) rows of min(widths) pixels. kBadBmpDepth for a pair of depth
  // and type without a converter, kOutOfMemory when a table cannot be built.
  [[nodiscard]] StatusCode convert_rows(PixelType type, void* dst, int dst_row_length, int dst_rows,
                                        const BmpLayout& src);
  [[nodiscard]] StatusCode rows_16_to_555(u16* dst, int dst_row_length, int dst_rows, const BmpLayout& src);
  [[nodiscard]] StatusCode rows_16_to_565(u16* dst, int dst_row_length, int dst_rows, const BmpLayout& src);
  [[nodiscard]] StatusCode rows_16_to_32(u32* dst, int dst_row_length, int dst_rows, const BmpLayout& src);
  [[nodiscard]] StatusCode rows_24_to_555(u16* dst, int dst_row_length, int dst_rows, const BmpLayout& src);
  [[nodiscard]] StatusCode rows_24_to_565(u16* dst, int dst_row_length, int dst_rows, const BmpLayout& src);
  [[nodiscard]] StatusCode rows_24_to_32(u32* dst, int dst_row_length, int dst_rows, const BmpLayout& src);
};

// The ".kzx" container: a PNG stream of 8-bit RGBA rows (n = the PNG's length - 27 bytes):
//   0   "KZHX"
//   4   the 13 bytes of the IHDR chunk's data (width, height big-endian; 8, 6, 0, 0, 0)
//   17  the IHDR chunk's CRC
//   21  the length field of the first IDAT chunk
//   25  that chunk's data and CRC (its type "IDAT" left out), then every later chunk whole, up to
//       the IEND chunk exclusive
//   n-1 one byte 0 (the first byte of IEND's length field; never read)
// Pixels: a 32-bit surface pixel's bytes in memory order (blue, green, red, fourth byte) are the
// PNG's red, green, blue and alpha samples, with no exchange in either direction, rows top-down.
// Data without the magic is decoded as BMP.
class KzxCodec : public BmpCodec {
 public:
  static constexpr std::size_t kMagicSize = 4;
  // Magic, IHDR data and CRC, one IDAT length and CRC, the trailing byte: an empty first IDAT.
  static constexpr std::size_t kMinContainerSize = 4 + 13 + 4 + 4 + 4 + 1;
  // The PNG bytes the container leaves out: signature 8, IHDR length and type 8, "IDAT" 4, the
  // last 11 bytes of IEND.
  static constexpr std::size_t kDroppedBytes = 27;

  // kMissingArgument for null; loads the whole file (its status on failure) and decodes it.
  [[nodiscard]] StatusCode load_file(Surface* surface, const char* path) override;
  // A container, or a BMP when the data does not start with the magic. The IHDR must say 8-bit
  // RGBA without interlace and a size within the caps before the surface is touched (27, 2);
  // the data must be long enough to inflate to that size (16). By the surface's pixel type:
  // 5 and 6 read straight into the rows, 2 and 3 through the ordered dither, others 27.
  [[nodiscard]] StatusCode decode(Surface* surface, MemoryFile* stream) override;
  // The surface as a complete PNG stream: afterwards the stream holds exactly its L bytes and
  // its position is L. kMissingArgument null, kNotFound no pixels, kUnsupportedPixelType a pixel type other
  // than 5 or 6.
  [[nodiscard]] StatusCode encode(MemoryFile* stream, Surface* surface) override;
  // Writes the surface as a container file, through a temporary file renamed over the old one.
  // ".kzx" is appended when the file name (the part after the last '\' or '/') has no '.'.
  [[nodiscard]] StatusCode save_file(const char* path, Surface* surface) override;

  // The PNG stream a container stands for (`size` bytes at `data`, starting with the magic),
  // rebuilt into `png` (m + 28 bytes for a container of m + 1 bytes). kEndOfData when shorter than
  // kMinContainerSize, kOutOfMemory out of memory.
  [[nodiscard]] static StatusCode rebuild_png(const u8* data, std::size_t size, MemoryFile* png);
  // The container of a PNG stream written by encode(): kPngFailed when the stream is not laid out as
  // IHDR, IDAT ... IEND, kOutOfMemory out of memory.
  [[nodiscard]] static StatusCode make_container(const u8* png, std::size_t size, MemoryFile* container);

  // 32-bit rows (blue, green, red, fourth byte; `src_width` pixels each, packed) into RGB555 or
  // RGB565 with the ordered dither; min(rows) rows of min(widths) pixels. kOutOfMemory out of memory.
  [[nodiscard]] StatusCode rows_32_to_555(u16* dst, int dst_row_length, int dst_rows, const u32* src,
                                          int src_width, int src_rows);
  [[nodiscard]] StatusCode rows_32_to_565(u16* dst, int dst_row_length, int dst_rows, const u32* src,
                                          int src_width, int src_rows);
};
