#include "graphics/png_stream.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "core/heap.h"

// libpng reports errors by calling the error function, which must not return: it jumps back to
// the setjmp() of the operation that is running. Every function below that calls into libpng
// therefore keeps its setjmp() frame free of objects with destructors and of locals changed
// between setjmp() and the jump.

namespace png_stream {

// --- ByteBuffer ------------------------------------------------------------------------------

ByteBuffer::~ByteBuffer() { heap::release(data_); }

bool ByteBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return true;
  u8* block = static_cast<u8*>(heap::alloc(capacity));
  if (!block) return false;
  if (size_) std::memcpy(block, data_, size_);
  heap::release(data_);
  data_ = block;
  capacity_ = capacity;
  return true;
}

bool ByteBuffer::append(const void* bytes, std::size_t n) {
  if (n == 0) return true;
  if (n > capacity_ - size_) {
    // Doubling keeps the number of copies small for a stream that outgrows its first guess.
    std::size_t want = capacity_ < 4096 ? 4096 : capacity_;
    while (want - size_ < n) {
      if (want > static_cast<std::size_t>(-1) / 2) return false;
      want *= 2;
    }
    if (!reserve(want)) return false;
  }
  std::memcpy(data_ + size_, bytes, n);
  size_ += n;
  return true;
}

namespace {

// The error function: the message is dropped (the caller gets a status), the operation ends.
[[noreturn]] void on_error(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}

struct Sink {
  ByteBuffer* out = nullptr;
  bool out_of_memory = false;
};

void write_to_buffer(png_structp png, png_bytep bytes, png_size_t n) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  if (!sink->out->append(bytes, n)) {
    sink->out_of_memory = true;
    png_error(png, "out of memory");
  }
}
void flush_nothing(png_structp /*png*/) {}

void read_from_source(png_structp png, png_bytep bytes, png_size_t n) {
  auto* src = static_cast<Reader::Source*>(png_get_io_ptr(png));
  const std::size_t left = src->size - src->position;
  if (n > left) {
    src->short_read = true;
    png_error(png, "stream ends early");
  }
  std::memcpy(bytes, src->data + src->position, n);
  src->position += n;
}

// Runs the whole write inside one setjmp frame; 0, or 1 after a libpng error.
int write_image(png_structp png, png_infop info, const u8* const* rows, u32 width, u32 height,
                bool drop_alpha) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_set_IHDR(png, info, width, height, 8, drop_alpha ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (drop_alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // the rows keep 4 samples a pixel
  png_write_image(png, const_cast<png_bytepp>(rows));
  png_write_end(png, info);
  return 0;
}

}  // namespace

StatusCode encode_rgba8(const u8* const* rows, u32 width, u32 height, ByteBuffer* out,
                        std::size_t expected_size, bool drop_alpha) {
  if (!rows || !out) return status::kMissingArgument;
  if (width < 1 || height < 1 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
    return status::kBadArgument;
  }
  if (!out->reserve(expected_size)) return status::kOutOfMemory;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (!png) return status::kPngFailed;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return status::kPngFailed;
  }
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  Sink sink;
  sink.out = out;
  png_set_write_fn(png, &sink, write_to_buffer, flush_nothing);
  const int failed = write_image(png, info, rows, width, height, drop_alpha);
  png_destroy_write_struct(&png, &info);
  if (!failed) return status::kOk;
  return sink.out_of_memory ? status::kOutOfMemory : status::kPngFailed;
}

// --- Reader ----------------------------------------------------------------------------------

namespace {

int read_info(png_structp png, png_infop info, Reader::Mode mode, Header* header) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_read_info(png, info);
  if (mode == Reader::Mode::normalise) {
    const int type = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
      png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
  }
  png_uint_32 w = 0;
  png_uint_32 h = 0;
  int depth = 0;
  int type = 0;
  int interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
  header->width = w;
  header->height = h;
  header->bit_depth = depth;
  header->colour_type = type;
  // After the transformations the rows arrive whole, as if the image were not interlaced.
  header->interlace = mode == Reader::Mode::normalise ? 0 : interlace;
  return 0;
}

int read_image(png_structp png, png_infop info, u8* const* rows) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_read_image(png, const_cast<png_bytepp>(rows));
  png_read_end(png, info);
  return 0;
}

}  // namespace

Reader::~Reader() { close(); }

void Reader::close() {
  if (png_) {
    auto png = static_cast<png_structp>(png_);
    auto info = static_cast<png_infop>(info_);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
  png_ = nullptr;
  info_ = nullptr;
}

StatusCode Reader::open(const u8* data, std::size_t size, Mode mode, u32 max_side) {
  if (!data) return status::kMissingArgument;
  if (opened_) return status::kBadState;
  opened_ = true;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (!png) return status::kPngFailed;
  png_ = png;
  png_infop info = png_create_info_struct(png);
  if (!info) return status::kPngFailed;
  info_ = info;
  if (max_side > kMaxSide) max_side = kMaxSide;
  png_set_user_limits(png, max_side, max_side);
  // No chunk can be longer than the stream that holds it: a length word beyond that must not
  // make libpng allocate it (nor inflate a compressed text chunk to more). libpng reports that,
  // and other damage it could read past, as "benign" errors, which by default only warn.
  png_set_chunk_malloc_max(png, size < 1 ? 1 : size);
  png_set_benign_errors(png, 0);
  source_.data = data;
  source_.size = size;
  source_.position = 0;
  png_set_read_fn(png, &source_, read_from_source);
  if (read_info(png, info, mode, &header_) != 0) {
    done_ = true;
    return source_.short_read ? status::kEndOfData : status::kPngFailed;
  }
  if (mode == Mode::normalise && png_get_rowbytes(png, info) != static_cast<std::size_t>(header_.width) * 4) {
    done_ = true;
    return status::kUnsupportedPixelType;
  }
  return status::kOk;
}

StatusCode Reader::read_rows(u8* const* rows) {
  if (!rows) return status::kMissingArgument;
  if (!opened_ || done_ || !png_ || !info_) return status::kBadState;
  done_ = true;
  if (header_.bit_depth != 8 || header_.colour_type != PNG_COLOR_TYPE_RGB_ALPHA ||
      header_.interlace != PNG_INTERLACE_NONE) {
    return status::kUnsupportedPixelType;
  }
  auto png = static_cast<png_structp>(png_);
  auto info = static_cast<png_infop>(info_);
  if (read_image(png, info, rows) != 0) {
    return source_.short_read ? status::kEndOfData : status::kPngFailed;
  }
  return status::kOk;
}

}  // namespace png_stream
