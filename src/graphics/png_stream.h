// The engine's only door to libpng: PNG streams written from and read into rows of 8-bit RGBA
// samples (four bytes a pixel, in the order the PNG holds them), entirely in memory.
//
// Every libpng failure (damaged data, a CRC mismatch, a truncated stream, running out of memory)
// comes back as a status; nothing aborts and nothing is written past the rows handed in.
// GUI thread only (or any one thread per object).
#pragma once
#include <cstddef>

#include "core/types.h"

namespace png_stream {

// A growable block of bytes, owned. A failed growth keeps the old contents and answers false.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer();

  bool reserve(std::size_t capacity);
  bool append(const void* bytes, std::size_t n);
  const u8* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  u8* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Writes a complete PNG stream (signature, IHDR, IDAT chunks, IEND and nothing else) of
// width x height pixels, bit depth 8, colour type 6, no interlace, default compression and
// filtering. rows[i] holds the width x 4 samples of row i, top-down. `out` starts with room for
// `expected_size` bytes and grows as needed, so data that does not compress is written whole.
// kMissingArgument for null arguments, kBadArgument for a size outside 1..0x7FFFFFFF, kOutOfMemory when
// memory runs out, kPngFailed when libpng cannot start or reports an error. On failure `out` holds no usable
// stream. With drop_alpha the fourth sample of each pixel is left out and the stream is colour type 2 (RGB,
// opaque) instead.
[[nodiscard]] StatusCode encode_rgba8(const u8* const* rows, u32 width, u32 height, ByteBuffer* out,
                                      std::size_t expected_size, bool drop_alpha = false);

// What the IHDR chunk of a stream says.
struct Header {
  u32 width = 0;
  u32 height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  int interlace = 0;
};

// Reads one PNG stream held in memory (not copied: it must outlive the reader).
//   open() reads everything up to the image data and fills header().
//   read_rows() then decodes the image into height() rows of width x 4 bytes each, and the rest
//   of the stream up to IEND.
// In the `exact` mode no transformation is set: the caller must check that the header says
// 8-bit RGBA without interlace before handing in rows of width x 4 bytes (read_rows refuses
// anything else with 27). In the `normalise` mode (for pictures made by other programs) any
// PNG is expanded to 8-bit RGBA: palettes and grey expanded, 16-bit samples cut to 8, a missing
// alpha channel filled with 255, interlacing undone; header() then describes the result.
// Statuses: 3 null arguments, 16 a stream shorter than its chunks promise, 32 libpng could not
// start or reported damaged data, 27 (read_rows) a layout other than 8-bit RGBA; 20 when called
// out of order. Side lengths above kMaxSide are refused by libpng itself (32).
class Reader {
 public:
  enum class Mode { exact, normalise };
  static constexpr u32 kMaxSide = 0x7FFFFFFF;

  Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader();

  [[nodiscard]] StatusCode open(const u8* data, std::size_t size, Mode mode, u32 max_side);
  const Header& header() const { return header_; }
  [[nodiscard]] StatusCode read_rows(u8* const* rows);

  // Internal: the memory the read callback takes its bytes from.
  struct Source {
    const u8* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    bool short_read = false;
  };

 private:
  void close();

  void* png_ = nullptr;   // png_structp
  void* info_ = nullptr;  // png_infop
  Source source_;
  Header header_;
  bool opened_ = false;
  bool done_ = false;
};

}  // namespace png_stream
