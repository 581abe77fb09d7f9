/*
 * Allocates, describes and frees the pixel block behind a Surface, with a drawing context over it
 * when the storage is DIB. create() prepares the new block and context in locals and then swaps
 * them into the members, while release() and the destructor both free through free_pixels().
 * Blocks come from a replaceable pair of function pointers shared by the whole program. lock() and
 * get_dc() hand out the stored pointers without counting, so a later successful create() or a
 * release() invalidates what callers still hold.
 */
#include "graphics/surface.h"

#include <cstdlib>

#include "platform/gdi.h"

namespace {

void* default_allocate(std::size_t bytes) { return std::calloc(bytes, 1); }
void default_release(void* block) { std::free(block); }

SurfaceMemory g_surface_memory{default_allocate, default_release};

// Drawing-context surfaces pad their rows to a multiple of 8 pixels.
constexpr std::size_t kDibRowAlignment = 8;

}  // namespace

// A block is freed by whichever release function is installed at that moment, so swap the pair
// while no blocks are outstanding or keep both pairs compatible.
void set_surface_memory(const SurfaceMemory& memory) {
  g_surface_memory.allocate = memory.allocate ? memory.allocate : default_allocate;
  g_surface_memory.release = memory.release ? memory.release : default_release;
}

void* surface_memory_allocate(std::size_t bytes) { return g_surface_memory.allocate(bytes); }

void surface_memory_release(void* block) {
  if (block) g_surface_memory.release(block);
}

Surface::Surface(DisplayDevice* device, PixelStorage storage, PixelType class_type)
    : device_(device), storage_(storage), class_type_(class_type) {}

Surface::~Surface() { free_pixels(); }

// The context goes before the block it draws into. Nulling both pointers lets this run again
// harmlessly; sizes and flags are left to the caller.
void Surface::free_pixels() {
  if (dc_) plat::dc_destroy(dc_);
  dc_ = nullptr;
  surface_memory_release(pixels_);
  pixels_ = nullptr;
}

StatusCode Surface::create(int width, int height) {
  if (id_ < 0) return status::kBadState;
  if (width < 1 || height < 1) return status::kBadArgument;
  const int bpp = pixel_type::bytes_per_pixel(class_type_);
  if (bpp == 0) return status::kOutOfMemory;

  const bool dib = storage_ == PixelStorage::dib;
  std::size_t pitch = static_cast<std::size_t>(width);
  // Rounds up to whole groups of 8: a width of 13 gives (13 + 7) / 8 * 8 = 16.
  if (dib) pitch = (pitch + kDibRowAlignment - 1) / kDibRowAlignment * kDibRowAlignment;
  const std::size_t row_bytes = pitch * static_cast<std::size_t>(bpp);
  // Dividing the limit avoids forming an oversized product. Passing this test also means pitch and
  // row_bytes fit the int casts below.
  if (row_bytes > kMaxSurfaceBytes / static_cast<std::size_t>(height)) return status::kOutOfMemory;
  const std::size_t bytes = row_bytes * static_cast<std::size_t>(height);

  // The new block is complete before the old one goes, so a failure leaves the surface as it was.
  void* block = surface_memory_allocate(bytes);
  if (!block) return dib ? status::kDibFailed : status::kOutOfMemory;
  plat::DeviceContext* dc = nullptr;
  if (dib) {
    plat::PixelTarget target;
    target.pixels = block;
    // The context is given the padded width, so its rows match the block's.
    target.width = static_cast<int>(pitch);
    target.height = height;
    target.pitch_bytes = static_cast<int>(row_bytes);
    target.bits_per_pixel = pixel_type::dib_bits_per_pixel(class_type_);
    dc = plat::dc_create(target);
    if (!dc) {
      surface_memory_release(block);
      return status::kNoDc;
    }
  }

  free_pixels();
  pixels_ = block;
  dc_ = dc;
  pixel_type_ = class_type_;
  flags_ = dib ? surface_flags::kDib : surface_flags::kHeap;
  width_ = width;
  pitch_ = static_cast<int>(pitch);
  height_ = height;
  return status::kOk;
}

StatusCode Surface::release() {
  free_pixels();
  pixel_type_ = pixel_type::kNone;
  flags_ = 0;
  width_ = 0;
  pitch_ = 0;
  height_ = 0;
  last_status_ = status::kOk;
  return status::kOk;
}

void* Surface::lock() {
  // A successful lock leaves last_status_ alone; an earlier kNoPixels stays readable until
  // release() resets it.
  if (!pixels_) {
    last_status_ = status::kNoPixels;
    return nullptr;
  }
  return pixels_;
}

StatusCode Surface::unlock() { return status::kOk; }

plat::DeviceContext* Surface::get_dc() { return dc_; }

StatusCode Surface::release_dc() { return status::kOk; }

std::size_t Surface::byte_size() const {
  return static_cast<std::size_t>(height_) * static_cast<std::size_t>(pitch_) *
         static_cast<std::size_t>(pixel_type::bytes_per_pixel(class_type_));
}

int Surface::colour_depth() const {
  switch (class_type_) {
    case pixel_type::kIndexed8: return 8;
    case pixel_type::kRgb555: return 15;
    case pixel_type::kRgb565: return 16;
    default: return 24;  // 24-bit and both 32-bit layouts carry 24 bits of colour
  }
}

void Surface::clear_flag() { flags_ &= ~surface_flags::kClearable; }
