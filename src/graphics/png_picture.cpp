#include "graphics/png_picture.h"

#include <cstring>

#include "core/file.h"
#include "core/heap.h"
#include "graphics/image_codec.h"
#include "graphics/png_stream.h"
#include "graphics/surface.h"

namespace {

bool is_32_bit(PixelType t) { return t == pixel_type::kXrgb32 || t == pixel_type::kXrgb32Alt; }

// (R, G, B, A) samples <-> B, G, R, A bytes in memory: the same exchange both ways.
void swap_red_blue(u8* row, int width) {
  // Bytes FF 00 00 80 (red, half alpha) become 00 00 FF 80, which a little-endian load reads as
  // 0x80FF0000. Byte 3 stays put.
  for (int x = 0; x < width; ++x) {
    u8* p = row + static_cast<std::size_t>(x) * 4;
    const u8 t = p[0];
    p[0] = p[2];
    p[2] = t;
  }
}

}  // namespace

StatusCode load_png_picture(Surface* surface, const char* path) {
  if (!surface || !path) return status::kMissingArgument;
  if (!is_32_bit(surface->class_pixel_type())) return status::kUnsupportedPixelType;
  MemoryFile file;
  StatusCode st = file.load_file(path, 0);
  if (st != status::kOk) return st;
  if (!file.data()) return status::kEndOfData;
  png_stream::Reader reader;
  st = reader.open(file.data(), file.buffer_size(), png_stream::Reader::Mode::normalise,
                   png_stream::Reader::kMaxSide);
  if (st != status::kOk) return st;
  const png_stream::Header& h = reader.header();
  if (h.width < 1 || h.height < 1 || h.width > static_cast<u32>(kMaxImageSide) ||
      h.height > static_cast<u32>(kMaxImageSide) || static_cast<u64>(h.width) * h.height > kMaxImagePixels) {
    return status::kBadArgument;
  }
  const int width = static_cast<int>(h.width);
  const int height = static_cast<int>(h.height);
  st = surface->create(width, height);
  if (st != status::kOk) return st;
  auto** rows = static_cast<u8**>(heap::alloc(sizeof(u8*) * static_cast<std::size_t>(height)));
  if (!rows) return status::kOutOfMemory;
  auto* pixels = static_cast<u8*>(surface->lock());
  if (!pixels) {
    heap::release(rows);
    return surface->last_status();
  }
  const std::size_t pitch_bytes = static_cast<std::size_t>(surface->pitch()) * 4;
  for (int i = 0; i < height; ++i) rows[i] = pixels + pitch_bytes * static_cast<std::size_t>(i);
  st = reader.read_rows(rows);
  if (st == status::kOk) {
    for (int i = 0; i < height; ++i) swap_red_blue(rows[i], width);
  }
  heap::release(rows);
  const StatusCode unlocked = surface->unlock();
  return st != status::kOk ? st : unlocked;
}

StatusCode save_png_picture(const char* path, Surface* surface, bool opaque) {
  if (!path || !surface) return status::kMissingArgument;
  if (surface->flags() == 0) return status::kNotFound;
  if (!is_32_bit(surface->pixel_type())) return status::kUnsupportedPixelType;
  const int width = surface->width();
  const int height = surface->height();
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  auto* copy = static_cast<u8*>(heap::alloc(row_bytes * static_cast<std::size_t>(height)));
  auto** rows = static_cast<const u8**>(heap::alloc(sizeof(u8*) * static_cast<std::size_t>(height)));
  if (!copy || !rows) {
    heap::release(copy);
    heap::release(rows);
    return status::kOutOfMemory;
  }
  const auto* pixels = static_cast<const u8*>(surface->lock());
  if (!pixels) {
    heap::release(copy);
    heap::release(rows);
    return surface->last_status();
  }
  const std::size_t pitch_bytes = static_cast<std::size_t>(surface->pitch()) * 4;
  for (int i = 0; i < height; ++i) {
    u8* row = copy + row_bytes * static_cast<std::size_t>(i);
    std::memcpy(row, pixels + pitch_bytes * static_cast<std::size_t>(i), row_bytes);
    swap_red_blue(row, width);
    rows[i] = row;
  }
  surface->unlock();
  png_stream::ByteBuffer out;
  StatusCode st = png_stream::encode_rgba8(rows, static_cast<u32>(width), static_cast<u32>(height), &out,
                                           row_bytes * static_cast<std::size_t>(height) + 64, opaque);
  heap::release(rows);
  heap::release(copy);
  if (st != status::kOk) return st;
  if (out.size() > 0xFFFFFFFFu) return status::kOutOfMemory;
  MemoryFile file;
  st = file.alloc(static_cast<u32>(out.size()));
  if (st != status::kOk) return st;
  std::memcpy(file.data(), out.data(), out.size());
  return file.save_file(path, file.buffer_size());
}
